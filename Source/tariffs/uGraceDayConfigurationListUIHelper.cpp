/*
 * Sets up the configuration list window for maintenance or for selection. Each mode decides which
 * actions are visible and whether a row opens for editing or read-only, while the opening itself
 * is shared and goes through the UI manager.
 */
#include "Source/tariffs/uGraceDayConfigurationListUIHelper.h"

#include "Source/tariffs/UfrmGraceDayConfigurationList.h"
#include "Source/tariffs/uGraceDayConfiguration.h"
#include "Source/tariffs/uGraceDayConfigurationUIManager.h"

#include <QAction>

TGraceDayConfigurationListUIHelper::~TGraceDayConfigurationListUIHelper() = default;

void TGraceDayConfigurationListUIHelper::OpenCurrentIn(bool AViewOnly)
{
    TGraceDayConfiguration* configuration = m_window->Configuration();
    // Covers a window without a configuration object as well as an empty list, so the editor is
    // not started without a record.
    if (!configuration || !configuration->HasCurrentRecord())
        return;
    TGraceDayConfigurationUIManager::GetInstance()->EditGraceDayConfiguration(configuration, AViewOnly);
}

void TGraceDayConfigurationEditListUIHelper::ConfigureActions()
{
    TfrmGraceDayConfigurationList* w = Window();
    for (QAction* shown : {w->actNewGraceDaysConfiguration, w->actEditGraceDayConfiguration,
                           w->actDeleteGraceDayConfiguration, w->actClose})
        shown->setVisible(true);
    for (QAction* hidden : {w->actOK, w->actCancel, w->actViewGraceDayConfiguration, w->sepView})
        hidden->setVisible(false);
}

void TGraceDayConfigurationSelectionListUIHelper::ConfigureActions()
{
    TfrmGraceDayConfigurationList* w = Window();
    for (QAction* hidden : {w->actNewGraceDaysConfiguration, w->actEditGraceDayConfiguration,
                            w->actDeleteGraceDayConfiguration, w->actClose})
        hidden->setVisible(false);
    // Both modes set the same eight actions explicitly, so the result does not depend on their
    // visibility beforehand. An action added to one mode needs its opposite setting in the other.
    for (QAction* shown : {w->actOK, w->actCancel, w->actViewGraceDayConfiguration, w->sepView})
        shown->setVisible(true);
}

void TGraceDayConfigurationSelectionListUIHelper::ConfigureGrid()
{
    Window()->grdGraceDayConfigurations->SetMultiSelect(true);
}
