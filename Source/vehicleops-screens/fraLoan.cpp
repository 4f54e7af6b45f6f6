/*
 * Works out a loan repayment schedule from the input fields and shows it as a grid and a line
 * chart. Calculate empties the in-memory table, derives the credit from price, deposit and fee,
 * and hands the capital to AddSchedule, which appends one row per month. Redraw then reads the
 * same table back to feed the chart, while the grid follows it through the data source. The table
 * is the only state the steps share, so it has to be emptied before each run or the rows would
 * pile up.
 */
#include "Source/vehicleops-screens/fraLoan.h"

#include "Common/qmUtils.h"
#include "Source/vehicleops-screens/uCalculatorParts.h"
#include "charts/ChartsModule.h"
#include "memtable/DataSource.h"
#include "memtable/Field.h"
#include "memtable/kbmMemTable.h"
#include "ui/DataGrid.h"
#include "ui/ShowingErrors.h"

#include <QDateEdit>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QSpinBox>
#include <QVBoxLayout>

TframeLoan::TframeLoan(QWidget* AParent, TDateTime AToday)
    : QWidget(AParent), m_payments(std::make_unique<TkbmMemTable>()), m_source(std::make_unique<TDataSource>())
{
    setObjectName(QStringLiteral("frameLoan"));
    // AddSchedule passes its values to AppendRecord as a bare list in this same order, so a field
    // added or moved here must be added or moved there too.
    m_payments->FieldDefs().Add(QStringLiteral("id"), ftString, 40);
    m_payments->FieldDefs().Add(QStringLiteral("periodID"), ftInteger);
    m_payments->FieldDefs().Add(QStringLiteral("date"), ftDate);
    m_payments->FieldDefs().Add(QStringLiteral("totalPayment"), ftCurrency);
    m_payments->FieldDefs().Add(QStringLiteral("interestPayment"), ftCurrency);
    m_payments->FieldDefs().Add(QStringLiteral("principleRepayment"), ftCurrency);
    m_payments->FieldDefs().Add(QStringLiteral("Settlement"), ftCurrency);
    m_payments->Open();

    edtPurchasePrice = NewMoneyEdit(this, "edtPurchasePrice");
    edtDeposit = NewMoneyEdit(this, "edtDeposit");
    edtAdminFee = NewMoneyEdit(this, "edtAdminFee");
    edtFinalPayment = NewMoneyEdit(this, "edtFinalPayment");
    spnInterestRate = new QDoubleSpinBox(this);
    spnInterestRate->setObjectName(QStringLiteral("spnInterestRate"));
    spnInterestRate->setDecimals(2);
    spnInterestRate->setRange(0, 100);
    edtAmountOfCredit = new QLineEdit(this);
    edtAmountOfCredit->setObjectName(QStringLiteral("edtAmountOfCredit"));
    edtAmountOfCredit->setReadOnly(true);
    dtFirstPayment = new QDateEdit(this);
    dtFirstPayment->setObjectName(QStringLiteral("dtFirstPayment"));
    dtFirstPayment->setCalendarPopup(true);
    dtFirstPayment->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
    spnDuration = new QSpinBox(this);
    spnDuration->setObjectName(QStringLiteral("spnDuration"));
    // 0 can be entered and is left for AddSchedule to refuse with ELoan.
    spnDuration->setRange(0, 600);
    btnCalculate = new QPushButton(QStringLiteral("Calculate"), this);
    btnCalculate->setObjectName(QStringLiteral("btnCalculate"));

    // The defaults for a price of 20000.00: a tenth down, 40% at the end, both to the penny.
    const Currency price(20000);
    // With this price the deposit starts at 2000.00 and the final payment at 8000.00. Both are
    // worked out once, here.
    edtPurchasePrice->setValue(price.ToDouble());
    edtDeposit->setValue(TruncatedToPence(price * Currency(10) / Currency(100)).ToDouble());
    edtAdminFee->setValue(75);
    edtFinalPayment->setValue(TruncatedToPence(price * Currency(40) / Currency(100)).ToDouble());
    spnInterestRate->setValue(5);
    spnDuration->setValue(36);
    dtFirstPayment->setDate(AToday.ToQDate());

    auto* duration = new QHBoxLayout;
    duration->addWidget(spnDuration);
    duration->addWidget(new QLabel(QStringLiteral("Months"), this));
    auto* fields = new QFormLayout;
    fields->addRow(QStringLiteral("Purchase Price"), edtPurchasePrice);
    fields->addRow(QStringLiteral("Deposit"), edtDeposit);
    fields->addRow(QStringLiteral("Admin Fee"), edtAdminFee);
    fields->addRow(QStringLiteral("Interest Rate"), spnInterestRate);
    fields->addRow(QStringLiteral("Amount of Credit"), edtAmountOfCredit);
    fields->addRow(QStringLiteral("Final Payment"), edtFinalPayment);
    fields->addRow(QStringLiteral("First Payment"), dtFirstPayment);
    fields->addRow(QStringLiteral("Duration"), duration);
    fields->addRow(btnCalculate);
    auto* left = new QVBoxLayout;
    left->addLayout(fields);
    left->addStretch();

    grdPayments = new TDataGrid(this);
    grdPayments->setObjectName(QStringLiteral("grdPayments"));
    grdPayments->SetEditing(false);
    grdPayments->SetDataSource(m_source.get());
    grdPayments->AddColumn(QStringLiteral("periodID"), QStringLiteral("ID"), 40);
    grdPayments->AddColumn(QStringLiteral("date"), QStringLiteral("Date"), 90);
    grdPayments->AddColumn(QStringLiteral("totalPayment"), QStringLiteral("Monthly Payment"), 110);
    grdPayments->AddColumn(QStringLiteral("principleRepayment"), QStringLiteral("Principle"), 100);
    grdPayments->AddColumn(QStringLiteral("interestPayment"), QStringLiteral("Interest"), 90);
    grdPayments->AddColumn(QStringLiteral("Settlement"), QStringLiteral("Settlement"), 100);
    // Settlement gets no total because it is a running balance, not an amount paid each month.
    for (const char* field : {"totalPayment", "principleRepayment", "interestPayment"})
        grdPayments->AddFooterSummary(ColumnNameForField(QString::fromLatin1(field)), QString::fromLatin1(field), skSum);
    grdPayments->SetFooterVisible(true);
    m_source->SetDataSet(m_payments.get());
    auto* right = new QVBoxLayout;
    right->addWidget(grdPayments, 1);
    m_chart = AddCalculatorChart(QStringLiteral("Loan"), this, right);
    auto* layout = new QHBoxLayout(this);
    layout->addLayout(left);
    layout->addLayout(right, 1);

    // Calculate can throw ELoan, and Qt does not support exceptions leaving a slot, hence the
    // wrapper around the call.
    connect(btnCalculate, &QPushButton::clicked, this, ShowingErrors([this] { Calculate(); }));
}

