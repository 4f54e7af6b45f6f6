#pragma once

#include "ui/Forms.h"

#include <memory>

class TCSALLOCDATA;
class TDataGrid;
class TDataSource;
class TkbmMemTable;

// The banded window over today's segments of the signed-in site's vehicles.
class TfrmNewAllocChart : public TForm
{
    Q_OBJECT
public:
    explicit TfrmNewAllocChart(QWidget* AParent = nullptr);
    ~TfrmNewAllocChart() override;

    static void ShowChart();
    // Fetches today's segments of the signed-in site.
    void Fetch();
    TkbmMemTable* Chart() const { return m_chart.get(); }
    TCSALLOCDATA* Data() const { return m_data; }

    TDataGrid* grdChart = nullptr;

private:
    std::unique_ptr<TkbmMemTable> m_chart;
    std::unique_ptr<TDataSource> m_source;
    TCSALLOCDATA* m_data;
};
