/*
 * Offers a set of reports, one page for each, and starts the chosen one on the data module with
 * the values from its page. BuildPages creates the pages in code and gives the widgets names
 * ending in the page number; later code finds them by those names through Control, so name and
 * number tie everything together. The side bar carries the page number of each item, and switching
 * pages runs pcReportsChange, which sets that page's defaults. The signals for this are connected
 * at the first show, after all pages exist. Page 27 adds a state of its own: some of its controls
 * stay locked until an analysis has run for the present selection.
 */
#include "Source/reports/UfrmStandardReports.h"

#include "ClientCommon/uGlobalCC.h"
#include "Source/controls/uQuorvelButton.h"
#include "Source/organisation/UdmSite.h"
#include "Source/reports/UdmStandardReports.h"
#include "ui/PageControl.h"
#include "ui/SideBar.h"
#include "ui/StdCtrls.h"
#include "vcl/DateTime.h"
#include "vcl/Exceptions.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDate>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScopeGuard>
#include <QTabBar>
#include <QVBoxLayout>

namespace {

// The widgets on page 27 that depend on a finished analysis. The names must match those given in
// BuildPages, because DisableAnalysisReports and EnableAnalysisReports pass over a name that finds
// no widget.
const char* const AnalysisControls[] = {"btnAnalysisPerDaySheet", "btnAnalysisSummary", "btnItemsPerDaySheet",
                                        "btnItemsPerSite",        "cbShowOnlyDifference", "cbHidePennyDifference"};

// Finds the layout by the name that NewPage gives it, so a page has to come from NewPage before
// the Add methods can place anything on it. The same holds for ButtonsOf.
QFormLayout* FormOf(TTabSheet* APage)
{
    return APage->findChild<QFormLayout*>(QStringLiteral("form"));
}

QHBoxLayout* ButtonsOf(TTabSheet* APage)
{
    return APage->findChild<QHBoxLayout*>(QStringLiteral("buttons"));
}

TDateTime FirstOfMonth(QDate ADay)
{
    return TDateTime::FromQDate(QDate(ADay.year(), ADay.month(), 1));
}

// Uses the real length of the month: any day in April gives the 30th, and in February the 28th or
// 29th.
TDateTime LastOfMonth(QDate ADay)
{
    return TDateTime::FromQDate(QDate(ADay.year(), ADay.month(), ADay.daysInMonth()));
}

} // namespace

TfrmStandardReports::TfrmStandardReports(TdmStandardReports* ADataModule, QWidget* AParent)
    : TfrmBaseFormClass(ADataModule, AParent), m_dm(ADataModule)
{
    setObjectName(QStringLiteral("frmStandardReports"));
    SetCaption(QStringLiteral("Standard Reports"));
    resize(900, 560);
    auto* outer = new QVBoxLayout(this);
    auto* body = new QHBoxLayout;
    outer->addLayout(body, 1);
    sbReports = new TSideBar(this);
    sbReports->setObjectName(QStringLiteral("sbReports"));
    sbReports->setMinimumWidth(210);
    body->addWidget(sbReports);
    pcReports = new TPageControl(this);
    pcReports->setObjectName(QStringLiteral("pcReports"));
    pcReports->setTabPosition(QTabWidget::South);
    pcReports->setDocumentMode(true);
    body->addWidget(pcReports, 1);
    auto* bottom = new QHBoxLayout;
    bottom->addStretch();
    pbClose = new TSecurityButton(this);
    pbClose->setObjectName(QStringLiteral("pbClose"));
    pbClose->setText(QStringLiteral("Close"));
    connect(pbClose, &TQuorvelButton::Click, this, [this] { SetModalResult(mrOk); });
    bottom->addWidget(pbClose);
    outer->addLayout(bottom);

    // The number beside each caption is the index of the page it opens, kept as the item's tag. It
    // must equal the place at which BuildPages adds that page: "Tariff" has 12 because its page is
    // the thirteenth added. The order of the captions here is free.
    const struct
    {
        const char* Group;
        QList<QPair<const char*, int>> Items;
    } groups[] = {
        {"Vehicle Reports",
         {{"M.O.T. Due", 0},
          {"Service Due", 1},
          {"Tax Due", 2},
          {"Maintenance History", 5},
          {"Vehicle By Group", 16},
          {"Mileage Slippage", 17},
          {"4th EU Report", 24}}},
        {"Client Reports", {{"Client Value By Name", 4}, {"OnStop Report", 9}, {"Bad Risk Report", 10}, {"Client Details", 19}}},
        {"Booking Reports",
         {{"Source of Booking", 3},
          {"Vehicle Type Booked", 6},
          {"Length Of Hire", 7},
          {"Price per Day of Hires", 8},
          {"Turnover", 13},
          {"Site Revenue", 14},
          {"Account Revenue", 15},
          {"Invoice Activity", 18},
          {"Charge Report", 20},
          {"Booked on Date", 21},
          {"Booking Analysis Report", 22},
          {"MI Report", 23},
          {"Snap Shot Utilisation", 25},
          {"Pemry 2", 26},
          {"Booking Revenue Report", 27}}},
        {"Tariff Reports", {{"Tariff", 12}}},
    };
    for (const auto& g : groups) {
        TSideBarGroup* group = sbReports->AddGroup(QString::fromLatin1(g.Group));
        for (const auto& [caption, page] : g.Items)
            sbReports->AddItem(group, QString::fromLatin1(caption), page);
    }
    // No page signal is connected yet, so the pages can be added without pcReportsChange running
    // on a page that is half built.
    BuildPages();
}

// Ties this form to its data module's class name, so a caller hands a data module to the form
// manager and need not name the form. The form lives on the stack for one modal run, and the
// result is true when it ended with mrOk, which is what the Close button sets.
void TfrmStandardReports::RegisterForm()
{
    TFormManager::RegisterForm(QString::fromLatin1(TdmStandardReports::staticMetaObject.className()),
                               [](TComponent* ADataModule) {
                                   auto* dm = qobject_cast<TdmStandardReports*>(ADataModule);
                                   // The manager passes a general component, so its class is
                                   // tested before the form takes it; another class gives false
                                   // and no form is made.
                                   if (!dm)
                                       return false;
                                   TfrmStandardReports form(dm);
                                   return form.ShowModal() == mrOk;
                               });
}

