/*
 * Builds a window with a period and a site selection on top and two tabs below, one for vehicle
 * statistics and one for account statistics. The buttons read the current inputs when clicked and
 * call the data module, whose memory tables the two grids display through data sources. The form
 * itself calculates nothing beyond turning the pickers into whole days. RegisterForm links the
 * form to the data module's class, and ShowUtilizationReports creates a data module and lets a
 * form manager open the form for it. The registration therefore has to come before the first
 * showing.
 */
#include "Source/reports/UfrmUtilizationReports.h"

#include "ClientCommon/uGlobalCC.h"
#include "Source/controls/uQuorvelButton.h"
#include "Source/criteria/fraQuorvelCriteriaMultiSelector.h"
#include "Source/reports/UdmUtilizationReports.h"
#include "Source/uimanagers/uQuorvelUIHelper.h"
#include "memtable/DataSource.h"
#include "memtable/kbmMemTable.h"
#include "ui/DataGrid.h"
#include "ui/PageControl.h"
#include "ui/StdCtrls.h"
#include "vcl/DateTime.h"
#include "vcl/StrUtils.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDate>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

#include <cmath>

namespace {

// The parent page owns the box. The initial state is set before the caller can connect anything,
// so it triggers no handler.
QCheckBox* NewCheck(QWidget* AParent, const char* AName, const QString& ACaption, bool AChecked = false)
{
    auto* box = new QCheckBox(ACaption, AParent);
    box->setObjectName(QLatin1String(AName));
    box->setChecked(AChecked);
    return box;
}

} // namespace

