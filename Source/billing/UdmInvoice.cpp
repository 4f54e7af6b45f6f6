/*
 * Carries one invoice from opening through editing to saving, payment and e-mail. CreateNewInvoice
 * and EditInvoice load the invoice and its booking, attach the line handlers and run the editor
 * window modally; the editor then works through the other methods on the same invoice object. A
 * change in a line field reaches a handler, which adjusts the line and recalculates the totals.
 * Because handlers and totals write to those same fields, each group has a gate flag that is
 * closed while code writes. m_type decides throughout whether the other party is a client or a
 * supplier.
 */
#include "Source/billing/UdmInvoice.h"

#include "ClientCommon/uWEX.h"
#include "Common/uInvoiceConfigGroup.h"
#include "Common/uPaymentsSettingsConfigGroup.h"
#include "Common/uQuorvelApplication.h"
#include "Common/uQuorvelConfigManager.h"
#include "Common/uQuorvelDataLayer.h"
#include "Common/uQuorvelReportServiceHelper.h"
#include "Common/uReportConfigGroup.h"
#include "Common/uMemTableDefinition.h"
#include "Source/billing/IInvoiceNeighbours.h"
#include "Source/billing/UdmPayments.h"
#include "Source/billing/fInvoice.h"
#include "Source/billing/uConsolidatedInvoice.h"
#include "Source/billing/uInvoiceLine.h"
#include "Source/billing/uInvoiceManager.h"
#include "Source/billing/uScheduleComponentsManager.h"
#include "Source/billing/uScheduledEvent.h"
#include "Source/uimanagers/uQuorvelUIManager.h"
#include "memtable/FieldAccess.h"
#include "memtable/Field.h"
#include "memtable/kbmMemTable.h"
#include "middleware/mwClientQuery.h"
#include "ui/Dialogs.h"
#include "vcl/Variants.h"

#include <QApplication>
#include <QCursor>
#include <QMap>
#include <QScopeGuard>

#include <cmath>

namespace {

// Opens the row for editing unless it is already being edited or inserted, so a handler that runs
// in the middle of a change continues with that same change.
void EditRow(TDataSet* ADataSet)
{
    if (ADataSet->State() != dsEdit && ADataSet->State() != dsInsert)
        ADataSet->Edit();
}

const char* const PriceFields[] = {"NetPerItem", "NoOfItems", "VATRate"};

} // namespace

// The class of the invoice object is fixed here by the type passed in. A later load may change
// m_type but does not replace the object, which is why the consolidated parts are reached through
// a cast and not by testing the type.
TdmInvoice::TdmInvoice(int AInvoiceType, TComponent* AOwner)
    : TdmBaseDataClass(AOwner),
      m_type(AInvoiceType),
      m_invoice(AInvoiceType == itConsolidatedInvoice ? InvoiceManager()->NewConsolidatedInvoice()
                                                      : InvoiceManager()->NewInvoice())
{
    setObjectName(QStringLiteral("dmInvoice"));
    m_usePortalPayments = QuorvelConfigManager()->PaymentSettingsConfigGroup()->GetPaymentUseWEXPayments();
}

TdmInvoice::~TdmInvoice()
{
    delete m_editor;
}

// Creates the named query on first use and returns the same one afterwards. It is created without
// an owner because the holder deletes it.
TMWClientQuery* TdmInvoice::Query(std::unique_ptr<TMWClientQuery>& AHolder, const QString& AName)
{
    if (!AHolder)
        AHolder.reset(QuorvelDataLayer()->CreateQuery(nullptr, AName));
    return AHolder.get();
}

QString TdmInvoice::GetNextID()
{
    return QuorvelApplication()->GetNextID(QStringLiteral("#"));
}

// ------------------------------------------------------------------ opening

void TdmInvoice::LoadInvoice(const QString& AInvoiceID)
{
    // CreateNewInvoice comes here with an empty ID. When the header is empty, m_type keeps the
    // type the module was constructed with, and that type is then written to the new record.
    m_invoice->LoadInvoiceByInvoiceID(AInvoiceID, true);
    TDataSet* header = m_invoice->GetDataset();
    if (!header->IsEmpty())
        m_type = m_invoice->GetInvoiceType();
    QString clientNo, supplierID;
    // The parties are read only when the cursor really stands on the requested invoice; otherwise
    // both numbers stay empty.
    if (m_invoice->LocateInvoiceID(AInvoiceID)) {
        clientNo = m_invoice->GetClientNo();
        supplierID = m_invoice->GetSupplierID();
    }
    if (IsPurchaseInvoice()) {
        if (!supplierID.isEmpty())
            m_invoice->SetSupplierID(supplierID);
    } else {
        m_invoice->LoadClient(clientNo);
    }
    // Component invoices exist only on the consolidated class, and an empty header has none to
    // load.
    if (auto* consolidated = dynamic_cast<TConsolidatedInvoice*>(m_invoice.get()); consolidated && !header->IsEmpty())
        consolidated->LoadComponentInvoices();
}

TfrmInvoice* TdmInvoice::CreateEditor()
{
    // The pointer is cleared before the new window is constructed. If that constructor throws, the
    // destructor of this module would otherwise delete the old window a second time.
    delete m_editor;
    m_editor = nullptr;
    m_editor = new TfrmInvoice(this);
    return m_editor;
}

