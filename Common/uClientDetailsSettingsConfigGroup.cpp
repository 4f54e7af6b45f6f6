/*
 * Lets the base class register the settings and reports an Exception from it in a message; other
 * types pass through.
 */
#include "Common/uClientDetailsSettingsConfigGroup.h"

#include "ui/Dialogs.h"

void TClientDetailsSettingsConfigGroup::RegisterSettings()
{
    try {
        TConfigGroup::RegisterSettings();
    } catch (const Exception& e) {
        ShowMessage(QStringLiteral("Please report to Quorvel Support :") + e.Message());
    }
}
