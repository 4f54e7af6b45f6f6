/*
 * Lists the day sheets of the chosen sites in a read-only grid and starts the work on them:
 * searching, building the next sheet, printing three reports and exporting to accounts. The window
 * holds no rows of its own; it drives the data module it is given, whose qryDaySheets feeds the
 * grid through m_source. The row that dataset stands on decides which print buttons are enabled,
 * so UpdatePrintButtons runs after each load here and on scrolling. The data module must outlive
 * the window, because the destructor still reaches into it.
 */
#include "Source/billing/UfrmDaySheets.h"

#include "Common/uQuorvelApplication.h"
#include "Common/uQuorvelConfigManager.h"
#include "Common/uSunAccountsConfigGroup.h"
#include "Source/billing/IDaySheetExport.h"
#include "Source/billing/UDMDaySheetFix.h"
#include "Source/billing/UdmDaySheets.h"
#include "Source/billing/uBillingDialogs.h"
#include "Source/criteria/fraQuorvelCriteriaMultiSelector.h"
#include "Source/uimanagers/uQuorvelUIManager.h"
#include "memtable/DataSource.h"
#include "middleware/mwClientQuery.h"
#include "ui/DataGrid.h"
#include "ui/Dialogs.h"
#include "vcl/StrUtils.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

TfrmDaySheets::TfrmDaySheets(TdmDaySheets* ADaySheets, QWidget* AParent)
    : TfrmBaseFormClass(AParent), m_daySheets(ADaySheets), m_source(std::make_unique<TDataSource>())
{
    setObjectName(QStringLiteral("frmDaySheets"));
    SetCaption(QStringLiteral("Day Sheet"));
    resize(820, 520);
    const auto button = [this](const char* AName, const QString& ACaption) {
        auto* b = new QPushButton(ACaption, this);
        b->setObjectName(QString::fromLatin1(AName));
        return b;
    };
    edtDaySheetNo = new QLineEdit(this);
    edtDaySheetNo->setObjectName(QStringLiteral("edtDaySheetNo"));
    frameSites = new TframeQuorvelCriteriaSiteMultiSelector(this);
    frameSites->setObjectName(QStringLiteral("frameSites"));
    chkSearchFromDate = new QCheckBox(QStringLiteral("Search From Date"), this);
    chkSearchFromDate->setObjectName(QStringLiteral("chkSearchFromDate"));
    chkSearchFromDate->setChecked(true);
    dtSearchFromDate = new QDateEdit(this);
    dtSearchFromDate->setObjectName(QStringLiteral("dtSearchFromDate"));
    dtSearchFromDate->setCalendarPopup(true);
    dtSearchFromDate->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
    btnRefresh = button("btnRefresh", QStringLiteral("&Search"));
    btnGenerateDaySheet = button("btnGenerateDaySheet", QStringLiteral("Generate Day Sheet"));
    btnPrintPaymentReport = button("btnPrintPaymentReport", QStringLiteral("Print Payment Report"));
    btnPrintInvoiceReport = button("btnPrintInvoiceReport", QStringLiteral("Print Invoice Report"));
    btnPrintHeldDepositReport = button("btnPrintHeldDepositReport", QStringLiteral("Print Held Deposit Report"));
    btnClose = button("btnClose", QStringLiteral("     Close     "));
    btnExportDaySheets = button("btnExportDaySheets", QStringLiteral("Export to Accounts"));
    grdDaySheets = new TDataGrid(this);
    grdDaySheets->setObjectName(QStringLiteral("grdDaySheets"));
    Grid = grdDaySheets;

    auto* criteria = new QFormLayout;
    criteria->addRow(QStringLiteral("Day Sheet No"), edtDaySheetNo);
    criteria->addRow(QStringLiteral("Site"), frameSites);
    auto* from = new QHBoxLayout;
    from->addWidget(chkSearchFromDate);
    from->addWidget(dtSearchFromDate);
    from->addStretch(1);
    from->addWidget(btnRefresh);
    criteria->addRow(from);
    auto* actions = new QHBoxLayout;
    for (QPushButton* b :
         {btnGenerateDaySheet, btnPrintPaymentReport, btnPrintInvoiceReport, btnPrintHeldDepositReport,
          btnExportDaySheets})
        actions->addWidget(b);
    actions->addStretch(1);
    actions->addWidget(btnClose);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(criteria);
    layout->addWidget(grdDaySheets, 1);
    layout->addLayout(actions);

    grdDaySheets->AddColumn(QStringLiteral("Banking Sheet Ref"), QStringLiteral("Banking Sheet Ref"), 130);
    grdDaySheets->AddColumn(QStringLiteral("Date"), QStringLiteral("Date"), 130);
    grdDaySheets->AddColumn(QStringLiteral("Time"), QStringLiteral("Time"), 60);
    grdDaySheets->AddColumn(QStringLiteral("Site ID"), QStringLiteral("Site ID"), 60);
    TGridColumn* posted =
        grdDaySheets->AddColumn(QStringLiteral("Posted to Accounts"), QStringLiteral("Posted to Accounts"), 140);
    // This column is matched on text, "Yes" for ticked and "No" for clear, while the three flag
    // columns below are matched on numbers, -1 for ticked and 0 for clear.
    posted->SetKind(gckCheckBox);
    posted->SetCheckedValue(QStringLiteral("Yes"));
    posted->SetUncheckedValue(QStringLiteral("No"));
    grdDaySheets->AddColumn(QStringLiteral("Posted To Acc Date"), QStringLiteral("Posted To Acc Date"), 140);
    for (const char* field : {"Acc Cust Invs Posted", "Cash Cust Invs Posted", "PAYMENTS_POSTED"}) {
        TGridColumn* flag = grdDaySheets->AddColumn(
            QString::fromLatin1(field),
            qstrcmp(field, "PAYMENTS_POSTED") == 0 ? QStringLiteral("Payments Posted") : QString::fromLatin1(field),
            110);
        flag->SetKind(gckCheckBox);
        flag->SetCheckedValue(-1);
        flag->SetUncheckedValue(0);
    }
    // The lock goes over the columns that exist at this point, so a column added after this loop
    // would miss it.
    for (int i = 0; i < grdDaySheets->ColumnCount(); ++i)
        grdDaySheets->Column(i)->SetReadOnly(true);

    connect(btnRefresh, &QPushButton::clicked, this, ShowingErrors([this] { btnRefreshClick(); }));
    connect(btnGenerateDaySheet, &QPushButton::clicked, this, ShowingErrors([this] { acGenerateDaySheetExecute(); }));
    connect(chkSearchFromDate, &QCheckBox::clicked, this, [this] { chkSearchFromDateClick(); });
    connect(btnPrintPaymentReport, &QPushButton::clicked, this,
            ShowingErrors([this] { m_daySheets->PrintReport(TdmDaySheets::rkPayments, SelectedSites()); }));
    connect(btnPrintInvoiceReport, &QPushButton::clicked, this,
            ShowingErrors([this] { m_daySheets->PrintReport(TdmDaySheets::rkInvoices, SelectedSites()); }));
    connect(btnPrintHeldDepositReport, &QPushButton::clicked, this,
            ShowingErrors([this] { m_daySheets->PrintReport(TdmDaySheets::rkHeldDeposits, SelectedSites()); }));
    connect(btnExportDaySheets, &QPushButton::clicked, this, ShowingErrors([this] { btnExportDaySheetsClick(); }));
    connect(grdDaySheets, &TDataGrid::FocusedRecordChanged, this, [this] { UpdatePrintButtons(); });
    SetModalResultOnClick(btnClose, mrCancel);

    // Creation: the last fortnight of this site's sheets.
    dtSearchFromDate->setDate(QDate::currentDate().addDays(-14));
    // The selector takes site IDs as quoted strings, so an ID such as AB is set as 'AB'. With no
    // current site the selector keeps the value it was created with.
    const QString site = QuorvelApplication()->GetCurrentSiteID();
    if (!site.isEmpty())
        frameSites->SetValue(QuotedStr(site));
    // This hook captures the window but is stored in a dataset of the data module, so the
    // destructor has to take it out again. It is set before the first load, and by now the buttons
    // it touches exist.
    m_daySheets->qryDaySheets->AfterScroll = [this](TDataSet*) { UpdatePrintButtons(); };
    m_fix = std::make_unique<TDMDaySheetFix>();
    // The opening load uses the date set above and no sheet number: opened on 20 March, it asks
    // for sheets from 6 March.
    m_daySheets->LoadDaySheets(SelectedSites(), QString(), CutOffDate());
    m_source->SetDataSet(m_daySheets->qryDaySheets);
    grdDaySheets->SetDataSource(m_source.get());
    UpdatePrintButtons();
}