QString TdmInvoice::ShowEditorAndFree()
{
    // Frees the window even when ShowEditor throws. The result is taken before the guard runs, so
    // it does not depend on the deleted window. CreateEditor must have been called first.
    const auto freeEditor = qScopeGuard([this] {
        delete m_editor;
        m_editor = nullptr;
    });
    return m_editor->ShowEditor();
}

// Fills a new header step by step and returns either the new ID or, with an editor, what the
// editor returns. The type is set before the parties are chosen, and the lines are loaded before
// the handlers are hooked, since SetLineHandler quietly does nothing while the lines are not
// active.
QString TdmInvoice::CreateNewInvoice(const QString& ABookingNo, const QString& AClientNo, const QString& ASupplierID,
                                     bool AShowEditor, const QString& ARegistrationNo, const QString& ASiteID,
                                     const QString& ACurrentRegNo)
{
    LoadInvoice(QString());
    m_invoice->Append();
    m_invoice->SetInvoiceType(m_type);
    m_state = stNew;
    m_invoice->SetBookingNo(ABookingNo);
    // A booking brings its own vehicle: the given registration only counts without one.
    if (m_invoice->GetBookingNo().isEmpty()) {
        m_invoice->SetRegistrationNo(ARegistrationNo);
        m_invoice->SetCurrentRegNo(ACurrentRegNo);
    }
    LoadBooking(ABookingNo);
    if (IsPurchaseInvoice())
        SetSupplier(ASupplierID);
    else
        SetClient(AClientNo);
    // The ID has to be there before the event link, which stores it in the billing event, and
    // before RefreshTotalPayment, which looks up payments by it.
    m_invoice->SetInvoiceID(GetNextID());
    if (!m_linkedEventID.isEmpty())
        PrepareEventLink();
    m_invoice->LoadInvoiceLines();
    m_invoice->SetFieldAsString(QStringLiteral("InvoiceNo"), QString());
    m_invoice->SetSiteID(ASiteID.isEmpty() ? QuorvelApplication()->GetCurrentSiteID() : ASiteID);
    m_invoice->SetFieldValue(QStringLiteral("CREATED_DT"), VarFromDateTime(Now()));
    // What its payments window would list is paid already (a booking's payments, for one).
    RefreshTotalPayment();
    if (AShowEditor)
        CreateEditor();
    HookItemRefHandler();
    HookPriceHandlers();
    if (!AShowEditor)
        return m_invoice->GetInvoiceID();
    return ShowEditorAndFree();
}

// Ties the billing event to this invoice. A missing event, or one that already names an invoice,
// is refused before anything in it is changed, so an event is not moved from one invoice to
// another. The posted event row is then handed to the invoice through SaveWith.
void TdmInvoice::PrepareEventLink()
{
    m_linkedEvent.reset(TScheduleComponentsManager::NewScheduledEvent());
    m_linkedEvent->LoadScheduledEventByScheduledEventID(m_linkedEventID);
    if (!m_linkedEvent->IsActive() || m_linkedEvent->IsEmpty())
        throw EdmInvoice(QStringLiteral("The billing event of this invoice could not be found"));
    const QString linked = m_linkedEvent->GetRelatedItemID().trimmed();
    if (!linked.isEmpty())
        throw EdmInvoice(QStringLiteral("This billing event is already linked to invoice %1").arg(linked));
    m_linkedEvent->Edit();
    m_linkedEvent->SetRelatedItemID(m_invoice->GetInvoiceID());
    m_linkedEvent->SetRelatedItemType(QStringLiteral("INVOICE"));
    m_linkedEvent->Post();
    m_invoice->SaveWith(m_linkedEvent->GetDataset());
}

QString TdmInvoice::EditInvoice(const QString& AInvoiceID)
{
    LoadInvoice(AInvoiceID);
    if (m_invoice->GetDataset()->IsEmpty())
        throw EdmInvoice(QStringLiteral("Invoice \"%1\" was not found").arg(AInvoiceID));
    // The editor has to exist before LoadBooking, because LoadBooking shows the order number in it
    // and skips that step when there is no window.
    CreateEditor();
    m_state = stOpened;
    HookItemRefHandler();
    LoadBooking(m_invoice->GetBookingNo());
    HookPriceHandlers();
    RefreshTotalPayment();
    return ShowEditorAndFree();
}

// Loads the same invoice again while the item gate is closed, so that filling the lines does not
// run ItemRefChanged and overwrite descriptions, prices and rates from the item list. The guard
// opens the gate again even if the load fails, and m_type follows the reloaded record.
void TdmInvoice::ReloadInvoice()
{
    UnhookItemRefHandler();
    const auto rehook = qScopeGuard([this] { HookItemRefHandler(); });
    m_invoice->LoadInvoiceByInvoiceID(m_invoice->GetInvoiceID(), false);
    m_type = m_invoice->GetInvoiceType();
    if (m_editor)
        m_editor->InvoiceReloaded();
}

// ------------------------------------------------------------------ booking

bool TdmInvoice::LoadBooking(const QString& ABookingNo)
{
    const bool found = ReadBooking(ABookingNo);
    WriteEditorOrderNumber();
    return found;
}

