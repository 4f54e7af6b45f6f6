/*
 * Fits the one billing list form to the kind of list it shows: invoices, interim bills or invoices
 * for posting. Create picks the helper, and Initialise then rebuilds the grid, the search panel
 * and the actions, leaving columns and visibility to the kind. PrepareQuery resets the search
 * query and narrows it to the bill types of that list. UpdateSelectionActions enables actions from
 * the selected rows and ends with a step of the kind's own.
 */
#include "Source/billing/uBillingListUIHelper.h"

#include "Common/uInvoiceConfigGroup.h"
#include "Common/uQuorvelApplication.h"
#include "Common/uQuorvelConfigManager.h"
#include "Common/uQuorvelDataLayer.h"
#include "Source/billing/IInvoiceNeighbours.h"
#include "Source/billing/fBillingList.h"
#include "Source/billing/uInvoice.h"
#include "Source/billing/uInvoiceManager.h"
#include "Source/criteria/uQuorvelClientCriteria.h"
#include "Source/uimanagers/uQuorvelUIManager.h"
#include "middleware/mwClientQuery.h"
#include "ui/DataGrid.h"

#include <QAction>
#include <QWidget>
#include <QLabel>
#include <QMenu>

namespace {

// For flags stored as -1 for true. Any other text, such as 0 or an empty value, shows as No.
void YesForTrue(TGridColumn* AColumn)
{
    AColumn->OnGetDisplayText = [](TGridColumn*, int, QString& AText) {
        AText = AText.trimmed() == QLatin1String("-1") ? QStringLiteral("Yes") : QStringLiteral("No");
    };
}

// Switches filtering off and returns the column, so the caller can go on to set its sorting,
// grouping or display text.
TGridColumn* Add(TDataGrid* AGrid, const char* AField, const char* ACaption, int AWidth, bool AVisible = true)
{
    TGridColumn* c = AGrid->AddColumn(QString::fromLatin1(AField), QString::fromLatin1(ACaption), AWidth, AVisible);
    c->SetFiltering(false);
    return c;
}

// The column exists only when the invoice configuration asks for it, so other code must not count
// on it.
void AddOutstandingBalance(TDataGrid* AGrid)
{
    if (QuorvelConfigManager()->InvoiceConfigGroup()->GetInvoiceDisplayOutstandingBalance())
        Add(AGrid, "OUTSTANDING_BALANCE", "O.B.", 70);
}

} // namespace

TBillingListUIHelper::~TBillingListUIHelper() = default;

// Only 1 and 2 are special. Any other number, 0 included, gives the invoice list and no error.
std::unique_ptr<TBillingListUIHelper> TBillingListUIHelper::Create(int AKind, TfrmBillingList* AForm)
{
    switch (AKind) {
    case 1: return std::make_unique<TInterimBillListUIHelper>(AForm);
    case 2: return std::make_unique<TPostingInvoiceListUIHelper>(AForm);
    default: return std::make_unique<TInvoiceListUIHelper>(AForm);
    }
}

// Made on first use and then kept, so the search panel, the default site and the query all work on
// the same values.
TQuorvelClientCriteria* TBillingListUIHelper::Criteria()
{
    if (!m_criteria)
        m_criteria.reset(QuorvelClientCriteriaManager()->CreateClientCriteria(GetCriteriaName()));
    return m_criteria.get();
}

