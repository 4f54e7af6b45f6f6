/*
 * Joins the invoice screens to the rest of the program in both directions. Client, vehicle and
 * billing callers reach invoices through one object, while the invoice screens reach bookings,
 * clients, suppliers, vehicles and notes through small adapters. The adapters hold no data of
 * their own: they pass calls to shared managers or to data modules that live for a single call.
 * RegisterInvoiceNeighbours publishes them by interface and then adds the menu entries.
 */
#include "uInvoiceNeighbours.h"

#include "Source/shell/uRegistrations.h"

#include "Common/uQuorvelApplication.h"
#include "Source/billing/IInvoiceNeighbours.h"
#include "Source/billing/fInvoiceTemplates.h"
#include "Source/billing/uBillingUIManager.h"
#include "Source/booking-screens/BookListDataMod.h"
#include "Source/booking/uBooking.h"
#include "Source/booking/uBookingUIManager.h"
#include "Source/clients/IClientNeighbours.h"
#include "Source/clients/uClientUIManager.h"
#include "Source/organisation/uSupplierUIManager.h"
#include "Source/records/INoteNeighbours.h"
#include "Source/records/UNotes_dmCustom.h"
#include "Source/records/uNoteUIManager.h"
#include "Source/records/uNotesManager.h"
#include "Source/shell/uEntryPoints.h"
#include "Source/uimanagers/uQuorvelUIManager.h"
#include "Source/vehicles/IVehicleNeighbours.h"
#include "Source/vehicles/UdmVehicle.h"
#include "Source/vehicles/uVehicle.h"

#include <QRegularExpression>

