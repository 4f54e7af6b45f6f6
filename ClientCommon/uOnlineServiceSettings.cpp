/*
 * Creates the set of readers on the first call and returns that same object by reference ever
 * after, so a reader bound once serves all callers.
 */
#include "uOnlineServiceSettings.h"

TOnlineServiceSettings& OnlineServiceSettings()
{
    static TOnlineServiceSettings settings;
    return settings;
}
