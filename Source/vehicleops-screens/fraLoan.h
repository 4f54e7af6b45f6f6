#pragma once

#include "vcl/Currency.h"
#include "vcl/DateTime.h"
#include "vcl/Exceptions.h"

#include <QWidget>

#include <memory>

class IChartView;
class QDateEdit;
class QDoubleSpinBox;
class QLineEdit;
class QPushButton;
class QSpinBox;
class TDataGrid;
class TDataSource;
class TkbmMemTable;

VCL_DECLARE_EXCEPTION(ELoan, Exception)

// A finance repayment schedule: flat-rate interest spread by the rule of 78, monthly
// payments to the penny, in a grid with totals and a line chart. Nothing is stored.
class TframeLoan : public QWidget
{
    Q_OBJECT
public:
    explicit TframeLoan(QWidget* AParent = nullptr, TDateTime AToday = Date());
    ~TframeLoan() override;

    // The schedule of n monthly payments of the capital AAmount less AFinal, into ATable; ELoan
    // naming "Duration" for fewer than one month.
    static void AddSchedule(TkbmMemTable* ATable, Currency ACapital, Currency ARate, int AMonths, TDateTime AFirst);

    void Calculate();
    TkbmMemTable* mtPayments() const { return m_payments.get(); }

    QDoubleSpinBox *edtPurchasePrice = nullptr, *edtDeposit = nullptr, *edtAdminFee = nullptr,
                   *spnInterestRate = nullptr, *edtFinalPayment = nullptr;
    QLineEdit* edtAmountOfCredit = nullptr;
    QDateEdit* dtFirstPayment = nullptr;
    QSpinBox* spnDuration = nullptr;
    QPushButton* btnCalculate = nullptr;
    TDataGrid* grdPayments = nullptr;

private:
    void Redraw();
    std::unique_ptr<TkbmMemTable> m_payments;
    std::unique_ptr<TDataSource> m_source;
    IChartView* m_chart = nullptr;
};
