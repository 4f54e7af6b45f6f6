/*
 * Holds what the mileage frames share: the unit settings, the converter, the layout and the digit
 * filter. A subclass creates its base box and passes it to SetUp, which connects both boxes to the
 * BaseChanged and ConvertedChanged overrides. Those write the opposite box, with m_writing
 * stopping the echo.
 */
#include "fraMileageBase.h"

#include "Common/uMeasurementsConfigGroup.h"
#include "Common/uQuorvelConfigManager.h"
#include "Source/vehicleops/uUnitConverter.h"
#include "ui/StdCtrls.h"

#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QScopeGuard>

#include <cfenv>
#include <cmath>

namespace {
// The two factors are reciprocals to about nine digits, so 10 miles give 16.09344 km and convert
// back to almost exactly 10.
constexpr double kMilesToKms = 1.609344;
constexpr double kKmsToMiles = 0.621371192;
} // namespace

TframeMileageBase::TframeMileageBase(QWidget* AParent)
    : QFrame(AParent),
      lblMileageBase(new QLabel(this)),
      lblMileageConverted(new QLabel(this)),
      edtMileageConverted(new TEdit(this)),
      m_converter(new TUnitConverter())
{
    edtMileageConverted->setObjectName(QStringLiteral("edtMileageConverted"));
    // Unit 0 means miles and other values kilometres. Without settings the defaults hold: miles,
    // with conversion allowed.
    if (TMeasurementConfigGroup* settings = QuorvelConfigManager()->MeasurementConfigGroup()) {
        m_baseIsMiles = settings->GetMeasurementMileageUnit() == 0;
        m_allowConversion = settings->GetMeasurementMileageAllowConversion();
    }
    // Forward runs from the base unit to the other one, so the factors swap when the base is
    // kilometres.
    m_converter->SetForwardFactor(m_baseIsMiles ? kMilesToKms : kKmsToMiles);
    m_converter->SetReverseFactor(m_baseIsMiles ? kKmsToMiles : kMilesToKms);
}

TframeMileageBase::~TframeMileageBase()
{
    delete m_converter;
}

int TframeMileageBase::TextValue(const QString& AText)
{
    bool ok = false;
    // Empty text, 12.5 and numbers too large for an int all fail to parse and count as 0.
    const int value = AText.trimmed().toInt(&ok);
    return ok ? value : 0;
}

int TframeMileageBase::RoundHalfEven(double AValue)
{
    // nearbyint follows the thread's rounding mode, so that is set for the call and then put back:
    // 2.5 gives 2, 3.5 gives 4.
    const int mode = std::fegetround();
    std::fesetround(FE_TONEAREST);
    const double rounded = std::nearbyint(AValue);
    std::fesetround(mode);
    return int(rounded);
}

void TframeMileageBase::SetUp(QLineEdit* ABaseBox)
{
    m_baseBox = ABaseBox;
    m_baseBox->setObjectName(QStringLiteral("edtMileageBase"));
    lblMileageBase->setText(m_baseIsMiles ? QStringLiteral("Miles") : QStringLiteral("KMs"));
    lblMileageConverted->setText(m_baseIsMiles ? QStringLiteral("KMs") : QStringLiteral("Miles"));
    auto* grid = new QGridLayout(this);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->addWidget(m_baseBox, 0, 0);
    grid->addWidget(lblMileageBase, 0, 1);
    grid->addWidget(edtMileageConverted, 1, 0);
    grid->addWidget(lblMileageConverted, 1, 1);
    FilterDigits(edtMileageConverted);
    edtMileageConverted->setEnabled(m_allowConversion);
    lblMileageConverted->setEnabled(m_allowConversion);
    // Without conversion the second box stays disabled and blank, and no change signals are
    // connected.
    if (!m_allowConversion)
        return;
    WriteQuietly(edtMileageConverted, int(m_converter->Convert(TextValue(m_baseBox->text()))));
    connect(m_baseBox, &QLineEdit::textChanged, this, [this] {
        if (!m_writing)
            BaseChanged();
    });
    connect(edtMileageConverted, &QLineEdit::textChanged, this, [this] {
        if (!m_writing)
            ConvertedChanged();
    });
}

void TframeMileageBase::WriteQuietly(QLineEdit* ABox, int AValue)
{
    // setText emits textChanged before it returns. With the flag up both handlers ignore it;
    // otherwise each box would keep rewriting the other, including the one being typed in.
    m_writing = true;
    const auto restore = qScopeGuard([this] { m_writing = false; });
    ABox->setText(QString::number(AValue));
}

void TframeMileageBase::FilterDigits(QLineEdit* ABox)
{
    m_digitBoxes.append(ABox);
    ABox->installEventFilter(this);
}

bool TframeMileageBase::eventFilter(QObject* AWatched, QEvent* AEvent)
{
    if (AEvent->type() == QEvent::KeyPress && m_digitBoxes.contains(AWatched)) {
        const auto* key = static_cast<QKeyEvent*>(AEvent);
        // isDigit also accepts digits of other scripts, so the limit at 9 leaves just 0 to 9.
        // Returning true swallows the key before the box sees it.
        const QString text = key->text();
        // Keys that type nothing (moving, selecting) pass; of the typing ones only digits and backspace.
        if (!text.isEmpty() && key->key() != Qt::Key_Backspace
            && !(text.size() == 1 && text[0].isDigit() && text[0] <= u'9'))
            return true;
    }
    return QFrame::eventFilter(AWatched, AEvent);
}
