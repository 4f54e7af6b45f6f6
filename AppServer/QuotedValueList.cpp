/*
 * Reads the text once from left to right, a quoted value and then a comma or the end, and gives up
 * with nullopt at the first character that does not fit.
 */
#include "AppServer/QuotedValueList.h"

std::optional<QStringList> ParseQuotedValueList(const QString& AText)
{
    QStringList values;
    qsizetype i = 0;
    const qsizetype n = AText.size();
    const auto skipBlanks = [&] {
        while (i < n && AText.at(i).isSpace())
            ++i;
    };
    skipBlanks();
    if (i == n)
        return values;
    while (true) {
        // A comma always leads back here, so 'a', with nothing after it is refused.
        skipBlanks();
        if (i >= n || AText.at(i) != u'\'')
            return std::nullopt;
        ++i;
        QString value;
        bool closed = false;
        while (i < n) {
            if (AText.at(i) == u'\'') {
                // Two quotes in a row stand for one and keep the value open; a single one closes
                // it, so '' is one empty value.
                if (i + 1 < n && AText.at(i + 1) == u'\'') {
                    value += u'\'';
                    i += 2;
                    continue;
                }
                ++i;
                closed = true;
                break;
            }
            value += AText.at(i++);
        }
        if (!closed)
            return std::nullopt;
        values << value;
        skipBlanks();
        if (i == n)
            return values;
        if (AText.at(i) != u',')
            return std::nullopt;
        ++i;
    }
}