TframeLoan::~TframeLoan()
{
    // Unhooks the table while table, source and grid all still exist. The members go next,
    // m_source before m_payments, and the grid, being a child widget, only in the QWidget
    // destructor after both.
    m_source->SetDataSet(nullptr);
}

void TframeLoan::AddSchedule(TkbmMemTable* ATable, Currency ACapital, Currency ARate, int AMonths, TDateTime AFirst)
{
    // Checked before the first division and the first append, so a refusal adds no row.
    if (AMonths < 1)
        throw ELoan(QStringLiteral("The Duration must be at least 1 month."));
    const Currency n(AMonths);
    // ARate is a percentage per year and AMonths counts months, hence 100 * 12 = 1200. The
    // interest is on the whole capital for the whole term: 5 * 10075 * 36 / 1200 = 1511.25.
    const Currency interest = ARate * ACapital * n / Currency(1200);
    // The sum of the weights n, n-1 ... 1 used below; 36 months give 666.
    const int digits = AMonths * (AMonths + 1) / 2;
    // Cutting to whole pence leaves a little over: 11586.25 / 36 gives 321.84, and 36 of those
    // make 11586.24. The missing 0.01 goes into the first payment, 321.85, so the payments add up
    // exactly to capital plus interest.
    const Currency payment = TruncatedToPence((ACapital + interest) / n);
    const Currency remainder = (ACapital + interest) - n * payment;
    Currency repaid;
    TDateTime date = AFirst;
    for (int k = 1; k <= AMonths; ++k) {
        const Currency total = k == 1 ? payment + remainder : payment;
        // Month k carries the weight n - k + 1, so interest falls as the loan runs: 1511.25 * 36 /
        // 666 is cut to 81.68 in the first month, and 1511.25 * 1 / 666 to 2.26 in the last.
        Currency part = TruncatedToPence(interest * Currency(AMonths - k + 1) / Currency(digits));
        // A final payment larger than the credit makes the capital, and with it the interest,
        // negative; such a month is given no interest.
        if (part < Currency(0))
            part = Currency(0);
        const Currency principle = total - part;
        repaid += principle;
        // Settlement is the capital still owed after this payment, without the final payment,
        // which Calculate has already taken off. Pence cut from the interest count as principle
        // instead, so the last row can end slightly below zero: -0.18 in the example.
        ATable->AppendRecord({CreateGUIDString(false, false), k, QVariant::fromValue(TDateTime(date.Value())),
                              QVariant::fromValue(total), QVariant::fromValue(part), QVariant::fromValue(principle),
                              QVariant::fromValue(ACapital - repaid)});
        // Steps from the previous date, not from AFirst, so a day lost in a short month stays
        // lost: 31 January, 28 February, 28 March.
        date = IncMonth(date, 1);
    }
}

void TframeLoan::Calculate()
{
    m_payments->EmptyTable();
    // Runs on every way out, also when AddSchedule throws, so a refused loan clears the old chart
    // as well as the rows. The guard's destructor is noexcept, so Redraw must not let an exception
    // escape.
    const auto redraw = qScopeGuard([this] { Redraw(); });
    const Currency credit =
        Currency(edtPurchasePrice->value()) - Currency(edtDeposit->value()) + Currency(edtAdminFee->value());
    // Set before AddSchedule can throw, so the credit is shown even when the duration is refused.
    edtAmountOfCredit->setText(QString::number(credit.ToDouble(), 'f', 2));
    AddSchedule(m_payments.get(), credit - Currency(edtFinalPayment->value()), Currency(spnInterestRate->value()),
                spnDuration->value(), TDateTime::FromQDate(dtFirstPayment->date()));
}

void TframeLoan::Redraw()
{
    // Done ahead of the chart test so that the grid starts at the first row even when there is no
    // chart.
    m_payments->First();
    if (!m_chart)
        return;
    QList<QPointF> interest, principle;
    // The loop moves the table's own cursor, which is why First is called again afterwards. An
    // empty table gives two empty lines.
    for (m_payments->First(); !m_payments->Eof(); m_payments->Next()) {
        const double day = m_payments->FieldByName(QStringLiteral("date"))->AsDateTime().Value();
        interest.append({day, m_payments->FieldByName(QStringLiteral("interestPayment"))->AsCurrency().ToDouble()});
        principle.append({day, m_payments->FieldByName(QStringLiteral("principleRepayment"))->AsCurrency().ToDouble()});
    }
    m_payments->First();
    m_chart->ShowDateLines({QStringLiteral("Interest"), QStringLiteral("Principle")}, {interest, principle});
}
