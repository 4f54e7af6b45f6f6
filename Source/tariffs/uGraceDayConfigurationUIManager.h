#pragma once

#include "Source/uimanagers/uQuorvelUIManager.h"

#include <QStringList>

class TGraceDayConfiguration;

VCL_DECLARE_EXCEPTION(EGraceDayConfigurationUIManager, EQuorvelUIManager)

// The way into the grace-day configuration windows: the maintenance list, the selection
// list and the editor.
class TGraceDayConfigurationUIManager
    : public TQuorvelUIManagerOf<TGraceDayConfigurationUIManager, EGraceDayConfigurationUIManager>
{
    Q_OBJECT
public:
    explicit TGraceDayConfigurationUIManager(TComponent* AOwner = nullptr) : TQuorvelUIManagerOf(AOwner) {}

    // Every configuration in the maintenance list.
    void MaintainGraceDayConfigurations();
    // The caller's loaded configurations to pick from; on mrOk AIDs holds the picked keys.
    int SelectGraceDayConfigurations(QStringList& AIDs, TGraceDayConfiguration* AConfiguration);
    // The editor on the current record.
    int EditGraceDayConfiguration(TGraceDayConfiguration* AConfiguration, bool AViewOnly);
};
