/*
 * Lists grace-day configurations in a read-only grid and lets the user add, open, delete or pick
 * them. The constructor builds actions, toolbar, grid and context menu, then chooses a helper by
 * mode; that helper sets up the grid and actions and decides how a record is opened. Execute binds
 * the caller's dataset to the grid, runs the window modally and hands back the selected keys. New,
 * edit, view and double-click all end in the helper's OpenCurrent, which works on the current
 * record of the shared configuration.
 */
#include "Source/tariffs/UfrmGraceDayConfigurationList.h"

#include "Source/tariffs/uGraceDayConfiguration.h"
#include "Source/tariffs/uGraceDayConfigurationListUIHelper.h"
#include "Source/tariffs/uGraceDayConfigurationManager.h"
#include "memtable/DataSource.h"
#include "ui/Bars.h"
#include "ui/DataGrid.h"
#include "ui/Dialogs.h"

#include <QAction>
#include <QMenu>
#include <QVBoxLayout>

namespace {

// Creates an action owned by AOwner, so Qt deletes it together with the window and the action
// members can stay plain pointers.
QAction* NewAction(QObject* AOwner, const QString& AName, const QString& ACaption, const QString& AHint)
{
    auto* action = new QAction(ACaption, AOwner);
    action->setObjectName(AName);
    action->setToolTip(AHint);
    return action;
}

} // namespace

// Creates every action for both modes; the mode itself only selects the helper at the end, and
// Execute asks that helper to configure the actions before the window is shown.
TfrmGraceDayConfigurationList::TfrmGraceDayConfigurationList(TMode AMode, QWidget* AOwner)
    : TfrmQuorvelForm(AOwner), m_mode(AMode)
{
    setObjectName(QStringLiteral("frmGraceDayConfigurationList"));
    SetCaption(QStringLiteral("Grace Day Configurations"));
    resize(640, 420);

    actNewGraceDaysConfiguration = NewAction(this, QStringLiteral("actNewGraceDaysConfiguration"),
                                             QStringLiteral("&New"), QStringLiteral("&New Grace Day Configuration"));
    actEditGraceDayConfiguration = NewAction(this, QStringLiteral("actEditGraceDayConfiguration"),
                                             QStringLiteral("&Edit"), QStringLiteral("Edit Grace Day Configuration"));
    actDeleteGraceDayConfiguration =
        NewAction(this, QStringLiteral("actDeleteGraceDayConfiguration"), QStringLiteral("&Delete"),
                  QStringLiteral("Delete Grace Day Configuration"));
    actClose = NewAction(this, QStringLiteral("actClose"), QStringLiteral("&Close"), QStringLiteral("Close"));
    actOK = NewAction(this, QStringLiteral("actOK"), QStringLiteral("&OK"), QStringLiteral("OK"));
    actCancel = NewAction(this, QStringLiteral("actCancel"), QStringLiteral("&Cancel"), QStringLiteral("Cancel"));
    actViewGraceDayConfiguration =
        NewAction(this, QStringLiteral("actViewGraceDayConfiguration"), QStringLiteral("&View"), QString());

    connect(actNewGraceDaysConfiguration, &QAction::triggered, this, &TfrmGraceDayConfigurationList::NewConfiguration);
    // Edit and view share one handler, because the difference between them lies in the helper and
    // not in the action.
    connect(actEditGraceDayConfiguration, &QAction::triggered, this, &TfrmGraceDayConfigurationList::OpenCurrent);
    connect(actViewGraceDayConfiguration, &QAction::triggered, this, &TfrmGraceDayConfigurationList::OpenCurrent);
    connect(actDeleteGraceDayConfiguration, &QAction::triggered, this,
            &TfrmGraceDayConfigurationList::DeleteConfiguration);
    // Close ends with mrOk just as OK does, so Execute also fills the key list after Close. Only
    // cancel leaves the caller's list alone.
    connect(actClose, &QAction::triggered, this, [this] { SetModalResult(mrOk); });
    connect(actOK, &QAction::triggered, this, [this] { SetModalResult(mrOk); });
    connect(actCancel, &QAction::triggered, this, [this] { SetModalResult(mrCancel); });

    tbActions = new TToolBar(this);
    tbActions->setObjectName(QStringLiteral("tbActions"));
    for (QAction* action :
         {actNewGraceDaysConfiguration, actEditGraceDayConfiguration, actDeleteGraceDayConfiguration, actOK, actCancel})
        tbActions->AddToolButton(action);
    tbActions->addSeparator();
    tbActions->AddToolButton(actViewGraceDayConfiguration);
    // This separator is kept in a member, unlike the one before View, so it can be reached after
    // construction.
    sepView = tbActions->addSeparator();
    tbActions->AddToolButton(actClose);

    grdGraceDayConfigurations = new TDataGrid(this);
    grdGraceDayConfigurations->setObjectName(QStringLiteral("grdGraceDayConfigurations"));
    grdGraceDayConfigurations->SetEditing(false);
    grdGraceDayConfigurations->AddColumn(QStringLiteral("GRACE_DAY_CONFIGURATION_NAME"), QStringLiteral("Name"))
        ->SetSortOrder(soAscending);
    grdGraceDayConfigurations->AddColumn(QStringLiteral("GRACE_DAY_CONFIG_DESCRIPTION"), QStringLiteral("Description"));
    TGridColumn* type =
        grdGraceDayConfigurations->AddColumn(QStringLiteral("GRACE_DAY_CONFIGURATION_TYPE"), QStringLiteral("Type"));
    // Replaces the stored type number with its name for display only. An empty cell is left alone
    // because toInt turns empty text into 0, which would show the name of type 0 for a record that
    // has no type.
    type->OnGetDisplayText = [](TGridColumn*, int, QString& AText) {
        if (!AText.isEmpty())
            AText = TGraceDayConfigurationManager::TypeName(AText.toInt());
    };
    // Has no caption and is not meant for the user, but Execute reads the selected keys through
    // this column, so it must not be removed.
    grdGraceDayConfigurations->AddColumn(QStringLiteral("GRACE_DAY_CONFIGURATION_ID"), QString(), 0, false);
    connect(grdGraceDayConfigurations, &TDataGrid::RecordDoubleClicked, this,
            &TfrmGraceDayConfigurationList::OpenCurrent);

    pmActions = new QMenu(this);
    pmActions->setObjectName(QStringLiteral("pmActions"));
    pmActions->addActions({actEditGraceDayConfiguration, actDeleteGraceDayConfiguration, actViewGraceDayConfiguration});
    grdGraceDayConfigurations->setContextMenuPolicy(Qt::CustomContextMenu);
    // The menu opens at a screen position, so the point from the signal is mapped first.
    connect(grdGraceDayConfigurations, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& APos) { pmActions->popup(grdGraceDayConfigurations->mapToGlobal(APos)); });

    m_dataSource = std::make_unique<TDataSource>();
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(tbActions);
    layout->addWidget(grdGraceDayConfigurations, 1);

    // Created last, because the helper receives this window and by now all its controls exist.
    if (AMode == lmSelect)
        m_helper = std::make_unique<TGraceDayConfigurationSelectionListUIHelper>(this);
    else
        m_helper = std::make_unique<TGraceDayConfigurationEditListUIHelper>(this);
}