// Reads the booking and its balance without touching the editor. ShowPayments uses this and not
// LoadBooking, so an order number typed but not yet saved stays in the window until SaveInvoice
// picks it up.
bool TdmInvoice::ReadBooking(const QString& ABookingNo)
{
    TMWClientQuery* q = Query(m_booking, QStringLiteral("TdmInvoice.LoadBooking"));
    if (ABookingNo.isEmpty()) {
        q->Close();
        // Without a booking the balance goes back to zero; otherwise the figure of the booking
        // read before would remain.
        m_outstandingBalance = Currency();
        return false;
    }
    QuorvelDataLayer()->OpenQuery(q, {ABookingNo}, true, 0);
    const bool found = !q->IsEmpty();
    m_outstandingBalance = found ? q->FieldByName(QStringLiteral("OUTSTANDING_BALANCE"))->AsCurrency() : Currency();
    return found;
}

void TdmInvoice::WriteEditorOrderNumber()
{
    if (!m_editor)
        return;
    const QString own = m_invoice->GetOrderNumber();
    // The invoice's own order number wins over the booking's. The booking's number is only
    // displayed here: with an empty own number and "PO7" on the booking, the window shows PO7, and
    // ApplyOrderNumber stores it on the next save if the field is enabled.
    m_editor->ShowOrderNumber(own.isEmpty() ? FieldText(m_booking.get(), QStringLiteral("Order Ref")) : own);
}

void TdmInvoice::ChooseBooking()
{
    const QString chosen = TUIManagerRegistry::Require<IInvoiceBookingScreens>()->ChooseBooking();
    if (chosen.isEmpty())
        return;
    // The booking is read before its number is stored, so only a booking that was found ends up on
    // the invoice. One that was not found clears the number, while a cancelled choice returned
    // above and leaves everything as it was.
    if (LoadBooking(chosen)) {
        m_invoice->SetBookingNo(chosen);
        OfferBookingClient();
    } else {
        m_invoice->SetFieldValue(QStringLiteral("BookingNo"), Null());
    }
}

// Offers to take over the client of the booking just read. A purchase invoice has a supplier in
// that place, and a booking without a client has nothing to offer, so neither asks the question.
void TdmInvoice::OfferBookingClient()
{
    if (IsPurchaseInvoice())
        return;
    const QString clientNo = FieldText(m_booking.get(), QStringLiteral("Client No"));
    if (clientNo.isEmpty())
        return;
    if (MessageDlg(QStringLiteral("Would you like to use the Client Name from the Booking on this Invoice?"),
                   mtConfirmation, {mbYes, mbNo})
        != mrYes)
        return;
    const QString name = SetClient(clientNo);
    if (m_editor)
        m_editor->ShowPartyName(name);
}

// ------------------------------------------------------------------ parties

QString TdmInvoice::SetClient(const QString& AClientNo)
{
    // An empty number changes nothing on the invoice. NewCompanyClient and NewPrivateClient pass
    // their result straight in and rely on this when no client comes back.
    if (AClientNo.isEmpty())
        return QString();
    m_invoice->SetClientNo(AClientNo);
    return GetClientName();
}

QString TdmInvoice::FindClient(const QString& ATypedText)
{
    const QString chosen = TUIManagerRegistry::Require<IInvoiceParties>()->SelectClient(ATypedText);
    // When nothing is chosen the typed text is returned, so the caller can keep showing what the
    // user entered.
    return chosen.isEmpty() ? ATypedText : SetClient(chosen);
}

QString TdmInvoice::NewCompanyClient()
{
    return SetClient(TUIManagerRegistry::Require<IInvoiceParties>()->NewCompanyClient());
}

QString TdmInvoice::NewPrivateClient()
{
    return SetClient(TUIManagerRegistry::Require<IInvoiceParties>()->NewPrivateClient());
}

void TdmInvoice::ShowClientDetails()
{
    if (m_invoice->GetClientNo().isEmpty())
        throw EdmInvoice(QStringLiteral("Please select a client first!"));
    TDataSet* client = GetClientDataset();
    TUIManagerRegistry::Require<IInvoiceParties>()->EditClient(FieldText(client, QStringLiteral("Client No")),
                                                               FieldText(client, QStringLiteral("Client Type")));
}

QString TdmInvoice::GetClientName()
{
    return FieldText(GetClientDataset(), QStringLiteral("Name"));
}

QString TdmInvoice::GetClientEmail()
{
    return IsPurchaseInvoice() ? QString() : FieldText(GetClientDataset(), QStringLiteral("EMail"));
}

bool TdmInvoice::IsClientOnStop()
{
    return FieldFlagSet(GetClientDataset(), QStringLiteral("ClientStatus"));
}

bool TdmInvoice::IsNoVatParty()
{
    return IsPurchaseInvoice() ? FieldFlagSet(GetSupplierDataset(), QStringLiteral("NoVATSupplier"))
                               : FieldFlagSet(GetClientDataset(), QStringLiteral("NoVATClient"));
}

bool TdmInvoice::CanBeConsolidated()
{
    TDataSet* client = GetClientDataset();
    // Exactly one client record must be loaded, so the flag read is certain to belong to the
    // client of this invoice.
    return !IsPurchaseInvoice() && client && client->Active() && client->RecordCount() == 1
           && FieldFlagSet(client, QStringLiteral("CONSOLIDATED_INVOICING_ENABLED"));
}

