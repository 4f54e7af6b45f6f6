/*
 * Sets the state of the invoice window: its captions, which controls are enabled or shown, and the
 * columns of its grid. Create picks a helper for the kind of invoice, Initialise does the full
 * set-up, and UpdateFields and Refresh later bring the window back in line with the record. The
 * locking decisions rest on CanEdit and IsFinal, which ask the invoice afresh on each call.
 * Subclasses change the outcome through the virtual CanEdit, SetupGridColumns, GetItemsDataSource
 * and UpdateButtons.
 */
#include "Source/billing/uInvoiceUIHelper.h"

#include "Common/uInvoiceConfigGroup.h"
#include "Common/uQuorvelConfigManager.h"
#include "Source/billing/IInvoiceNeighbours.h"
#include "Source/billing/UdmInvoice.h"
#include "Source/billing/fInvoice.h"
#include "Source/billing/uInvoice.h"
#include "Source/billing/uInvoiceManager.h"
#include "Source/controls/uQuorvelButton.h"
#include "Source/controls/uQuorvelCheckBox.h"
#include "Source/criteria/fraQuorvelCriteriaMultiSelector.h"
#include "Source/uimanagers/uQuorvelUIManager.h"
#include "memtable/DataSource.h"
#include "memtable/Field.h"
#include "ui/DBCtrls.h"
#include "ui/DBDateTimeEdit.h"
#include "ui/DataGrid.h"
#include "vcl/NumberFormat.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QToolButton>

// The consolidated test comes first, so it wins if a module answers yes to both tests. The caller
// owns the helper, which keeps plain pointers to the form and module, so both must outlive it.
std::unique_ptr<TInvoiceUIHelper> TInvoiceUIHelper::Create(TfrmInvoice* AForm, TdmInvoice* AModule)
{
    if (AModule->IsConsolidatedInvoice())
        return std::make_unique<TConsolidatedInvoiceUIHelper>(AForm, AModule);
    if (AModule->IsPurchaseInvoice())
        return std::make_unique<TPurchaseInvoiceUIHelper>(AForm, AModule);
    return std::make_unique<TSalesInvoiceUIHelper>(AForm, AModule);
}

TInvoice* TInvoiceUIHelper::Invoice() const
{
    return m_module->Invoice();
}

bool TInvoiceUIHelper::IsFinal()
{
    return Invoice()->IsNumberedOrFinalised();
}

// The party is the supplier on a purchase invoice and the client on any other. An empty key means
// none is chosen, which keeps the finalise button disabled.
bool TInvoiceUIHelper::PartySet()
{
    return !(m_module->IsPurchaseInvoice() ? Invoice()->GetSupplierID() : Invoice()->GetClientNo()).isEmpty();
}

// Refresh must come after UpdateFields: both set btnPostInvoiceItem and btnPlaceOnHold, and the
// later value wins. UpdateFields enables them whenever the invoice can be edited, while
// UpdateButtons wants a line in edit or insert state for the first and turns the second off.
void TInvoiceUIHelper::Initialise()
{
    ApplyTypeCaptions();
    UpdateFields();
    SetupGrid();
    Refresh();
}

void TInvoiceUIHelper::Refresh()
{
    UpdateButtons();
    UpdateBookingAndVehicleFields();
}

bool TInvoiceUIHelper::CanEdit()
{
    TInvoice* inv = Invoice();
    const int type = inv->GetInvoiceType();
    if (inv->GetPrinted() == QLatin1String("P"))
        return false;
    if (inv->GetInvsPosted() == -1)
        return false;
    if (!inv->GetCashSheetID().isEmpty())
        return false;
    if (type == itInterimBill)
        return false;
    if (type == itComponentInvoice && !m_form->IsAmendableSumOfBillsInvoice())
        return false;
    return !IsFinal();
}

TDataSource* TInvoiceUIHelper::GetItemsDataSource()
{
    return m_form->dsLines;
}