TfrmDaySheets::~TfrmDaySheets()
{
    // Both links are cut by hand. The hook would otherwise call into a destroyed window, and the
    // grid, a child widget that Qt deletes after this class's members, would still point at
    // m_source when that is already gone.
    m_daySheets->qryDaySheets->AfterScroll = nullptr;
    grdDaySheets->SetDataSource(nullptr);
}

void TfrmDaySheets::showEvent(QShowEvent* AEvent)
{
    TfrmBaseFormClass::showEvent(AEvent);
    FormShow();
}

void TfrmDaySheets::FormShow()
{
    // With Sun accounts enabled, the single posted column gives way to the three separate flags
    // and the export button appears; with it disabled, the reverse holds. The export button is
    // therefore out of reach unless the setting is on.
    const bool sun = QuorvelConfigManager()->SunAccountsConfigGroup()->GetSunAccountsEnabled();
    grdDaySheets->ColumnForField(QStringLiteral("Posted to Accounts"))->SetVisible(!sun);
    for (const char* field : {"Acc Cust Invs Posted", "Cash Cust Invs Posted", "PAYMENTS_POSTED"})
        grdDaySheets->ColumnForField(QString::fromLatin1(field))->SetVisible(sun);
    btnExportDaySheets->setVisible(sun);
}

