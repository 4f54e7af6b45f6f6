#pragma once

#include <QString>
#include <QStringList>

#include <optional>

// A list of values each in single quotes, as services receive them: 'a', 'b''c' -> a, b'c; an
// empty text is an empty list; nullopt when the text is not such a list. The values are bound,
// never spliced into SQL.
std::optional<QStringList> ParseQuotedValueList(const QString& AText);