void TfrmStandardReports::ShowStandardReports()
{
    // The data module is created here for this one showing and ends when ShowForm returns. Without
    // a GlobalCC it gets a null client instead of a crash on the call.
    TdmStandardReports dm(nullptr, GlobalCC() ? GlobalCC()->kbmmwPlClient() : nullptr);
    // Stands in when there is no shared form manager.
    TFormManager manager;
    (FormManager() ? FormManager() : &manager)->ShowForm(&dm);
}

void TfrmStandardReports::showEvent(QShowEvent* AEvent)
{
    TfrmBaseFormClass::showEvent(AEvent);
    if (m_shown)
        return;
    m_shown = true;
    // Connected here and not in the constructor: the first page added to a tab widget becomes
    // current at once, and pcReportsChange would then look for edits that do not exist yet. The
    // m_shown guard also keeps a later show from connecting the signals twice.
    connect(pcReports, &QTabWidget::currentChanged, this, [this] { pcReportsChange(); });
    connect(sbReports, &TSideBar::SelectedItemChanged, this,
            [this](TSideBarItem* AItem) { sbReportsChangeSelectedItem(AItem); });
    FormShow();
}

// ------------------------------------------------------------ building the pages

TTabSheet* TfrmStandardReports::NewPage(int AIndex, const QString& ACaption)
{
    // AIndex only goes into the object name. The real index is the order of the calls, so the
    // pages must be created in ascending order without a gap.
    TTabSheet* page = pcReports->AddPage(ACaption, QStringLiteral("tsReport%1").arg(AIndex));
    auto* layout = new QVBoxLayout(page);
    auto* title = new QLabel(ACaption, page);
    QFont bold = title->font();
    bold.setBold(true);
    // Scales the title from the font in use, so 10 points become 13.
    bold.setPointSizeF(bold.pointSizeF() * 1.3);
    title->setFont(bold);
    layout->addWidget(title);
    auto* form = new QFormLayout;
    // FormOf and ButtonsOf search for these two names; renaming one here breaks the Add methods.
    form->setObjectName(QStringLiteral("form"));
    form->setFieldGrowthPolicy(QFormLayout::FieldsStayAtSizeHint);
    layout->addLayout(form);
    layout->addStretch();
    auto* buttons = new QHBoxLayout;
    buttons->setObjectName(QStringLiteral("buttons"));
    buttons->addStretch();
    layout->addLayout(buttons);
    return page;
}

void TfrmStandardReports::AddSiteField(TTabSheet* APage, const QString& ALabel, const QString& AEdit)
{
    auto* row = new QHBoxLayout;
    auto* edit = new QLineEdit(APage);
    edit->setObjectName(AEdit);
    // The site id is parsed out of this text when a report runs, so it may only be filled by code,
    // from GetSiteDisplayText.
    edit->setReadOnly(true);
    edit->setMinimumWidth(320);
    row->addWidget(edit, 1);
    auto* select = new TSecurityButton(APage);
    // Cuts off the leading "ed": "edSite13" gives the button "btnSelectSite13".
    select->setObjectName(QStringLiteral("btnSelect") + AEdit.mid(2));
    select->setText(QStringLiteral("Select Site"));
    // The edit's name is captured by value, because the click comes long after this method has
    // returned; SelectSiteIntoEdit looks the edit up again by that name.
    connect(select, &TQuorvelButton::Click, this, [this, AEdit] { SelectSiteIntoEdit(AEdit); });
    row->addWidget(select);
    FormOf(APage)->addRow(ALabel, row);
}

// Adds a pair of pickers named by page, such as "dtpFrom5" and "dtpTo5". From, To and SetMonth
// build the same names, and FormShow tells the two ends apart by the word "From" in them.
void TfrmStandardReports::AddDates(TTabSheet* APage, int AIndex)
{
    for (const char* which : {"From", "To"}) {
        auto* picker = new TDateTimePicker(APage);
        picker->setObjectName(QStringLiteral("dtp%1%2").arg(QLatin1String(which)).arg(AIndex));
        FormOf(APage)->addRow(QString::fromLatin1(which), picker);
    }
}

// The action runs at the click and not now, so what it captures must still be alive then. Pages
// therefore capture the form and the page number by value and read their fields inside the action.
TSecurityButton* TfrmStandardReports::AddButton(TTabSheet* APage, const QString& AName, const QString& ACaption,
                                                std::function<void()> AClick)
{
    auto* button = new TSecurityButton(APage);
    button->setObjectName(AName);
    button->setText(ACaption);
    connect(button, &TQuorvelButton::Click, this, std::move(AClick));
    ButtonsOf(APage)->addWidget(button);
    return button;
}

QCheckBox* TfrmStandardReports::AddCheck(TTabSheet* APage, const QString& AName, const QString& ACaption)
{
    auto* check = new QCheckBox(ACaption, APage);
    check->setObjectName(AName);
    FormOf(APage)->addRow(QString(), check);
    return check;
}

QComboBox* TfrmStandardReports::AddList(TTabSheet* APage, const QString& AName, const QString& ALabel,
                                        const QStringList& AItems, bool AEditable)
{
    auto* list = new QComboBox(APage);
    list->setObjectName(AName);
    list->setEditable(AEditable);
    list->addItems(AItems);
    FormOf(APage)->addRow(ALabel, list);
    return list;
}

QLineEdit* TfrmStandardReports::AddEdit(TTabSheet* APage, const QString& AName, const QString& ALabel,
                                        const QString& ANote)
{
    auto* edit = new QLineEdit(APage);
    edit->setObjectName(AName);
    if (ANote.isEmpty()) {
        FormOf(APage)->addRow(ALabel, edit);
        return edit;
    }
    // With a note, the field of this form row is the inner layout and no longer the edit itself,
    // so labelForField called with the edit finds the label only in the case without a note above.
    auto* row = new QHBoxLayout;
    row->addWidget(edit);
    row->addWidget(new QLabel(ANote, APage));
    FormOf(APage)->addRow(ALabel, row);
    return edit;
}