void TBillingListUIHelper::Initialise()
{
    // The switch action is captioned with the list it leads to, not the one on show: kind 0, the
    // invoices, offers Interim Bills.
    m_form->SetCaption(GetCaption());
    m_form->actSwitchScreen->setText(m_form->Kind() == 0 ? QStringLiteral("Interim Bills")
                                                         : QStringLiteral("Invoices"));
    TDataGrid* grid = m_form->grdListView;
    // Clearing first lets this run again on the same form without doubling columns and totals.
    grid->ClearSummaries();
    grid->ClearColumns();
    // Rows of an earlier search do not belong under the new columns.
    if (m_form->dsList->DataSet())
        m_form->dsList->DataSet()->Close();
    BuildColumns(grid);
    // Both versions of BuildColumns add these three money columns. A new kind of list needs them
    // too for its footer totals.
    for (const char* money : {"NetTotal", "VATAmount", "GrossTotal"})
        grid->AddFooterSummary(ColumnNameForField(QString::fromLatin1(money)), QString::fromLatin1(money), skSum,
                               QStringLiteral("0.00"));
    grid->AddGroupSummary(QStringLiteral("INVOICE_ID"), skCount);
    Criteria()->BuildControls(m_form->pnlSearch, 5);
    // At least the kind's height, and as much as the criteria controls take.
    int bottom = 0;
    // Only direct children count, because the geometry of deeper widgets is relative to their own
    // parent.
    for (QWidget* w : m_form->pnlSearch->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly))
        bottom = qMax(bottom, w->geometry().bottom());
    // If the kind asks for 100 and the lowest control ends at 112, the panel gets max(100, 112 +
    // 8) = 120.
    m_form->pnlSearch->setMinimumHeight(qMax(GetSearchPanelHeight(), bottom + 8));
    if (QuorvelConfigManager()->InvoiceConfigGroup()->GetInvoiceDefaultSearchToLoggedInSite())
        Criteria()->SetItemValue(QStringLiteral("SiteID"), QuorvelApplication()->GetCurrentSiteID());
    SetActionVisibility();
    UpdateSelectionActions();
    m_form->StatusBar->setText(QStringLiteral("  0 ") + GetCaption() + QStringLiteral(" Found. "));
}

// The default is hidden; the posting list shows this action again after calling here.
void TBillingListUIHelper::SetActionVisibility()
{
    m_form->actSageVerification->setVisible(false);
}

void TBillingListUIHelper::UpdateSelectionActions()
{
    const QList<int> rows = m_form->SelectedRows();
    const bool one = rows.size() == 1;
    // The test for one row must come first, since rows.first() needs a list that is not empty.
    m_form->actViewBooking->setEnabled(one && !m_form->RowText(rows.first(), QStringLiteral("BookingNo")).isEmpty());
    m_form->actEdit->setEnabled(one);
    TDataSet* ds = m_form->dsList->DataSet();
    // The checks run from left to right and each guards the next: there may be no dataset, it may
    // be closed, as Initialise leaves it, or it may lack the field. Only then is the number read.
    const bool numbered = !rows.isEmpty() && ds && ds->Active() && !ds->IsEmpty()
                          && ds->FindField(QStringLiteral("InvoiceNo"))
                          && !ds->FieldByName(QStringLiteral("InvoiceNo"))->AsString().trimmed().isEmpty();
    for (QAction* a : {m_form->acEmailSelected, m_form->acEmailSelectedOriginals})
        a->setEnabled(numbered);
    // Printing waits for the report printer to be installed.
    const bool reports = TUIManagerRegistry::Find<IInvoiceReports>() != nullptr;
    for (QAction* a : {m_form->actPrint, m_form->actPrintOriginals}) {
        // Printing needs both an invoice number and a registered report printer, while e-mailing
        // above needs only the number.
        a->setEnabled(numbered && reports);
        // The ampersand that marks the shortcut key is taken out of a copy of the text, so the
        // action's own caption keeps it.
        a->setToolTip(reports ? a->text().remove(u'&')
                              : QStringLiteral("Printing is not available: no report printer is installed"));
    }
    // Comes last, so that a kind of list can add to or override the states set above.
    UpdateActions();
}

// Sets the two booking criteria and runs the form's search at once. Other criteria keep their
// values, so they can still narrow the result.
void TBillingListUIHelper::SearchForBooking(const QString& ABookingNo, bool ACentralResBooking)
{
    Criteria()->SetItemValue(QStringLiteral("BookingNo"), ABookingNo);
    Criteria()->SetItemValue(QStringLiteral("CentralResBooking"), ACentralResBooking ? -1 : 0);
    m_form->actSearchExecute();
}

// ------------------------------------------------------------------ invoice list

void TInvoiceListUIHelper::PrepareQuery(TInvoice* AInvoice)
{
    // The reset comes first because the clause below is added to the SQL already there, and
    // repeated searches would otherwise pile up clauses.
    AInvoice->ResetInvoiceSearchQuery();
    const QVariant type = Criteria()->GetItemValue(QStringLiteral("Type"));
    // An unset, null or empty type, or -1, means that no type was chosen, and the list is then
    // held to its own invoice types. With a chosen type, say 3, no clause is added here.
    if (!type.isValid() || type.isNull() || type.toString().isEmpty() || type.toInt() == -1) {
        TMWClientQuery* q = AInvoice->GetSearchDataset();
        q->SetSQL(TQuorvelDataLayer::AddWhereClause(q->SQL(), TInvoiceManager::GetInvoiceListTypesFilter(), true));
    }
}

