#pragma once

#include "report/ReportLayout.h"

#include <QString>

#include <functional>
#include <memory>

class TDataSet;
class TkbmMemTable;

// The tariff rate sheet drawn by code: one page per charge group and rate, headed by the
// template reference, the group and the rate, then the rate grid boxed cell by cell: the line's
// description and its rate in each period column (the grid's fifth to fourteenth columns).
class TTariffSheetBuilder
{
public:
    static inline const QString DataSetName = QStringLiteral("dsTariff");
    static constexpr int FirstPeriodColumn = 4;
    static constexpr int MaxPeriodColumns = 10;

    TTariffSheetBuilder();
    ~TTariffSheetBuilder();

    // One sheet of the grid; APeriodDescription names a period column's header.
    void AddSheet(const QString& ATemplateRef, const QString& AGroup, const QString& ARate, TDataSet* AGrid,
                  const std::function<QString(const QString&)>& APeriodDescription);
    int SheetCount() const { return m_sheets; }
    // The rows of every sheet, read by the layout as DataSetName.
    TkbmMemTable* Rows() const { return m_rows.get(); }
    // Landscape, half-inch margins, as wide as the widest sheet.
    TReportLayout Layout() const;

private:
    std::unique_ptr<TkbmMemTable> m_rows;
    int m_sheets = 0;
    int m_widest = 0;
};