// Gives the picker's value as it stands, without cutting the time of day. The page must have had
// AddDates, since the result of the lookup is used unchecked; To works the same way.
TDateTime TfrmStandardReports::From(int APage) const
{
    return Control<TDateTimePicker>(QStringLiteral("dtpFrom%1").arg(APage))->DateValue();
}

TDateTime TfrmStandardReports::To(int APage) const
{
    return Control<TDateTimePicker>(QStringLiteral("dtpTo%1").arg(APage))->DateValue();
}

// Tries the name as a list first and as an edit second, so callers need not know which of the two
// a page uses. In an editable list currentText is what the user typed, whether or not it is among
// the items.
QString TfrmStandardReports::Text(const QString& AControl) const
{
    if (const auto* list = Control<QComboBox>(AControl))
        return list->currentText();
    return Control<QLineEdit>(AControl)->text();
}

bool TfrmStandardReports::Checked(const QString& AControl) const
{
    return Control<QCheckBox>(AControl)->isChecked();
}

// Adds the pages strictly by number, because the side bar and pcReportsChange address them by
// index. Each report action reads the widgets when it is clicked, so a report gets the values
// shown at that moment. A new page belongs at the end, or the numbers of those behind it shift
// away from their widget names and side bar entries.
void TfrmStandardReports::BuildPages()
{
    const QString all = QStringLiteral("All");
    // 0-2: the vehicle dates.
    const char* vehicleCaptions[] = {"M.O.T. Due", "Next Service Due", "Road Fund Licence Due Report"};
    const char* vehicleButtons[] = {"btnMOTDue", "btnServiceDue", "btnRoadFundDue"};
    for (int p = 0; p < 3; ++p) {
        TTabSheet* page = NewPage(p, QString::fromLatin1(vehicleCaptions[p]));
        AddSiteField(page, QStringLiteral("Current Site"), QStringLiteral("edCurrentSite%1").arg(p));
        AddSiteField(page, QStringLiteral("Base Site"), QStringLiteral("edBaseSite%1").arg(p));
        AddDates(page, p);
        AddCheck(page, QStringLiteral("cbIncludeOffFleet%1").arg(p), QStringLiteral("Include Off Fleet"));
        // The page number is copied into the action; the loop variable is long gone when the
        // button is clicked.
        AddButton(page, QString::fromLatin1(vehicleButtons[p]), QStringLiteral("Run Report"), [this, p] {
            const QString current = GetSiteIdFromEdit(QStringLiteral("edCurrentSite%1").arg(p));
            const QString base = GetSiteIdFromEdit(QStringLiteral("edBaseSite%1").arg(p));
            const bool offFleet = Checked(QStringLiteral("cbIncludeOffFleet%1").arg(p));
            // These pages pass the picked values as they are.
            if (p == 0)
                m_dm->RunMOTDueReport(current, base, offFleet, From(p), To(p));
            else if (p == 1)
                m_dm->RunServiceDueReport(current, base, offFleet, From(p), To(p));
            else
                m_dm->RunRoadFundDueReport(current, base, offFleet, From(p), To(p));
        });
    }
    {
        TTabSheet* page = NewPage(3, QStringLiteral("Source of Booking"));
        AddSiteField(page, QStringLiteral("Current Site"), QStringLiteral("edSite3"));
        AddDates(page, 3);
        AddButton(page, QStringLiteral("btnSourceOfBooking"), QStringLiteral("Run Report"), [this] {
            m_dm->RunSourceOfBookingReport(GetSiteIdFromEdit(QStringLiteral("edSite3")), From(3), To(3));
        });
    }
    // 4, 6, 7, 8: the contract values.
    const QMap<int, QPair<const char*, const char*>> contracts{{4, {"Client Value", "btnClientValue"}},
                                                               {6, {"Type Of Vehicle Booked", "btnVehicleTypeBooked"}},
                                                               {7, {"Length Of Hire", "btnLengthOfHire"}},
                                                               {8, {"Price of Hire per Day", "btnPricePerDay"}}};
    // Builds the four pages that share the same fields and differ in title, button and report. The
    // builder itself may refer to the local map, but the click action takes just the form and the
    // number, because the map ends with BuildPages.
    const auto contractPage = [&](int p) {
        TTabSheet* page = NewPage(p, QString::fromLatin1(contracts[p].first));
        AddSiteField(page, QStringLiteral("Invoice Site"), QStringLiteral("edInvoiceSite%1").arg(p));
        AddSiteField(page, QStringLiteral("Pick Up Site"), QStringLiteral("edPUSite%1").arg(p));
        AddSiteField(page, QStringLiteral("Originating Site"), QStringLiteral("edOrigSite%1").arg(p));
        AddDates(page, p);
        // The client name is the report's own, not the server's.
        AddEdit(page, QStringLiteral("edClientName%1").arg(p), QStringLiteral("Client Name"))->setVisible(false);
        // Hiding an edit leaves its row label visible, so the label is hidden separately. The edit
        // stays in place because the action still reads it; nothing in this form fills it, so the
        // client name goes out empty.
        FormOf(page)->labelForField(Control<QLineEdit>(QStringLiteral("edClientName%1").arg(p)))->setVisible(false);
        AddButton(page, QString::fromLatin1(contracts[p].second), QStringLiteral("Run Report"), [this, p] {
            const QString inv = GetSiteIdFromEdit(QStringLiteral("edInvoiceSite%1").arg(p));
            const QString pu = GetSiteIdFromEdit(QStringLiteral("edPUSite%1").arg(p));
            const QString orig = GetSiteIdFromEdit(QStringLiteral("edOrigSite%1").arg(p));
            const QString name = Text(QStringLiteral("edClientName%1").arg(p));
            switch (p) {
            case 4: m_dm->RunClientValueReport(inv, pu, name, orig, From(p), To(p)); break;
            case 6: m_dm->RunVehicleTypeBookedReport(inv, pu, name, orig, From(p), To(p)); break;
            case 7: m_dm->RunLengthOfHireReport(inv, pu, name, orig, From(p), To(p)); break;
            default: m_dm->RunPricePerDayReport(inv, pu, name, orig, From(p), To(p)); break;
            }
        });
    };
    // Called here on its own, ahead of page 5, to keep the pages in number order; 6, 7 and 8
    // follow after it.
    contractPage(4);
    {
        TTabSheet* page = NewPage(5, QStringLiteral("Maintenance Job List"));
        // Both lists are editable and start with "All" alone, so a particular registration or job
        // number is typed in.
        AddList(page, QStringLiteral("cmbRegNo"), QStringLiteral("Reg. No."), {all}, true);
        AddList(page, QStringLiteral("cmbJobNo"), QStringLiteral("Job No."), {all}, true);
        AddDates(page, 5);
        AddButton(page, QStringLiteral("btnMaintenanceHistory"), QStringLiteral("Run Report"), [this] {
            m_dm->RunMaintenanceHistoryReport(Text(QStringLiteral("cmbRegNo")), Text(QStringLiteral("cmbJobNo")),
                                              From(5), To(5));
        });
    }
    contractPage(6);
    contractPage(7);
    contractPage(8);
    {
        TTabSheet* page = NewPage(9, QStringLiteral("OnStop Report"));
        AddList(page, QStringLiteral("cmbOnStopName"), QStringLiteral("Client Name"), {all}, true);
        AddList(page, QStringLiteral("cbClientType9"), QStringLiteral("Client Type"),
                {all, QStringLiteral("CASH"), QStringLiteral("ACCOUNT")});
        AddButton(page, QStringLiteral("btnOnStop"), QStringLiteral("Run Report"), [this] {
            m_dm->RunOnStopReport(Text(QStringLiteral("cmbOnStopName")), Text(QStringLiteral("cbClientType9")));
        });
    }
    {
        TTabSheet* page = NewPage(10, QStringLiteral("Bad Risk Report"));
        AddList(page, QStringLiteral("cmbBadRiskName"), QStringLiteral("Client Name"), {all}, true);
        QComboBox* type = AddList(page, QStringLiteral("cbClientType10"), QStringLiteral("Client Type"), {all});
        // The list and its label are hidden, and the action passes a fixed "All" for the client
        // type. The widget must still exist, as pcReportsChange sets it on entering page 10.
        type->setVisible(false);
        FormOf(page)->labelForField(type)->setVisible(false);
        AddButton(page, QStringLiteral("btnBadRisk"), QStringLiteral("Run Report"),
                  [this] { m_dm->RunBadRiskReport(Text(QStringLiteral("cmbBadRiskName")), QStringLiteral("All")); });
    }
    {
        TTabSheet* page = NewPage(11, QStringLiteral("Insurance Expiry"));
        AddDates(page, 11);
        AddButton(page, QStringLiteral("btnInsuranceExpiry"), QStringLiteral("Run Report"),
                  [this] { m_dm->RunInsuranceExpiryReport(From(11), To(11)); });
    }
    {
        TTabSheet* page = NewPage(12, QStringLiteral("Tariff"));
        QComboBox* group = AddList(page, QStringLiteral("cmbGroup"), QStringLiteral("Group"), {});
        QComboBox* rate = AddList(page, QStringLiteral("cmbRate"), QStringLiteral("Rate"), {});
        // The activated signal comes from a choice by the user and not from setCurrentIndex. The
        // two handlers correct each other's list, and with currentIndexChanged one correction
        // would set off the other handler.
        connect(group, &QComboBox::activated, this, [this] { cmbGroupChange(); });
        connect(rate, &QComboBox::activated, this, [this] { cmbRateChange(); });
        AddButton(page, QStringLiteral("btnTariff"), QStringLiteral("Run Report"), [this] {
            m_dm->PrintTariff(Text(QStringLiteral("cmbGroup")), Text(QStringLiteral("cmbRate")));
        });
    }
    const QMap<int, QPair<const char*, const char*>> siteReports{{13, {"Turnover", "btnTurnover"}},
                                                                 {14, {"Site Revenue", "btnSiteRevenue"}}};
    for (int p : {13, 14}) {
        TTabSheet* page = NewPage(p, QString::fromLatin1(siteReports[p].first));
        AddSiteField(page, QStringLiteral("Site"), QStringLiteral("edSite%1").arg(p));
        AddDates(page, p);
        AddButton(page, QString::fromLatin1(siteReports[p].second), QStringLiteral("Run Report"), [this, p] {
            const QString site = GetSiteIdFromEdit(QStringLiteral("edSite%1").arg(p));
            if (p == 13)
                m_dm->RunTurnoverReport(site, From(p), To(p));
            else
                m_dm->RunSiteRevenueReport(site, From(p), To(p));
        });
    }
    {
        TTabSheet* page = NewPage(15, QStringLiteral("Account Revenue"));
        AddDates(page, 15);
        AddButton(page, QStringLiteral("btnAccountRevenue"), QStringLiteral("Run Report"),
                  [this] { m_dm->RunAccountRevenueReport(From(15), To(15)); });
    }
    {
        TTabSheet* page = NewPage(16, QStringLiteral("Vehicle By Group"));
        AddSiteField(page, QStringLiteral("Site"), QStringLiteral("edSite16"));
        AddButton(page, QStringLiteral("btnVehicleByGroup"), QStringLiteral("Vehicle By Group"),
                  [this] { m_dm->RunVehicleByGroupReport(GetSiteIdFromEdit(QStringLiteral("edSite16"))); });
    }
    {
        TTabSheet* page = NewPage(17, QStringLiteral("Mileage Slippage"));
        AddDates(page, 17);
        AddSiteField(page, QStringLiteral("Site"), QStringLiteral("edSite17"));
        AddButton(page, QStringLiteral("btnMileageSlippage"), QStringLiteral("Run Report"), [this] {
            m_dm->RunMileageSlippageReport(GetSiteIdFromEdit(QStringLiteral("edSite17")), From(17), To(17));
        });
    }
    {
        TTabSheet* page = NewPage(18, QStringLiteral("Invoice Activity"));
        AddDates(page, 18);
        AddSiteField(page, QStringLiteral("Site"), QStringLiteral("edSite18"));
        AddList(page, QStringLiteral("cbPosted"), QStringLiteral("Posted"),
                {all, QStringLiteral("Posted"), QStringLiteral("Not posted")});
        AddButton(page, QStringLiteral("btnInvoiceActivity"), QStringLiteral("Run Report"), [this] {
            m_dm->RunInvoiceActivityReport(GetSiteIdFromEdit(QStringLiteral("edSite18")),
                                           Text(QStringLiteral("cbPosted")), From(18), To(18));
        });
    }
    {
        TTabSheet* page = NewPage(19, QStringLiteral("Client Det"));
        QLineEdit* name = AddEdit(page, QStringLiteral("edClientDetName"), QStringLiteral("Client Name"),
                                  QStringLiteral("(starting with - \natleast 4 characters)"));
        // Turns typed letters into capitals in place. The textEdited signal is not sent for
        // setText, so the handler does not call itself. Since setText moves the cursor to the end,
        // its place is put back: a "b" typed between "A" and "C" leaves the cursor after the "B",
        // and typing goes on there.
        connect(name, &QLineEdit::textEdited, name, [name](const QString& AText) {
            const int at = name->cursorPosition();
            name->setText(AText.toUpper());
            name->setCursorPosition(at);
        });
        QComboBox* type = AddList(page, QStringLiteral("cbClientType19"), QStringLiteral("Client Type"), {all});
        // Hidden together with its label and not read by the report's action; pcReportsChange
        // still sets it by name.
        type->setVisible(false);
        FormOf(page)->labelForField(type)->setVisible(false);
        AddButton(page, QStringLiteral("btnClientDetails"), QStringLiteral("Run Report"),
                  [this] { m_dm->RunClientDetailsReport(Text(QStringLiteral("edClientDetName"))); });
    }
    {
        TTabSheet* page = NewPage(20, QStringLiteral("Charge Report"));
        AddDates(page, 20);
        AddSiteField(page, QStringLiteral("Site"), QStringLiteral("edSite20"));
        AddButton(page, QStringLiteral("btnChargeReport"), QStringLiteral("Run Report"), [this] {
            m_dm->RunChargeReport(GetSiteIdFromEdit(QStringLiteral("edSite20")), From(20), To(20));
        });
    }
    const QString wildcards = QStringLiteral("(Leave blank to show all accounts. Wildcards may be used.)");
    {
        TTabSheet* page = NewPage(21, QStringLiteral("Booked on Date"));
        AddSiteField(page, QStringLiteral("Originating Site"), QStringLiteral("edSite21"));
        AddDates(page, 21);
        AddEdit(page, QStringLiteral("edAccount21"), QStringLiteral("Account Number"), wildcards);
        AddCheck(page, QStringLiteral("cbExcludeVOR21"), QStringLiteral("Exclude VOR"));
        AddButton(page, QStringLiteral("btnBookedOnDate"), QStringLiteral("Run Report"), [this] {
            m_dm->RunBookedOnDateReport(GetSiteIdFromEdit(QStringLiteral("edSite21")),
                                        Text(QStringLiteral("edAccount21")), Checked(QStringLiteral("cbExcludeVOR21")),
                                        From(21), To(21));
        });
    }
    {
        TTabSheet* page = NewPage(22, QStringLiteral("Booking Analysis Report"));
        AddSiteField(page, QStringLiteral("Site"), QStringLiteral("edSite22"));
        AddDates(page, 22);
        AddEdit(page, QStringLiteral("edUserName22"), QStringLiteral("User Name"),
                QStringLiteral("leave blank for all users"));
        AddEdit(page, QStringLiteral("edAccount22"), QStringLiteral("Account Number"), wildcards);
        auto* types = new QHBoxLayout;
        auto* allBookings = new QRadioButton(QStringLiteral("All Bookings"), page);
        allBookings->setObjectName(QStringLiteral("rbAllBookings"));
        auto* cres = new QRadioButton(QStringLiteral("Cres Bookings Only"), page);
        cres->setObjectName(QStringLiteral("rbCresBookingsOnly"));
        // Both radio buttons have the page as parent, so Qt keeps them exclusive and reading this
        // one is enough: true means these bookings alone, false means all.
        cres->setChecked(true);
        types->addWidget(allBookings);
        types->addWidget(cres);
        FormOf(page)->addRow(QStringLiteral("Booking Type"), types);
        AddButton(page, QStringLiteral("btnBookingAnalysis"), QStringLiteral("Run Report"), [this, cres] {
            m_dm->RunBookingAnalysisReport(GetSiteIdFromEdit(QStringLiteral("edSite22")), cres->isChecked(),
                                           Text(QStringLiteral("edAccount22")).trimmed(),
                                           Text(QStringLiteral("edUserName22")).trimmed(), From(22), To(22));
        });
    }
    {
        TTabSheet* page = NewPage(23, QStringLiteral("MI Report"));
        AddDates(page, 23);
        AddEdit(page, QStringLiteral("edAccount23"), QStringLiteral("Account Number"));
        AddButton(page, QStringLiteral("btnMIReport"), QStringLiteral("Run Report"), [this] {
            m_dm->RunMIReport(Text(QStringLiteral("edAccount23")).trimmed(), From(23), To(23));
        });
        auto* exportButton = new QPushButton(QStringLiteral("Export"), page);
        exportButton->setObjectName(QStringLiteral("btnExportMIReport"));
        // The account and dates are read inside the inner action, after a file has been chosen.
        // The closing true asks AskExportFile to report where the file was saved.
        connect(exportButton, &QPushButton::clicked, this, [this] {
            AskExportFile(
                [this](const QString& AFile) {
                    m_dm->ExportMIReport(Text(QStringLiteral("edAccount23")).trimmed(), AFile, From(23), To(23));
                },
                true);
        });
        ButtonsOf(page)->addWidget(exportButton);
    }
    {
        TTabSheet* page = NewPage(24, QStringLiteral("4th EU Report"));
        AddDates(page, 24);
        auto* exportButton = new QPushButton(QStringLiteral("Export"), page);
        exportButton->setObjectName(QStringLiteral("btnExportEU4"));
        connect(exportButton, &QPushButton::clicked, this, [this] {
            AskExportFile([this](const QString& AFile) { m_dm->ExportEU4Report(AFile, From(24), To(24)); }, true);
        });
        ButtonsOf(page)->addWidget(exportButton);
    }
    {
        TTabSheet* page = NewPage(25, QStringLiteral("SnapShot"));
        AddButton(page, QStringLiteral("btnSnapShot"), QStringLiteral("Run Snap Shot Utilization"),
                  [this] { m_dm->RunSnapshotUtilisationReport(); });
    }
    {
        TTabSheet* page = NewPage(26, QStringLiteral("Pemry2"));
        AddButton(page, QStringLiteral("btnReportPemry2"), QStringLiteral("Report Pemry2"),
                  [this] { m_dm->RunPemry2Report(); });
        AddButton(page, QStringLiteral("btnExportPemry2"), QStringLiteral("Export Pemry2"), [this] {
            // Passes false, so unlike the exports on pages 23 and 24 this one brings no message
            // from the form when it is done.
            AskExportFile([this](const QString& AFile) { m_dm->ExportPemry2Report(AFile); }, false);
        });
        AddButton(page, QStringLiteral("btnReportPemry3"), QStringLiteral("Report Pemry3"),
                  [this] { m_dm->RunPemry3Report(); });
    }
    {
        TTabSheet* page = NewPage(27, QStringLiteral("Booking Revenue"));
        AddDates(page, 27);
        AddSiteField(page, QStringLiteral("Site"), QStringLiteral("edSite27"));
        QComboBox* type = AddList(page, QStringLiteral("cbClientType27"), QStringLiteral("Client Type"),
                                  {all, QStringLiteral("CASH"), QStringLiteral("ACCOUNT")});
        QComboBox* vat = AddList(page, QStringLiteral("cbVat"), QStringLiteral("Vat"),
                                 {all, QStringLiteral("With Vat"), QStringLiteral("Zero Vat")});
        AddCheck(page, QStringLiteral("cbShowOnlyDifference"), QStringLiteral("Show Only Difference"))->setChecked(true);
        AddCheck(page, QStringLiteral("cbHidePennyDifference"), QStringLiteral("Hide Penny Difference"))->setChecked(true);
        // A changed selection needs a new analysis.
        connect(type, &QComboBox::currentIndexChanged, this, [this] { DisableAnalysisReports(); });
        // The index signals also come when code changes a list, as pcReportsChange does on
        // entering the page. That merely locks the controls once more and does no harm.
        connect(vat, &QComboBox::currentIndexChanged, this, [this] { cbVatChange(); });
        for (const char* which : {"dtpFrom27", "dtpTo27"})
            connect(Control<TDateTimePicker>(QString::fromLatin1(which)), &QDateEdit::dateChanged, this,
                    [this] { DisableAnalysisReports(); });
        // The reports take the VAT choice as an index: 0 for "All", 1 for "With Vat", 2 for "Zero
        // Vat". Reordering the list's items would change the meaning of the numbers.
        const auto vatOption = [this] { return Control<QComboBox>(QStringLiteral("cbVat"))->currentIndex(); };
        // This report does not build on the analysis, so its button is not among AnalysisControls
        // and stays usable throughout.
        AddButton(page, QStringLiteral("btnBookingRevenue"), QStringLiteral("Run Booking Revenue Report"),
                  [this, vatOption] {
                      m_dm->RunBookingRevenueReport(GetSiteIdFromEdit(QStringLiteral("edSite27")),
                                                    Text(QStringLiteral("cbClientType27")), vatOption(), From(27),
                                                    To(27));
                  });
        AddButton(page, QStringLiteral("btnPerformAnalysis"), QStringLiteral("Perform Analysis"), [this, vatOption] {
            QApplication::setOverrideCursor(Qt::WaitCursor);
            // Restores the cursor on every way out of the action, including the early returns
            // after an error. Override cursors form a stack in Qt, so one missed restore would
            // leave the wait cursor on for the whole program.
            const auto restore = qScopeGuard([] { QApplication::restoreOverrideCursor(); });
            // Both handlers return before EnableAnalysisReports, so a failed analysis does not
            // unlock the reports that depend on its outcome.
            try {
                m_dm->AnalyseDaySheetBookings(Text(QStringLiteral("cbClientType27")),
                                              GetSiteIdFromEdit(QStringLiteral("edSite27")), vatOption(), From(27),
                                              To(27));
            } catch (const Exception& e) {
                ShowMessage(e.Message());
                return;
            } catch (const std::exception& e) {
                ShowMessage(QString::fromUtf8(e.what()));
                return;
            }
            ShowMessage(QStringLiteral("done"));
            EnableAnalysisReports();
        });
        // Lets a report run only while the VAT list stands at index 0, "All". At 1 or 2 it shows
        // the message, locks the analysis controls and returns true, which tells the caller to
        // stop.
        const auto zeroVatRefused = [this] {
            if (Control<QComboBox>(QStringLiteral("cbVat"))->currentIndex() == 0)
                return false;
            ShowMessage(QStringLiteral("This report cannot be run with a zero vat option! Please rerun Analysis"));
            DisableAnalysisReports();
            return true;
        };
        AddButton(page, QStringLiteral("btnAnalysisPerDaySheet"), QStringLiteral("Booking Analysis Per  Daysheet"),
                  [this, zeroVatRefused] {
                      if (!zeroVatRefused())
                          m_dm->RunBookingAnalysisPerDaySheetReport(Checked(QStringLiteral("cbShowOnlyDifference")),
                                                                    Checked(QStringLiteral("cbHidePennyDifference")));
                  });
        AddButton(page, QStringLiteral("btnAnalysisSummary"), QStringLiteral("Booking Analysis Summary"),
                  [this, zeroVatRefused] {
                      if (!zeroVatRefused())
                          m_dm->RunDuplicateAnalysisSummaryReport();
                  });
        // The two items reports start without the VAT test that guards the two booking analysis
        // reports above.
        AddButton(page, QStringLiteral("btnItemsPerDaySheet"), QStringLiteral("Items Analysis Per DaySheet"),
                  [this] { m_dm->RunItemsPerDaySheetReport(); });
        AddButton(page, QStringLiteral("btnItemsPerSite"), QStringLiteral("Items Analysis Per Site"),
                  [this] { m_dm->RunItemTotalsPerSiteReport(); });
        // Comes after all six controls have been created, because a name that is not found yet
        // would be passed over and its widget left enabled.
        DisableAnalysisReports();
    }
    {
        TTabSheet* page = NewPage(28, QStringLiteral("Vehicle Miles Travelled"));
        AddDates(page, 28);
        AddSiteField(page, QStringLiteral("Site"), QStringLiteral("edSite28"));
        AddCheck(page, QStringLiteral("cbExcludeVOR28"), QStringLiteral("Exclude VOR"));
        AddButton(page, QStringLiteral("btnVehicleMiles"), QStringLiteral("Run Report"), [this] {
            m_dm->RunVehicleMilesTravelledReport(GetSiteIdFromEdit(QStringLiteral("edSite28")),
                                                 Checked(QStringLiteral("cbExcludeVOR28")), From(28), To(28));
        });
    }
}