// With no record loaded there is no type to read, so the module's own type is used. A credit note
// type gives "Credit Note No" and "&Finalise Credit Note", where the ampersand makes F the
// shortcut key.
void TInvoiceUIHelper::ApplyTypeCaptions()
{
    const int type = Invoice()->GetDataset()->IsEmpty() ? m_module->InvoiceType() : Invoice()->GetInvoiceType();
    m_form->SetCaption(TInvoiceManager::GetInvoiceTypeName(type));
    const QString word =
        TInvoiceManager::IsCreditNoteType(type) ? QStringLiteral("Credit Note") : QStringLiteral("Invoice");
    m_form->lblInvoiceNo->setText(word + QStringLiteral(" No"));
    m_form->lblInvoiceDate->setText(word + QStringLiteral(" Date"));
    m_form->btnFinaliseInvoice->setText(QStringLiteral("&Finalise ") + word);
    m_form->btnPrintInvoice->setText(QStringLiteral("&Print ") + word);
    const QString symbol = FormatSettings().CurrencyString;
    m_form->lblNet->setText(QStringLiteral("Net ") + symbol);
    m_form->lblVat->setText(QStringLiteral("VAT ") + symbol);
    m_form->lblGross->setText(QStringLiteral("Gross ") + symbol);
    m_form->lblTotalPayment->setText(QStringLiteral("Total Payment ") + symbol);
    const bool purchase = m_module->IsPurchaseInvoice();
    for (QWidget* w : std::initializer_list<QWidget*>{m_form->lblSupplierName, m_form->edtSupplierName,
                                                      m_form->btnNewSupplier, m_form->btnSupplierDetails})
        w->setVisible(purchase);
    for (QWidget* w : std::initializer_list<QWidget*>{m_form->lblClientName, m_form->edtClientName, m_form->btnNC,
                                                      m_form->btnNP, m_form->btnClientDetails})
        w->setVisible(!purchase);
}

void TInvoiceUIHelper::UpdateFields()
{
    const bool e = CanEdit();
    TInvoice* inv = Invoice();
    const bool printed = inv->GetPrinted() == QLatin1String("P");
    m_form->ShowSite();
    m_form->chkReprintOriginal->setEnabled(printed);
    m_form->edtPrinted->setText(printed ? QStringLiteral("Yes") : QStringLiteral("No"));
    m_form->grdInvoiceItems->SetEditing(e);
    for (QWidget* w : std::initializer_list<QWidget*>{
             m_form->dtInvoiceDate, m_form->dtFromDate, m_form->dtToDate, m_form->edtClientName,
             m_form->edtSupplierName, m_form->btnNew, m_form->pbGeninvoice, m_form->btnDelete,
             m_form->btnPostInvoiceItem, m_form->frSiteList->btnSelect, m_form->btnNC, m_form->btnNP,
             m_form->btnNewSupplier, m_form->btnPlaceOnHold, m_form->edtBookingNo, m_form->edtRegistrationNo,
             m_form->edtMileage})
        w->setEnabled(e);
    m_form->memRemarks->setEnabled(true);
    // A party chosen since the window opened brings its own record.
    TDataSet* party = m_module->IsPurchaseInvoice() ? m_module->GetSupplierDataset() : m_module->GetClientDataset();
    // The source is reattached only when the dataset is a different one, so a plain refresh leaves
    // the bound controls alone.
    if (m_form->dsParty->DataSet() != party)
        m_form->dsParty->SetDataSet(party);
    m_form->ShowPartyName(m_module->IsPurchaseInvoice() ? m_module->GetSupplierName() : m_module->GetClientName());
    m_form->ckCanBeConsolidated->setEnabled(!e && m_module->CanBeConsolidated());
    m_form->ckCanBeConsolidated->setChecked(inv->GetConsolidateInvoice() == -1);
    m_form->edtCurrentRegNo->setVisible(true);
    TInvoiceConfigGroup* settings = QuorvelConfigManager()->InvoiceConfigGroup();
    const bool purchase = m_module->IsPurchaseInvoice();
    // A column the grid does not hold comes back null and is passed over, as on a consolidated
    // invoice, whose grid has no recharge columns.
    if (TGridColumn* c = m_form->grdInvoiceItems->ColumnForField(QStringLiteral("RECHARGE_NET_TOTAL")))
        c->SetVisible(purchase && settings->GetAllowRechargeTotalNetOnPurchaseInvoices());
    if (TGridColumn* c = m_form->grdInvoiceItems->ColumnForField(QStringLiteral("RECHARGE_CATEGORY_ID")))
        c->SetVisible(purchase && settings->GetPurchaseInvoiceAllowRechargeCategorisation());
    UpdateBookingAndVehicleFields();
}