// The members, including m_dataSource, are destroyed right after this body, while the grid is a
// child widget that lives until the base destructor runs. Detaching first keeps the grid from
// holding a pointer to a destroyed data source.
TfrmGraceDayConfigurationList::~TfrmGraceDayConfigurationList()
{
    grdGraceDayConfigurations->SetDataSource(nullptr);
}

// AConfiguration must not be null and must outlive the modal loop, as only its pointer is kept.
// AIDs may be null when the caller does not need the selection.
int TfrmGraceDayConfigurationList::Execute(TGraceDayConfiguration* AConfiguration, QStringList* AIDs)
{
    // Set before the helper is called, so that Configuration() already returns the record set
    // during its setup.
    m_configuration = AConfiguration;
    m_helper->ConfigureGrid();
    m_helper->ConfigureActions();
    m_dataSource->SetDataSet(AConfiguration->GetDataset());
    grdGraceDayConfigurations->SetDataSource(m_dataSource.get());
    const int result = ShowModal();
    if (result == mrOk && AIDs) {
        // Old entries are dropped only on mrOk, so a cancelled window leaves the caller's list as
        // it was. With mrOk and no row selected the list comes back empty.
        AIDs->clear();
        const TGridColumn* id = grdGraceDayConfigurations->ColumnForField(QStringLiteral("GRACE_DAY_CONFIGURATION_ID"));
        for (int record : grdGraceDayConfigurations->SelectedRecords())
            AIDs->append(grdGraceDayConfigurations->CellValue(record, id).toString());
    }
    return result;
}

void TfrmGraceDayConfigurationList::NewConfiguration()
{
    // Append makes the new record the current one, and the helper opens whatever is current, so
    // the order matters.
    m_configuration->Append();
    m_helper->OpenCurrent();
}

void TfrmGraceDayConfigurationList::OpenCurrent()
{
    m_helper->OpenCurrent();
}

void TfrmGraceDayConfigurationList::DeleteConfiguration()
{
    // Without a current record there is no name to ask about and nothing to delete.
    if (m_configuration->IsEmpty())
        return;
    const QString question = QStringLiteral("Are you sure you would like to delete \"%1\" grace day configuration?")
                                 .arg(m_configuration->GetGraceDayConfigurationName());
    if (MessageDlg(question, mtConfirmation, mbYesNo) != mrYes)
        return;
    // Delete acts on the current record, the same one whose name was put in the question.
    m_configuration->Delete();
    m_configuration->Save();
}