void TfrmDaySheets::btnExportDaySheetsClick()
{
    TDataSet* ds = m_daySheets->qryDaySheets;
    // The list must hold a row before anything else is asked of the user. Cancelling the folder
    // prompt further down gives an empty path and ends the click without a message.
    if (!ds->Active() || ds->IsEmpty()) {
        MessageDlg(QStringLiteral("Please select a DaySheet."), mtInformation, {mbOK});
        return;
    }
    IDaySheetExport* exporter = TUIManagerRegistry::Require<IDaySheetExport>();
    TFileDialogRequest request;
    request.Folder = true;
    request.Title = QStringLiteral("Select a directory to save files to ...");
    const QString folder = PromptForFileName(request);
    if (folder.isEmpty())
        return;
    // The exporter gets the application's current site, quoted, and not the sites chosen in the
    // selector or the focused row.
    const QStringList unsent =
        exporter->ExportDaySheets(QuotedStr(QuorvelApplication()->GetCurrentSiteID()), folder);
    // Entries that could not be sent do not end the run: they are shown in one warning, a line for
    // each, and then "Completed" follows. The list is loaded again afterwards so that its posted
    // columns are up to date.
    if (!unsent.isEmpty())
        MessageDlg(unsent.join(QStringLiteral("\r\n")), mtWarning, {mbOK});
    MessageDlg(QStringLiteral("Completed"), mtInformation, {mbOK});
    btnRefreshClick();
}

QString TfrmDaySheets::SelectedSites() const
{
    const QString sites = frameSites->Value();
    // A selector left blank, or holding spaces, becomes the word "All". The loads and the three
    // reports take their sites from here, so they agree on what an empty choice means.
    return sites.trimmed().isEmpty() ? QStringLiteral("All") : sites;
}

TDateTime TfrmDaySheets::CutOffDate() const
{
    return TDateTime::FromQDate(dtSearchFromDate->date());
}

void TfrmDaySheets::chkSearchFromDateClick()
{
    // Disabling the picker leaves its date in place, so ticking the box again brings the earlier
    // cut-off back.
    dtSearchFromDate->setEnabled(chkSearchFromDate->isChecked());
}

void TfrmDaySheets::btnRefreshClick()
{
    // With the box unticked a zero date goes in as the cut-off in place of the picker's date,
    // which is still there but disabled.
    m_daySheets->LoadDaySheets(SelectedSites(), edtDaySheetNo->text(),
                               chkSearchFromDate->isChecked() ? CutOffDate() : TDateTime(0));
    UpdatePrintButtons();
}

void TfrmDaySheets::acGenerateDaySheetExecute()
{
    const QString status = m_daySheets->BuildDaySheet();
    // BuildDaySheet answers with a word. "OK" reloads the list before the message, so the new
    // sheet can already be seen behind it; "EMPTY" means no sheet was made; any other text is
    // shown as an error.
    if (status == QLatin1String("OK")) {
        m_daySheets->LoadDaySheets(SelectedSites(), edtDaySheetNo->text(), CutOffDate());
        UpdatePrintButtons();
        MessageDlg(QStringLiteral("Day Sheet generated"), mtInformation, {mbOK});
    } else if (status == QLatin1String("EMPTY")) {
        MessageDlg(
            QStringLiteral(
                "Only one blank daysheet can be generated per day. This daysheet has not been generated because it "
                "contains no data."),
            mtInformation, {mbOK});
    } else {
        MessageDlg(QStringLiteral("Error generating Day Sheet!"), mtError, {mbOK});
    }
}

void TfrmDaySheets::UpdatePrintButtons()
{
    TDataSet* ds = m_daySheets->qryDaySheets;
    // The && below stops before FieldByName when the dataset is closed or has no row, so the
    // counts are read from a real row. The counts are tested for empty text, not for zero. The
    // held deposit report asks for a current row but for no count.
    const bool current = ds->Active() && !ds->IsEmpty();
    btnPrintPaymentReport->setEnabled(current
                                      && !ds->FieldByName(QStringLiteral("PAYMENT_COUNT"))->AsString().isEmpty());
    btnPrintInvoiceReport->setEnabled(current
                                      && !ds->FieldByName(QStringLiteral("INVOICE_COUNT"))->AsString().isEmpty());
    btnPrintHeldDepositReport->setEnabled(current);
}
