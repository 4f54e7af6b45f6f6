/*
 * Rewrites a report statement in one pass from left to right, copying its text and replacing a
 * parameter that holds a list by one placeholder per element. A quote state keeps colons inside
 * literals and quoted names from being read as parameters. Names and Values grow together, so the
 * same index belongs to the same parameter.
 */
#include "AppServer/ReportStatement.h"

namespace {

bool isNameChar(QChar c)
{
    return c.isLetterOrNumber() || c == u'_';
}

QVariant valueOf(const QHash<QString, QVariant>& AParams, const QString& AName)
{
    // The keys are walked because a hash lookup would respect case.
    for (auto it = AParams.cbegin(); it != AParams.cend(); ++it)
        if (it.key().compare(AName, Qt::CaseInsensitive) == 0)
            return it.value();
    return QVariant::fromValue(nullptr);
}

} // namespace

TReportStatement TReportStatement::Bind(const QString& ASql, const QHash<QString, QVariant>& AParams)
{
    TReportStatement s;
    const qsizetype n = ASql.size();
    QChar quote;
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = ASql.at(i);
        if (!quote.isNull()) {
            // A doubled quote, as in 'it''s', closes and reopens the state, so the text after it
            // still counts as quoted.
            s.Sql += c;
            if (c == quote)
                quote = QChar();
            continue;
        }
        if (c == u'\'' || c == u'"') {
            quote = c;
            s.Sql += c;
            continue;
        }
        // "::" is a cast, not a parameter.
        if (c != u':' || i + 1 >= n || !isNameChar(ASql.at(i + 1)) || (i > 0 && ASql.at(i - 1) == u':')) {
            s.Sql += c;
            continue;
        }
        qsizetype end = i + 1;
        while (end < n && isNameChar(ASql.at(end)))
            ++end;
        const QString name = ASql.mid(i + 1, end - i - 1);
        const QVariant value = valueOf(AParams, name);
        if (value.typeId() == QMetaType::QStringList || value.typeId() == QMetaType::QVariantList) {
            const QVariantList items = value.toList();
            // "IN (NULL)" is true for no row, and the statement stays well formed.
            if (items.isEmpty())
                s.Sql += QStringLiteral("NULL");
            // With the keys A and B, "IN (:pSites)" becomes "IN (:pSites__1, :pSites__2)".
            for (qsizetype k = 0; k < items.size(); ++k) {
                const QString bound = QStringLiteral("%1__%2").arg(name).arg(k + 1);
                s.Sql += (k ? QStringLiteral(", :") : QStringLiteral(":")) + bound;
                s.Names << bound;
                s.Values << items[k];
            }
        } else {
            s.Sql += u':' + name;
            // A single value used several times is listed once.
            if (!s.Names.contains(name, Qt::CaseInsensitive)) {
                s.Names << name;
                s.Values << value;
            }
        }
        // The loop's ++i then lands on the first character after the name.
        i = end - 1;
    }
    return s;
}
