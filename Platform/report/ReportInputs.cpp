/*
 * Looks up a dataset by name ignoring case, although the map's keys are case-sensitive.
 */
#include "report/ReportInputs.h"

TDataSet* TReportInputs::FindDataSet(const QString& AName) const
{
    for (auto it = DataSets.begin(); it != DataSets.end(); ++it)
        if (it.key().compare(AName, Qt::CaseInsensitive) == 0)
            return it.value();
    return nullptr;
}
