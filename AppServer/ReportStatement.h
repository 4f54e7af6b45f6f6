#pragma once

#include <QHash>
#include <QString>
#include <QStringList>
#include <QVariant>

// A report dataset's statement with its named parameters bound: each ":name" takes the value
// of that name (case-insensitive; null when none is given). A parameter given a list (the keys
// a site selector chose) becomes one bound value per element, so that "IN (:pSites)" reads the
// keys and no typed text ever becomes part of the statement. An empty list matches nothing.
struct TReportStatement
{
    QString Sql;
    QStringList Names;
    QVariantList Values;

    static TReportStatement Bind(const QString& ASql, const QHash<QString, QVariant>& AParams);
};
