#pragma once

#include <QString>
#include <QVariantList>

// The site argument of a report service as a condition on one column: a site id, "All" or an
// empty text for every site, or a list of quoted ids ('A','B') as the site multi-selector gives
// it. The ids are bound values, never written into the statement.
struct TReportSites
{
    QString Sql;         // "(1 = 1)" for every site, else "(COLUMN in (:s0, …))"
    QVariantList Values; // bound in order

    // Exception "The site list <text> is not a list of quoted site ids" for a list that does
    // not close its quotes.
    static TReportSites For(const QString& AColumn, const QString& AArgument);
};