// ------------------------------------------------------------ behaviour

void TfrmStandardReports::FormShow()
{
    // Squeezes the tab bar to one pixel, which leaves the side bar as the visible way from page to
    // page.
    pcReports->tabBar()->setFixedHeight(1);
    const QDate today = QDate::currentDate();
    // Gives all date pickers of all pages the current month in one pass, telling the ends apart by
    // name: "dtpFrom5" gets the first day, "dtpTo5" the last. Pages that pcReportsChange does not
    // date again, such as 0 to 4, keep what the user picks later.
    for (TDateTimePicker* picker : findChildren<TDateTimePicker*>())
        picker->SetDateValue(picker->objectName().contains(QLatin1String("From")) ? FirstOfMonth(today)
                                                                                   : LastOfMonth(today));
    pcReports->SetActivePageIndex(0);
    // Page 0 has been current since it was added, and setting it again sends no signal, so its
    // defaults have to be requested directly.
    pcReportsChange();
}

void TfrmStandardReports::sbReportsChangeSelectedItem(TSideBarItem* AItem)
{
    // The tag is the page index stored in the constructor. A change to no item at all leaves the
    // present page open.
    if (AItem)
        pcReports->SetActivePageIndex(AItem->Tag());
}

void TfrmStandardReports::SetMonth(int APage)
{
    const QDate today = QDate::currentDate();
    Control<TDateTimePicker>(QStringLiteral("dtpFrom%1").arg(APage))->SetDateValue(FirstOfMonth(today));
    Control<TDateTimePicker>(QStringLiteral("dtpTo%1").arg(APage))->SetDateValue(LastOfMonth(today));
}