QString TdmInvoice::SetSupplier(const QString& ASupplierID)
{
    if (ASupplierID.isEmpty())
        return QString();
    m_invoice->SetSupplierID(ASupplierID);
    // The ID is taken from the supplier record and not from the argument, so this has to follow
    // SetSupplierID.
    m_invoice->SetFieldAsString(QStringLiteral("SUPPLIER_ID"),
                                FieldText(GetSupplierDataset(), QStringLiteral("SUPPLIER_ID")));
    return GetSupplierName();
}

QString TdmInvoice::FindSupplier(const QString& ATypedText)
{
    const QString chosen = TUIManagerRegistry::Require<IInvoiceParties>()->SelectSupplier(ATypedText);
    if (chosen.isEmpty())
        return ATypedText;
    // Remembers only a supplier picked through the search; SetSupplier itself does not touch this
    // field.
    m_chosenSupplier = chosen;
    return SetSupplier(chosen);
}

QString TdmInvoice::NewSupplier()
{
    return SetSupplier(TUIManagerRegistry::Require<IInvoiceParties>()->NewSupplier());
}

void TdmInvoice::ShowSupplierDetails()
{
    const QString id = m_invoice->GetSupplierID();
    if (!id.isEmpty())
        TUIManagerRegistry::Require<IInvoiceParties>()->EditSupplier(id);
}

QString TdmInvoice::GetSupplierName()
{
    return FieldText(GetSupplierDataset(), QStringLiteral("Name"));
}

// ------------------------------------------------------------------ vehicle

bool TdmInvoice::SetRegistrationNo(const QString& ARegistrationNo)
{
    if (ARegistrationNo.isEmpty())
        return false;
    QString current;
    // A vehicle that is not found leaves the invoice unchanged. When it is found only the current
    // registration is set here; the registration number itself is left to the caller.
    if (!TUIManagerRegistry::Require<IInvoiceVehicles>()->FindVehicle(ARegistrationNo, current))
        return false;
    m_invoice->SetCurrentRegNo(current);
    return true;
}

void TdmInvoice::ChooseVehicle()
{
    IInvoiceVehicles::TChosenVehicle vehicle;
    if (!TUIManagerRegistry::Require<IInvoiceVehicles>()->SelectVehicle(vehicle) || vehicle.RegistrationNo.isEmpty())
        return;
    // The chosen vehicle is checked through SetRegistrationNo before its details are copied. The
    // current registration is then written again, so the value from the selection replaces the one
    // the lookup gave. If the check fails, the registration number is cleared.
    if (SetRegistrationNo(vehicle.RegistrationNo)) {
        m_invoice->SetRegistrationNo(vehicle.RegistrationNo);
        m_invoice->SetVehicleMileage(vehicle.MilesToDate);
        m_invoice->SetCurrentRegNo(vehicle.CurrentRegNo);
    } else {
        m_invoice->SetFieldValue(QStringLiteral("REGISTRATION_NO"), Null());
    }
}

// ------------------------------------------------------------------ handlers

void TdmInvoice::SetLineHandler(const char* AField, bool AOn, void (TdmInvoice::*AHandler)(TField*))
{
    // The field keeps one handler for its life; hooking and unhooking only open and close its
    // gate, so a handler may unhook itself while it runs.
    if (!AOn)
        return;
    TDataSet* lines = GetInvoiceLinesDataset();
    if (!lines || !lines->Active())
        return;
    TField* f = lines->FindField(QString::fromLatin1(AField));
    // A field that already has a handler is left alone, which makes hooking repeatable without
    // stacking handlers.
    if (!f || f->OnChange)
        return;
    // Picks the flag that belongs to the handler. The lambda keeps a pointer to the flag and not
    // its value, so it is tested at each change: closing m_priceHooked silences NetPerItem,
    // NoOfItems and VATRate together.
    bool TdmInvoice::*gate = AHandler == &TdmInvoice::PriceChanged     ? &TdmInvoice::m_priceHooked
                             : AHandler == &TdmInvoice::ItemRefChanged ? &TdmInvoice::m_itemHooked
                                                                       : &TdmInvoice::m_vatHooked;
    f->OnChange = [this, AHandler, gate](TField* ASender) {
        if (this->*gate)
            (this->*AHandler)(ASender);
    };
}

// The gate opens even when the lines are not active yet. The fields then still lack a handler and
// get one from the next hook call made with active lines.
void TdmInvoice::HookPriceHandlers()
{
    for (const char* f : PriceFields)
        SetLineHandler(f, true, &TdmInvoice::PriceChanged);
    m_priceHooked = true;
}

void TdmInvoice::UnhookPriceHandlers()
{
    m_priceHooked = false;
}

void TdmInvoice::HookItemRefHandler()
{
    SetLineHandler("Item_Ref", true, &TdmInvoice::ItemRefChanged);
    m_itemHooked = true;
}

void TdmInvoice::UnhookItemRefHandler()
{
    m_itemHooked = false;
}

void TdmInvoice::HookVatAmountHandler()
{
    SetLineHandler("VatAmount", true, &TdmInvoice::VatAmountChanged);
    m_vatHooked = true;
}