// ADataModule must not be null, because its tables are bound to the grids here. It must also
// outlive the form, as each button calls into it.
TfrmUtilizationReports::TfrmUtilizationReports(TdmUtilizationReports* ADataModule, QWidget* AParent)
    : TfrmBaseFormClass(ADataModule, AParent), m_dm(ADataModule)
{
    setObjectName(QStringLiteral("frmUtilizationReports"));
    SetCaption(QStringLiteral("Utilization Reports"));
    resize(1100, 640);
    auto* outer = new QVBoxLayout(this);

    auto* top = new QHBoxLayout;
    // Closing with this button gives mrOk, which the callback in RegisterForm turns into true; any
    // other way of closing gives false.
    pbClose = AddButton(this, "pbClose", QStringLiteral("Close"), [this] { SetModalResult(mrOk); });
    pbClose->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    top->addWidget(pbClose);
    top->addWidget(new QLabel(QStringLiteral("Start Date"), this));
    dtpStartDate = new TDateTimePicker(this);
    dtpStartDate->setObjectName(QStringLiteral("dtpStartDate"));
    dtpStartDate->setMaximumWidth(150);
    top->addWidget(dtpStartDate);
    top->addWidget(new QLabel(QStringLiteral("End Date"), this));
    dtpEndDate = new TDateTimePicker(this);
    dtpEndDate->setObjectName(QStringLiteral("dtpEndDate"));
    dtpEndDate->setMaximumWidth(150);
    top->addWidget(dtpEndDate);
    fraSites = new TframeQuorvelCriteriaSiteMultiSelector(this);
    fraSites->setObjectName(QStringLiteral("fraSites"));
    fraSites->edtSelection->setMinimumWidth(280);
    top->addWidget(fraSites);
    top->addStretch(1);
    outer->addLayout(top);

    pcStats = new TPageControl(this);
    pcStats->setObjectName(QStringLiteral("pcStats"));
    outer->addWidget(pcStats, 1);

    // --- vehicles
    QWidget* vehicles = pcStats->AddPage(QStringLiteral("Vehicles"), QStringLiteral("tsVehicles"));
    auto* vLayout = new QVBoxLayout(vehicles);
    auto* vRow1 = new QHBoxLayout;
    // The check boxes and the combo box used in this handler are created further down. That works
    // because they are reached through the form at the time of the click, not captured now.
    btnGenerateVehicleData = AddButton(vehicles, "btnGenerateVehicleData", QStringLiteral("Generate Vehicle Data"), [this] {
        // The data module takes the holding cost choice counted from 1 while the combo box counts
        // from 0, so Group is passed as 1, Vehicle as 2 and the mixed choice as 3.
        m_dm->GenerateVehicleStats(StartDate(), EndDate(), fraSites->Value(), cbIncludeVirtualSite->isChecked(),
                                   cbApplyGraceDaysVehicles->isChecked(), cmbHoldingCost->currentIndex() + 1,
                                   cbUsePlannedExit->isChecked());
    });
    vRow1->addWidget(btnGenerateVehicleData);
    vRow1->addWidget(new QLabel(QStringLiteral("Group"), vehicles));
    FilterGroup = new QLineEdit(vehicles);
    FilterGroup->setObjectName(QStringLiteral("FilterGroup"));
    FilterGroup->setMaximumWidth(90);
    // Fires on each change of the text, including one made by code, so the filter follows the
    // typing without a button.
    connect(FilterGroup, &QLineEdit::textChanged, this, [this] { edtGroupFilterChange(); });
    vRow1->addWidget(FilterGroup);
    cbIncludeVirtualSite = NewCheck(vehicles, "cbIncludeVirtualSite", QStringLiteral("Include Virtual Site"), true);
    cbUsePlannedExit = NewCheck(vehicles, "cbUsePlannedExit", QStringLiteral("Use Planned Fleet Exit as Exit Date"));
    vRow1->addWidget(cbIncludeVirtualSite);
    vRow1->addWidget(cbUsePlannedExit);
    vRow1->addWidget(new QLabel(QStringLiteral("Vehicle Holding Cost"), vehicles));
    cmbHoldingCost = new QComboBox(vehicles);
    cmbHoldingCost->setObjectName(QStringLiteral("cmbHoldingCost"));
    // The position of an entry is what reaches the data module, so the entries can't be reordered,
    // or a new one put between them, without changing what the numbers mean there.
    cmbHoldingCost->addItems({QStringLiteral("Group"), QStringLiteral("Vehicle"),
                              QStringLiteral("Vehicle (if filled in) - else Group")});
    // Index 1 is Vehicle, passed on as 2 unless the user picks something else.
    cmbHoldingCost->setCurrentIndex(1);
    vRow1->addWidget(cmbHoldingCost);
    cbApplyGraceDaysVehicles =
        NewCheck(vehicles, "cbApplyGraceDaysVehicles", QStringLiteral("Apply Grace Day Configurations"));
    vRow1->addWidget(cbApplyGraceDaysVehicles);
    vRow1->addStretch();
    vLayout->addLayout(vRow1);
    auto* vRow2 = new QHBoxLayout;
    // One row for each report button: object name, caption, the data module method to run and the
    // form member that receives the button. A new report of the same shape needs a row here, a
    // button member in the class and a method taking the two dates.
    const struct
    {
        const char* Name;
        const char* Caption;
        void (TdmUtilizationReports::*Run)(TDateTime, TDateTime);
        TSecurityButton* TfrmUtilizationReports::* Button;
    } reports[] = {
        {"btnVehicleProfReport", "Build Vehicle Prof. Report", &TdmUtilizationReports::RunVehicleProfitReport,
         &TfrmUtilizationReports::btnVehicleProfReport},
        {"btnVehicleProfSumReport", "Build Vehicle Prof. Sum Rep", &TdmUtilizationReports::RunVehicleProfitSummaryReport,
         &TfrmUtilizationReports::btnVehicleProfSumReport},
        {"btnFleetSummary", "Fleet Summary", &TdmUtilizationReports::RunFleetSummaryReport,
         &TfrmUtilizationReports::btnFleetSummary},
        {"btnByModel", "By Model", &TdmUtilizationReports::RunVehicleProfitByModelReport,
         &TfrmUtilizationReports::btnByModel},
        {"btnSumByModel", "Sum. By Model", &TdmUtilizationReports::RunModelSummaryReport,
         &TfrmUtilizationReports::btnSumByModel},
        {"btnByGroup", "By Group", &TdmUtilizationReports::RunVehicleProfitByGroupReport,
         &TfrmUtilizationReports::btnByGroup},
        {"btnByGroupSummary", "By Group Summary", &TdmUtilizationReports::RunGroupSummaryReport,
         &TfrmUtilizationReports::btnByGroupSummary},
    };
    for (const auto& r : reports) {
        // The method pointer is copied because the table is local to the constructor. A handler
        // that kept a reference to the row would use it after it is gone.
        const auto run = r.Run;
        // Stores the new button in the member named by the row, so the public button pointers are
        // set by this loop and hold no usable value before it. The handler passes only the dates;
        // the site selection is not part of these reports' arguments.
        this->*r.Button = AddButton(vehicles, r.Name, QLatin1String(r.Caption),
                                    [this, run] { (m_dm->*run)(StartDate(), EndDate()); });
        vRow2->addWidget(this->*r.Button);
    }
    pbExportToExcel = AddButton(vehicles, "pbExportToExcel", QStringLiteral("Export To Excel"), [this] { pbExportToExcelClick(); });
    vRow2->addWidget(pbExportToExcel);
    vRow2->addStretch();
    vLayout->addLayout(vRow2);
    // The data source is given the data module as its owner and not the form, so it is still there
    // while the form's grids are being destroyed.
    m_vehicles = new TDataSource(m_dm);
    m_vehicles->SetDataSet(m_dm->mtFleetStats1);
    grdVehicles = new TDataGrid(vehicles);
    grdVehicles->setObjectName(QStringLiteral("grdVehicles"));
    grdVehicles->SetDataSource(m_vehicles);
    // Pairs of field name and caption, in display order. The first part has to match a field of
    // the vehicle table exactly; the second is free text and can be changed alone.
    const QList<QPair<const char*, const char*>> columns = {
        {"RegistrationNo", "RegistrationNo"},
        {"CurrentRegNo", "Current Reg No"},
        {"Group", "Group"},
        {"Site", "Site"},
        {"AvailableDays", "AvailableDays"},
        {"DaysSold", "DaysSold"},
        {"Utilisation", "Utilisation"},
        {"RentalIncome", "RentalIncome"},
        {"CDWIncome", "CDWIncome"},
        {"OtherIncome", "OtherIncome"},
        {"NetIncome", "NetIncome"},
        {"CostPerDay", "CostPerDay"},
        {"PeriodCost", "PeriodCost"},
        {"Profit", "Profit"},
        {"Model", "Model"},
        {"OGDaysSold", "Out of Group Days Sold"},
        {"OGUtilisation", "Out of Group Utilisation"},
        {"VORDays", "VOR Days"},
        {"VORUtilisation", "VOR Utilisation"},
        {"SiteName", "Site Name"},
        {"DESCRIPTION", "Group Description"},
    };
    for (const auto& [field, caption] : columns)
        grdVehicles->AddColumn(QLatin1String(field), QLatin1String(caption));
    vLayout->addWidget(grdVehicles, 1);

    // --- accounts
    QWidget* accounts = pcStats->AddPage(QStringLiteral("Accounts"), QStringLiteral("tsAccounts"));
    auto* aLayout = new QVBoxLayout(accounts);
    auto* aRow = new QHBoxLayout;
    cbApplyGraceDaysAccounts = NewCheck(accounts, "cbApplyGraceDaysAccounts", QStringLiteral("Apply Grace Day Configurations"));
    aRow->addWidget(cbApplyGraceDaysAccounts);
    // The columns are rebuilt after the data is generated, so they follow the fields the table has
    // at that moment. The old ones are cleared first so that a second run starts from an empty
    // set. If generating throws, the previous columns stay.
    btnGenerateAccountStats = AddButton(accounts, "btnGenerateAccountStats", QStringLiteral("Generate Account Stats"), [this] {
        m_dm->GenerateAccountStats(StartDate(), EndDate(), fraSites->Value(), cbApplyGraceDaysAccounts->isChecked());
        grdAccounts->ClearColumns();
        grdAccounts->CreateAllColumns();
    });
    // This call takes the sites before the dates, unlike GenerateAccountStats, which takes the
    // dates first.
    btnPrintAccountStats = AddButton(accounts, "btnPrintAccountStats", QStringLiteral("Print Account Stats"),
                                     [this] { m_dm->RunAccountStatsReport(fraSites->Value(), StartDate(), EndDate()); });
    aRow->addWidget(btnGenerateAccountStats);
    aRow->addWidget(btnPrintAccountStats);
    aRow->addStretch();
    aLayout->addLayout(aRow);
    m_accounts = new TDataSource(m_dm);
    m_accounts->SetDataSet(m_dm->memAStats);
    grdAccounts = new TDataGrid(accounts);
    grdAccounts->setObjectName(QStringLiteral("grdAccounts"));
    // No columns are added here, unlike in the vehicle grid; the generate handler creates them
    // from the table.
    grdAccounts->SetDataSource(m_accounts);
    aLayout->addWidget(grdAccounts, 1);

    // The current site, and this week from Monday to Sunday.
    fraSites->SetValue(GlobalCC() ? GlobalCC()->GetThisSiteID() : QString());
    const QDate today = QDate::currentDate();
    // Qt numbers the days from Monday as 1 to Sunday as 7. On a Wednesday this adds 1 - 3 = -2
    // days, on a Monday 0 and on a Sunday -6, so Sunday still belongs to the week that began six
    // days earlier.
    const QDate monday = today.addDays(1 - today.dayOfWeek());
    dtpStartDate->SetDateValue(TDateTime::FromQDate(monday).Value());
    // Six days after Monday is Sunday, which makes a period of seven days with both ends counted.
    dtpEndDate->SetDateValue(TDateTime::FromQDate(monday.addDays(6)).Value());
    pcStats->setCurrentIndex(0);
}

