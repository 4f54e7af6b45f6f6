/*
 * Works out a straight-line depreciation from a purchase price to a sale price and shows it as a
 * grid and a chart. Calculate writes one run of rows; CalculateWayPoint writes two, the second
 * starting from the date and value where the first ends. Both empty the in-memory table, check the
 * dates, let AddSchedule append the rows and end in Redraw, even when an error is thrown.
 * PeriodCount and AddSchedule walk the dates with the same Step, so the number of rows matches the
 * divisor used for the amounts.
 */
#include "Source/vehicleops-screens/fraDepreciation.h"

#include "Common/qmUtils.h"
#include "Source/vehicleops-screens/uCalculatorParts.h"
#include "charts/ChartsModule.h"
#include "memtable/DataSource.h"
#include "memtable/Field.h"
#include "memtable/kbmMemTable.h"
#include "ui/DataGrid.h"
#include "ui/ShowingErrors.h"
#include "vcl/DateTimeFormat.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScopeGuard>
#include <QVBoxLayout>

namespace {

QDateEdit* dateEdit(QWidget* AParent, const char* AName)
{
    auto* edit = new QDateEdit(AParent);
    edit->setObjectName(QString::fromLatin1(AName));
    edit->setCalendarPopup(true);
    edit->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
    return edit;
}

} // namespace

TframeDepreciation::TframeDepreciation(QWidget* AParent, TDateTime AToday)
    : QWidget(AParent), m_dep(std::make_unique<TkbmMemTable>()), m_source(std::make_unique<TDataSource>())
{
    setObjectName(QStringLiteral("frameDepreciation"));
    // AddSchedule appends its values by position, so these definitions and its list must keep the
    // same order.
    m_dep->FieldDefs().Add(QStringLiteral("id"), ftString, 40);
    m_dep->FieldDefs().Add(QStringLiteral("StartingValue"), ftCurrency);
    m_dep->FieldDefs().Add(QStringLiteral("DepreciationAmount"), ftCurrency);
    m_dep->FieldDefs().Add(QStringLiteral("DateofDepreciation"), ftDate);
    m_dep->FieldDefs().Add(QStringLiteral("EndingValue"), ftCurrency);
    m_dep->FieldDefs().Add(QStringLiteral("periodID"), ftInteger);
    m_dep->FieldDefs().Add(QStringLiteral("posted"), ftBoolean);
    m_dep->Open();

    dtPurchaseDate = dateEdit(this, "dtPurchaseDate");
    dtStartDepreciation = dateEdit(this, "dtStartDepreciation");
    dtProposedSaleDate = dateEdit(this, "dtProposedSaleDate");
    dtWayPoint = dateEdit(this, "dtWayPoint");
    edtPurchasePrice = NewMoneyEdit(this, "edtPurchasePrice");
    edtProposedSalePrice = NewMoneyEdit(this, "edtProposedSalePrice");
    edtWayPointValue = NewMoneyEdit(this, "edtWayPointValue");
    cbPeriod = new QComboBox(this);
    cbPeriod->setObjectName(QStringLiteral("cbPeriod"));
    // Chosen from the list only: every choice is a period.
    cbPeriod->addItems({QStringLiteral("Daily"), QStringLiteral("Weekly"), QStringLiteral("Monthly"),
                        QStringLiteral("Quarterly")});
    // Step compares the chosen text with these same words, so renaming a choice means changing it
    // there too.
    cbPeriod->setCurrentText(QStringLiteral("Monthly"));
    chkRoundingAtEnd = new QCheckBox(QStringLiteral("Rounding Adjustment at End"), this);
    chkRoundingAtEnd->setObjectName(QStringLiteral("chkRoundingAtEnd"));
    btnCalculate = new QPushButton(QStringLiteral("Calculate"), this);
    btnCalculate->setObjectName(QStringLiteral("btnCalculate"));
    btnWayPointCalculate = new QPushButton(QStringLiteral("Calculate"), this);
    btnWayPointCalculate->setObjectName(QStringLiteral("btnWayPointCalculate"));

    const QDate today = AToday.ToQDate();
    dtPurchaseDate->setDate(today);
    dtStartDepreciation->setDate(today);
    dtProposedSaleDate->setDate(today.addYears(4));
    edtPurchasePrice->setValue(20000);
    edtProposedSalePrice->setValue(14000);
    edtWayPointValue->setValue(16000);
    dtWayPoint->setDate(today.addMonths(6));
    // Works one way: a new purchase date moves the start date along, while the start date can
    // still be changed by itself. It is connected after the starting dates are set.
    connect(dtPurchaseDate, &QDateEdit::dateChanged, dtStartDepreciation, &QDateEdit::setDate);

    auto* fields = new QFormLayout;
    fields->addRow(QStringLiteral("Purchase Date"), dtPurchaseDate);
    fields->addRow(QStringLiteral("Purchase Price"), edtPurchasePrice);
    fields->addRow(QStringLiteral("Start Depreciation Date"), dtStartDepreciation);
    fields->addRow(QStringLiteral("Proposed Sale Date"), dtProposedSaleDate);
    fields->addRow(QStringLiteral("Proposed Sale Price"), edtProposedSalePrice);
    fields->addRow(QStringLiteral("Depreciate Period"), cbPeriod);
    fields->addRow(chkRoundingAtEnd);
    fields->addRow(btnCalculate);
    auto* wayPoint = new QGroupBox(QStringLiteral("WayPoint"), this);
    auto* wayPointFields = new QFormLayout(wayPoint);
    wayPointFields->addRow(QStringLiteral("Date"), dtWayPoint);
    wayPointFields->addRow(QStringLiteral("Value"), edtWayPointValue);
    wayPointFields->addRow(btnWayPointCalculate);
    auto* left = new QVBoxLayout;
    left->addLayout(fields);
    left->addWidget(wayPoint);
    left->addStretch();

    grdDep = new TDataGrid(this);
    grdDep->setObjectName(QStringLiteral("grdDep"));
    grdDep->SetEditing(false);
    grdDep->SetDataSource(m_source.get());
    grdDep->AddColumn(QStringLiteral("StartingValue"), QStringLiteral("Starting Value"), 110);
    grdDep->AddColumn(QStringLiteral("DepreciationAmount"), QStringLiteral("Depreciation Amount"), 130);
    grdDep->AddColumn(QStringLiteral("DateofDepreciation"), QStringLiteral("Date of Depreciation"), 130);
    grdDep->AddColumn(QStringLiteral("EndingValue"), QStringLiteral("Ending Value"), 110);
    grdDep->AddColumn(QStringLiteral("posted"), QStringLiteral("Posted"), 60)->SetKind(gckCheckBox);
    m_source->SetDataSet(m_dep.get());
    auto* right = new QVBoxLayout;
    right->addWidget(grdDep, 1);
    m_chart = AddCalculatorChart(QStringLiteral("Depreciation"), this, right);
    auto* layout = new QHBoxLayout(this);
    layout->addLayout(left);
    layout->addLayout(right, 1);

    connect(btnCalculate, &QPushButton::clicked, this, ShowingErrors([this] { Calculate(); }));
    connect(btnWayPointCalculate, &QPushButton::clicked, this, ShowingErrors([this] { CalculateWayPoint(); }));
}