void TdmInvoice::UnhookVatAmountHandler()
{
    m_vatHooked = false;
}

// Corrects what was typed into a price field and recalculates the totals. The gate is closed first
// because the correction writes to the very field that is reporting a change and would call this
// method again. Other handlers pass a null sender when they want the totals only.
void TdmInvoice::PriceChanged(TField* ASender)
{
    UnhookPriceHandlers();
    const auto rehook = qScopeGuard([this] { HookPriceHandlers(); });
    // What a user types: a negative price turns positive unless negative amounts are allowed,
    // and a quantity below 1 is 1.
    const QString name = ASender ? ASender->FieldName() : QString();
    // With negative amounts not allowed, a typed -12.50 becomes 12.50; a quantity of 0.5 becomes
    // 1.
    if (name == QLatin1String("NetPerItem") && ASender->AsFloat() < 0
        && !QuorvelConfigManager()->InvoiceConfigGroup()->GetInvoiceAllowNegativeAmounts())
        ASender->SetValue(std::fabs(ASender->AsFloat()));
    else if (name == QLatin1String("NoOfItems") && ASender->AsFloat() < 1)
        ASender->SetValue(1);
    RecalculateTotals();
}

// Fills the line from the item list once its item reference changes. A reference that is not in
// the list, compared without regard to case, leaves the line as it is.
void TdmInvoice::ItemRefChanged(TField*)
{
    TDataSet* lines = GetInvoiceLinesDataset();
    TDataSet* items = GetDescItemsDataset();
    const QString itemRef = lines->FieldByName(QStringLiteral("Item_Ref"))->AsString();
    if (!items || !items->Active() || !items->Locate(QStringLiteral("Item_Ref"), itemRef, loCaseInsensitive))
        return;
    {
        // The price gate stays closed for this block, so writing several fields leads to one
        // recalculation after it and not one per field. It also keeps a negative fixed price from
        // being turned positive as if a user had typed it. A gate that was closed beforehand is
        // not opened by this guard.
        const bool hooked = m_priceHooked;
        if (hooked)
            UnhookPriceHandlers();
        const auto rehook = qScopeGuard([this, hooked] {
            if (hooked)
                HookPriceHandlers();
        });
        EditRow(lines);
        lines->FieldByName(QStringLiteral("Description"))
            ->SetValue(items->FieldByName(QStringLiteral("Description"))->AsString());
        TField* fixed = items->FieldByName(QStringLiteral("FIXED_PRICE"));
        // An item without a fixed price keeps the price already on the line; a fixed price of 0 is
        // a value and is copied.
        if (!fixed->IsNull())
            lines->FieldByName(QStringLiteral("NetPerItem"))->SetValue(fixed->AsFloat());
        lines->FieldByName(QStringLiteral("VATRate"))
            ->SetValue(IsNoVatParty() ? 0.0 : m_invoice->GetItemVatRate(itemRef));
    }
    // Runs after the block has ended, once all fields hold their new values.
    PriceChanged(nullptr);
}

// Runs when the VAT amount of a line is changed while its gate is open and marks the line as
// modified with -1. RecalculateTotals closes that gate, so amounts written by the calculation do
// not set the mark.
void TdmInvoice::VatAmountChanged(TField*)
{
    TDataSet* lines = GetInvoiceLinesDataset();
    EditRow(lines);
    lines->FieldByName(QStringLiteral("VAT_AMOUNT_MODIFIED"))->SetValue(-1);
    PriceChanged(nullptr);
}

// ------------------------------------------------------------------ lines and totals

void TdmInvoice::RecalculateTotals()
{
    // Remembers whether the VAT gate was open and restores just that. Without closing it, a VAT
    // amount written by the calculation would look like a user's change, mark the line and start
    // another recalculation from inside this one.
    const bool hooked = m_vatHooked;
    if (hooked)
        UnhookVatAmountHandler();
    const auto rehook = qScopeGuard([this, hooked] {
        if (hooked)
            HookVatAmountHandler();
    });
    m_invoice->CalculateTotals(false, Currency());
}

// Appends a line and gives it its own ID with all three gates closed, so that setting up the empty
// row runs no handler. The row is left in insert state for the user to fill, and the guard opens
// the gates for that typing.
void TdmInvoice::AddInvoiceLine()
{
    UnhookVatAmountHandler();
    UnhookItemRefHandler();
    UnhookPriceHandlers();
    const auto rehook = qScopeGuard([this] {
        HookVatAmountHandler();
        HookItemRefHandler();
        HookPriceHandlers();
    });
    TInvoiceLine* lines = m_invoice->GetInvoiceLines();
    lines->Append();
    lines->SetFieldAsString(QStringLiteral("InvoiceItem"), GetNextID());
}

void TdmInvoice::DeleteInvoiceLine()
{
    TDataSet* lines = GetInvoiceLinesDataset();
    if (!lines || !lines->Active() || lines->IsEmpty())
        return;
    lines->Delete();
    // Removing a row changes no field, so no handler would bring the totals up to date.
    RecalculateTotals();
}

