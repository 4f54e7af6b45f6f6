/*
 * Parses five-field cron expressions into bit sets and fires an event when the clock matches. Each
 * field passes through the tokenizer and a range check into its own set. CheckAt parses the
 * expression anew, compares it with the given time and calls Fire, which either persists the event
 * or dispatches it. Several checks in a row within one calendar minute lead to a single
 * evaluation.
 */
#include "Eventing/quorvel.eventing.cronevent.h"

#include "Common/qmUtils.h"
#include "Common/uQuorvelApplication.h"
#include "Eventing/quorvel.eventing.engine.h"
#include "vcl/StrUtils.h"

#include <cmath>

void TStringTokenizer::Tokenize(const QString& AText, QChar ASeparator, TStringArray& ATokens, int ALastIndex)
{
    ATokens.clear();
    QString current;
    for (const QChar c : AText) {
        // Once ALastIndex tokens are stored, separators no longer split: with index 1, "a b c"
        // gives "a" and "b c".
        if (c == ASeparator && !(ALastIndex != -1 && ATokens.size() == ALastIndex)) {
            ATokens.append(current);
            current.clear();
        } else {
            current += c;
        }
    }
    ATokens.append(current);
}

namespace {

void addValue(TByteSet& ASet, qint64 AValue, bool* AOutOfRange)
{
    if (AValue >= 0 && AValue <= 255)
        ASet.set(size_t(AValue));
    else if (AOutOfRange)
        *AOutOfRange = true;
}

} // namespace

TByteSet TStringTokenizer::RangeToSet(const QString& AText, bool* AOutOfRange)
{
    TByteSet result;
    const qsizetype dash = AText.indexOf(u'-');
    qint64 low = StrToInt(AText.left(dash));
    qint64 high = StrToInt(AText.mid(dash + 1));
    // Reversed bounds are swapped, so "5-1" means 1 to 5; a range does not wrap around.
    if (high < low)
        std::swap(low, high);
    if (AOutOfRange && (low < 0 || high > 255))
        *AOutOfRange = true;
    // Clamped to the set's 256 bits: "250-300" adds 250 to 255, and the excess shows in
    // AOutOfRange alone.
    for (qint64 v = qMax<qint64>(low, 0); v <= qMin<qint64>(high, 255); ++v)
        result.set(size_t(v));
    return result;
}

TByteSet TStringTokenizer::ListToSet(const QString& AText, QChar ASeparator, bool* AOutOfRange)
{
    TByteSet result;
    TStringArray tokens;
    Tokenize(AText, ASeparator, tokens);
    for (const QString& token : tokens) {
        // "*,5" therefore gives just 5, and "*" alone the empty set that fieldMatches takes as no
        // restriction.
        if (token == QLatin1String("*"))
            continue;
        if (token.contains(u'-'))
            result |= RangeToSet(token, AOutOfRange);
        else
            addValue(result, StrToInt(token), AOutOfRange);
    }
    return result;
}

namespace {

QString replaceNames(QString AText, const char* const* ANames, int ACount, int AFirst)
{
    // Names become numbers before parsing: "mon-fri" turns into "1-5", and with AFirst = 1 "dec"
    // turns into "12".
    AText = AText.toUpper();
    for (int i = 0; i < ACount; ++i)
        AText.replace(QLatin1String(ANames[i]), QString::number(AFirst + i));
    return AText;
}

// The field's values must lie in [AMin, AMax]; anything else makes the expression invalid.
template <size_t N>
std::bitset<N> fieldSet(const QString& AText, int AMin, int AMax, bool& AInvalid)
{
    bool outOfRange = false;
    const TByteSet all = TStringTokenizer::ListToSet(AText, u',', &outOfRange);
    std::bitset<N> result;
    for (int v = 0; v < 256; ++v) {
        if (!all.test(size_t(v)))
            continue;
        if (v < AMin || v > AMax)
            outOfRange = true;
        else
            result.set(size_t(v));
    }
    // The flag is raised but not cleared here, so a later good field cannot hide an earlier bad
    // one.
    if (outOfRange)
        AInvalid = true;
    return result;
}

} // namespace

