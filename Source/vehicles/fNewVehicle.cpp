/*
 * Runs the entry window for one vehicle. The controls are built in code and bound through data
 * sources to the vehicle and statistics data sets of the data module, so entries land in those
 * rows and not in members of the window. ShowNewVehicle opens it; leaving the registration checks
 * for a duplicate and may then start the look-up, which reports its errors and can schedule a
 * retry. The three save buttons share Save, which runs its checks, stores through the data module
 * and closes with the result of the button pressed.
 */
#include "fNewVehicle.h"

#include "IVehicleLookupCore.h"
#include "UdmVehicle.h"
#include "fraMileageDB.h"

#include "ClientCommon/uGlobalCC.h"
#include "Common/qmUtils.h"
#include "Common/uQuorvelDataLayer.h"
#include "Source/uimanagers/uQuorvelUIManager.h"
#include "memtable/DataSource.h"
#include "memtable/Field.h"
#include "memtable/kbmMemTable.h"
#include "middleware/mwClientQuery.h"
#include "ui/DBCtrls.h"
#include "ui/DBDateTimeEdit.h"
#include "ui/Dialogs.h"

#include <QApplication>
#include <QEvent>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QScopeGuard>
#include <QVBoxLayout>

namespace {

const QString LineBreak = QStringLiteral("\r\n");

// The look-up is an optional neighbour: without it the registration is only typed.
bool LookupAvailable()
{
    // Asked afresh at each call, so the answer follows the registry. ShowNewVehicle uses it for
    // the button, and Lookup asks again because leaving the registration gets there without the
    // button.
    return TUIManagerRegistry::Find<IVehicleLookupCore>() != nullptr;
}

} // namespace