// Updates the VAT period and rates with the price and VAT gates closed, so line fields written on
// the way neither recalculate one by one nor get marked as modified. Only the gates that were open
// before are opened again.
void TdmInvoice::ApplyVatRatesForDate()
{
    const bool price = m_priceHooked, vat = m_vatHooked;
    UnhookPriceHandlers();
    UnhookVatAmountHandler();
    const auto rehook = qScopeGuard([this, price, vat] {
        if (price)
            HookPriceHandlers();
        if (vat)
            HookVatAmountHandler();
    });
    m_invoice->UpdateVatPeriodAndRates();
}

// Tells whether each item reference carries a single VAT rate across the lines. The first line of
// an item sets its rate and later ones must match: an item at 20 and again at 20 passes, at 20 and
// then 5 it returns false. Lines that are not active count as consistent.
bool TdmInvoice::CheckLineVatRates()
{
    TDataSet* lines = GetInvoiceLinesDataset();
    if (!lines || !lines->Active())
        return true;
    // A row still being typed is posted first, so its rate is part of the check and the bookmark
    // below is taken from a settled row.
    if (lines->State() == dsEdit || lines->State() == dsInsert)
        lines->Post();
    QMap<QString, double> rates;
    const TBookmark position = lines->GetBookmark();
    // Puts the cursor back where the user had it, also when the loop leaves early with false.
    const auto restore = qScopeGuard([lines, position] {
        if (!position.IsNull() && lines->BookmarkValid(position))
            lines->GotoBookmark(position);
    });
    for (lines->First(); !lines->Eof(); lines->Next()) {
        const QString item = lines->FieldByName(QStringLiteral("Item_Ref"))->AsString();
        const double rate = lines->FieldByName(QStringLiteral("VATRate"))->AsFloat();
        const auto found = rates.constFind(item);
        if (found == rates.constEnd())
            rates.insert(item, rate);
        else if (std::fabs(*found - rate) > 1e-9)
            return false;
    }
    return true;
}

bool TdmInvoice::HasRequiredDetails()
{
    TDataSet* header = GetInvoiceDataset();
    // A new invoice's header is still being inserted.
    if (!header || !header->Active() || (header->IsEmpty() && header->State() != dsInsert))
        return false;
    // The party is the supplier or the client depending on the type; besides it, at least one line
    // and a site are needed.
    const QString party = IsPurchaseInvoice() ? m_invoice->GetSupplierID() : m_invoice->GetClientNo();
    TDataSet* lines = GetInvoiceLinesDataset();
    return !party.isEmpty() && lines && lines->Active() && !lines->IsEmpty() && !m_invoice->GetSiteID().isEmpty();
}

// ------------------------------------------------------------------ saving

void TdmInvoice::ApplyOrderNumber()
{
    if (!m_editor || !m_editor->OrderNumberEnabled())
        return;
    const QString text = m_editor->OrderNumberText();
    // An unchanged text does not touch the invoice.
    if (text != m_invoice->GetOrderNumber())
        m_invoice->SetOrderNumber(text);
}

void TdmInvoice::SaveInvoice()
{
    // Together these two calls leave the VAT gate open and attach the handler if the field did not
    // have one yet.
    UnhookVatAmountHandler();
    HookVatAmountHandler();
    ApplyOrderNumber();
    // Only once the change is stored does the archived original stop showing the invoice.
    const bool outdated = m_invoice->ArchivedReportsOutdated();
    // If saving throws, the state stays as it was and the archived reports are kept.
    m_invoice->Save();
    m_state = stSaved;
    m_wasSaved = true;
    if (outdated)
        m_invoice->DropArchivedReports();
}

void TdmInvoice::FinaliseInvoice(const QString& AManualNumber)
{
    m_invoice->Finalise(AManualNumber, true, false, true, true, true);
    m_state = stSaved;
    m_wasSaved = true;
}

// Cancels only the row being edited or inserted in the header and in the lines. Changes already
// posted to these datasets are not undone here.
void TdmInvoice::CancelInvoice()
{
    TDataSet* header = GetInvoiceDataset();
    if (header && header->Active() && (header->State() == dsEdit || header->State() == dsInsert))
        header->Cancel();
    TDataSet* lines = GetInvoiceLinesDataset();
    if (lines && lines->Active() && (lines->State() == dsEdit || lines->State() == dsInsert))
        lines->Cancel();
    // m_wasSaved is left alone, so an invoice saved earlier in the session and then cancelled
    // still counts as having been saved.
    m_state = stCancelled;
}

// An invoice already marked is not saved again, so printing it a second time changes nothing.
// Otherwise the full SaveInvoice runs, which also takes over the order number from the editor.
void TdmInvoice::MarkPrinted()
{
    if (m_invoice->GetPrinted() == QLatin1String("P"))
        return;
    m_invoice->SetPrinted(QStringLiteral("P"));
    SaveInvoice();
}

// ------------------------------------------------------------------ payments