// Creates a named button whose click runs AClick and returns it for the caller to place in a
// layout. AParent owns the button. The form is the context of the connection, so the handler can't
// run once the form is destroyed.
TSecurityButton* TfrmUtilizationReports::AddButton(QWidget* AParent, const char* AName, const QString& ACaption,
                                                   std::function<void()> AClick)
{
    auto* b = new TSecurityButton(AParent);
    b->setObjectName(QLatin1String(AName));
    b->setText(ACaption);
    connect(b, &TQuorvelButton::Click, this, std::move(AClick));
    return b;
}

// A TDateTime counts days, with the time of day as the fraction, so rounding down removes the
// time: 45000.75 becomes 45000.0, midnight at the start of that day.
TDateTime TfrmUtilizationReports::StartDate() const
{
    return TDateTime(std::floor(dtpStartDate->DateValue()));
}

// Cut to midnight like the start date, so the value marks the beginning of the last day and not
// its end. Code that compares times with it has to allow for that.
TDateTime TfrmUtilizationReports::EndDate() const
{
    return TDateTime(std::floor(dtpEndDate->DateValue()));
}

// An emptied box also comes through here and passes an empty string on, so the data module handles
// that case as well.
void TfrmUtilizationReports::edtGroupFilterChange()
{
    m_dm->FilterFleetStatsByGroup(FilterGroup->text());
}