TfrmNewVehicle::TfrmNewVehicle(TdmVehicle* ADataModule, QWidget* AOwner)
    : TfrmBaseFormClass(AOwner),
      m_dm(ADataModule),
      m_vehicle(std::make_unique<TDataSource>()),
      m_stats(std::make_unique<TDataSource>()),
      m_groups(std::make_unique<TDataSource>()),
      m_sites(std::make_unique<TDataSource>())
{
    setObjectName(QStringLiteral("frmNewVehicle"));
    SetCaption(QStringLiteral("New Vehicle"));
    // The data module is borrowed, not owned: it is used at once, so it must not be null, and it
    // must outlive the window.
    m_vehicle->SetDataSet(m_dm->qVehicleDets());
    m_stats->SetDataSet(m_dm->qVehicleStats());
    // Without the cache the group and site sources are left with no data set, and construction
    // goes on.
    if (TGlobalCC* cache = GlobalCC()) {
        m_groups->SetDataSet(cache->mtGroupNonArchived);
        m_sites->SetDataSet(cache->mtSite);
    }
    // Names a control, binds it and hands it back, so that creating and binding fit in one
    // expression. The auto parameter lets it serve edits, lookup combos and date boxes alike.
    auto bound = [this](auto* AControl, const char* AName, TDataSource* ASource, const char* AField) {
        AControl->setObjectName(QString::fromLatin1(AName));
        AControl->SetDataSource(ASource);
        AControl->SetDataField(QString::fromLatin1(AField));
        return AControl;
    };
    edtRegistrationNo = bound(new TDBEdit(this), "edtRegistrationNo", m_vehicle.get(), "Registration No");
    edtRegistrationNo->SetCharCase(ecUpperCase);
    btnLookup = new QPushButton(QStringLiteral("Lookup"), this);
    btnLookup->setObjectName(QStringLiteral("btnLookup"));
    // Key and list field are the same here, so the row stores the very text shown. The site list
    // further down stores Site ID while showing Site Name.
    cbGroup = bound(new TDBLookupComboBox(this), "cbGroup", m_vehicle.get(), "Group");
    cbGroup->SetListSource(m_groups.get());
    cbGroup->SetKeyField(QStringLiteral("Group"));
    cbGroup->SetListField(QStringLiteral("Group"));
    edtMake = bound(new TDBEdit(this), "edtMake", m_vehicle.get(), "Make");
    edtMake->SetCharCase(ecUpperCase);
    edtMake->installEventFilter(this);
    btnMakeLookup = new QPushButton(QStringLiteral("Lookup"), this);
    btnMakeLookup->setObjectName(QStringLiteral("btnMakeLookup"));
    edtModel = bound(new TDBEdit(this), "edtModel", m_vehicle.get(), "Model");
    edtModel->SetReadOnly(true);
    cbCurrentSite = bound(new TDBLookupComboBox(this), "cbCurrentSite", m_vehicle.get(), "Current Site");
    cbCurrentSite->SetListSource(m_sites.get());
    cbCurrentSite->SetKeyField(QStringLiteral("Site ID"));
    cbCurrentSite->SetListField(QStringLiteral("Site Name"));
    dtEntryDate = bound(new TDBDateTimeEdit(this), "dtEntryDate", m_vehicle.get(), "Entry Date");
    frmEntryMileage = new TframeMileageDB(this);
    frmEntryMileage->setObjectName(QStringLiteral("frmEntryMileage"));
    // The entry mileage goes to the statistics row, while the exit mileage goes to the vehicle
    // row. Binding also renames the inner box, because both frames give it the same name at first.
    bound(frmEntryMileage->edtMileageBase, "edtEntryMileage", m_stats.get(), "Starting Miles");
    dtExitDate = bound(new TDBDateTimeEdit(this), "dtExitDate", m_vehicle.get(), "Exit Date");
    frmExitMileage = new TframeMileageDB(this);
    frmExitMileage->setObjectName(QStringLiteral("frmExitMileage"));
    bound(frmExitMileage->edtMileageBase, "edtExitMileage", m_vehicle.get(), "Exit Mileage");
    btnCancel = new QPushButton(QStringLiteral("Cancel"), this);
    btnSave = new QPushButton(QStringLiteral("Save"), this);
    btnSaveAndView = new QPushButton(QStringLiteral("Save and View Full Details"), this);
    btnSaveAndNew = new QPushButton(QStringLiteral("Save and New Vehicle"), this);

    auto group = [this](const QString& ACaption) {
        auto* box = new QGroupBox(ACaption, this);
        return std::pair{box, new QFormLayout(box)};
    };
    auto row = [this](QWidget* AControl, QWidget* AButton) {
        auto* line = new QHBoxLayout;
        line->addWidget(AControl, 1);
        if (AButton)
            line->addWidget(AButton);
        return line;
    };
    auto [details, detailsForm] = group(QStringLiteral("Vehicle Details"));
    detailsForm->addRow(QStringLiteral("Registration No"), row(edtRegistrationNo, btnLookup));
    detailsForm->addRow(QStringLiteral("Group"), cbGroup);
    detailsForm->addRow(QStringLiteral("Make"), row(edtMake, btnMakeLookup));
    detailsForm->addRow(QStringLiteral("Model"), edtModel);
    auto [fleet, fleetForm] = group(QStringLiteral("Fleet Details"));
    fleetForm->addRow(QStringLiteral("Current Site"), cbCurrentSite);
    auto [entry, entryForm] = group(QStringLiteral("Fleet Entry Details"));
    entryForm->addRow(QStringLiteral("Date"), dtEntryDate);
    entryForm->addRow(frmEntryMileage);
    auto [exit, exitForm] = group(QStringLiteral("Proposed Fleet Exit Details"));
    exitForm->addRow(QStringLiteral("Date"), dtExitDate);
    exitForm->addRow(frmExitMileage);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    for (QPushButton* b : {btnSave, btnSaveAndView, btnSaveAndNew, btnCancel})
        buttons->addWidget(b);
    auto* layout = new QVBoxLayout(this);
    for (QWidget* w : std::initializer_list<QWidget*>{details, fleet, entry, exit})
        layout->addWidget(w);
    layout->addLayout(buttons);

    // Turns a step into a slot. An exception must not travel through Qt's event loop, so it ends
    // here as a message and the window stays open. AStep is captured by copy because the slot runs
    // after the constructor has returned.
    auto guarded = [this](std::function<void()> AStep) {
        return [this, AStep] {
            try {
                AStep();
            } catch (const std::exception& e) {
                ShowMessage(ExceptionMessage(e));
            }
        };
    };
    // editingFinished comes on Return as well as on loss of focus, so the step must bear being run
    // again for the same text.
    connect(edtRegistrationNo, &QLineEdit::editingFinished, this, guarded([this] { RegistrationExit(); }));
    connect(btnLookup, &QPushButton::clicked, this, guarded([this] { Lookup(); }));
    connect(btnMakeLookup, &QPushButton::clicked, this, guarded([this] { SelectMakeModel(); }));
    // Cancel only sets the result; the rows are neither saved nor undone here.
    connect(btnCancel, &QPushButton::clicked, this, [this] { SetModalResult(mrNewCancel); });
    // result = result makes a copy of the structured binding, which C++17 does not let a lambda
    // capture by its plain name. Each button thus carries its own result into Save.
    for (const auto& [button, result] : {std::pair{btnSave, mrNewSave}, std::pair{btnSaveAndView, mrNewSaveAndView},
                                         std::pair{btnSaveAndNew, mrNewSaveAndNew}})
        connect(button, &QPushButton::clicked, this, guarded([this, result = result] { Save(result); }));
}