// Sets the defaults of the page just entered. It runs on each entry, so on the pages named below a
// former choice is replaced when the user comes back. Pages without a case, such as 5, 11 and 15,
// keep their fields as they were left.
void TfrmStandardReports::pcReportsChange()
{
    const int page = pcReports->ActivePageIndex();
    // Selects an item by its text and uses the lookup unchecked, so the list must exist on the
    // page.
    const auto set = [this](const char* AList, const QString& AText) {
        Control<QComboBox>(QString::fromLatin1(AList))->setCurrentText(AText);
    };
    switch (page) {
    case 0:
    case 1:
    case 2:
        ShowCurrentSiteInEdit(QStringLiteral("edCurrentSite%1").arg(page));
        ShowAllSitesInEdit(QStringLiteral("edBaseSite%1").arg(page));
        break;
    case 3: ShowCurrentSiteInEdit(QStringLiteral("edSite3")); break;
    case 4:
    case 6:
    case 7:
    case 8:
        // The invoice and originating sites start at this site, while the pick up site starts at
        // all sites.
        ShowCurrentSiteInEdit(QStringLiteral("edInvoiceSite%1").arg(page));
        ShowCurrentSiteInEdit(QStringLiteral("edOrigSite%1").arg(page));
        ShowAllSitesInEdit(QStringLiteral("edPUSite%1").arg(page));
        break;
    case 9: set("cbClientType9", QStringLiteral("All")); break;
    case 10: set("cbClientType10", QStringLiteral("All")); break;
    case 19: set("cbClientType19", QStringLiteral("All")); break;
    case 12: {
        auto* group = Control<QComboBox>(QStringLiteral("cmbGroup"));
        auto* rate = Control<QComboBox>(QStringLiteral("cmbRate"));
        // The tariff lists are filled once, on the first visit, and keep their selection
        // afterwards. A list that came back empty is tried again on the next visit.
        if (group->count() == 0) {
            m_dm->FillGroupList(group);
            group->setCurrentIndex(0);
        }
        if (rate->count() == 0) {
            m_dm->FillRateList(rate);
            // Starts at the second rate where there is one, while the group starts at its first
            // item. This fits cmbGroupChange and cmbRateChange, which keep the two lists from both
            // standing at "All".
            rate->setCurrentIndex(rate->count() > 1 ? 1 : 0);
        }
        break;
    }
    case 13:
    case 14:
    case 16: ShowAllSitesInEdit(QStringLiteral("edSite%1").arg(page)); break;
    case 17:
    case 20:
    case 18:
        // Unlike pages 0 to 4, these three go back to the current month at every visit.
        SetMonth(page);
        ShowCurrentSiteInEdit(QStringLiteral("edSite%1").arg(page));
        if (page == 18)
            set("cbPosted", QStringLiteral("All"));
        break;
    case 21: {
        ShowCurrentSiteInEdit(QStringLiteral("edSite21"));
        const QDate today = QDate::currentDate();
        // The week starts on Monday, where dayOfWeek is 1. On a Wednesday (3) this goes back 2
        // days and on a Sunday (7) back 6, so Sunday still belongs to the week that is ending. The
        // range closes 6 days after Monday.
        const QDate monday = today.addDays(1 - today.dayOfWeek());
        Control<TDateTimePicker>(QStringLiteral("dtpFrom21"))->SetDateValue(TDateTime::FromQDate(monday));
        Control<TDateTimePicker>(QStringLiteral("dtpTo21"))->SetDateValue(TDateTime::FromQDate(monday.addDays(6)));
        break;
    }
    case 22: {
        ShowCurrentSiteInEdit(QStringLiteral("edSite22"));
        // Both ends are today, so the analysis starts out with a single day.
        const TDateTime today = TDateTime::FromQDate(QDate::currentDate());
        Control<TDateTimePicker>(QStringLiteral("dtpFrom22"))->SetDateValue(today);
        Control<TDateTimePicker>(QStringLiteral("dtpTo22"))->SetDateValue(today);
        break;
    }
    case 27:
        ShowAllSitesInEdit(QStringLiteral("edSite27"));
        SetMonth(27);
        set("cbClientType27", QStringLiteral("All"));
        // Called outright, because the signals are not enough: on a second visit with the same
        // month and client type nothing changes and none is sent. The VAT list is not reset here
        // and keeps its last choice.
        DisableAnalysisReports();
        break;
    case 28:
        ShowAllSitesInEdit(QStringLiteral("edSite28"));
        SetMonth(28);
        break;
    default: break;
    }
}