void TInvoiceUIHelper::UpdateBookingAndVehicleFields()
{
    const bool e = CanEdit();
    m_form->edtBookingNo->setEnabled(e);
    m_form->edtRegistrationNo->setEnabled(e);
    m_form->edtMileage->setEnabled(e);
    // A sundry invoice keeps both find buttons until it is posted. Once printed, with a posted
    // flag of 0, CanEdit is false, so the booking, registration and mileage boxes are off while
    // the find buttons stay on.
    const bool find = e || (m_module->IsSundryInvoice() && Invoice()->GetInvsPosted() == 0);
    m_form->btnFindBooking->setEnabled(find);
    m_form->btnFindVehicle->setEnabled(find);
}

void TInvoiceUIHelper::UpdateButtons()
{
    TInvoice* inv = Invoice();
    const bool r = m_module->HasRequiredDetails();
    const bool f = IsFinal();
    const bool p = PartySet();
    const int type = inv->GetInvoiceType();
    const bool numbered = !inv->GetInvoiceNo().trimmed().isEmpty();

    // Without a booking the balance is the invoice's own: a gross total of 120.00 with 50.00 paid
    // shows 70.00. With one, the module's outstanding balance and a matching label take its place.
    if (inv->GetBookingNo().isEmpty()) {
        m_form->lblBalance->setText(QStringLiteral("Balance"));
        m_form->edtBalance->setText(
            FormatFloat(QStringLiteral("0.00"), (inv->GetGrossTotal() - inv->GetTotalPayment()).ToDouble()));
    } else {
        m_form->lblBalance->setText(QStringLiteral("Booking Balance"));
        m_form->edtBalance->setText(FormatFloat(QStringLiteral("0.00"), m_module->OutstandingBalance().ToDouble()));
    }
    m_form->btnOk->setEnabled(r || type == itConsolidatedInvoice);
    m_form->btnNewNote->setEnabled(r);
    m_form->pbCreateNoteFromRemark->setEnabled(r);
    m_form->btnPrintQuote->setEnabled((r || type == itConsolidatedInvoice)
                                      && TUIManagerRegistry::Find<IInvoiceReports>());
    m_form->btnViewBooking->setEnabled(!inv->GetBookingNo().isEmpty());
    // Finalising needs a party and the required details on an invoice that is not yet final.
    // Interim bills, contract hire and component invoices are shut out by type even when those
    // conditions hold.
    m_form->btnFinaliseInvoice->setEnabled(!f && p && r && type != itInterimBill && type != itContractHire
                                           && type != itComponentInvoice);
    m_form->pbViewPayments->setEnabled(r && numbered);
    // Printing waits for the report printer to be installed.
    const bool reports = TUIManagerRegistry::Find<IInvoiceReports>() != nullptr;
    // A consolidated invoice may be printed without a number or the required details; other types
    // need both. A sales invoice with its details but a blank number therefore has this button
    // off, while btnPrintQuote is on if a report printer is registered.
    m_form->btnPrintInvoice->setEnabled(reports && ((r && numbered) || type == itConsolidatedInvoice)
                                        && type != itComponentInvoice && inv->GetConsolidateInvoice() != -1);
    const QString noPrinter =
        reports ? QString() : QStringLiteral("Printing is not available: no report printer is installed");
    m_form->btnPrintInvoice->setToolTip(noPrinter);
    m_form->btnPrintQuote->setToolTip(noPrinter);
    TDataSet* lines = m_module->GetInvoiceLinesDataset();
    m_form->btnPostInvoiceItem->setEnabled(lines && (lines->State() == dsEdit || lines->State() == dsInsert));
    m_form->btnAcceptInterimBill->setVisible(m_module->IsInterimBill());
    m_form->btnAcceptInterimBill->setEnabled(m_module->IsInterimBill() && !numbered);
    UpdateRejectButton();
    m_form->btnPlaceOnHold->setEnabled(false);
    m_form->lciCanBeConsolidated->setVisible(
        QuorvelConfigManager()->InvoiceConfigGroup()->GetConsolidatedInvoiceAllTypesCanBeConsolidated()
        && m_module->IsSundryInvoice() && !m_module->IsPurchaseInvoice());
    m_form->pbEmailInvoice->setEnabled(numbered && type != itComponentInvoice);
}