TfrmNewVehicle::~TfrmNewVehicle() = default;

TModalResult TfrmNewVehicle::ShowNewVehicle()
{
    MarkRequiredFields();
    btnLookup->setEnabled(LookupAvailable());
    return ShowModal();
}

void TfrmNewVehicle::RegistrationExit()
{
    const QString registration = edtRegistrationNo->text().trimmed();
    if (registration.isEmpty())
        return;
    if (m_dm->DoesVehicleExist(registration)) {
        ShowMessage(QStringLiteral("Registration : ") + registration
                    + QStringLiteral(" already exists in this database"));
        // The row and the box are both emptied so that the refused registration stays in neither.
        // The return below also keeps a duplicate from being looked up.
        TQuorvelDataLayer::SetFieldValue(m_dm->qVehicleDets(), QStringLiteral("Registration No"), QString(), false);
        edtRegistrationNo->clear();
        edtRegistrationNo->setFocus();
        return;
    }
    // An empty key means no make and model is set yet. Once it is filled, leaving the box again
    // starts no further look-up.
    if (m_dm->qVehicleDets()->FieldByName(QStringLiteral("MAKE_MODEL_PKEY"))->AsString().isEmpty())
        Lookup();
}

void TfrmNewVehicle::Lookup()
{
    if (!LookupAvailable())
        return;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // Qt stacks override cursors, so the one set above needs exactly one restore. The guard gives
    // it on every return and when the look-up throws.
    const auto restore = qScopeGuard([] { QApplication::restoreOverrideCursor(); });
    TMWClientQuery* vehicle = m_dm->qVehicleDets();
    // Read from the row, not from the box, and copied to CURRENT_REG_NO before the look-up starts.
    const QString registration = vehicle->FieldByName(QStringLiteral("Registration No"))->AsString();
    TQuorvelDataLayer::SetFieldValue(vehicle, QStringLiteral("CURRENT_REG_NO"), registration, false);
    QString errors;
    bool retry = false;
    // Fills both arguments: empty errors end the method silently, and retry decides whether the
    // text is merely shown or comes with a question.
    m_dm->LookupVehicleDetails(errors, retry);
    if (errors.isEmpty())
        return;
    const QString text = QStringLiteral("Errors have occured.") + LineBreak + errors;
    if (!retry) {
        MessageDlg(text, mtError, {mbOK});
        return;
    }
    // A new vehicle is looked up again three days on (the vehicle window offers 24 hours).
    if (MessageDlg(text + LineBreak + QStringLiteral("Would you like to retry automatically"), mtConfirmation, mbYesNo)
        == mrYes) {
        // The registration is passed as a quoted literal with inner quotes doubled: AB1 becomes
        // 'AB1', and A'B becomes 'A''B'.
        QString quoted = registration;
        quoted.replace(QLatin1Char('\''), QStringLiteral("''"));
        TUIManagerRegistry::Require<IVehicleLookupCore>()->ScheduleLookupRetry(
            QLatin1Char('\'') + quoted + QLatin1Char('\''), 1, TDateTime(m_dm->Clock().Value() + 3), true);
    }
}

void TfrmNewVehicle::SelectMakeModel()
{
    m_dm->SelectMakeModel();
}

// The checks come first, so a refusal leaves the data unsaved. The result is set last: if
// SaveVehicle throws, it is never set, and the guarded slot shows the message over the open
// window.
bool TfrmNewVehicle::Save(TModalResult AResult)
{
    if (!m_dm->IsExitDateValid()) {
        ShowMessage(QStringLiteral("Note - Proposed Exit Date must be after Entry Date"));
        return false;
    }
    if (!m_dm->IsExitMileageValid()) {
        ShowMessage(QStringLiteral("Note - Proposed Exit Mileage must be after Entry Mileage"));
        return false;
    }
    if (!CheckMandatoryFields())
        return false;
    m_dm->SaveVehicle(true);
    SetModalResult(AResult);
    return true;
}

bool TfrmNewVehicle::eventFilter(QObject* AWatched, QEvent* AEvent)
{
    // A click on the make opens the make-and-model list.
    if (AWatched == edtMake && AEvent->type() == QEvent::MouseButtonRelease) {
        // This path does not go through the guarded slots, so it needs its own catch to keep
        // exceptions out of Qt's event handling.
        try {
            SelectMakeModel();
        } catch (const std::exception& e) {
            ShowMessage(ExceptionMessage(e));
        }
    }
    // The click is passed on, so the box still handles it as usual.
    return TfrmBaseFormClass::eventFilter(AWatched, AEvent);
}
