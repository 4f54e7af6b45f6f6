/*
 * Checks rate strings against three patterns and takes them apart into kind, dependency and
 * amount. The validators share one compiled expression through MatchWhole, so they need an
 * instance and change it, while the queries are static and look only at the string. Those queries
 * do not validate: they test single letters or signs, and GetRateValue uses them to decide what to
 * strip before the number is read. Normalised is meant to run ahead of a validator, since the
 * patterns accept capitals only.
 */
#include "Pricing/uRateInterpreter.h"

#include "Pricing/uMoneyRounding.h"
#include "vcl/StrUtils.h"

#include <QRegularExpression>

// The hyphen stands last in the brackets: Qt's engine refuses "{}-\w" as a range.
const QString TRateInterpreter::FullRatePattern = QStringLiteral(
    "G?(-?\\d+(\\.\\d{1,4})?(%T:|%I:[{}\\w-]+|%P:[{}\\w-]+|%)?|FT?-?\\d+(\\.\\d{1,4})?|F?-?\\d+(\\.\\d{1,4})?)");
// Unlike the full pattern, this one takes no minus sign, no fixed mark and no percentage.
const QString TRateInterpreter::SimpleRatePattern = QStringLiteral("G?\\d+(\\.\\d{1,4})?");
const QString TRateInterpreter::UnitsPattern = QStringLiteral("(F?\\d+)|U");

namespace {

QString UpperAt(const QString& AValue, qsizetype AIndex, qsizetype ALength)
{
    // mid() past the end gives an empty string, so callers can test the second letter of a short
    // or empty text without checking its length.
    return AValue.mid(AIndex, ALength).toUpper();
}

void RequireDependent(const QString& AValue)
{
    if (!TRateInterpreter::IsDependentRate(AValue))
        throw ERateInterpreter(QStringLiteral("Rate Value String is not a Dependent Rate"));
}

} // namespace

TRateInterpreter::TRateInterpreter(TComponent* AOwner) : TComponent(AOwner) {}

TRateInterpreter::~TRateInterpreter() = default;

bool TRateInterpreter::MatchWhole(const QString& APattern, QString& AValue)
{
    if (!m_engine)
        m_engine = std::make_unique<QRegularExpression>(APattern);
    else if (m_engine->pattern() != APattern)
        m_engine->setPattern(APattern);
    // Unanchored: the first start at which the pattern matches, alternatives in order.
    const QRegularExpressionMatch m = m_engine->match(AValue);
    // "25%X:A" matches only as far as "25%", so it is refused and "25%" is left in AValue.
    const bool valid = m.hasMatch() && m.capturedStart(0) == 0 && m.capturedLength(0) == AValue.length();
    AValue = m.hasMatch() ? m.captured(0) : QString();
    return valid;
}

bool TRateInterpreter::IsValidRate(QString& AValue)
{
    return MatchWhole(FullRatePattern, AValue);
}
bool TRateInterpreter::IsValidSimpleRate(QString& AValue)
{
    return MatchWhole(SimpleRatePattern, AValue);
}
bool TRateInterpreter::IsValidUnits(QString& AValue)
{
    return MatchWhole(UnitsPattern, AValue);
}

bool TRateInterpreter::IsGrossRate(const QString& AValue)
{
    return UpperAt(AValue, 0, 1) == u"G";
}

bool TRateInterpreter::IsFixedRate(const QString& AValue)
{
    // The second place is tested for rates with a leading G, such as "GF30".
    return UpperAt(AValue, 0, 1) == u"F" || UpperAt(AValue, 1, 1) == u"F";
}

bool TRateInterpreter::IsFixedTotal(const QString& AValue)
{
    if (UpperAt(AValue, 0, 2) == u"FT" || UpperAt(AValue, 1, 2) == u"FT")
        return true;
    // A bare "0" counts as a fixed total without any FT, and it is a unit rate as well.
    int value = 0;
    return TryStrToInt(AValue, value) && value == 0;
}

bool TRateInterpreter::IsDependentRate(const QString& AValue)
{
    return AValue.contains(u'%');
}

bool TRateInterpreter::IsUnitRate(const QString& AValue)
{
    // An unlimited "U" also passes as a unit rate, having neither F nor "%".
    return !IsFixedRate(AValue) && !IsDependentRate(AValue);
}

bool TRateInterpreter::IsUnlimited(const QString& AValue)
{
    return AValue == u"U";
}

int TRateInterpreter::GetDependencyType(const QString& AValue)
{
    RequireDependent(AValue);
    const qsizetype percent = AValue.indexOf(u'%');
    const qsizetype colon = AValue.indexOf(u':');
    // In "25%P:WK" the "%" is at 2 and the colon at 4, so the kind is "P". Without a colon the
    // kind is empty and the result 0, the same as for "I".
    const QString kind = colon > percent ? AValue.mid(percent + 1, colon - percent - 1) : QString();
    if (kind == u"T")
        return 1;
    if (kind == u"P")
        return 2;
    return 0;
}

QString TRateInterpreter::GetDependentItemRef(const QString& AValue)
{
    RequireDependent(AValue);
    const qsizetype colon = AValue.indexOf(u':');
    // The default applies only when the colon is absent; a colon with nothing after it gives an
    // empty reference.
    return colon < 0 ? QStringLiteral("RENT") : AValue.mid(colon + 1);
}

QString TRateInterpreter::Normalised(const QString& ATyped)
{
    const qsizetype colon = ATyped.indexOf(u':');
    QString head = colon < 0 ? ATyped.toUpper() : ATyped.left(colon).toUpper();
    const QString tail = colon < 0 ? QString() : ATyped.mid(colon);
    // Only amounts of five or more decimals match, so shorter ones keep their typed form.
    // "g10.12346%" becomes "G10.1235%", with the marks on both sides of the number kept.
    static const QRegularExpression longAmount(QStringLiteral("^(G?(?:FT?)?)(-?\\d+\\.\\d{5,})(%.*)?$"));
    const QRegularExpressionMatch m = longAmount.match(head);
    if (m.hasMatch())
        head = m.captured(1) + ReadRateValue(m.captured(2)).ToString() + m.captured(3);
    return head + tail;
}

Currency TRateInterpreter::GetRateValue(const QString& AValue)
{
    // The G goes first, so that the F or FT then stands at the start and a fixed length can be
    // cut: "GFT45.5" becomes "FT45.5" and then "45.5".
    QString t = IsGrossRate(AValue) ? AValue.mid(1) : AValue;
    if (IsFixedRate(t))
        t = t.mid(IsFixedTotal(t) ? 2 : 1);
    else if (IsDependentRate(t))
        t = t.left(t.indexOf(u'%'));
    if (t == u"U")
        t = QStringLiteral("-1");
    else if (t.isEmpty())
        t = QStringLiteral("0");
    return ReadRateValue(t);
}
