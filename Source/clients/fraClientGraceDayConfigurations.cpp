/*
 * Shows the grace-day configurations assigned to one client and lets the user add, remove and view
 * them. LoadForClient fills two objects: the configurations, which supply names and types, and the
 * client's own assignments, which the grid is bound to. Add and Remove change the assignments in
 * memory, and these are stored by Save, or by AddToSave when several parts share one save. Until
 * LoadForClient has run there are no assignments, and the actions and both saves return without
 * effect.
 */
#include "fraClientGraceDayConfigurations.h"

#include "Common/uResolveBatch.h"

#include "Common/qmUtils.h"
#include "Source/tariffs/uGraceDayConfiguration.h"
#include "Source/tariffs/uGraceDayConfigurationAssignments.h"
#include "Source/tariffs/uGraceDayConfigurationManager.h"
#include "Source/tariffs/uGraceDayConfigurationUIManager.h"
#include "memtable/DataSet.h"
#include "memtable/DataSource.h"
#include "ui/DataGrid.h"
#include "ui/Dialogs.h"

#include <QToolButton>
#include <QHBoxLayout>
#include <QVBoxLayout>

namespace {

// Assignments are loaded by this item type and new ones are given it. The two uses must agree, or
// an added assignment would not come back on the next load.
const QString ClientItem = QStringLiteral("CLIENT");
// Searched in the configurations as well as in the assignments, so a key read from one finds its
// row in the other.
const QString ConfigurationKey = QStringLiteral("GRACE_DAY_CONFIGURATION_ID");

} // namespace

TframeClientGraceDayConfigurations::TframeClientGraceDayConfigurations(QWidget* AParent)
    : QWidget(AParent), m_source(std::make_unique<TDataSource>())
{
    setObjectName(QStringLiteral("frameClientGraceDayConfigurations"));
    // This default and the one below are public members, so a caller can put other functions in
    // place of the windows.
    SelectConfigurations = [](QStringList& AIDs, TGraceDayConfiguration* AConfigurations) {
        return TGraceDayConfigurationUIManager::GetInstance()->SelectGraceDayConfigurations(AIDs, AConfigurations);
    };
    ViewConfiguration = [](TGraceDayConfiguration* AConfiguration) {
        TGraceDayConfigurationUIManager::GetInstance()->EditGraceDayConfiguration(AConfiguration, true);
    };
    grdConfigurations = new TDataGrid(this);
    grdConfigurations->setObjectName(QStringLiteral("grdGraceDayConfigurations"));
    grdConfigurations->SetEditing(false);
    grdConfigurations->SetFilterRowVisible(false);
    // Both columns show the assignment's configuration, by name and by type.
    grdConfigurations->AddColumn(ConfigurationKey, QStringLiteral("Name"), 250)->OnGetDisplayText =
        [this](TGridColumn*, int, QString& AText) {
            // AText comes in as the configuration key. Locate moves the cursor of the shared
            // m_configurations, so code elsewhere can't rely on its position after the grid has
            // painted. A key that is not found stays as the cell's text.
            if (m_configurations && m_configurations->Locate(ConfigurationKey, AText))
                AText = m_configurations->GetGraceDayConfigurationName();
        };
    grdConfigurations->AddColumn(ConfigurationKey, QStringLiteral("Type"), 150)->OnGetDisplayText =
        [this](TGridColumn*, int, QString& AText) {
            if (m_configurations && m_configurations->Locate(ConfigurationKey, AText))
                AText = TGraceDayConfigurationManager::TypeName(m_configurations->GetGraceDayConfigurationType());
        };
    auto tool = [this](const char* AName, const char* ACaption, const char* AHint,
                       void (TframeClientGraceDayConfigurations::*AAction)()) {
        auto* button = new QToolButton(this);
        button->setObjectName(QString::fromLatin1(AName));
        button->setText(QString::fromLatin1(ACaption));
        button->setToolTip(QString::fromLatin1(AHint));
        // Qt does not support exceptions passing out of a slot, so a failing button action ends
        // here in a message.
        connect(button, &QToolButton::clicked, this, [this, AAction] {
            try {
                (this->*AAction)();
            } catch (const std::exception& e) {
                ShowMessage(ExceptionMessage(e));
            }
        });
        return button;
    };
    auto* tools = new QHBoxLayout;
    tools->addWidget(tool("btnAdd", "&Add", "Add Grace Day Configuration", &TframeClientGraceDayConfigurations::Add));
    tools->addWidget(
        tool("btnRemove", "&Remove", "Remove Grace Day Configuration", &TframeClientGraceDayConfigurations::Remove));
    tools->addWidget(
        tool("btnView", "&View", "View Grace Day Configuration", &TframeClientGraceDayConfigurations::View));
    tools->addStretch();
    connect(grdConfigurations, &TDataGrid::RecordDoubleClicked, this, [this](int) { View(); });
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(tools);
    layout->addWidget(grdConfigurations, 1);
}

