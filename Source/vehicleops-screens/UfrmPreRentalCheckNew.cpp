/*
 * Runs the modal pre-rental check of one vehicle. The constructor builds the toolbar and page,
 * loads the check from the data module's vehicle and statistics rows, shows it in the grid and
 * remembers both rows. Proceed and printing share SaveCheck, which validates, writes the values
 * and completes the check through the module. If a save was begun but never succeeded, the
 * destructor writes the remembered values back.
 */
#include "Source/vehicleops-screens/UfrmPreRentalCheckNew.h"

#include "Common/uQuorvelDataLayer.h"
#include "Common/uQuorvelConfigManager.h"
#include "Common/uReportConfigGroup.h"
#include "Source/attributes/uAttributeValue.h"
#include "Source/booking-screens/IServerReports.h"
#include "Source/uimanagers/uQuorvelUIManager.h"
#include "Source/vehicleops-screens/uPreRentalCheck.h"
#include "Source/vehicleops/fraDisplayDBData.h"
#include "Source/vehicles/UdmVehicle.h"
#include "memtable/FieldAccess.h"
#include "memtable/Field.h"
#include "middleware/mwClientQuery.h"
#include "ui/Bars.h"
#include "ui/Dialogs.h"
#include "ui/LayoutGroups.h"
#include "ui/PropertyGrid.h"
#include "vcl/Exceptions.h"

#include <QAction>
#include <QLabel>
#include <QLineEdit>
#include <QTabBar>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// The sheet's grid with its mandatory rows in yellow and narrow captions.
class TframePreRentalCheck : public TframeDisplayDBData
{
public:
    TframePreRentalCheck(TPreRentalCheck* ACheck, QWidget* AParent) : TframeDisplayDBData(AParent), m_check(ACheck) {}

protected:
    // Yellow goes only to marked rows the user can edit; a marked read-only row keeps its normal
    // background. The row may not be in a tree yet, hence the test before the caption width is
    // set.
    void RowCreated(int, TPropertyRow* ARow, const TDisplayDataVehicleCheck& AField) override
    {
        if (QTreeWidget* grid = ARow->treeWidget())
            grid->setColumnWidth(0, 165);
        if (m_check->IsMarked(AField.FieldName) && !ARow->ReadOnly())
            ARow->setBackground(1, QColor(Qt::yellow));
    }

private:
    // Not owned; the window holds the check.
    TPreRentalCheck* m_check;
};

QLineEdit* Shown(TLayoutGroup* AGroup, const char* AName, const QString& ACaption)
{
    auto* edit = new QLineEdit(AGroup);
    edit->setObjectName(QString::fromLatin1(AName));
    edit->setReadOnly(true);
    AGroup->AddItem(edit, ACaption);
    return edit;
}

// The current row's values in field order. A missing, closed or empty dataset gives an empty list,
// which PutBack then refuses by its count.
QList<QVariant> Values(TDataSet* ADataSet)
{
    QList<QVariant> values;
    if (ADataSet && ADataSet->Active() && !ADataSet->IsEmpty())
        for (TField* f : ADataSet->Fields())
            values << f->Value();
    return values;
}

// Writes into whatever row is current, matching values to fields by position, so neither the row
// nor the field order may have changed since Values was called. A list of another length is
// ignored: 0 values taken from an empty dataset never go into a row of 12 fields.
void PutBack(TDataSet* ADataSet, const QList<QVariant>& AValues)
{
    if (!ADataSet || !ADataSet->Active() || ADataSet->IsEmpty() || AValues.size() != ADataSet->Fields().Count())
        return;
    const TFields& fields = ADataSet->Fields();
    for (int i = 0; i < fields.Count(); ++i)
        if (!fields[i]->ReadOnly())
            TQuorvelDataLayer::SetFieldValue(ADataSet, fields[i]->FieldName(), AValues[i], false);
    // A dataset still browsing was not put into edit by the loop, so there is nothing to post.
    if (ADataSet->State() != dsBrowse)
        ADataSet->Post();
}

} // namespace

