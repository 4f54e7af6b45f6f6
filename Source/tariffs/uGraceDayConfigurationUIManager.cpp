/*
 * Opens the grace-day configuration windows, each created for a single call. Maintenance loads its
 * own configurations, while selection and editing work on an object the caller supplies and keeps.
 */
#include "Source/tariffs/uGraceDayConfigurationUIManager.h"

#include "Source/tariffs/UfrmGraceDayConfiguration.h"
#include "Source/tariffs/UfrmGraceDayConfigurationList.h"
#include "Source/tariffs/uGraceDayConfiguration.h"
#include "Source/tariffs/uGraceDayConfigurationManager.h"

void TGraceDayConfigurationUIManager::MaintainGraceDayConfigurations()
{
    std::unique_ptr<TGraceDayConfiguration> configuration =
        TGraceDayConfigurationManager::GetInstance()->NewGraceDayConfiguration();
    configuration->LoadAllGraceDayConfigurations(true);
    // Declared after the configuration, so the window is destroyed first and does not outlive the
    // data it shows.
    TfrmGraceDayConfigurationList window(TfrmGraceDayConfigurationList::lmMaintain);
    window.Execute(configuration.get(), nullptr);
}

int TGraceDayConfigurationUIManager::SelectGraceDayConfigurations(QStringList& AIDs,
                                                                  TGraceDayConfiguration* AConfiguration)
{
    TfrmGraceDayConfigurationList window(TfrmGraceDayConfigurationList::lmSelect);
    // The window gets the address of the caller's list to fill, and its result tells the caller
    // whether the choice was confirmed.
    return window.Execute(AConfiguration, &AIDs);
}

int TGraceDayConfigurationUIManager::EditGraceDayConfiguration(TGraceDayConfiguration* AConfiguration, bool AViewOnly)
{
    TfrmGraceDayConfiguration window(AViewOnly);
    return window.Execute(AConfiguration);
}
