#pragma once

#include "ui/Forms.h"
#include "vcl/DateTime.h"

#include <memory>

class QButtonGroup;
class QDateEdit;
class QGridLayout;
class QGroupBox;
class QLabel;
class QPushButton;
class TDataGrid;
class TDataSource;
class TdmAllocChartVehicle;
class TframeQuorvelCriteriaSiteMultiSelector;

// The grid chart's frame: the date, the site, the weeks shown, the status bar and the two
// grids (vehicles on the left, their AM and PM halves on the right) over one chart table.
class TfrmAllocChartView : public TForm
{
    Q_OBJECT
public:
    explicit TfrmAllocChartView(TdmAllocChartVehicle* AData, QWidget* AParent = nullptr);
    ~TfrmAllocChartView() override;

    // The width of a half-day column when AWeeks weeks share a day grid AGridWidth wide.
    static int DayColumnWidth(int AGridWidth, int AWeeks);
    void ShowWeeks(int AWeeks);
    int Weeks() const;
    TDateTime ChartDate() const;
    void SetChartDate(TDateTime ADate);
    virtual void Refresh() {}
    // The day of a half-day column (0 is the AM of the first day).
    TDateTime DayOfColumn(int AColumn) const;

    QDateEdit* edtDate = nullptr;
    TframeQuorvelCriteriaSiteMultiSelector* fraSite = nullptr;
    QGroupBox* rgWeeks = nullptr;
    QButtonGroup* m_weeks = nullptr;
    TDataGrid* grdVehicles = nullptr;
    TDataGrid* grdDays = nullptr;
    // Site, group, from date, from time, to date, to time, registration.
    QLabel* StatusPanels[7] = {};
    QLabel* pnlUnallocated = nullptr;
    QLabel* pnlCRes = nullptr;
    QWidget* pnlInfo = nullptr;
    QWidget* pnlPadding = nullptr;
    QWidget* pnlFilter = nullptr;
    QWidget* pnlLegend = nullptr;
    QWidget* pnlControl = nullptr;
    QWidget* pnlBookingList = nullptr;

protected:
    virtual void DrawHeaders() {}
    void ClearStatusPanels();
    void resizeEvent(QResizeEvent* AEvent) override;

    TdmAllocChartVehicle* m_data;
    std::unique_ptr<TDataSource> m_source;
    // Rows 0 and 1 hold the header strips, row 2 the grids.
    QGridLayout* m_gridArea = nullptr;
    bool m_prepared = false;
};