// ADataModule is not owned and is used up to the destructor, so it must outlive the window.
TfrmPreRentalCheckNew::TfrmPreRentalCheckNew(bool AApplyToStatistics, const QString& ABookVehicleID,
                                             TdmVehicle* ADataModule, QWidget* AParent)
    : TfrmToolBarForm(AParent),
      m_apply(AApplyToStatistics),
      m_bookVehicleID(ABookVehicleID),
      m_dm(ADataModule),
      m_check(std::make_unique<TPreRentalCheck>())
{
    setObjectName(QStringLiteral("frmPreRentalCheckNew"));
    SetCaption(QStringLiteral("Pre Rental Check"));
    setSizeGripEnabled(true);
    m_check->Clock = [dm = m_dm] { return dm->Clock(); };
    const auto action = [this](const char* AName, const QString& ACaption) {
        auto* a = new QAction(ACaption, this);
        a->setObjectName(QString::fromLatin1(AName));
        QToolButton* button = ToolBar1->AddToolButton(a);
        // Swaps the "ac" prefix for "btn": "acOK" gives "btnOK", the name by which the button is
        // looked up below.
        button->setObjectName(QStringLiteral("btn") + a->objectName().mid(2));
        // A hidden action hides its button in the bar.
        connect(a, &QAction::visibleChanged, this, [this, a, button] {
            // A toolbar shows or hides a widget through the bar's own action for it, so that
            // action is searched for and switched rather than the button.
            for (QAction* item : ToolBar1->actions())
                if (ToolBar1->widgetForAction(item) == button)
                    item->setVisible(a->isVisible());
        });
        return a;
    };
    acOK = action("acOK", QStringLiteral("Proceed"));
    btnOK = ToolBar1->findChild<QToolButton*>(QStringLiteral("btnOK"));
    acCancel = action("acCancel", QStringLiteral("Cancel"));
    acPrintCheckSheet = action("acPrintCheckSheet", QStringLiteral("   Print Check Sheet   "));
    // The check sheet is a report of the report server, offered once its client is registered.
    acPrintCheckSheet->setEnabled(TUIManagerRegistry::Find<IServerReports>() != nullptr);
    acDisplayManualCheck = action("acDisplayManualCheck", QStringLiteral("Display Manual Check"));
    acDisplayMobileJob = action("acDisplayMobileJob", QStringLiteral("Display Mobile Job"));
    acDisplayManualCheck->setVisible(false);
    acDisplayMobileJob->setVisible(false);
    connect(acOK, &QAction::triggered, this, &TfrmPreRentalCheckNew::acOKExecute);
    connect(acPrintCheckSheet, &QAction::triggered, this, &TfrmPreRentalCheckNew::acPrintCheckSheetExecute);
    connect(acCancel, &QAction::triggered, this, [this] { SetModalResult(mrCancel); });
    BuildView();
    connect(acDisplayManualCheck, &QAction::triggered, this,
            [this] { pcChecks->setCurrentWidget(tsManualPreRentalCheck); });
    // Connected only after BuildView, which creates pcChecks and adds the first tab; the change
    // signal from that tab has passed by then and cannot reveal acDisplayManualCheck.
    connect(pcChecks, &QTabWidget::currentChanged, this, &TfrmPreRentalCheckNew::PageChanged);
    // The fields have to exist before the rows are loaded into them, and the grid is filled from
    // the loaded check.
    m_check->BuildFields();
    m_check->Load(m_dm->qVehicleDets(), m_dm->qVehicleStats());
    framePreRentalCheck->SetDisplayData(m_check.get(), -1, 0);
    ShowVehicle();
    // Taken before the user can start a save, so Restore has the rows as they were at opening.
    Remember();
}

TfrmPreRentalCheckNew::~TfrmPreRentalCheckNew()
{
    // Cancelled after a refused save: the rows go back to what the window found.
    if (m_wrote && !m_saved) {
        // An exception leaving a destructor would end the program, so a failed restore is dropped
        // here. Nothing is restored when the user cancels without a save attempt, or when a later
        // attempt succeeded.
        try {
            Restore();
        } catch (const Exception&) {}
    }
    // The window's members are destroyed before its child widgets, so the frame outlives m_check
    // and has to be cleared while the check still exists.
    framePreRentalCheck->Clear();
}

void TfrmPreRentalCheckNew::BuildView()
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(9, 60, 9, 9);
    pcChecks = new QTabWidget(this);
    pcChecks->setObjectName(QStringLiteral("pcChecks"));
    // The tabs are hidden, so pages are switched by the code and the toolbar actions.
    pcChecks->tabBar()->hide();
    tsManualPreRentalCheck = new QWidget(pcChecks);
    tsManualPreRentalCheck->setObjectName(QStringLiteral("tsManualPreRentalCheck"));
    pcChecks->addTab(tsManualPreRentalCheck, QStringLiteral("Manual Check"));
    auto* page = new QVBoxLayout(tsManualPreRentalCheck);
    auto* vehicle = new TLayoutGroup(tsManualPreRentalCheck, QStringLiteral("Vehicle"));
    vehicle->setObjectName(QStringLiteral("gbVehicle"));
    edtRegistrationNo = Shown(vehicle, "edtRegistrationNo", QStringLiteral("Registration No."));
    edtGroup = Shown(vehicle, "edtGroup", QStringLiteral("Group"));
    edtStatus = Shown(vehicle, "edtStatus", QStringLiteral("Status"));
    edtMakeModel = Shown(vehicle, "edtMakeModel", QStringLiteral("Make/Model"));
    edtTrackerDistance = Shown(vehicle, "edtTrackerDistance", QStringLiteral("Tracker Distance"));
    lblTrackerNotFitted = new QLabel(QStringLiteral("Tracker Not Fitted"), vehicle);
    lblTrackerNotFitted->setObjectName(QStringLiteral("lblTrackerNotFitted"));
    vehicle->AddItem(lblTrackerNotFitted);
    page->addWidget(vehicle);
    // BuildView hands over m_check, which the constructor has already created in its initialiser
    // list.
    framePreRentalCheck = new TframePreRentalCheck(m_check.get(), tsManualPreRentalCheck);
    framePreRentalCheck->setObjectName(QStringLiteral("framePreRentalCheck"));
    page->addWidget(framePreRentalCheck, 1);
    layout->addWidget(pcChecks);
    resize(560, 720);
}

