/*
 * Checks price texts against patterns and converts between such texts and a fixed flag with a
 * Currency value. The three validators go through MatchWhole, which keeps one compiled expression
 * in the instance, so even a check changes the object. The static conversions need no instance
 * state: GetValue does not run the validators but leaves the refusal of bad text to ReadRateValue,
 * and Describe builds on IsFixed and GetValue.
 */
#include "Pricing/uKTNTariffPriceAmountInterpreter.h"

#include "Pricing/uMoneyRounding.h"
#include "vcl/NumberFormat.h"

#include <QRegularExpression>

// The patterns carry no anchors; that the whole text must match is decided in MatchWhole.
const QString TKTNTariffPriceAmountInterpreter::AmountPattern = QStringLiteral("F?-?\\d+(\\.\\d{1,4})?");
const QString TKTNTariffPriceAmountInterpreter::PercentagePattern = QStringLiteral("-?\\d+(\\.\\d{1,4})?%");
const QString TKTNTariffPriceAmountInterpreter::PlainPattern = QStringLiteral("-?\\d+(\\.\\d{1,4})?");

TKTNTariffPriceAmountInterpreter::TKTNTariffPriceAmountInterpreter(TComponent* AOwner) : TComponent(AOwner) {}

TKTNTariffPriceAmountInterpreter::~TKTNTariffPriceAmountInterpreter() = default;

TKTNTariffPriceAmountInterpreter* TKTNTariffPriceAmountInterpreter::GetInstance()
{
    static TKTNTariffPriceAmountInterpreter instance;
    return &instance;
}

bool TKTNTariffPriceAmountInterpreter::MatchWhole(QString& AValue, const QString& APattern)
{
    if (!m_engine)
        m_engine = std::make_unique<QRegularExpression>(APattern);
    else if (m_engine->pattern() != APattern)
        m_engine->setPattern(APattern);
    // Unanchored: the leftmost match, which must then be the whole text.
    const QRegularExpressionMatch m = m_engine->match(AValue);
    // Worked out before AValue is overwritten, as it needs the original length. "12.34567" against
    // the plain pattern matches "12.3456", 7 of 8 characters, so the answer is false and "12.3456"
    // is left.
    const bool whole = m.hasMatch() && m.capturedStart(0) == 0 && m.capturedLength(0) == AValue.length();
    AValue = m.hasMatch() ? m.captured(0) : QString();
    return whole;
}

bool TKTNTariffPriceAmountInterpreter::IsValidFixedAmount(QString& AValue)
{
    return MatchWhole(AValue, AmountPattern);
}

bool TKTNTariffPriceAmountInterpreter::IsValidAmount(QString& AValue)
{
    return MatchWhole(AValue, PlainPattern);
}

bool TKTNTariffPriceAmountInterpreter::IsValidPercentage(QString& AValue)
{
    const bool appended = !AValue.isEmpty() && !AValue.endsWith(u'%');
    if (appended)
        AValue += u'%';
    // The search runs on a copy, because a failed match overwrites its argument and the original
    // text is still needed below.
    QString matched = AValue;
    const bool whole = MatchWhole(matched, PercentagePattern);
    if (!whole) {
        // The leftmost search would find a tail of the digits ("34567%" of "12.34567%"): keep
        // the number's own head, cut to four decimals.
        QString number = AValue.isEmpty() ? QString() : AValue.chopped(1);
        // The answer is ignored; only the shortened text counts. "12.34567" becomes "12.3456" and
        // then gets its "%" back.
        MatchWhole(number, PlainPattern);
        matched = number.isEmpty() ? QString() : number + u'%';
    }
    AValue = matched;
    return whole && !appended;
}

bool TKTNTariffPriceAmountInterpreter::IsFixed(const QString& AValue)
{
    return !AValue.isEmpty() && AValue.at(0).toUpper() == u'F';
}

Currency TKTNTariffPriceAmountInterpreter::GetValue(const QString& AValue)
{
    if (AValue.isEmpty())
        return Currency(0);
    QString text = AValue;
    if (text.endsWith(u'%'))
        text.chop(1);
    // IsFixed ignores case, so "f40" also reads as 40 here although the validators refuse it.
    if (IsFixed(text))
        text.remove(0, 1);
    return ReadRateValue(text.trimmed());
}

QString TKTNTariffPriceAmountInterpreter::FormatAmount(bool AFixed, Currency AValue)
{
    const QString text = AValue.ToString();
    return AFixed ? QStringLiteral("F") + text : text;
}

QString TKTNTariffPriceAmountInterpreter::Describe(const QString& AAmount, int AUnits, const QString& ALabel)
{
    QString prefix;
    // AUnits shows only for a price per day; a fixed price reads as one unit whatever is passed.
    if (!IsFixed(AAmount))
        prefix = QString::number(AUnits) + QStringLiteral(" x Days @ ");
    else if (!ALabel.isEmpty())
        prefix = QStringLiteral("1 x ") + ALabel + QStringLiteral(" @ ");
    else
        prefix = QStringLiteral("1 x ");
    return QStringLiteral("(") + prefix + CurrToStrF(GetValue(AAmount), ffCurrency, 2) + QStringLiteral(")");
}
