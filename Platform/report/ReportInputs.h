#pragma once

#include <QMap>
#include <QString>
#include <QVariant>

class TDataSet;

// What one run of a report reads: datasets by data connection name (not owned; the caller
// keeps them open for the run), parameters and variables by name. Names ignore case.
struct TReportInputs
{
    QMap<QString, TDataSet*> DataSets;
    QVariantMap Parameters;
    QVariantMap Variables;

    TReportInputs& AddDataSet(const QString& AName, TDataSet* ADataSet)
    {
        DataSets.insert(AName, ADataSet);
        return *this;
    }
    TReportInputs& SetParameter(const QString& AName, const QVariant& AValue)
    {
        Parameters.insert(AName, AValue);
        return *this;
    }
    TReportInputs& SetVariable(const QString& AName, const QVariant& AValue)
    {
        Variables.insert(AName, AValue);
        return *this;
    }
    TDataSet* FindDataSet(const QString& AName) const;
};