Currency TdmInvoice::GetInsuranceCharge()
{
    TPaymentSettingsConfigGroup* settings = QuorvelConfigManager()->PaymentSettingsConfigGroup();
    // With split insurance payments switched off the charge is zero, and PaymentsRequest then asks
    // for the whole gross total.
    if (!settings->GetPaymentSplitInsurancePayments())
        return Currency();
    // A failed read is reported: taken as 0 it would ask for the wrong amount.
    try {
        TMWClientQuery* q = Query(m_insurance, QStringLiteral("TdmInvoice.InsuranceCharge"));
        QuorvelDataLayer()->OpenQuery(q, {m_invoice->GetInvoiceID(), settings->GetPaymentInsuranceItemCategoryID()},
                                      true, 0);
        return q->IsEmpty() ? Currency() : Currency(q->Fields()[0]->AsFloat());
    } catch (const Exception& e) {
        throw EdmInvoice(QStringLiteral("Unable to read the insurance charge of invoice \"%1\": %2")
                             .arg(m_invoice->GetInvoiceID(), e.Message()));
    }
}

// Collects what the payments window needs. A sundry invoice passes no booking number for its
// payments but still names the booking as owner, and therefore also passes its own ID.
TInvoicePaymentsRequest TdmInvoice::PaymentsRequest()
{
    TInvoicePaymentsRequest r;
    const QString bookingNo = m_invoice->GetBookingNo();
    r.BookingNo = IsSundryInvoice() ? QString() : bookingNo;
    r.InsuranceCharge = GetInsuranceCharge();
    r.OwnerBookingNo = bookingNo;
    r.RefundsMode = TInvoiceManager::IsCreditNoteType(m_invoice->GetInvoiceType());
    // The insurance part is taken out of the amount due: a gross total of 120.00 with a charge of
    // 20.00 leaves 100.00.
    r.AmountDue = m_invoice->GetGrossTotal() - r.InsuranceCharge;
    r.ClientNo = m_invoice->GetClientNo();
    // Without a booking the invoice itself owns its payments.
    if (TInvoiceManager::TakesPaymentsByInvoice(m_invoice->GetInvoiceType(), m_invoice->GetInterimBilled())
        || r.BookingNo.isEmpty())
        r.InvoiceID = m_invoice->GetInvoiceID();
    return r;
}

// Shows the payments in one of three places: the portal page of the invoice, the portal page of
// the booking, or the local payments window. Only the local window hands back totals, so the
// portal branches return without changing or saving the invoice.
void TdmInvoice::ShowPayments()
{
    TDisplayWEXUI* portal = TDisplayWEXUI::GetInstance();
    const QString site = QuorvelApplication()->GetCurrentSiteID();
    if (m_usePortalPayments) {
        portal->DisplayPage(QStringLiteral("DISPLAY_INVOICE_PAYMENTS"), QStringLiteral("Display Payments"), QString(),
                            {QStringLiteral("INVOICE_ID"), portal->EncodePkey(m_invoice->GetInvoiceID()),
                             QStringLiteral("locationId"), portal->EncodePkey(site)},
                            {});
        return;
    }
    if (!IsSundryInvoice() && m_booking && m_booking->Active() && !m_booking->IsEmpty()
        && m_booking->FieldByName(QStringLiteral("TARIFF_SYSTEM"))->AsInteger() == 2) {
        portal->DisplayPage(
            QStringLiteral("DISPLAY_PAYMENTS"), QStringLiteral("Display Payments"), QString(),
            {QStringLiteral("BOOKING_ID"), portal->EncodePkey(FieldText(m_booking.get(), QStringLiteral("Booking No"))),
             QStringLiteral("locationId"), portal->EncodePkey(site)},
            {});
        return;
    }
    const TInvoicePaymentsRequest r = PaymentsRequest();
    // Kept from before the window opens, to see afterwards whether the payments changed.
    const Currency before = m_invoice->GetTotalPayment();
    Currency deposits, payments;
    {
        // The payments module lives only in this block and is gone before the invoice is updated
        // and saved.
        TdmPayments module(nullptr, site);
        module.ClientEMail = GetClientEmail();
        module.ShowPayments(site, r.BookingNo, r.InsuranceCharge, r.OwnerBookingNo, r.RefundsMode, deposits, payments,
                            Currency(), r.AmountDue, r.ClientNo, r.InvoiceID);
    }
    m_invoice->SetTotalPayment(payments);
    // The booking's totals are recalculated only when there is a booking and the paid amount
    // moved. Going from 50.00 to 80.00 triggers it; closing the window without a change does not.
    if (!r.BookingNo.isEmpty() && !(payments == before)) {
        TUIManagerRegistry::Require<IInvoiceBookingScreens>()->RecalculatePaymentTotals(r.BookingNo);
        // "Booking Balance" shows the balance the booking now holds.
        ReadBooking(r.BookingNo);
    }
    SaveInvoice();
}

void TdmInvoice::RefreshTotalPayment()
{
    const Currency total = TdmPayments::InvoicePaid(m_invoice->GetInvoiceID(), m_invoice->GetInvoiceType(),
                                                    m_invoice->GetInterimBilled(), m_invoice->GetBookingNo());
    // Writes only when the amount differs, so merely opening an invoice whose total is right does
    // not change it.
    if (!(total == m_invoice->GetTotalPayment()))
        m_invoice->SetTotalPayment(total);
}

// ------------------------------------------------------------------ e-mail