void TInvoiceListUIHelper::BuildColumns(TDataGrid* AGrid)
{
    // Final as the invoice editor reads it: numbered, or finalised awaiting its consolidated invoice.
    TGridColumn* state = AGrid->AddColumn(QStringLiteral("INVOICE_FINALISED"), QStringLiteral("State"), 60, false,
                                          QStringLiteral("colState"));
    // This column is not made with Add, because it needs a name of its own: INVOICE_FINALISED is
    // shown a second time below as Finalised.
    state->SetFiltering(false);
    state->OnGetDisplayText = [](TGridColumn*, int, QString& AText) {
        AText = AText.trimmed() == QLatin1String("-1") ? QStringLiteral("FINALISED") : QStringLiteral("PENDING");
    };
    // Rows are grouped by state first and by type within it. Both columns are hidden and serve
    // only the grouping.
    state->SetGroupIndex(0);
    // Pending (0) before finalised (-1).
    state->SetSortOrder(soDescending);
    TGridColumn* type = Add(AGrid, "Type", "Type", 60, false);
    type->OnGetDisplayText = [](TGridColumn*, int, QString& AText) {
        AText = TInvoiceManager::GetInvoiceTypeNameFromString(AText);
    };
    type->SetGroupIndex(1);
    type->SetSortOrder(soAscending);
    Add(AGrid, "InvoiceNo", "Invoice No.", 48);
    TGridColumn* printed = Add(AGrid, "Printed", "Printed", 46);
    // This field marks true with the letter P instead of -1, so YesForTrue would show No for each
    // row.
    printed->OnGetDisplayText = [](TGridColumn*, int, QString& AText) {
        AText = AText == QLatin1String("P") ? QStringLiteral("Yes") : QStringLiteral("No");
    };
    YesForTrue(Add(AGrid, "Invs Posted", "Posted", 46));
    YesForTrue(Add(AGrid, "EMAILED", "Emailed", 46));
    // Newest first.
    Add(AGrid, "InvoiceDate", "Invoice Date", 115)->SetSortOrder(soDescending);
    Add(AGrid, "FromDate", "From Date", 115);
    Add(AGrid, "ToDate", "To Date", 115);
    Add(AGrid, "CLIENT_NO", "Client No.", 78);
    Add(AGrid, "CLIENT_ACCOUNT_NO", "Client Account No.", 106);
    Add(AGrid, "CLIENT_NAME", "Client Name", 130);
    Add(AGrid, "SUPPLIER_NO", "Supplier No.", 76);
    Add(AGrid, "SUPPLIER_ACCOUNT_NO", "Supplier Account No.", 120);
    Add(AGrid, "SUPPLIER_NAME", "Supplier Name", 130);
    Add(AGrid, "NetTotal", "Net Total", 70);
    Add(AGrid, "VATAmount", "VAT Total", 70);
    Add(AGrid, "GrossTotal", "Gross Total", 70);
    Add(AGrid, "Site_ID", "Site", 30);
    Add(AGrid, "BookingNo", "Booking No.", 70);
    Add(AGrid, "ORDER_NUMBER", "Order No.", 65);
    Add(AGrid, "REGISTRATION_NO", "Registration No.", 95);
    Add(AGrid, "Cash Sheet Id", "Banking Sheet No.", 106);
    Add(AGrid, "INVOICE_ID", "Quote ID", 65);
    YesForTrue(Add(AGrid, "INVOICE_FINALISED", "Finalised", 65));
    AddOutstandingBalance(AGrid);
    Add(AGrid, "EMAILED_TS", "Emailed Date", 115);
    Add(AGrid, "email", "Email to Send", 115);
    Add(AGrid, "cc_email", "CC Email to Send", 115);
}

// The kinds share the form's actions, so each one is set outright, shown or hidden. Relying on the
// state left by another list would keep its actions on screen.
void TInvoiceListUIHelper::SetActionVisibility()
{
    TBillingListUIHelper::SetActionVisibility();
    for (QAction* a :
         {m_form->actViewBooking, m_form->actEdit, m_form->actNew, m_form->actPrint, m_form->actPrintOriginals,
          m_form->popPrintItem, m_form->acEmailSelected, m_form->acEmailSelectedOriginals, m_form->actSwitchScreen})
        a->setVisible(true);
    for (QAction* a : {m_form->actAcceptInterimBill, m_form->actRejectInterimBill, m_form->actRejectAllInterimBills})
        a->setVisible(false);
}

