#pragma once

#include "Common/uQVExceptions.h"
#include "vcl/Currency.h"

#include <QString>
#include <QStringList>

#include <memory>

VCL_DECLARE_EXCEPTION(EInvoicePostingController, EQVException)

class QProgressBar;

// What a posting run is told about the invoices it posts.
class TInvoiceDetails
{
public:
    virtual ~TInvoiceDetails() = default;
    QString PostedBy;
};

// The accounting package's view of an invoice, as the verification reads it.
class IAccountingPackageInvoices
{
public:
    virtual ~IAccountingPackageInvoices() = default;
    struct TPostedInvoice
    {
        Currency Net;
        Currency Vat;
        QString OldInvoiceNumber;
    };
    // False when the package holds no invoice of that number.
    virtual bool FindInvoice(const QString& AInvoiceNo, int AInvoiceType, TPostedInvoice& AFound) = 0;
};

// Posts the invoices of a list to the loaded posting target; in dry-run mode it compares
// them with the target instead.
class TInvoicePostingController
{
public:
    virtual ~TInvoicePostingController() = default;

    bool DryRun = false;

    std::unique_ptr<TInvoiceDetails> NewInvoiceDetails() { return std::make_unique<TInvoiceDetails>(); }
    // Asks for confirmation first; AProcessed gets one entry per invoice handled and AErrors
    // one per failure. False when the user declined.
    virtual bool PostSelectedInvoices(TInvoiceDetails* ADetails, QStringList& AProcessed, QProgressBar* AProgress,
                                      bool AIgnoreAuditDuplicates, const QStringList& AInvoiceIDs,
                                      QStringList& AErrors) = 0;
};

// The accounting package's invoice controller. Only its dry run is built here: each invoice is
// compared with the package and the difference stored with
// "TSageInvoicePostingController.InsertInvoiceDifference"; a real posting is refused.
class TSageInvoicePostingController : public TInvoicePostingController
{
public:
    explicit TSageInvoicePostingController(IAccountingPackageInvoices* APackage) : m_package(APackage) {}

    bool PostSelectedInvoices(TInvoiceDetails* ADetails, QStringList& AProcessed, QProgressBar* AProgress,
                              bool AIgnoreAuditDuplicates, const QStringList& AInvoiceIDs,
                              QStringList& AErrors) override;
    // The comparison of one stored invoice; EInvoicePostingController "Unable to Dry Run
    // Invoices of type "%s"" for a type the package does not take.
    void VerifyInvoice(const QString& AInvoiceID);

private:
    IAccountingPackageInvoices* m_package;
};