TframeDepreciation::~TframeDepreciation()
{
    // The table and the source are members and go before the child widgets, which QWidget's
    // destructor deletes. The source lets go of the table here, while both still exist.
    m_source->SetDataSet(nullptr);
}

// Returns the date one period later. PeriodCount's loop ends only because each branch moves
// forward; an unknown period throws instead of returning the same date.
TDateTime TframeDepreciation::Step(const QString& APeriod, TDateTime ADate)
{
    if (APeriod == QLatin1String("Daily"))
        return IncDay(ADate, 1);
    if (APeriod == QLatin1String("Weekly"))
        return IncDay(ADate, 7);
    if (APeriod == QLatin1String("Monthly"))
        return IncMonth(ADate, 1);
    if (APeriod == QLatin1String("Quarterly"))
        return IncMonth(ADate, 3);
    throw EDepreciation(QStringLiteral("Depreciate Period must be Daily, Weekly, Monthly or Quarterly."));
}

// Counts the period starts before AEnd, so a part period at the end counts as a whole one. Monthly
// from 1 January to 15 February gives 2. An end on or before the start gives 0.
int TframeDepreciation::PeriodCount(const QString& APeriod, TDateTime AStart, TDateTime AEnd)
{
    int n = 0;
    for (TDateTime date = AStart; date.Value() < AEnd.Value(); date = Step(APeriod, date))
        ++n;
    return n;
}

