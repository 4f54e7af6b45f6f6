#pragma once

#include <QString>

class TStringFuncs
{
public:
    // Empty for the text "null" in any case, else the text.
    static QString NullToEmpty(const QString& AText);
};
