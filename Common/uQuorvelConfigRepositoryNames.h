#pragma once

#include <QString>

// The names of the program's three setting repositories.
inline QString QuorvelIniSettings()
{
    return QStringLiteral("QuorvelIniSettings");
}
inline QString QuorvelDBSettings()
{
    return QStringLiteral("QuorvelDBSettings");
}
inline QString QuorvelUserIniSettings()
{
    return QStringLiteral("QuorvelUserIniSettings");
}