// The invoice list's settings must come first, because they hide the verification action and show
// the other two, which is reversed here.
void TPostingInvoiceListUIHelper::SetActionVisibility()
{
    TInvoiceListUIHelper::SetActionVisibility();
    m_form->actSageVerification->setVisible(true);
    m_form->actSwitchScreen->setVisible(false);
    m_form->actNew->setVisible(false);
}

// ------------------------------------------------------------------ interim bill list

void TInterimBillListUIHelper::PrepareQuery(TInvoice* AInvoice)
{
    AInvoice->ResetPartBillSearchQuery();
    TMWClientQuery* q = AInvoice->GetSearchDataset();
    // The type is fixed here whatever the criteria say. The clause relies on the reset query
    // naming its invoice table ih.
    q->SetSQL(TQuorvelDataLayer::AddWhereClause(q->SQL(), QStringLiteral("ih.\"Type\" = 1"), true));
}

void TInterimBillListUIHelper::BuildColumns(TDataGrid* AGrid)
{
    // The client name is hidden as a column because it heads the groups.
    TGridColumn* name = Add(AGrid, "Name", "Client Name", 130, false);
    name->SetGroupIndex(0);
    name->SetSortOrder(soAscending);
    Add(AGrid, "SCHEDULED_EVENT_DATE", "Interim Bill Date", 110);
    Add(AGrid, "InvoiceDate", "Invoice Date", 110)->SetSortOrder(soDescending);
    Add(AGrid, "FromDate", "From Date", 110);
    Add(AGrid, "ToDate", "To Date", 110);
    Add(AGrid, "NoDays", "No. Days", 55);
    Add(AGrid, "Client No", "Client No.", 66);
    Add(AGrid, "Account No", "Account No.", 70);
    // A ClientStatus of -1 reads as Yes under On Stop.
    YesForTrue(Add(AGrid, "ClientStatus", "On Stop", 70));
    Add(AGrid, "NetTotal", "Net Total", 70);
    Add(AGrid, "VATAmount", "VAT Total", 70);
    Add(AGrid, "GrossTotal", "Gross Total", 70);
    Add(AGrid, "Site_ID", "Site", 30);
    Add(AGrid, "Rental No", "Rental No.", 70);
    Add(AGrid, "BookingNo", "Booking No.", 70);
    Add(AGrid, "RegistrationNo", "Registration No.", 95);
    Add(AGrid, "ORDER_NUMBER", "Order No.", 100);
    Add(AGrid, "Rate", "Booking Tariff", 104);
    Add(AGrid, "INVOICE_ID", "Invoice ID", 60, false);
    Add(AGrid, "Status", "Status", 100);
    TGridColumn* final = Add(AGrid, "FinalPBInv", "Final Bill", 70);
    // Drawn as a check box rather than Yes or No text, so the stored values have to be given: -1
    // is ticked and 0 is not.
    final->SetKind(gckCheckBox);
    final->SetCheckedValue(-1);
    final->SetUncheckedValue(0);
    Add(AGrid, "accounttypedesc", "Account Type", 100);
    AddOutstandingBalance(AGrid);
}

// Runs at the end of UpdateSelectionActions. Accepting works on one or more rows, unlike editing,
// which needs exactly one.
void TInterimBillListUIHelper::UpdateActions()
{
    m_form->actAcceptInterimBill->setEnabled(!m_form->SelectedRows().isEmpty());
}

// Sets the same twelve actions as the invoice list does, so switching between the two leaves none
// in the wrong state. An action added to one should be added to the other.
void TInterimBillListUIHelper::SetActionVisibility()
{
    TBillingListUIHelper::SetActionVisibility();
    for (QAction* a : {m_form->actViewBooking, m_form->actEdit, m_form->actAcceptInterimBill,
                       m_form->actRejectInterimBill, m_form->actRejectAllInterimBills, m_form->actSwitchScreen})
        a->setVisible(true);
    for (QAction* a : {m_form->actNew, m_form->actPrint, m_form->actPrintOriginals, m_form->popPrintItem,
                       m_form->acEmailSelected, m_form->acEmailSelectedOriginals})
        a->setVisible(false);
}