// A final interim bill keeps the button in view but disabled, while a final sundry invoice loses
// it, as does a sundry invoice with no ID yet. m_rejectsInterimBill is set in the same pass, so
// what RejectsInterimBill reports matches the button as shown.
void TInvoiceUIHelper::UpdateRejectButton()
{
    const bool f = IsFinal();
    const bool interim = m_module->IsInterimBill();
    const bool sundry = m_module->IsSundryInvoice();
    m_form->btnReject->setVisible(interim || (sundry && !f && !Invoice()->GetInvoiceID().isEmpty()));
    m_form->btnReject->setEnabled(!f && (interim || sundry));
    m_rejectsInterimBill = interim;
}

void TInvoiceUIHelper::ShowInvoiceTypeChoice()
{
    TInvoice* inv = Invoice();
    const bool shown = inv->GetFinalPBInv() && !IsFinal() && inv->GetInvoiceType() != itComponentInvoice;
    m_form->cboInvoiceType->setVisible(shown);
    m_form->lblInvoiceType->setVisible(shown);
    if (shown)
        FillInvoiceTypeChoice();
}

void TInvoiceUIHelper::FillInvoiceTypeChoice()
{
    QComboBox* choice = m_form->cboInvoiceType;
    // Clearing, filling and selecting would emit the combo's change signals, and a slot listening
    // to them could take the refill for a choice made by the user.
    const QSignalBlocker quiet(choice);
    choice->clear();
    choice->addItem(QStringLiteral("Credit Note"), int(itCreditNote));
    // The same caption carries a different type for a client on consolidated invoicing: a
    // component invoice there, a sales invoice otherwise.
    choice->addItem(QStringLiteral("Invoice"),
                    Invoice()->IsConsolidatedInvoicingClient() ? int(itComponentInvoice) : int(itSalesInvoice));
    const int at = choice->findData(Invoice()->GetInvoiceType());
    // findData gives -1 when the invoice's type is neither entry, and the list then falls back to
    // index 0, Credit Note.
    choice->setCurrentIndex(at < 0 ? 0 : at);
    m_typeChoiceFilled = true;
}

// Clearing first lets this run again without doubling the columns. The line columns are skipped
// for a consolidated helper, and the data source is attached once the columns are in place.
void TInvoiceUIHelper::SetupGrid()
{
    TDataGrid* grid = m_form->grdInvoiceItems;
    grid->ClearColumns();
    const QString symbol = FormatSettings().CurrencyString;
    if (!dynamic_cast<TConsolidatedInvoiceUIHelper*>(this)) {
        grid->AddColumn(QStringLiteral("Item_Ref"), QStringLiteral("Item"), 70)
            ->SetLookup(m_module->GetDescItemsDataset(), QStringLiteral("Item_Ref"),
                        {QStringLiteral("Item_Ref"), QStringLiteral("Description")}, 400);
        // Its memo edits the description, never the grid's one-line editor.
        grid->AddColumn(QStringLiteral("Description"), QStringLiteral("Item Description"), 260)->SetReadOnly(true);
        grid->AddColumn(QStringLiteral("NetPerItem"), QStringLiteral("Net Per Item"), 90);
        grid->AddColumn(QStringLiteral("NoOfItems"), QStringLiteral("Quantity"), 60);
        grid->AddColumn(QStringLiteral("NetTotal"), QStringLiteral("Net Total"), 80)->SetReadOnly(true);
        TGridColumn* rate = grid->AddColumn(QStringLiteral("VATRate"), QStringLiteral("VAT Rate"), 60);
        TGridColumn* vat = grid->AddColumn(QStringLiteral("VatAmount"), QStringLiteral("Vat Amount"), 80);
        TGridColumn* alt = grid->AddColumn(QStringLiteral("VAT_AMOUNT_MODIFIED"), QStringLiteral("Vat Alt"), 50, false);
        alt->SetKind(gckCheckBox);
        alt->SetCheckedValue(-1);
        alt->SetUncheckedValue(0);
        grid->AddColumn(QStringLiteral("RECHARGE_NET_TOTAL"), QStringLiteral("Recharge Net Total"), 90, false);
        TGridColumn* category =
            grid->AddColumn(QStringLiteral("RECHARGE_CATEGORY_ID"), QStringLiteral("Recharge Category"), 110, false);
        if (m_module->IsPurchaseInvoice()) {
            TDataSet* categories = m_module->GetRechargeCategories();
            category->SetLookup(categories, QStringLiteral("RECHARGE_CATEGORY_ID"),
                                {QStringLiteral("RECHARGE_CATEGORY_NAME")});
            // The cell holds the category's ID and shows its name; an ID that is not found, or a
            // closed dataset, leaves the ID as the text. Locate moves the current row of the
            // categories, and the lambda keeps their pointer, so that dataset must live as long as
            // the column uses it.
            category->OnGetDisplayText = [categories](TGridColumn*, int, QString& AText) {
                if (categories && categories->Active()
                    && categories->Locate(QStringLiteral("RECHARGE_CATEGORY_ID"), AText, {}))
                    AText = categories->FieldByName(QStringLiteral("RECHARGE_CATEGORY_NAME"))->AsString();
            };
        }
        // Sundry invoices take their VAT as typed.
        const bool sundry = m_module->IsSundryInvoice();
        rate->SetReadOnly(!sundry);
        vat->SetReadOnly(!sundry);
        alt->SetVisible(sundry);
        // The format belongs to the field, so it is set only while the lines are open. With £ as
        // the symbol it becomes "£ ,0.0000;£-,0.0000", where the part after the semicolon is for
        // negative amounts.
        if (TDataSet* lines = m_module->GetInvoiceLinesDataset(); lines && lines->Active())
            if (TField* f = lines->FindField(QStringLiteral("NetPerItem")))
                f->SetDisplayFormat(symbol + QStringLiteral(" ,0.0000;") + symbol + QStringLiteral("-,0.0000"));
    }
    // The base version adds nothing; a consolidated helper, which skipped the block above, fills
    // its grid here.
    SetupGridColumns();
    grid->SetDataSource(GetItemsDataSource());
    if (m_module->IsSundryInvoice())
        m_module->HookVatAmountHandler();
}