namespace {

// One object answers every caller that opens an invoice.
class TInvoiceWindows : public IClientInvoices, public IVehicleInvoices, public IBillingUIManager
{
public:
    void ShowInvoice(int AInvoiceType, const QString& AInvoiceID) override
    {
        TBillingUIManager::GetInstance()->ShowInvoice(AInvoiceType, AInvoiceID);
    }
    // The longer form also carries the site and the vehicle's registration; both forms end in the
    // same billing manager.
    void ShowInvoice(int AInvoiceType, const QString& AInvoiceID, const QString& ASiteID,
                     const QString& ARegistrationNo) override
    {
        TBillingUIManager::GetInstance()->ShowInvoice(AInvoiceType, AInvoiceID, ASiteID, ARegistrationNo);
    }
    // The type code the text starts with; a sales invoice without one.
    int InvoiceTypeOfTransaction(const QString& AType) override
    {
        // Leading spaces are allowed, but the digits must come first: " 12 Credit" gives 12, while
        // "Credit 12" has no match and gives 3. A number too large for an int makes toInt return
        // 0, not 3.
        const QRegularExpressionMatch m = QRegularExpression(QStringLiteral("^\\s*(\\d+)")).match(AType);
        return m.hasMatch() ? m.captured(1).toInt() : 3;
    }
    void ViewInvoiceByID(const QString& AInvoiceID) override
    {
        TBillingUIManager::GetInstance()->ViewInvoiceByID(AInvoiceID);
    }
};
TInvoiceWindows invoiceWindows;

class TInvoiceBookingScreens : public IInvoiceBookingScreens
{
public:
    void DisplayBooking(const QString& ABookingNo) override
    {
        TBookingUIManager::GetInstance()->DisplayBooking(ABookingNo);
    }
    // The booking number is read from the same list object that was shown, after ShowBookingList
    // returns and before the object is destroyed.
    QString ChooseBooking() override
    {
        TdmBookList list;
        list.ShowBookingList();
        return list.CurrentBookingNo();
    }
    void RecalculatePaymentTotals(const QString& ABookingNo) override
    {
        TBookingManager::GetInstance()->UpdateBookingPaymentTotals(ABookingNo);
    }
};
TInvoiceBookingScreens invoiceBookingScreens;

class TInvoiceParties : public IInvoiceParties
{
public:
    QString SelectClient(const QString& ASearchText) override
    {
        // The first argument is true here and the chosen client's number is returned, unlike the
        // menu's client entry, which passes false and drops the result.
        return TClientUIManager::GetInstance()->SelectClient(true, ASearchText, QString());
    }
    QString NewCompanyClient() override
    {
        // The manager hands the new number back through this variable. It starts empty, so the
        // caller gets an empty string if no number is set.
        QString no;
        TClientUIManager::GetInstance()->NewCompanyClient(no);
        return no;
    }
    QString NewPrivateClient() override
    {
        QString no;
        TClientUIManager::GetInstance()->NewPrivateClient(no);
        return no;
    }
    void EditClient(const QString& AClientNo, const QString& AClientType) override
    {
        TClientUIManager::GetInstance()->EditClient(AClientNo, AClientType, false);
    }
    QString SelectSupplier(const QString& ASearchText) override
    {
        return SupplierUIManager()->SelectSupplier(true, ASearchText);
    }
    QString NewSupplier() override { return SupplierUIManager()->NewSupplier(); }
    void EditSupplier(const QString& ASupplierID) override { SupplierUIManager()->EditSupplierByKey(ASupplierID); }
};
TInvoiceParties invoiceParties;

class TInvoiceVehicles : public IInvoiceVehicles
{
public:
    // The result tells whether a vehicle was chosen, judged by its registration number. The fields
    // of AVehicle are overwritten in either case, so a caller that wants to keep its earlier
    // vehicle must pass a separate object and copy it only on true.
    bool SelectVehicle(TChosenVehicle& AVehicle) override
    {
        TdmVehicle vehicles;
        TdmVehicle::TSelectedVehicle chosen;
        vehicles.SelectVehicle(true, {}, chosen);
        AVehicle.RegistrationNo = chosen.RegistrationNo;
        AVehicle.BaseSite = chosen.BaseSite;
        AVehicle.CurrentRegNo = chosen.CurrentRegNo;
        AVehicle.MilesToDate = chosen.MilesToDate;
        return !chosen.RegistrationNo.isEmpty();
    }
    // Looks the vehicle up by its registration ID and gives back the current number held on the
    // record, which may differ from the ID. ACurrentRegNo is left untouched when the result is
    // false.
    bool FindVehicle(const QString& ARegistrationNo, QString& ACurrentRegNo) override
    {
        TVehicle vehicle;
        vehicle.LoadVehicleByRegistrationID(ARegistrationNo);
        // Tested before the number is read, so that an empty record is reported as not found and
        // not as a vehicle with a blank number.
        if (vehicle.IsEmpty())
            return false;
        ACurrentRegNo = vehicle.GetCurrentRegNo();
        return true;
    }
};
TInvoiceVehicles invoiceVehicles;

class TInvoiceNotes : public IInvoiceNotes
{
public:
    void InsertNote(const QString& AInvoiceID, const QString& AText, const QString& ASiteID) override
    {
        // The order changes here: this method takes the invoice first, the manager takes the text
        // first. "INVOICE" marks the key as an invoice's, and the note type is left empty.
        TNotesManager::GetInstance()->InsertNote(AText, AInvoiceID, QStringLiteral("INVOICE"), ASiteID, true,
                                                 QString());
    }
    void ShowEntityNotes(const QString& AInvoiceID) override { TNoteUIManager::ShowEntityNotes(AInvoiceID); }
    // The temporary data module lasts until ShowEntityAlerts returns.
    void ShowAlerts(const QString& AInvoiceID) override { TNotes_dmCustom().ShowEntityAlerts(AInvoiceID); }
};
TInvoiceNotes invoiceNotes;

// Adds the menu entries for listing and creating invoices. Entries that differ by a single value
// come from small tables, so another one of the same kind needs only a row.
void RegisterInvoiceEntryPoints(TRegistrations& registrations)
{
    // Action name, then the type text handed to the invoice list. The text goes on as it stands,
    // so it must match what the list expects.
    const std::pair<const char*, const char*> typeLists[] = {
        {"acSundryInvoicing_ListSundryInvoices", "Sundry Sales Invoice"},
        {"acSundryInvoicing_ListSundryCreditNotes", "Sundry Credit Note"},
        {"acSundryInvoicing_ListSundryPurchaseInvoices", "Sundry Purchase Invoice"},
        {"acSundryInvoicing_ListSundryPurchaseCreditNotes", "Sundry Purchase Credit Note"}};
    for (const auto& [action, type] : typeLists) {
        // A named copy, captured by value: the entry runs after the loop has ended, and C++17 does
        // not let a lambda capture a structured binding.
        const QString name = QString::fromLatin1(type);
        registrations.Entry(QString::fromLatin1(action),
                            [name](QWidget*) { TBillingUIManager::GetInstance()->ShowInvoiceListOfType(name); });
    }
    registrations.Entry(QStringLiteral("acSundryInvoicing_ListAllInvoices"),
                        [](QWidget*) { TBillingUIManager::GetInstance()->ShowInvoiceList(); });
    registrations.Entry(QStringLiteral("actViewInterimBills"),
                        [](QWidget*) { TBillingUIManager::GetInstance()->ShowOutstandingInterimBills(QString()); });
    // Action name, then the invoice type number. The credit note row, for example, registers an
    // entry that calls ShowInvoice with 12 and an empty invoice ID.
    const std::pair<const char*, int> newInvoices[] = {{"acSundryInvoicing_CreateSundryInvoice", 10},
                                                       {"acSundryInvoicing_CreateSundryCreditNote", 12},
                                                       {"acSundryInvoicing_CreateSundryPurchaseInvoice", 17},
                                                       {"acSundryInvoicing_CreateSundryPurchaseCreditNote", 18}};
    registrations.Entry(QStringLiteral("acInv_TemplateInvoicing"),
                        [](QWidget*) { TfrmInvoiceTemplates::ShowTemplates(); });
    for (const auto& [action, type] : newInvoices) {
        // Copied for the same reason as the list names above, so each entry keeps the number of
        // its own row.
        const int t = type;
        registrations.Entry(QString::fromLatin1(action),
                            [t](QWidget*) { TBillingUIManager::GetInstance()->ShowInvoice(t, QString()); });
    }
}

} // namespace

void RegisterInvoiceNeighbours(TRegistrations& registrations)
{
    // The three lambdas return the same object, but each converts its address to a different base
    // class. Every interface therefore needs its own registration.
    registrations.Interface<IClientInvoices>([] { return &invoiceWindows; });
    registrations.Interface<IVehicleInvoices>([] { return &invoiceWindows; });
    registrations.Interface<IBillingUIManager>([] { return &invoiceWindows; });
    registrations.Interface<IInvoiceBookingScreens>([] { return &invoiceBookingScreens; });
    registrations.Interface<IInvoiceParties>([] { return &invoiceParties; });
    registrations.Interface<IInvoiceVehicles>([] { return &invoiceVehicles; });
    registrations.Interface<IInvoiceNotes>([] { return &invoiceNotes; });
    RegisterInvoiceEntryPoints(registrations);
}