// Prevents "All" groups together with "All" rates. The list the user has just changed keeps its
// value and the other one gives way: choosing "All" here while the rate is "All" moves the rate to
// its second item. With a single rate there is nothing to move to, and the pair stays.
void TfrmStandardReports::cmbGroupChange()
{
    auto* group = Control<QComboBox>(QStringLiteral("cmbGroup"));
    auto* rate = Control<QComboBox>(QStringLiteral("cmbRate"));
    if (group->currentText() == QLatin1String("All") && rate->currentText() == QLatin1String("All") && rate->count() > 1)
        rate->setCurrentIndex(1);
}

// The mirror of cmbGroupChange: here the rate was chosen, so it is the group that moves to its
// second item.
void TfrmStandardReports::cmbRateChange()
{
    auto* group = Control<QComboBox>(QStringLiteral("cmbGroup"));
    auto* rate = Control<QComboBox>(QStringLiteral("cmbRate"));
    if (rate->currentText() == QLatin1String("All") && group->currentText() == QLatin1String("All")
        && group->count() > 1)
        group->setCurrentIndex(1);
}

void TfrmStandardReports::cbVatChange()
{
    DisableAnalysisReports();
}

// Locks what rests on a finished analysis. It is called when the client type, VAT choice, dates or
// site of page 27 change, on each entry to the page, and when a report is refused for its VAT
// choice; a successful analysis is what unlocks the controls again.
void TfrmStandardReports::DisableAnalysisReports()
{
    for (const char* name : AnalysisControls)
        if (QWidget* w = Control<QWidget>(QString::fromLatin1(name)))
            w->setEnabled(false);
}