TCronExpr::TCronExpr(const QString& AExpression) : m_expression(AExpression)
{
    TStringArray tokens;
    // Index 5 gathers everything after the fifth blank in a sixth token, so extra fields, or a
    // doubled blank between five fields, make the count differ from 5.
    TStringTokenizer::Tokenize(AExpression, u' ', tokens, 5);
    if (tokens.size() != 5) {
        m_invalid = true;
        return;
    }
    static const char* const days[] = {"SUN", "MON", "TUE", "WED", "THU", "FRI", "SAT"};
    static const char* const months[] = {"JAN", "FEB", "MAR", "APR", "MAY", "JUN",
                                         "JUL", "AUG", "SEP", "OCT", "NOV", "DEC"};
    Minutes = fieldSet<64>(tokens[0], 0, 59, m_invalid);
    Hours = fieldSet<32>(tokens[1], 0, 23, m_invalid);
    DaysOfWeek = fieldSet<8>(replaceNames(tokens[2], days, 7, 0), 0, 6, m_invalid);
    DaysOfMonth = fieldSet<32>(tokens[3], 1, 31, m_invalid);
    Months = fieldSet<16>(replaceNames(tokens[4], months, 12, 1), 1, 12, m_invalid);
}

namespace {

template <size_t N>
bool fieldMatches(const std::bitset<N>& ASet, int AValue)
{
    if (ASet.none())
        return true;
    return AValue >= 0 && size_t(AValue) < N && ASet.test(size_t(AValue));
}

} // namespace

bool TCronExpr::Matches(int AMinute, int AHour, int ADayOfWeek, int ADayOfMonth, int AMonth) const
{
    if (m_invalid)
        throw Exception(QStringLiteral("Invalid cron expression: %1").arg(m_expression));
    // All five fields must agree, the two day fields included: with Monday and the 13th both set,
    // only a Monday the 13th matches.
    return fieldMatches(Minutes, AMinute) && fieldMatches(Hours, AHour) && fieldMatches(DaysOfWeek, ADayOfWeek)
           && fieldMatches(DaysOfMonth, ADayOfMonth) && fieldMatches(Months, AMonth);
}

TCronEvent::TCronEvent(IEventEngine* AEngine)
    : m_engine(AEngine ? AEngine : TEventEngine::GetInstance().get()),
      m_cronEventID(CreateGUIDString(false, false)),
      m_lastCheck(EncodeDate(2000, 1, 1))
{}

void TCronEvent::Check()
{
    CheckAt(Now());
}

namespace {

// Whole minutes since the day serial's origin, so that two times of one calendar minute compare equal.
qint64 minuteOf(TDateTime AValue)
{
    // A day has 1440 minutes; the small addend keeps a time of exactly 12:30, stored as a fraction
    // slightly too low, from counting as 12:29.
    return qint64(std::floor(AValue.Value() * 1440.0 + 1e-7));
}

} // namespace

bool TCronEvent::CheckAt(TDateTime ANow)
{
    if (minuteOf(ANow) == minuteOf(m_lastCheck))
        return false;
    // Stored before parsing, so an expression that raises does so once a minute and not on each
    // call.
    m_lastCheck = ANow;
    int year, month, day, hour, minute, sec, msec;
    DecodeDateTime(ANow, year, month, day, hour, minute, sec, msec);
    const TCronExpr expr(m_cronExpression);
    // DayOfWeek counts from 1 for Sunday, the expression from 0.
    if (expr.Matches(minute, hour, DayOfWeek(ANow) - 1, day, month))
        Fire();
    return true;
}

void TCronEvent::Fire()
{
    const TIntf<IEvent> event = m_engine->CreateEvent();
    event->SetEventType(m_eventType);
    event->SetEventSubType(m_eventSubType);
    event->SetEventData(m_eventData);
    // Without a target the event goes to this engine's own node.
    event->SetEventTarget(m_cronTarget.isEmpty() ? m_engine->GetNodeID() : m_cronTarget);
    event->SetDurable(m_durable);
    if (m_durable)
        event->PersistTo(1);
    else
        event->Dispatch();
}

void TCronEvent::Persist(int AProviderID)
{
    const TIntf<IEventProvider> provider = m_engine->GetProvider(AProviderID);
    if (!provider)
        throw EAssertionFailed(QStringLiteral("IEventPersistence not supported by the EventProvider"));
    provider.As<IEventPersistence>()->PersistCronEvent(TIntf<ICronEvent>(this));
}
