#pragma once

#include "Source/uimanagers/uQuorvelUIManager.h"

#include <QList>
#include <QString>
#include <QVariant>

VCL_DECLARE_EXCEPTION(EBillingUIManager, EQuorvelUIManager)

// One preset of a billing list's search: a criteria item name and its value.
struct TInitialCriteria
{
    QString ItemName;
    QVariant Value;
};

// The kinds of billing list.
enum TBillingListKind {
    blkInvoices = 0,
    blkInterimBills = 1,
    blkPostingInvoices = 2,
};

// The one entry through which the rest of the program opens an invoice, a list of invoices or
// interim bills, or the posted-verification results. Each call creates what it shows, shows
// it modally and frees it before returning.
class TBillingUIManager : public TQuorvelUIManagerOf<TBillingUIManager, EBillingUIManager>
{
    Q_OBJECT
public:
    // "Singleton violation for TBillingUIManager" when one exists.
    explicit TBillingUIManager(TComponent* AOwner = nullptr) : TQuorvelUIManagerOf(AOwner) {}

    // With an id the stored invoice in the editor; without, a new invoice of the type with no
    // booking, client or supplier, at the site (empty: the current site) and registration.
    void ShowInvoice(int AInvoiceType, const QString& AInvoiceID, const QString& ASiteID = QString(),
                     const QString& ARegistrationNo = QString(), const QString& ACurrentRegNo = QString());
    // The invoice of the id, whatever its type; "Invoice not found" when no header has it.
    void ViewInvoiceByID(const QString& AInvoiceID);
    // The booking window; nothing for an empty number.
    void ViewBooking(const QString& ABookingNo);

    // The list of a kind with its presets set in order (names its criteria set lacks are
    // ignored), searched when asked.
    void ShowBillingList(int AKind, bool ASearchNow, const QList<TInitialCriteria>& AInitialCriteria);
    void ShowInvoiceList();
    // The invoice list searched for the invoices of one type, named as the list's type choice
    // names it ("Sundry Credit Note").
    void ShowInvoiceListOfType(const QString& ATypeName);
    void ShowPostingInvoiceList(bool ASearchNow);
    // An empty site: the interim bill list unsearched; else searched for the site.
    void ShowOutstandingInterimBills(const QString& ASiteID);
    void ShowUnpostedInvoices(const QString& ASiteID);
    void ShowUnprintedInvoices(const QString& ASiteID);
    // The invoices of one booking, searched, the search panel hidden.
    void ShowBookingInvoices(const QString& ABookingNo, bool ACentralResBooking);
    void ShowPostedVerificationResults();
};
