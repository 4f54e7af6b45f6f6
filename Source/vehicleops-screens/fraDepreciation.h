#pragma once

#include "vcl/Currency.h"
#include "vcl/DateTime.h"
#include "vcl/Exceptions.h"

#include <QWidget>

#include <functional>
#include <memory>

class IChartView;
class QCheckBox;
class QComboBox;
class QDateEdit;
class QDoubleSpinBox;
class QPushButton;
class TDataGrid;
class TDataSource;
class TkbmMemTable;

VCL_DECLARE_EXCEPTION(EDepreciation, Exception)

// A straight-line depreciation schedule from the purchase price down to the proposed sale
// price, to the penny, in a grid and a line chart. Nothing is stored.
class TframeDepreciation : public QWidget
{
    Q_OBJECT
public:
    explicit TframeDepreciation(QWidget* AParent = nullptr, TDateTime AToday = Date());
    ~TframeDepreciation() override;

    // "Daily", "Weekly", "Monthly" or "Quarterly"; the date one period after ADate.
    static TDateTime Step(const QString& APeriod, TDateTime ADate);
    // The periods that start before AEnd.
    static int PeriodCount(const QString& APeriod, TDateTime AStart, TDateTime AEnd);
    // Appends the schedule's rows to ATable (numbered from 1); EDepreciation naming the dates
    // when there is no period (AStart not before AEnd).
    static void AddSchedule(TkbmMemTable* ATable, const QString& APeriod, TDateTime AStart, TDateTime AEnd,
                            Currency AFrom, Currency ATo, bool AAdjustAtEnd);

    void Calculate();
    void CalculateWayPoint();
    TkbmMemTable* mtDep() const { return m_dep.get(); }

    QDateEdit *dtPurchaseDate = nullptr, *dtStartDepreciation = nullptr, *dtProposedSaleDate = nullptr,
              *dtWayPoint = nullptr;
    QDoubleSpinBox *edtPurchasePrice = nullptr, *edtProposedSalePrice = nullptr, *edtWayPointValue = nullptr;
    QComboBox* cbPeriod = nullptr;
    QCheckBox* chkRoundingAtEnd = nullptr;
    QPushButton *btnCalculate = nullptr, *btnWayPointCalculate = nullptr;
    TDataGrid* grdDep = nullptr;
    IChartView* Chart() const { return m_chart; }

private:
    void Redraw();
    std::unique_ptr<TkbmMemTable> m_dep;
    std::unique_ptr<TDataSource> m_source;
    IChartView* m_chart = nullptr;
};
