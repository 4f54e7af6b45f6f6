/*
 * Gathers vehicle search criteria on five tabs and copies them into a criteria object the caller
 * supplies through SetCriteria. The constructor builds the pages, FormShow puts back the default
 * limit, sites and month, and CollectCriteria does the copying when the registration edit is
 * finished or Search is pressed. The search itself is not run here: the modal result tells the
 * caller whether to search, create a vehicle or give up. Ranges share one pattern, a check box
 * that enables two editors and decides whether their values are taken. The attribute panel is made
 * when its tab is first opened.
 */
#include "UfrmVehicleSearch.h"

#include "IVehicleAttributePanels.h"
#include "UdmVehicle.h"
#include "fraMileage.h"
#include "uSearchVehicle.h"

#include "Common/qmUtils.h"
#include "Source/controls/uQuorvelDateTimeEdit.h"
#include "Source/criteria/fraQuorvelCriteriaMultiSelector.h"
#include "Source/uimanagers/uQuorvelUIManager.h"
#include "ui/Dialogs.h"
#include "ui/StdCtrls.h"
#include "vcl/DateTime.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {

TEdit* UpperEdit(QWidget* AParent, const char* AName)
{
    auto* edit = new TEdit(AParent);
    edit->setObjectName(QString::fromLatin1(AName));
    edit->SetCharCase(ecUpperCase);
    return edit;
}

// The order of the items is part of the contract, because CollectCriteria stores the index: 0 is
// Include, 1 Exclude and 2 Only. A new combo starts at 0.
QComboBox* IncludeCombo(QWidget* AParent, const char* AName)
{
    auto* combo = new QComboBox(AParent);
    combo->setObjectName(QString::fromLatin1(AName));
    combo->addItems({QStringLiteral("Include"), QStringLiteral("Exclude"), QStringLiteral("Only")});
    return combo;
}

// Starts disabled; the check box that belongs to the number range enables it.
QSpinBox* NumberEdit(QWidget* AParent, const char* AName)
{
    auto* spin = new QSpinBox(AParent);
    spin->setObjectName(QString::fromLatin1(AName));
    spin->setRange(-999999999, 999999999);
    spin->setEnabled(false);
    return spin;
}

// Copies one row into its range if the row is ticked. An unticked row returns before anything is
// written, so the range's flag and dates keep the values they had.
void Take(const TfrmVehicleSearch::TRangeRow& ARow, TSearchVehicle::TDateRange& ARange)
{
    if (!ARow.Use->isChecked())
        return;
    ARange.Use = true;
    ARange.From = ARow.From->Value();
    ARange.To = ARow.To->Value();
}

} // namespace