TframeClientGraceDayConfigurations::~TframeClientGraceDayConfigurations()
{
    // The grid is a child widget and is deleted by the QWidget base, after the members. It has to
    // let go of m_source before that member is destroyed.
    grdConfigurations->SetDataSource(nullptr);
}

void TframeClientGraceDayConfigurations::LoadForClient(const QString& AClientNo)
{
    m_clientNo = AClientNo;
    TGraceDayConfigurationManager* manager = TGraceDayConfigurationManager::GetInstance();
    m_configurations = manager->NewGraceDayConfiguration();
    // Loaded before the grid is bound, since both columns look up their text here.
    m_configurations->LoadAllGraceDayConfigurations(true);
    m_assignments = manager->NewGraceDayConfigurationAssignments();
    m_assignments->LoadGraceDayConfigurationsAssignmentsByRelatedItemID(AClientNo, ClientItem, true);
    m_source->SetDataSet(m_assignments->GetDataset());
    grdConfigurations->SetDataSource(m_source.get());
}

void TframeClientGraceDayConfigurations::Add()
{
    if (!m_assignments)
        return;
    QStringList chosen;
    if (SelectConfigurations(chosen, m_configurations.get()) != mrOk)
        return;
    for (const QString& id : chosen) {
        // Keeps one assignment per configuration: with A assigned already, choosing A and B
        // appends B alone. As each new row is posted before the next id is tried, an id chosen
        // twice is skipped too.
        if (m_assignments->Locate(ConfigurationKey, id))
            continue;
        m_assignments->Append();
        m_assignments->SetGraceDayConfigurationID(id);
        m_assignments->SetRelatedItemID(m_clientNo);
        m_assignments->SetRelatedItemType(ClientItem);
        m_assignments->Post();
    }
    // Stored with the client's save, as a removal is: Cancel leaves no assignment behind.
}

void TframeClientGraceDayConfigurations::Remove()
{
    // Removes the row the assignments' cursor is on. Save sees it through IsModified.
    if (m_assignments && !m_assignments->IsEmpty())
        m_assignments->Delete();
}

void TframeClientGraceDayConfigurations::View()
{
    if (!m_assignments || m_assignments->IsEmpty())
        return;
    // Painting may have left the cursor on another configuration, so it is placed again from the
    // focused assignment before the view opens.
    if (m_configurations->Locate(ConfigurationKey, m_assignments->GetGraceDayConfigurationID()))
        ViewConfiguration(m_configurations.get());
}

void TframeClientGraceDayConfigurations::Save()
{
    if (m_assignments && m_assignments->IsModified())
        m_assignments->Save();
}

void TframeClientGraceDayConfigurations::AddToSave(TResolveBatch& ABatch)
{
    // Unchanged assignments stay out of the batch. The frame keeps ownership of those it passes.
    if (m_assignments && m_assignments->IsModified())
        ABatch.AddObject(m_assignments.get());
}