void TfrmPreRentalCheckNew::ShowVehicle()
{
    TDataSet* vehicle = m_dm->qVehicleDets();
    TDataSet* stats = m_dm->qVehicleStats();
    edtRegistrationNo->setText(FieldText(vehicle, "CURRENT_REG_NO").trimmed());
    edtGroup->setText(FieldText(vehicle, "Group").trimmed());
    edtStatus->setText(FieldText(stats, "Status").trimmed());
    edtMakeModel->setText(FieldText(vehicle, "Model").trimmed());
    TField* tracker = vehicle->Active() ? vehicle->FindField(QStringLiteral("TRACKER_FITTED")) : nullptr;
    // Only -1 counts as fitted. A value of 0 or 1, a row set without the field or a closed dataset
    // all show "Tracker Not Fitted" instead of the distance.
    const bool fitted = tracker && tracker->AsInteger() == -1;
    edtTrackerDistance->setText(FieldText(stats, "ESTIMATED_TRACKER_ODOMETER").trimmed());
    edtTrackerDistance->setVisible(fitted);
    // The edit's caption is a separate label, recognised by its buddy; it is switched too, or it
    // would stand there without its field.
    if (QWidget* caption = edtTrackerDistance->parentWidget())
        for (QLabel* label : caption->findChildren<QLabel*>())
            if (label->buddy() == edtTrackerDistance)
                label->setVisible(fitted);
    lblTrackerNotFitted->setVisible(!fitted);
}

void TfrmPreRentalCheckNew::Remember()
{
    m_vehicleValues = Values(m_dm->qVehicleDets());
    m_statsValues = Values(m_dm->qVehicleStats());
}

void TfrmPreRentalCheckNew::Restore()
{
    PutBack(m_dm->qVehicleDets(), m_vehicleValues);
    PutBack(m_dm->qVehicleStats(), m_statsValues);
}

// Runs for a switch to any page; nothing here hides acDisplayManualCheck again once it has been
// shown.
void TfrmPreRentalCheckNew::PageChanged()
{
    acDisplayManualCheck->setVisible(true);
    acDisplayMobileJob->setVisible(false);
    btnOK->setDefaultAction(acOK);
}

// Returns mrOk after a successful Proceed or print, and mrCancel from the Cancel action.
int TfrmPreRentalCheckNew::ShowCheck()
{
    pcChecks->setCurrentWidget(tsManualPreRentalCheck);
    return ShowModal();
}

// Returns true only when the module has completed the check. Each failure caught here is shown to
// the user and leaves the window open, so the values can be corrected and saved again.
bool TfrmPreRentalCheckNew::SaveCheck()
{
    // Leaving the grid commits the cell being edited.
    ToolBar1->setFocus();
    if (pcChecks->currentWidget() != tsManualPreRentalCheck)
        return false;
    try {
        // Comes before m_wrote is set: a sheet refused here has written nothing, so closing the
        // window has nothing to restore.
        m_check->Validate();
    } catch (const Exception& e) {
        MessageDlg(e.Message(), mtWarning, {mbOK});
        return false;
    }
    try {
        // Set before the first write, because SaveValues or the module may fail after some fields
        // have already changed, and the destructor must then put them back.
        m_wrote = true;
        m_check->SaveValues();
        m_dm->CompletePreRentalCheck(m_apply, {m_check->AttributeValues()->GetDataset()});
        // Reached only when both calls returned without an exception; from here on the new values
        // stay.
        m_saved = true;
    } catch (const Exception& e) {
        MessageDlg(e.Message(), mtError, {mbOK});
        return false;
    }
    return true;
}

void TfrmPreRentalCheckNew::acOKExecute()
{
    if (SaveCheck())
        SetModalResult(mrOk);
}

void TfrmPreRentalCheckNew::acPrintCheckSheetExecute()
{
    // Looked up again because the registration may have gone since the action was enabled. It is
    // tested before SaveCheck, so without a report client nothing is saved either.
    IServerReports* reports = TUIManagerRegistry::Find<IServerReports>();
    if (!reports || !SaveCheck())
        return;
    // The check is saved whatever the report does; a failed report is said.
    try {
        // Names and values are paired by position: RELATED_ITEM_ID receives the registration
        // number and BOOK_VEHICLE_ID the id given to the constructor.
        reports->RunServerReport(QuorvelConfigManager()->ReportConfigGroup()->GetReportInternalCheckSheet(),
                                 {QStringLiteral("RELATED_ITEM_ID"), QStringLiteral("BOOK_VEHICLE_ID")},
                                 {FieldText(m_dm->qVehicleDets(), "Registration No").trimmed(), m_bookVehicleID});
    } catch (const Exception& e) {
        MessageDlg(e.Message(), mtError, {mbOK});
    }
    // Closes with OK even after a failed report, since callers read OK as a saved check.
    SetModalResult(mrOk);
}
