/*
 * Keeps one whole number in the CustomUI section of the user's ini settings, with 0, a normal
 * window, as the default.
 */
#pragma once

#include "Common/qmConfigSetting.h"
#include "Common/uQuorvelConfigRepositoryNames.h"

// The main window's state: 0 normal, 1 minimised, 2 maximised.
class TCustomUISettingsConfigGroup : public TConfigGroup
{
    Q_OBJECT
public:
    using TConfigGroup::TConfigGroup;

    QString GetSectionName() override { return QStringLiteral("CustomUI"); }

    QM_SETTING_RW(int, WindowState, "WindowState", QuorvelUserIniSettings, 0)
};