bool TdmInvoice::EmailInvoice()
{
    // Kind 66: the invoices-to-e-mail layout.
    std::unique_ptr<TkbmMemTable> table(MemTableManager()->CreateMemTable(66));
    TReportConfigGroup* reports = QuorvelConfigManager()->ReportConfigGroup();
    const QString layout = IsConsolidatedInvoice() ? reports->GetReportInternalConsolidatedInvoiceOriginalEmail()
                                                   : reports->GetReportInternalInvoiceOriginalEmail();
    // A copy is kept because the invoice is loaded again further down under this same ID.
    const QString id = m_invoice->GetInvoiceID();
    TMWClientQuery* addresses = Query(m_emailAddresses, QStringLiteral("TdmInvoice.EmailAddresses"));
    QuorvelDataLayer()->OpenQuery(addresses, {id}, true, 0);
    table->Append();
    table->FieldByName(QStringLiteral("INVOICE_ID"))->SetValue(id);
    table->FieldByName(QStringLiteral("REPORT_PARAMS"))->SetValue(id);
    table->FieldByName(QStringLiteral("REPORT_NAME"))->SetValue(layout);
    table->FieldByName(QStringLiteral("EMAILED"))->SetValue(false);
    // Without an address row both address fields stay unset, and the request still goes to the
    // report service.
    if (!addresses->IsEmpty()) {
        table->FieldByName(QStringLiteral("EMAIL"))->SetValue(FieldText(addresses, QStringLiteral("email")));
        table->FieldByName(QStringLiteral("CC_EMAIL"))->SetValue(FieldText(addresses, QStringLiteral("cc_email")));
    }
    table->FieldByName(QStringLiteral("SITE_ID"))->SetValue(m_invoice->GetSiteID());
    table->FieldByName(QStringLiteral("INVOICE_NO"))->SetValue(m_invoice->GetInvoiceNo());
    table->FieldByName(QStringLiteral("CLIENT_NO"))->SetValue(m_invoice->GetClientNo());
    table->Post();
    LoadInvoice(id);
    QString message;
    {
        QApplication::setOverrideCursor(Qt::WaitCursor);
        // Restores the cursor when the inner block ends, so the message boxes below do not appear
        // under a wait cursor, and also when the service call throws.
        const auto restore = qScopeGuard([] { QApplication::restoreOverrideCursor(); });
        TQuorvelReportServiceHelper helper;
        message = helper.EmailInvoiceReports(table.get());
    }
    // An empty message means the e-mail went out, and false tells the caller that no printing is
    // wanted. Otherwise the message is shown with the print question, and only a Yes returns true.
    if (message.isEmpty()) {
        MessageDlg(QStringLiteral("Email Sent"), mtInformation, {mbOK});
        return false;
    }
    return MessageDlg(message + QStringLiteral("\r\nDo you wish to print?"), mtWarning, {mbYes, mbNo}) == mrYes;
}

// ------------------------------------------------------------------ notes

void TdmInvoice::CreateNoteFromRemark()
{
    // The note takes the invoice's remark text and is filed under the site the user works in,
    // which may differ from the invoice's site.
    TUIManagerRegistry::Require<IInvoiceNotes>()->InsertNote(m_invoice->GetInvoiceID(), m_invoice->GetNotes(),
                                                             QuorvelApplication()->GetCurrentSiteID());
    MessageDlg(QStringLiteral("Note successfully created"), mtInformation, {mbOK});
}

void TdmInvoice::ShowNotes()
{
    TUIManagerRegistry::Require<IInvoiceNotes>()->ShowEntityNotes(m_invoice->GetInvoiceID());
}

// ------------------------------------------------------------------ datasets and types

TDataSet* TdmInvoice::GetInvoiceDataset()
{
    return m_invoice->GetDataset();
}
TDataSet* TdmInvoice::GetInvoiceLinesDataset()
{
    return m_invoice->GetInvoiceLines()->GetDataset();
}
TDataSet* TdmInvoice::GetClientDataset()
{
    return m_invoice->GetClientDataset();
}
TDataSet* TdmInvoice::GetSupplierDataset()
{
    return m_invoice->GetSupplierDataset();
}
TDataSet* TdmInvoice::GetDescItemsDataset()
{
    return m_invoice->GetDescItemsDataset();
}
// Null until a booking was first read, and possibly present but closed when the invoice has no
// booking. Callers have to check both, as ShowPayments does.
TDataSet* TdmInvoice::GetBookingDataset()
{
    return m_booking.get();
}

// Read on the first call and reused for the life of this module, so categories changed meanwhile
// do not show up.
TDataSet* TdmInvoice::GetRechargeCategories()
{
    if (!m_rechargeCategories)
        QuorvelDataLayer()->OpenQuery(Query(m_rechargeCategories, QStringLiteral("TdmInvoice.RechargeCategories")), {},
                                      true, 0);
    return m_rechargeCategories.get();
}

// Null for an invoice object that is not a consolidated one.
TDataSet* TdmInvoice::GetComponentInvoicesDataset()
{
    auto* consolidated = dynamic_cast<TConsolidatedInvoice*>(m_invoice.get());
    return consolidated ? consolidated->GetComponentInvoices()->GetDataset() : nullptr;
}

// Decided by m_type and not by the header record, so it also answers while a new invoice has no
// record yet.
bool TdmInvoice::IsPurchaseInvoice() const
{
    return TInvoiceManager::IsPurchaseType(m_type);
}
bool TdmInvoice::IsSundryInvoice() const
{
    return TInvoiceManager::IsSundryType(m_type);
}
