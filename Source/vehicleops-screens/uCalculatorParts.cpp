/*
 * Gives the calculators their rounding, money boxes and chart, where a chart that cannot be made
 * costs only the picture and not the screen.
 */
#include "Source/vehicleops-screens/uCalculatorParts.h"

#include "ClientCommon/uLateModule.h"
#include "Common/qmUtils.h"
#include "charts/ChartsModule.h"

#include <QBoxLayout>
#include <QDoubleSpinBox>
#include <QLabel>

Currency TruncatedToPence(Currency AValue)
{
    // Raw counts ten-thousandths, so the last two digits are what lies beyond two decimals:
    // 12.3456 is 123456, less 56 gives 12.34. The remainder takes the sign of the value, so
    // -12.3456 becomes -12.34.
    return Currency::FromRaw(AValue.Raw() - AValue.Raw() % 100);
}

QDoubleSpinBox* NewMoneyEdit(QWidget* AParent, const char* AName)
{
    auto* edit = new QDoubleSpinBox(AParent);
    edit->setObjectName(QString::fromLatin1(AName));
    edit->setDecimals(2);
    edit->setRange(0, 99999999.99);
    edit->setGroupSeparatorShown(true);
    return edit;
}

IChartView* AddCalculatorChart(const QString& ATitle, QWidget* AParent, QBoxLayout* ALayout)
{
    try {
        IChartsModule* charts =
            TLateModule::Interface<IChartsModule>(QStringLiteral("charts"), QStringLiteral("The calculator's chart"));
        IChartView* chart = charts->NewChart(ATitle, AParent);
        ALayout->addWidget(chart->Widget(), 1);
        // The caller has to test for nullptr before it uses the chart.
        return chart;
    } catch (const std::exception& e) {
        ALayout->addWidget(new QLabel(ExceptionMessage(e), AParent));
        return nullptr;
    }
}
