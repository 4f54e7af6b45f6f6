/*
 * Turns a site argument into an SQL condition with one placeholder per site and keeps the ids
 * apart as values to bind.
 */
#include "AppServer/ReportSites.h"

#include "AppServer/QuotedValueList.h"
#include "vcl/Exceptions.h"

TReportSites TReportSites::For(const QString& AColumn, const QString& AArgument)
{
    const QString text = AArgument.trimmed();
    QStringList sites;
    // The leading quote alone decides that the text is a list; A,B without quotes is taken as one
    // site id.
    if (text.startsWith(u'\'')) {
        const std::optional<QStringList> parsed = ParseQuotedValueList(text);
        if (!parsed)
            throw Exception(QStringLiteral("The site list %1 is not a list of quoted site ids").arg(text));
        sites = *parsed;
    } else if (!text.isEmpty() && text.compare(QLatin1String("All"), Qt::CaseInsensitive) != 0)
        sites << text;
    TReportSites choice;
    if (sites.isEmpty()) {
        choice.Sql = QStringLiteral("(1 = 1)");
        return choice;
    }
    QStringList marks;
    // 'A','B' for the column SITE_ID gives "(SITE_ID in (:s0, :s1))" with the values A and B.
    for (int i = 0; i < sites.size(); ++i) {
        marks << QStringLiteral(":s%1").arg(i);
        choice.Values << sites[i].trimmed();
    }
    choice.Sql = QStringLiteral("(%1 in (%2))").arg(AColumn, marks.join(QStringLiteral(", ")));
    return choice;
}