// Appends one row for each period, taking the value from AFrom to exactly ATo. It does not empty
// the table, which lets CalculateWayPoint put two runs into it.
void TframeDepreciation::AddSchedule(TkbmMemTable* ATable, const QString& APeriod, TDateTime AStart, TDateTime AEnd,
                                     Currency AFrom, Currency ATo, bool AAdjustAtEnd)
{
    const int n = PeriodCount(APeriod, AStart, AEnd);
    // Stops before the division below, which needs at least one period.
    if (n == 0)
        throw EDepreciation(QStringLiteral("%1 must be after %2: there is no period to depreciate over.")
                                .arg(QStringLiteral("The end date (%1)").arg(FormatDateTime(QStringLiteral("dd/mm/yyyy"), AEnd)),
                                     QStringLiteral("the start date (%1)")
                                         .arg(FormatDateTime(QStringLiteral("dd/mm/yyyy"), AStart))));
    // Truncating keeps each amount in whole pence, and the remainder holds what that leaves over.
    // From 20000 to 16000 in 6 periods, 4000 / 6 becomes 666.66, and 4000 - 3999.96 leaves 0.04.
    const Currency per = TruncatedToPence((AFrom - ATo) / Currency(n));
    const Currency remainder = (AFrom - ATo) - Currency(n) * per;
    Currency running = AFrom;
    TDateTime date = AStart;
    for (int j = 1; j <= n; ++j) {
        Currency amount = per;
        // The whole remainder goes into one row, the first or the last. In the example that row is
        // 666.70 and the other five are 666.66. With a single period both cases mean the same row.
        if ((!AAdjustAtEnd && j == 1) || (AAdjustAtEnd && j == n))
            amount += remainder;
        // The row carries the date its period starts on and the value before and after the amount.
        // The number j starts again at 1 in each run.
        ATable->AppendRecord({CreateGUIDString(false, false), QVariant::fromValue(running), QVariant::fromValue(amount),
                              QVariant::fromValue(TDateTime(date.Value())), QVariant::fromValue(running - amount), j,
                              false});
        running -= amount;
        date = Step(APeriod, date);
    }
}

void TframeDepreciation::Calculate()
{
    m_dep->EmptyTable();
    // Runs on leaving the method, also by an exception, so a failed check leaves an empty grid and
    // chart instead of the previous schedule.
    const auto redraw = qScopeGuard([this] { Redraw(); });
    if (!(dtProposedSaleDate->date() > dtStartDepreciation->date()))
        throw EDepreciation(QStringLiteral("The Proposed Sale Date must be after the Start Depreciation Date."));
    AddSchedule(m_dep.get(), cbPeriod->currentText(), TDateTime::FromQDate(dtStartDepreciation->date()),
                TDateTime::FromQDate(dtProposedSaleDate->date()), Currency(edtPurchasePrice->value()),
                Currency(edtProposedSalePrice->value()), chkRoundingAtEnd->isChecked());
}

// Depreciates in two stretches, each with its own amount per period and its own rounding
// remainder.
void TframeDepreciation::CalculateWayPoint()
{
    m_dep->EmptyTable();
    const auto redraw = qScopeGuard([this] { Redraw(); });
    const TDateTime start = TDateTime::FromQDate(dtStartDepreciation->date());
    const TDateTime wayPoint = TDateTime::FromQDate(dtWayPoint->date());
    const TDateTime sale = TDateTime::FromQDate(dtProposedSaleDate->date());
    // Both comparisons are strict, so each stretch has at least one period and AddSchedule does
    // not throw for lack of one.
    if (!(wayPoint.Value() > start.Value() && sale.Value() > wayPoint.Value()))
        throw EDepreciation(QStringLiteral("The WayPoint Date must be after the Start Depreciation Date and before the "
                                           "Proposed Sale Date."));
    const QString period = cbPeriod->currentText();
    const bool atEnd = chkRoundingAtEnd->isChecked();
    AddSchedule(m_dep.get(), period, start, wayPoint, Currency(edtPurchasePrice->value()),
                Currency(edtWayPointValue->value()), atEnd);
    // Starts on the WayPoint date itself, even if the first stretch ended in a part period.
    // Monthly from 1 January with a WayPoint of 15 March gives rows for 1 January, 1 February, 1
    // March and then 15 March.
    AddSchedule(m_dep.get(), period, wayPoint, sale, Currency(edtWayPointValue->value()),
                Currency(edtProposedSalePrice->value()), atEnd);
}

void TframeDepreciation::Redraw()
{
    // Puts the grid on the first row even when there is no chart to draw.
    m_dep->First();
    if (!m_chart)
        return;
    QList<QPointF> points;
    // Walks the table itself, so its current row moves; the call to First after the loop brings it
    // back. Each point is a row's date and starting value, and an empty table gives an empty line.
    for (m_dep->First(); !m_dep->Eof(); m_dep->Next())
        points.append({m_dep->FieldByName(QStringLiteral("DateofDepreciation"))->AsDateTime().Value(),
                       m_dep->FieldByName(QStringLiteral("StartingValue"))->AsCurrency().ToDouble()});
    m_dep->First();
    m_chart->ShowDateLines({QStringLiteral("Depreciation")}, {points});
}
