#pragma once

class TDataSet;
class TkbmMemTable;
class QString;

// Merges the rows of a delta into the chart's table by key: a row whose key the table holds is
// overwritten field by field (fields without a namesake are skipped), any other is appended. A
// delta never deletes. A delta whose number of fields differs from the table's raises
// EAssertionFailed before anything is merged; an empty delta changes nothing.
class TAllocationChartDataMerge
{
public:
    static void MergeBookings(TDataSet* ADelta, TkbmMemTable* ATarget);
    static void MergeVehicles(TDataSet* ADelta, TkbmMemTable* ATarget);
    static void Merge(TDataSet* ADelta, TkbmMemTable* ATarget, const QString& AKeyField);
};