void TfrmUtilizationReports::pbExportToExcelClick()
{
    // The grid's rows as the group filter leaves them, into the user's export folder, then opened.
    TQuorvelUIHelper::ExportGridToExcel(grdVehicles, QStringLiteral("Utilization"), true, true);
}

void TfrmUtilizationReports::RegisterForm()
{
    // The class name comes from the meta object instead of a literal, so renaming the data module
    // class can't leave the registration under an old name.
    TFormManager::RegisterForm(QString::fromLatin1(TdmUtilizationReports::staticMetaObject.className()),
                               [](TComponent* ADataModule) {
                                   auto* dm = qobject_cast<TdmUtilizationReports*>(ADataModule);
                                   // The cast gives null for a null pointer or a component of
                                   // another class; the callback then reports false without
                                   // building a form.
                                   if (!dm)
                                       return false;
                                   // The form exists only during this call, so it is gone before
                                   // the data module that the caller handed over.
                                   TfrmUtilizationReports form(dm);
                                   return form.ShowModal() == mrOk;
                               });
}

void TfrmUtilizationReports::ShowUtilizationReports()
{
    // Without a global object the data module is created with a null client. It is declared before
    // the manager and so destroyed after it, and it stays alive for the whole call to ShowForm.
    TdmUtilizationReports dm(nullptr, GlobalCC() ? GlobalCC()->kbmmwPlClient() : nullptr);
    // Used only when FormManager() returns null. RegisterForm is called on the class and not on
    // one manager, so it does not depend on which of the two shows the form.
    TFormManager manager;
    (FormManager() ? FormManager() : &manager)->ShowForm(&dm);
}