// The base sets the shared buttons but not the type choice, so each subclass decides that for
// itself after the base call.
void TSalesInvoiceUIHelper::UpdateButtons()
{
    TInvoiceUIHelper::UpdateButtons();
    ShowInvoiceTypeChoice();
}

void TPurchaseInvoiceUIHelper::UpdateButtons()
{
    TInvoiceUIHelper::UpdateButtons();
    ShowInvoiceTypeChoice();
}

void TConsolidatedInvoiceUIHelper::GridDblClick()
{
    m_form->ViewComponentInvoice();
}

// SetupGrid has already emptied the grid when it calls this; clearing again keeps a direct call
// from doubling the columns. The ones added with false start hidden.
void TConsolidatedInvoiceUIHelper::SetupGridColumns()
{
    TDataGrid* grid = m_form->grdInvoiceItems;
    grid->ClearColumns();
    grid->AddColumn(QStringLiteral("InvoiceNo"), QStringLiteral("Component No."), 48);
    grid->AddColumn(QStringLiteral("InvoiceDate"), QStringLiteral("Invoice Date"), 71);
    grid->AddColumn(QStringLiteral("GrossTotal"), QStringLiteral("Gross Total"), 66);
    grid->AddColumn(QStringLiteral("BookingNo"), QStringLiteral("Booking No."), 64);
    grid->AddColumn(QStringLiteral("INVOICE_ID"), QStringLiteral("Invoice ID"), 60, false);
    grid->AddColumn(QStringLiteral("Cash Sheet Id"), QStringLiteral("Banking Header ID"), 60, false);
    TGridColumn* type = grid->AddColumn(QStringLiteral("Type"), QStringLiteral("Type"), 60, false);
    type->OnGetDisplayText = [](TGridColumn*, int, QString& AText) {
        AText = TInvoiceManager::GetInvoiceTypeNameFromString(AText);
    };
    grid->SetEditing(false);
}

// SetupGrid binds the grid to what this returns, so the rows are component invoices and match the
// columns set above.
TDataSource* TConsolidatedInvoiceUIHelper::GetItemsDataSource()
{
    return m_form->dsComponents;
}

// The base call does not touch the type choice, so it has to be hidden here.
void TConsolidatedInvoiceUIHelper::UpdateButtons()
{
    TInvoiceUIHelper::UpdateButtons();
    m_form->cboInvoiceType->setVisible(false);
    m_form->lblInvoiceType->setVisible(false);
}