void TfrmStandardReports::EnableAnalysisReports()
{
    for (const char* name : AnalysisControls)
        if (QWidget* w = Control<QWidget>(QString::fromLatin1(name)))
            w->setEnabled(true);
}

// Turns the shown text back into the id for the data module. It relies on the edit holding text
// from GetSiteDisplayText, which is why the site edits are read-only.
QString TfrmStandardReports::GetSiteIdFromEdit(const QString& AEdit) const
{
    return ExtractSiteIdFromDisplayText(Control<QLineEdit>(AEdit)->text()).trimmed();
}

void TfrmStandardReports::SelectSiteIntoEdit(const QString& AEdit)
{
    QString site = SelectSiteFromList(true, true);
    // An empty answer from the list puts this site into the edit and does not keep the former one.
    if (site.isEmpty())
        site = GlobalCC()->GetThisSiteID();
    Control<QLineEdit>(AEdit)->setText(GetSiteDisplayText(site));
    // The site edit of page 27 has no change signal connected, unlike the lists and dates beside
    // it, so a new site has to lock the old analysis from here.
    if (AEdit == QLatin1String("edSite27"))
        DisableAnalysisReports();
}

void TfrmStandardReports::ShowCurrentSiteInEdit(const QString& AEdit)
{
    Control<QLineEdit>(AEdit)->setText(GetSiteDisplayText(GlobalCC()->GetThisSiteID()));
}

void TfrmStandardReports::ShowAllSitesInEdit(const QString& AEdit)
{
    // The word "All" takes the place of a site id here and passes through the same display text,
    // so GetSiteIdFromEdit can read both kinds alike.
    Control<QLineEdit>(AEdit)->setText(GetSiteDisplayText(QStringLiteral("All")));
}

// Asks for the target file and then calls the export with its name. An empty name ends it before
// the export runs, so the action passed in can count on having a file name.
void TfrmStandardReports::AskExportFile(const std::function<void(const QString&)>& AExport, bool ASavedMessage)
{
    TFileDialogRequest request;
    request.Save = true;
    request.DefaultExt = QStringLiteral("csv");
    request.Filter = QStringLiteral("Text files (*.csv)|*.CSV");
    request.InitialDir = TGlobalCC::GetUserFilesPath();
    const QString file = PromptForFileName(request);
    if (file.isEmpty())
        return;
    // Draws the form at once, because the export runs in this same thread and the area that the
    // file dialog covered would otherwise stay unpainted until it ends.
    repaint();
    AExport(file);
    // Reached only when the export has returned normally; an exception from it passes this message
    // by.
    if (ASavedMessage)
        ShowMessage(QStringLiteral("Export saved as : ") + file);
}