// Builds the controls without needing the criteria object, which is set separately. ADataModule is
// kept for its clock, read when the form is shown and when a sales range is ticked.
TfrmVehicleSearch::TfrmVehicleSearch(TdmVehicle* ADataModule, QWidget* AOwner)
    : TfrmBaseFormClass(AOwner), m_dm(ADataModule)
{
    setObjectName(QStringLiteral("frmVehicleSearch"));
    SetCaption(QStringLiteral("Vehicle Search"));
    pcSearch = new QTabWidget(this);
    pcSearch->setObjectName(QStringLiteral("pcSearch"));

    // "Default"
    auto* general = new QWidget(pcSearch);
    auto* generalForm = new QFormLayout;
    edtRegNo = UpperEdit(general, "edtRegNo");
    edtMake = UpperEdit(general, "edtMake");
    edtModel = UpperEdit(general, "edtModel");
    edtFleetID = UpperEdit(general, "edtFleetID");
    edtChassisNo = UpperEdit(general, "edtChassisNo");
    edtJobNo = UpperEdit(general, "edtJobNo");
    edtKeyNo = new TEdit(general);
    edtKeyNo->setObjectName(QStringLiteral("edtKeyNo"));
    edtKeyNo->setToolTip(QStringLiteral("Will search any of the key number fields"));
    frameGroup = new TframeQuorvelCriteriaGroupMultiSelector(general);
    // The object name is also the key for PresetCriteria, so renaming it breaks presets that start
    // with "frameGroup=".
    frameGroup->setObjectName(QStringLiteral("frameGroup"));
    frameBaseSite = new TframeQuorvelCriteriaSiteMultiSelector(general);
    frameBaseSite->setObjectName(QStringLiteral("frameBaseSite"));
    frameCurrentSite = new TframeQuorvelCriteriaSiteMultiSelector(general);
    frameCurrentSite->setObjectName(QStringLiteral("frameCurrentSite"));
    cbVOR = IncludeCombo(general, "cbVOR");
    cbCrossHire = IncludeCombo(general, "cbCrossHire");
    cbPoolHire = IncludeCombo(general, "cbPoolHire");
    // Captions and controls are paired in the order of the rows on screen, so a new criterion
    // needs one entry here as well as its line in CollectCriteria.
    for (const auto& [caption, widget] :
         std::initializer_list<std::pair<const char*, QWidget*>>{{"Registration No", edtRegNo},
                                                                 {"Make", edtMake},
                                                                 {"Model", edtModel},
                                                                 {"Fleet ID", edtFleetID},
                                                                 {"Chassis No", edtChassisNo},
                                                                 {"Job No.", edtJobNo},
                                                                 {"Key No", edtKeyNo},
                                                                 {"Group", frameGroup},
                                                                 {"Base Site", frameBaseSite},
                                                                 {"Current Site", frameCurrentSite},
                                                                 {"VOR", cbVOR},
                                                                 {"Cross Hire", cbCrossHire},
                                                                 {"Marker Pool Hire", cbPoolHire}})
        generalForm->addRow(QString::fromLatin1(caption), widget);
    auto* statusBox = new QGroupBox(QStringLiteral("Status"), general);
    auto* statusGrid = new QGridLayout(statusBox);
    // Makes one status box at a grid position. The position is for the screen alone; the order in
    // which statuses reach the criteria is set by the array in CollectCriteria.
    auto status = [&](const char* ACaption, const char* AName, bool AChecked, int ARow, int AColumn) {
        auto* box = new QCheckBox(QString::fromLatin1(ACaption), statusBox);
        box->setObjectName(QString::fromLatin1(AName));
        box->setChecked(AChecked);
        statusGrid->addWidget(box, ARow, AColumn);
        return box;
    };
    chkAvailable = status("Available", "chkAvailable", true, 0, 0);
    chkReturned = status("Returned", "chkReturned", true, 0, 1);
    chkReady = status("Ready", "chkReady", true, 1, 0);
    chkOnHire = status("On Hire", "chkOnHire", true, 1, 1);
    // The one status not ticked at the start, so vehicles off the fleet have to be asked for.
    chkOffFleet = status("Off Fleet", "chkOffFleet", false, 2, 0);
    chkCheckingOut = status("Checking Out", "chkCheckingOut", true, 2, 1);
    edtNoRecs = new QSpinBox(general);
    edtNoRecs->setObjectName(QStringLiteral("edtNoRecs"));
    edtNoRecs->setRange(1, 1000000);
    edtNoRecs->setValue(2000);
    // The limit is locked at 2000 until Override is pressed. After that, the user can pick
    // anything from 1 to 1000000.
    edtNoRecs->setEnabled(false);
    btnOverride = new QPushButton(QStringLiteral("Override"), general);
    btnOverride->setObjectName(QStringLiteral("btnOverride"));
    connect(btnOverride, &QPushButton::clicked, this, [this] { edtNoRecs->setEnabled(true); });
    auto* recs = new QHBoxLayout;
    recs->addWidget(edtNoRecs);
    recs->addWidget(btnOverride);
    generalForm->addRow(QStringLiteral("No Recs"), recs);
    auto* generalLayout = new QHBoxLayout(general);
    generalLayout->addLayout(generalForm, 2);
    generalLayout->addWidget(statusBox, 1, Qt::AlignTop);
    pcSearch->addTab(general, QStringLiteral("Default"));

    // "Fleet Details"
    auto* fleet = new QWidget(pcSearch);
    // The layout is installed on the page at creation, which AddRange relies on to find the parent
    // for its controls.
    auto* fleetForm = new QFormLayout(fleet);
    rngEntry = AddRange(fleetForm, QStringLiteral("Entry Date"), "EntryDate");
    rngExit = AddRange(fleetForm, QStringLiteral("Exit Date"), "ExitDate");
    rngActualExit = AddRange(fleetForm, QStringLiteral("Actual Exit Date"), "ActualExitDate");
    rngTacho = AddRange(fleetForm, QStringLiteral("Tacho Inspection Date"), "Tacho");
    rngNextInspection = AddRange(fleetForm, QStringLiteral("Next Inspection Date"), "NextInspection");
    rngRegistration = AddRange(fleetForm, QStringLiteral("Registration Date"), "RegistrationDate");
    chkCO2 = new QCheckBox(QStringLiteral("CO2 Emissions"), fleet);
    chkCO2->setObjectName(QStringLiteral("chkCO2"));
    edtCO2From = NumberEdit(fleet, "edtCO2From");
    edtCO2To = NumberEdit(fleet, "edtCO2To");
    // Number editors follow the tick just as the date editors do in AddRange, but this pair holds
    // whole numbers and so is wired by hand.
    connect(chkCO2, &QCheckBox::toggled, this, [this](bool AOn) {
        edtCO2From->setEnabled(AOn);
        edtCO2To->setEnabled(AOn);
    });
    auto* co2 = new QHBoxLayout;
    co2->addWidget(new QLabel(QStringLiteral("between"), fleet));
    co2->addWidget(edtCO2From);
    co2->addWidget(new QLabel(QStringLiteral("and"), fleet));
    co2->addWidget(edtCO2To);
    fleetForm->addRow(chkCO2, co2);
    pcSearch->addTab(fleet, QStringLiteral("Fleet Details"));

    // "Renewals"
    auto* renewals = new QWidget(pcSearch);
    auto* renewalsForm = new QFormLayout(renewals);
    chkServiceDistance = new QCheckBox(QStringLiteral("Service Distance"), renewals);
    chkServiceDistance->setObjectName(QStringLiteral("chkServiceDistance"));
    frameServiceFrom = new TframeMileage(renewals);
    frameServiceFrom->setObjectName(QStringLiteral("frameServiceFrom"));
    frameServiceTo = new TframeMileage(renewals);
    frameServiceTo->setObjectName(QStringLiteral("frameServiceTo"));
    // Each mileage frame has a base and a converted edit, and both are switched together so
    // neither can be typed into while the range is off. The frames must exist before the first
    // call.
    auto enableService = [this](bool AOn) {
        for (TframeMileage* frame : {frameServiceFrom, frameServiceTo}) {
            frame->edtMileageBase->setEnabled(AOn);
            frame->edtMileageConverted->setEnabled(AOn);
        }
    };
    // The toggled signal fires on a change, not for the starting state, so the disabled state is
    // set once by hand.
    enableService(false);
    connect(chkServiceDistance, &QCheckBox::toggled, this, enableService);
    auto* service = new QHBoxLayout;
    service->addWidget(frameServiceFrom);
    service->addWidget(new QLabel(QStringLiteral("and"), renewals));
    service->addWidget(frameServiceTo);
    renewalsForm->addRow(chkServiceDistance, service);
    rngNextService = AddRange(renewalsForm, QStringLiteral("Next Service Date"), "NextService");
    rngWarranty = AddRange(renewalsForm, QStringLiteral("Warranty Expiry"), "Warranty");
    rngRoadTax = AddRange(renewalsForm, QStringLiteral("RFL Expiry"), "RoadTax");
    rngMOT = AddRange(renewalsForm, QStringLiteral("MOT Expiry"), "MOT");
    rngRPC = AddRange(renewalsForm, QStringLiteral("RPC Expiry"), "RPC");
    rngTailLift = AddRange(renewalsForm, QStringLiteral("Tail List Expiry"), "TailLift");
    rngLOLER = AddRange(renewalsForm, QStringLiteral("Loler Expiry"), "LOLER");
    rngFridge = AddRange(renewalsForm, QStringLiteral("Fridge Inspection"), "Fridge");
    rngWeightTest = AddRange(renewalsForm, QStringLiteral("Weight Test"), "WeightTest");
    rngRecovery = AddRange(renewalsForm, QStringLiteral("Recovery Expiry"), "Recovery");
    pcSearch->addTab(renewals, QStringLiteral("Renewals"));

    // "Vehicle Sales"
    auto* sales = new QWidget(pcSearch);
    auto* salesForm = new QFormLayout(sales);
    rbSaleAny = new QRadioButton(QStringLiteral("Any"), sales);
    rbSaleAny->setObjectName(QStringLiteral("rbSaleAny"));
    rbSaleAny->setChecked(true);
    rbForSale = new QRadioButton(QStringLiteral("For Sale"), sales);
    rbForSale->setObjectName(QStringLiteral("rbForSale"));
    rbSold = new QRadioButton(QStringLiteral("Sold"), sales);
    rbSold->setObjectName(QStringLiteral("rbSold"));
    auto* state = new QHBoxLayout;
    // The three buttons share one parent widget, which makes Qt treat them as exclusive: choosing
    // one clears the others.
    for (QRadioButton* rb : {rbSaleAny, rbForSale, rbSold})
        state->addWidget(rb);
    salesForm->addRow(state);
    rngForSaleFrom = AddRange(salesForm, QStringLiteral("For Sale From"), "ForSaleFrom");
    rngSoldDate = AddRange(salesForm, QStringLiteral("Sold Date"), "SoldDate");
    // Ticking a sales range starts both dates at now.
    for (TRangeRow* row : {&rngForSaleFrom, &rngSoldDate})
        connect(row->Use, &QCheckBox::toggled, this, [this, row](bool AOn) {
            if (AOn) {
                row->From->SetValue(m_dm->Clock());
                row->To->SetValue(m_dm->Clock());
            }
        });
    pcSearch->addTab(sales, QStringLiteral("Vehicle Sales"));

    m_attributesPage = new QWidget(pcSearch);
    // The page starts with an empty layout, to which ShowAttributes adds the panel.
    new QVBoxLayout(m_attributesPage);
    pcSearch->addTab(m_attributesPage, QStringLiteral("Attributes"));
    // Connected after the tabs are added, so building the pages doesn't trigger it. The page is
    // compared by pointer, which keeps working if the tabs are reordered.
    connect(pcSearch, &QTabWidget::currentChanged, this, [this](int AIndex) {
        if (pcSearch->widget(AIndex) == m_attributesPage)
            ShowAttributes();
    });

    btnSearch = new QPushButton(QStringLiteral("Search"), this);
    btnSearch->setObjectName(QStringLiteral("btnSearch"));
    // Makes Enter start the search in the dialog.
    btnSearch->setDefault(true);
    btnNewVehicle = new QPushButton(QStringLiteral("New Vehicle"), this);
    btnNewVehicle->setObjectName(QStringLiteral("btnNewVehicle"));
    btnCancel = new QPushButton(QStringLiteral("Cancel"), this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    for (QPushButton* b : {btnSearch, btnNewVehicle, btnCancel})
        buttons->addWidget(b);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(pcSearch, 1);
    layout->addLayout(buttons);

    connect(btnSearch, &QPushButton::clicked, this, [this] {
        // The criteria are copied before the modal result is set, so they are complete when the
        // caller sees mrSearch. New Vehicle and Cancel skip this step.
        CollectCriteria();
        SetModalResult(mrSearch);
    });
    connect(btnNewVehicle, &QPushButton::clicked, this, [this] { SetModalResult(mrNewVehicle); });
    connect(btnCancel, &QPushButton::clicked, this, [this] { SetModalResult(mrCancel); });
    // Leaving the registration edit, or pressing Enter in it, copies all the criteria and not just
    // the registration, while the form stays open.
    connect(edtRegNo, &QLineEdit::editingFinished, this, [this] { CollectCriteria(); });
}

// Defined here and not in the header, where the attribute panel is just a forward declaration:
// unique_ptr needs the full type to delete it.
TfrmVehicleSearch::~TfrmVehicleSearch() = default;

// Adds one "between ... and ..." row and returns its three controls. AForm must already be
// installed on a widget, since that widget becomes their parent. The name is a stem: "Tacho" gives
// chkTacho, dtTachoFrom and dtTachoTo.
TfrmVehicleSearch::TRangeRow TfrmVehicleSearch::AddRange(QFormLayout* AForm, const QString& ACaption, const char* AName)
{
    QWidget* parent = AForm->parentWidget();
    TRangeRow row;
    row.Use = new QCheckBox(ACaption, parent);
    row.Use->setObjectName(QStringLiteral("chk") + QString::fromLatin1(AName));
    row.From = new TQuorvelDateTimeEdit(parent);
    row.From->setObjectName(QStringLiteral("dt") + QString::fromLatin1(AName) + QStringLiteral("From"));
    row.To = new TQuorvelDateTimeEdit(parent);
    row.To->setObjectName(QStringLiteral("dt") + QString::fromLatin1(AName) + QStringLiteral("To"));
    row.From->setEnabled(false);
    row.To->setEnabled(false);
    // The two editor pointers are captured by value because row is a local that is gone when the
    // box is toggled.
    connect(row.Use, &QCheckBox::toggled, this, [from = row.From, to = row.To](bool AOn) {
        from->setEnabled(AOn);
        to->setEnabled(AOn);
    });
    auto* line = new QHBoxLayout;
    line->addWidget(new QLabel(QStringLiteral("between"), parent));
    line->addWidget(row.From);
    line->addWidget(new QLabel(QStringLiteral("and"), parent));
    line->addWidget(row.To);
    AForm->addRow(row.Use, line);
    return row;
}

// Lists the ranges that FormShow sets to the current month. The pointers lead to the form's own
// members, so they stay good as long as the form does; the two sales ranges are left out because
// ticking them sets their dates.
QList<TfrmVehicleSearch::TRangeRow*> TfrmVehicleSearch::DateRanges()
{
    return {&rngEntry,  &rngExit,           &rngActualExit, &rngRoadTax,     &rngMOT,      &rngNextService,
            &rngTacho,  &rngNextInspection, &rngRPC,        &rngTailLift,    &rngWarranty, &rngLOLER,
            &rngFridge, &rngWeightTest,     &rngRecovery,   &rngRegistration};
}

// Resets the record limit, both site selectors and the month ranges each time the form is shown.
// The ticks, texts and group selector are not touched here, so a group preset made earlier isn't
// cleared by these lines.
void TfrmVehicleSearch::FormShow()
{
    TfrmBaseFormClass::FormShow();
    edtNoRecs->setValue(2000);
    frameBaseSite->ResetToDefault();
    frameCurrentSite->ResetToDefault();
    const TDateTime today = m_dm->Clock();
    // The default span runs from the first of the clock's month to the first of the next: a clock
    // in mid-March gives 1 March to 1 April, and one in December ends on 1 January. The dates are
    // set in disabled editors too, ready for when the row is ticked.
    const TDateTime first = EncodeDate(today.ToQDate().year(), today.ToQDate().month(), 1);
    for (TRangeRow* row : DateRanges()) {
        row->From->SetValue(first);
        row->To->SetValue(IncMonth(first, 1));
    }
    // The cursor starts in the registration edit, so the user can type at once.
    edtRegNo->setFocus();
}

// Applies presets to group selectors found by object name. A text without "=" is skipped, and a
// name that matches no such selector is ignored without a message.
void TfrmVehicleSearch::PresetCriteria(const QStringList& APresets)
{
    for (const QString& preset : APresets) {
        // The split is at the first "=", so later ones belong to the value: "frameGroup=A=B" gives
        // the name "frameGroup" and the value "A=B".
        const qsizetype split = preset.indexOf(u'=');
        if (split < 0)
            continue;
        const QString name = preset.left(split), value = preset.mid(split + 1);
        if (auto* selector = findChild<TframeQuorvelCriteriaGroupMultiSelector*>(name))
            selector->SetValue(value);
    }
}

// Creates the attribute panel once, on the first visit to its tab. Without a registered provider,
// or when the provider returns null, the page stays empty and the next visit tries again.
void TfrmVehicleSearch::ShowAttributes()
{
    if (m_attributes)
        return;
    if (auto* panels = TUIManagerRegistry::Find<IVehicleAttributePanels>()) {
        // The form keeps the panel object in a unique_ptr, because CollectCriteria asks it later
        // for its part of the search.
        m_attributes = panels->CreateSearchPanel(m_attributesPage);
        if (m_attributes)
            m_attributesPage->layout()->addWidget(m_attributes->Widget());
    }
}

// Does nothing until SetCriteria has supplied an object. It can run several times for one search,
// with texts, lists, choices and the limit overwritten on each pass, while ranges are written just
// when ticked.
void TfrmVehicleSearch::CollectCriteria()
{
    if (!m_criteria)
        return;
    TSearchVehicle& c = *m_criteria;
    // Blanks at the ends are removed here and in the other texts, so an edit holding nothing but
    // spaces counts as empty.
    c.RegNo = edtRegNo->text().trimmed();
    c.Make = edtMake->text().trimmed();
    c.Model = edtModel->text().trimmed();
    c.Groups = frameGroup->Value();
    c.ChassisNo = edtChassisNo->text().trimmed();
    c.FleetID = edtFleetID->text().trimmed();
    c.MaxRecords = edtNoRecs->value();
    c.JobNo = edtJobNo->text().trimmed();
    c.KeyNo = edtKeyNo->text().trimmed();
    Take(rngEntry, c.EntryDate);
    Take(rngExit, c.ExitDate);
    Take(rngActualExit, c.ActualExitDate);
    Take(rngNextService, c.NextServiceDate);
    Take(rngRoadTax, c.RoadTax);
    Take(rngMOT, c.MOTDue);
    Take(rngTacho, c.Tacho);
    if (chkCO2->isChecked()) {
        c.UseCO2 = true;
        c.CO2From = edtCO2From->value();
        c.CO2To = edtCO2To->value();
    }
    Take(rngNextInspection, c.NextInspection);
    // Both limits are read as base values, so the criteria don't depend on what the converted
    // edits show.
    if (chkServiceDistance->isChecked()) {
        c.UseServiceDistance = true;
        c.ServiceDueFrom = frameServiceFrom->GetBaseValue();
        c.ServiceDueTo = frameServiceTo->GetBaseValue();
    }
    Take(rngRPC, c.RPC);
    Take(rngTailLift, c.TailLift);
    Take(rngWarranty, c.Warranty);
    Take(rngLOLER, c.LOLER);
    Take(rngWeightTest, c.WeightTest);
    Take(rngFridge, c.Fridge);
    Take(rngRecovery, c.RecoveryExpiry);
    Take(rngRegistration, c.RegistrationDate);
    c.CurrentSites = frameCurrentSite->Value();
    c.BaseSites = frameBaseSite->Value();
    // This order must match c.Statuses, because the boxes are paired with its entries by position.
    // It differs from the order on screen: index 2 is On Hire and index 4 is Ready.
    const QCheckBox* statuses[] = {chkAvailable, chkReturned, chkOnHire, chkOffFleet, chkReady, chkCheckingOut};
    // Stops at the shorter of the two lists. With four entries in c.Statuses, the Ready and
    // Checking Out boxes are not read. The entries themselves must be there beforehand, as this
    // sets just their flags.
    for (int i = 0; i < c.Statuses.size() && i < 6; ++i)
        c.Statuses[i].second = statuses[i]->isChecked();
    // The three combos pass on their index, so 0, 1 and 2 mean Include, Exclude and Only.
    c.PoolCar = cbPoolHire->currentIndex();
    c.CrossHire = cbCrossHire->currentIndex();
    c.VOR = cbVOR->currentIndex();
    // For Sale gives 1, Sold gives 2, and Any falls through to 0.
    c.SaleState = rbForSale->isChecked() ? 1 : rbSold->isChecked() ? 2 : 0;
    Take(rngForSaleFrom, c.ForSaleFrom);
    Take(rngSoldDate, c.SoldDate);
    // If the Attributes tab was not opened, or no panel could be made, the clause is emptied,
    // which also clears one left from an earlier use of the object.
    c.AttributeWhere = m_attributes ? m_attributes->BuildSearchSQL() : QString();
}
