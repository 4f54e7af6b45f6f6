/*
 * Converts, rounds and formats dates, money, texts and paths, and switches groups of controls and
 * actions on or off. Dates are handled as a count of days whose fraction is the time of day, so
 * many routines split the number with trunc. The daylight-saving routines build on each other: the
 * zone's transitions of the current year become rules, the rules give dates in the year asked for,
 * and those dates decide the offset written into a timestamp. Money is computed on the raw integer
 * of ten-thousandths, which keeps binary fractions out of the rounding.
 */
#include "Common/qmUtils.h"

#include "Common/uVCLApplication.h"
#include "ui/Dialogs.h"
#include "vcl/Exceptions.h"
#include "vcl/StrUtils.h"
#include "vcl/StringList.h"
#include "vcl/Variants.h"

#include <QAction>
#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>
#include <QLocale>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QUuid>
#include <QWidget>

#include <cmath>
#include <cstdlib>
#include <limits>
#include <cxxabi.h>
#include <typeinfo>

namespace {

// Only 0 to 9 get the zero: 7 gives "07", while 12 and negative numbers are written as they are.
QString Pad2(int value)
{
    return value >= 0 && value < 10 ? QStringLiteral("0") + QString::number(value) : QString::number(value);
}

} // namespace

// --- Dates and times ---

QString DateTimeToFileStamp(TDateTime Value)
{
    int y, mo, d, h, mi, s, ms;
    DecodeDateTime(Value, y, mo, d, h, mi, s, ms);
    // Fixed widths make stamps with four-digit years sort by name in order of time: 5 March 2024,
    // 14:07:09 gives "20240305_140709".
    return QString::asprintf("%04d%02d%02d_%02d%02d%02d", y, mo, d, h, mi, s);
}

QString DateTimeToISO8601(TDateTime Value, const QString& Separator)
{
    int y, mo, d, h, mi, s, ms;
    DecodeDateTime(Value, y, mo, d, h, mi, s, ms);
    return Pad2(y) + u'-' + Pad2(mo) + u'-' + Pad2(d) + Separator + Pad2(h) + u':' + Pad2(mi) + u':' + Pad2(s);
}

TDateTime ISO8601ToDateTime(const QString& Text)
{
    // The parts are cut out by position and the characters between them are not checked, so "T"
    // and a blank both work. Whatever follows position 19 is not read: the "+01:00" of
    // "2024-03-05T14:30:00+01:00" does not shift the result.
    const QString s = Trim(Text);
    const int year = StrToInt(Copy(s, 1, 4));
    const int month = StrToInt(Copy(s, 6, 2));
    const int day = StrToInt(Copy(s, 9, 2));
    int hour = 0, minute = 0, second = 0;
    if (s.length() > 10) {
        hour = StrToInt(Copy(s, 12, 2));
        minute = StrToInt(Copy(s, 15, 2));
        if (s.length() >= 19)
            second = StrToInt(Copy(s, 18, 2));
    }
    return EncodeDateTime(year, month, day, hour, minute, second, 0);
}

QString DateTimeToISO8601WithOffset(TDateTime Value)
{
    return DateTimeToISO8601WithOffset(Value, QTimeZone::systemTimeZone());
}

QString DateTimeToISO8601WithOffset(TDateTime Value, const QTimeZone& Zone)
{
    const QDateTime at(Value.ToQDate(), Value.ToQTime(), Zone);
    // Starts from the standard offset and replaces it only when Value lies in daylight saving.
    // That decision applies the zone's present rules to the year of Value, not the rules that were
    // in force in that year.
    int offsetSeconds = Zone.standardTimeOffset(at);
    TDateTime start, end;
    if (IsInDaylightSaving(Value, Zone) && GetDaylightSavingDates(Zone, YearOf(Value), start, end)) {
        // The zone's daylight offset: the one in force the day after daylight starts (the
        // hour of the change itself does not exist on the clock).
        const QDateTime probe(start.ToQDate().addDays(1), QTime(12, 0), Zone);
        offsetSeconds = Zone.offsetFromUtc(probe);
    }
    // The sign is taken off before the division so that hours and minutes both come out positive:
    // -12600 seconds are 210 minutes, written "-03:30".
    const int minutes = std::abs(offsetSeconds) / 60;
    const QString sign = offsetSeconds >= 0 ? QStringLiteral("+") : QStringLiteral("-");
    return DateTimeToISO8601(Value, QStringLiteral("T")) + sign
           + QString::asprintf("%02d:%02d", minutes / 60, minutes % 60);
}

// Finds the day by walking from one end of the month to the wanted weekday. Rule.DayOfWeek must be
// 0 to 6, because the loops stop only on a match.
TDateTime DateFromTransitionRule(int Year, const TTransitionRule& Rule)
{
    const TDateTime time = EncodeTime(Rule.Hour, Rule.Minute, Rule.Second, Rule.MilliSecond);
    // Sunday is 1 for DayOfWeek, 0 in the rule.
    const int wanted = Rule.DayOfWeek + 1;
    TDateTime result;
    if (Rule.Occurrence == 5) {
        // The last one is searched backwards from the end of the month: for the last Sunday of
        // October 2024 it goes from Thursday 31 back four days to 27.
        result = EncodeDate(Year, Rule.Month, DaysInAMonth(Year, Rule.Month)) + double(time);
        while (DayOfWeek(result) != wanted)
            result = double(result) - 1;
    } else {
        // The first match is searched from day 1, then whole weeks are added: for the second
        // Sunday of March 2024, Friday 1 leads to Sunday 3, and 7 days more give 10.
        result = EncodeDate(Year, Rule.Month, 1) + double(time);
        while (DayOfWeek(result) != wanted)
            result = double(result) + 1;
        result = double(result) + 7.0 * (Rule.Occurrence - 1);
    }
    return result;
}

namespace {

// The zone's rule for a transition, read back from the transition itself: its local time
// as the clock showed it just before, and its place among the month's days of its kind.
TTransitionRule RuleOfTransition(const QTimeZone::OffsetData& transition, int offsetBefore)
{
    // The offset before the change gives the time the clock was about to show: 01:00 UTC with 7200
    // seconds before the change is 03:00 local time.
    const QDateTime local = transition.atUtc.toUTC().addSecs(offsetBefore);
    const QDate date = local.date();
    const QTime time = local.time();
    TTransitionRule rule;
    rule.Month = date.month();
    // Qt counts Monday as 1 and Sunday as 7; the remainder turns Sunday into 0, as the rule wants
    // it.
    rule.DayOfWeek = date.dayOfWeek() % 7;
    // A day with no further one of its kind in the month counts as the last: 27 October gives 34 >
    // 31, hence 5. Otherwise weeks are counted from day 1: day 10 gives 9 / 7 + 1 = 2.
    rule.Occurrence = date.day() + 7 > date.daysInMonth() ? 5 : (date.day() - 1) / 7 + 1;
    rule.Hour = time.hour();
    rule.Minute = time.minute();
    rule.Second = time.second();
    return rule;
}

} // namespace

bool GetDaylightSavingDates(int Year, TDateTime& DaylightStart, TDateTime& DaylightEnd)
{
    return GetDaylightSavingDates(QTimeZone::systemTimeZone(), Year, DaylightStart, DaylightEnd);
}

// Start and end are given in the local time valid just before each change. Both stay untouched
// when the result is false.
bool GetDaylightSavingDates(const QTimeZone& Zone, int Year, TDateTime& DaylightStart, TDateTime& DaylightEnd)
{
    if (!Zone.isValid() || !Zone.hasDaylightTime() || !Zone.hasTransitions())
        return false;
    // The rules in force now, as the operating system gives them, applied to Year.
    const int thisYear = QDate::currentDate().year();
    const QDateTime from(QDate(thisYear, 1, 1), QTime(0, 0), Qt::UTC);
    const QDateTime to(QDate(thisYear + 1, 1, 1), QTime(0, 0), Qt::UTC);
    const QTimeZone::OffsetDataList transitions = Zone.transitions(from, to);
    bool haveStart = false, haveEnd = false;
    TTransitionRule startRule, endRule;
    for (const QTimeZone::OffsetData& t : transitions) {
        // One second before the transition the old offset still applies, which RuleOfTransition
        // needs for the local time.
        const int before = Zone.offsetFromUtc(t.atUtc.addSecs(-1));
        // The first change into daylight time and the first one out of it are kept, in whichever
        // order they come in the year. Both are needed for a result.
        if (t.daylightTimeOffset != 0 && !haveStart) {
            startRule = RuleOfTransition(t, before);
            haveStart = true;
        } else if (t.daylightTimeOffset == 0 && !haveEnd) {
            endRule = RuleOfTransition(t, before);
            haveEnd = true;
        }
    }
    if (!haveStart || !haveEnd)
        return false;
    DaylightStart = DateFromTransitionRule(Year, startRule);
    DaylightEnd = DateFromTransitionRule(Year, endRule);
    return true;
}

bool IsInDaylightSaving(TDateTime Value)
{
    return IsInDaylightSaving(Value, QTimeZone::systemTimeZone());
}

// The start belongs to daylight saving and the end does not. With a start in October and an end in
// April, a value counts when it is after the one or before the other.
bool IsInDaylightSaving(TDateTime Value, const QTimeZone& Zone)
{
    TDateTime start, end;
    if (!GetDaylightSavingDates(Zone, YearOf(Value), start, end))
        return false;
    // South of the equator daylight saving spans the turn of the year.
    if (double(start) > double(end))
        return double(Value) >= double(start) || double(Value) < double(end);
    return double(start) <= double(Value) && double(Value) < double(end);
}

bool IsEndOfDay(TDateTime Value)
{
    int h, m, s, ms;
    DecodeTime(Value, h, m, s, ms);
    return h == 23 && m == 59 && s == 59;
}

void SetEndOfDay(TDateTime& Value)
{
    // The whole part keeps the day and the old time is dropped: 45000.25 becomes 45000 plus
    // 86399/86400.
    Value = std::trunc(double(Value)) + double(EncodeTime(23, 59, 59, 0));
}

void SetEndOfDayTime(TDateTime& Value)
{
    Value = EncodeTime(23, 59, 59, 0);
}

void SetStartOfDay(TDateTime& Value)
{
    Value = std::trunc(double(Value));
}

TDateTime EndOfMonth(TDateTime Value, bool ToEndOfDay)
{
    int y, m, d;
    DecodeDate(Value, y, m, d);
    // The time of day is carried over to the last day: 15 February 2024 06:00 gives 29 February
    // 06:00, or 23:59:59 with ToEndOfDay.
    const double time = double(Value) - std::trunc(double(Value));
    TDateTime result = double(EncodeDate(y, m, DaysInAMonth(y, m))) + std::fabs(time);
    if (ToEndOfDay)
        SetEndOfDay(result);
    return result;
}

TDateTime SetDayOfMonth(TDateTime Value, int Day, bool ToEndOfDay)
{
    // Year, month and time of day are kept and the day is not clamped to the month. A failure in
    // here, such as day 31 in April, leaves as the one message callers see.
    try {
        int y, m, d;
        DecodeDate(Value, y, m, d);
        const double time = double(Value) - std::trunc(double(Value));
        TDateTime result = double(EncodeDate(y, m, Day)) + std::fabs(time);
        if (ToEndOfDay)
            SetEndOfDay(result);
        return result;
    } catch (...) {
        throw Exception(QStringLiteral("Invalid day for month"));
    }
}

TDateTime CombineDateAndTime(TDateTime DateSource, TDateTime TimeSource)
{
    const double t = double(TimeSource);
    // The day comes from one value and the fraction from the other: 45000.25 and 100.5 give
    // 45000.5.
    return std::trunc(double(DateSource)) + (t - std::trunc(t));
}

// --- Numbers and money ---

QString FormatCurrencyAmount(Currency Value, int Digits, const QString& CurrencySymbol)
{
    const QLocale locale = QLocale::system();
    const QString symbol = CurrencySymbol.isEmpty() ? locale.currencySymbol() : CurrencySymbol;
    const int places = qBound(0, Digits, 4);
    // Rounding comes first, so that cutting off digits below loses nothing: 1.005 with two places
    // becomes raw 10100, whole part 1, remainder "0100", cut to "01". The sign is also taken from
    // the rounded value, so -0.001 shows no minus at two places.
    const Currency rounded = RoundCurrency(Value, -places);
    const qint64 raw = rounded.Raw();
    // Negating as unsigned also works for the lowest qint64, whose positive counterpart does not
    // fit the signed type.
    const quint64 magnitude = raw < 0 ? quint64(0) - quint64(raw) : quint64(raw);
    // The digits come from the exact four-place value; the locale's pattern (symbol, sign,
    // separators) from formatting one.
    QString number = locale.toString(qulonglong(magnitude / quint64(Currency::Scale)));
    if (places > 0)
        number +=
            locale.decimalPoint()
            + QStringLiteral("%1").arg(magnitude % quint64(Currency::Scale), 4, 10, QLatin1Char('0')).left(places);
    // Formatting 1 or -1 shows where the locale puts symbol and sign; the "1.00" in it is then
    // exchanged for the real number.
    const QString pattern = locale.toCurrencyString(raw < 0 ? -1.0 : 1.0, symbol, places);
    return QString(pattern).replace(locale.toString(1.0, 'f', places), number);
}

Currency RoundCurrency2DP(Currency Value)
{
    const qint64 raw = Value.Raw();
    // Division cuts towards zero and the remainder keeps the sign, so both directions need a test:
    // raw -10050 gives -100 and rest -50, which becomes -101, that is -1.01.
    qint64 hundredths = raw / 100;
    const qint64 rest = raw % 100;
    if (rest >= 50)
        ++hundredths;
    else if (rest <= -50)
        --hundredths;
    return Currency::FromRaw(hundredths * 100);
}

Currency RoundCurrency(Currency Value, int Digits)
{
    if (Digits == -2)
        return RoundCurrency2DP(Value);
    if (Digits <= -4)
        return Value;
    // The step in units of the fourth decimal; beyond 10^18 every value rounds to 0.
    if (Digits > 14)
        return Currency();
    // The step is 10^(Digits + 4) raw units: for Digits -1 the loop runs three times and gives
    // 1000.
    qint64 step = 1;
    for (int i = -4; i < Digits; ++i)
        step *= 10;
    const qint64 raw = Value.Raw();
    qint64 steps = raw / step;
    const qint64 rest = raw % step;
    // The rest is compared with what is missing to the next step, so a tie moves away from zero:
    // 0.15 is raw 1500, one step and rest 500, which makes two steps, 0.2.
    if (rest != 0 && std::abs(rest) >= step - std::abs(rest))
        steps += raw < 0 ? -1 : 1;
    // Tested before multiplying, as a signed overflow in the product could not be detected
    // reliably afterwards.
    if (steps > std::numeric_limits<qint64>::max() / step || steps < std::numeric_limits<qint64>::min() / step)
        throw EOverflow(QStringLiteral("Currency overflow"));
    return Currency::FromRaw(steps * step);
}

qint64 RoundAwayFromZero(double X)
{
    const double whole = std::trunc(X);
    // X must lie within the range of qint64, or the conversion has no defined result.
    return qint64(whole) + Sign(X - whole);
}

double PercentOf(double Amount, double Rate)
{
    return Amount * Rate / 100.0;
}

double AddPercent(double Amount, double Rate)
{
    return Amount * (Rate / 100.0 + 1.0);
}

double RemovePercent(double Amount, double Rate)
{
    // Undoes AddPercent, which taking off PercentOf would not: 120 at 20 gives 100, whereas 120
    // less its 20 percent is 96. Rate must not be -100, which makes the divisor 0.
    return Amount / (Rate / 100.0 + 1.0);
}

// --- Texts, keys and files ---

QString MD5Hex(const QString& Text)
{
    return QString::fromLatin1(QCryptographicHash::hash(Text.toUtf8(), QCryptographicHash::Md5).toHex());
}

QString CreateGUIDString(bool StripDashes, bool LowerCase)
{
    const QUuid uuid = QUuid::createUuid();
    if (uuid.isNull())
        return QString();
    QString result = uuid.toString(QUuid::WithBraces).toUpper();
    // This form replaces the braced one, so with both flags set the result is 32 lower-case
    // characters.
    if (StripDashes)
        result = uuid.toString(QUuid::Id128).toUpper();
    if (LowerCase) {
        result.remove(u'{').remove(u'}');
        result = result.toLower();
    }
    return result;
}

bool IsValidPkeyLength(const QString& Key)
{
    // Only the length is tested. It fits CreateGUIDString with the dashes kept, with or without
    // braces; the 32 characters of the stripped form do not pass.
    return Key.length() == 36 || Key.length() == 38;
}

QString RandomString(int Length, const QString& Alphabet)
{
    const QString alphabet = Alphabet.isEmpty()
                                 ? QStringLiteral("0123456789abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ")
                                 : Alphabet;
    QString result;
    result.reserve(qMax(Length, 0));
    // The upper bound is exclusive, so each index is valid. Characters are drawn independently and
    // can repeat; a Length of 0 or less gives an empty string.
    for (int i = 0; i < Length; ++i)
        result += alphabet.at(QRandomGenerator::global()->bounded(int(alphabet.length())));
    return result;
}

int PosFrom(int Start, const QString& Text, const QString& SubText)
{
    if (Start == 0 || Start > Text.length())
        return 0;
    // The search runs in the rest of the text, and its position is then moved back to the whole:
    // PosFrom(4, "abcabc", "c") finds 3 in "abc" and returns 4 + 3 - 1 = 6.
    const int p = Pos(SubText, Copy(Text, Start));
    return p == 0 ? 0 : Start + p - 1;
}

QString StringListToQuotedCSV(const TStrings& List)
{
    QStringList parts;
    for (int i = 0; i < List.Count(); ++i)
        parts << AnsiQuotedStr(List.Strings(i), List.QuoteChar());
    return parts.join(u',');
}

QString ExceptionClassName(const std::exception& E)
{
    const char* mangled = typeid(E).name();
    int status = 0;
    // The function allocates the buffer with malloc, so it must be released with free, after the
    // name has been copied. When demangling fails, the raw type name is returned.
    char* demangled = abi::__cxa_demangle(mangled, nullptr, nullptr, &status);
    const QString name = QString::fromLatin1(status == 0 && demangled ? demangled : mangled);
    std::free(demangled);
    return name;
}

QString ExceptionMessage(const std::exception& E)
{
    // The framework's own exceptions hand over their text directly; the what() of others is read
    // as UTF-8.
    if (const auto* e = dynamic_cast<const Exception*>(&E))
        return e->Message();
    return QString::fromUtf8(E.what());
}

QString VarStringToStr(const QVariant& Value)
{
    return VarIsStr(Value) ? Value.toString() : QString();
}

QString GetApplicationPath()
{
    // Resolves the link to the running program, so the folder does not depend on the current
    // directory. The logger looks for its configuration here.
    const QString exe = QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath();
    return IncludeTrailingPathDelimiter(QFileInfo(exe).absolutePath());
}

QString GetApplicationTitle()
{
    if (QWidget* main = Application().MainForm())
        return main->windowTitle();
    return QFileInfo(QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath()).fileName();
}

QString GetTempDirectory()
{
    return IncludeTrailingPathDelimiter(QDir::tempPath());
}

qint64 GetFileSizeByName(const QString& Path)
{
    const QFileInfo info(ExpandEnvironmentPath(Path));
    QDir dir = info.dir();
    // The last part of the path may hold wildcards. Sorting by name settles which of several
    // matches is measured, and hidden files count too.
    const QStringList matches = dir.entryList(QStringList{info.fileName()}, QDir::Files | QDir::Hidden, QDir::Name);
    if (matches.isEmpty())
        return -1;
    return QFileInfo(dir.filePath(matches.first())).size();
}

QString ExpandEnvironmentPath(const QString& Path)
{
    // Settings written on Windows name variables as %NAME%; the shell form $NAME and
    // ${NAME} is expanded too. Unknown names stay as written.
    static const QRegularExpression pattern(
        QStringLiteral(R"(%([A-Za-z_][A-Za-z0-9_]*)%|\$\{([A-Za-z_][A-Za-z0-9_]*)\}|\$([A-Za-z_][A-Za-z0-9_]*))"));
    QString result;
    qsizetype last = 0;
    QRegularExpressionMatchIterator it = pattern.globalMatch(Path);
    while (it.hasNext()) {
        const QRegularExpressionMatch m = it.next();
        // Just one of the three groups is filled per match, depending on the spelling found.
        QString name = m.captured(1);
        if (name.isEmpty())
            name = m.captured(2);
        if (name.isEmpty())
            name = m.captured(3);
        result += Path.mid(last, m.capturedStart() - last);
        // A variable that is set but empty is replaced by nothing. Inserted values are not
        // searched for further names, because the matches come from Path alone.
        if (qEnvironmentVariableIsSet(name.toLocal8Bit().constData()))
            result += qEnvironmentVariable(name.toLocal8Bit().constData());
        else
            result += m.captured(0);
        last = m.capturedEnd();
    }
    result += Path.mid(last);
    // An expansion beyond 1024 characters counts as failed and gives back the input, not even
    // trimmed.
    if (result.length() > 1024)
        return Path;
    return Trim(result);
}

QString ForceDirectoryPath(const QString& Path, bool WithDelimiter)
{
    const QString expanded = ExpandEnvironmentPath(Path);
    // An empty path creates nothing.
    if (!expanded.isEmpty() && !QDir(expanded).exists())
        QDir().mkpath(expanded);
    return WithDelimiter ? IncludeTrailingPathDelimiter(expanded) : expanded;
}

bool BrowseForFolder(const QString& Title, QString& Path)
{
    TFileDialogRequest request;
    request.Folder = true;
    request.Title = Title;
    request.InitialDir = Path;
    const QString chosen = PromptForFileName(request);
    // An empty answer means no folder was chosen, and Path keeps its old value.
    if (chosen.isEmpty())
        return false;
    Path = chosen;
    return true;
}

// --- Controls ---

void SetControlsEnabled(QWidget* Parent, bool Enabled, bool Recursive)
{
    if (!Parent)
        return;
    const QList<QWidget*> children = Parent->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly);
    for (QWidget* child : children) {
        // Parent itself is not changed. Qt keeps a widget disabled that was disabled explicitly,
        // even when its parent is enabled again, so a recursive disabling needs a recursive
        // enabling to undo it.
        if (Recursive)
            SetControlsEnabled(child, Enabled, Recursive);
        child->setEnabled(Enabled);
    }
}

void SetActionsEnabled(QObject* Owner, bool Enabled)
{
    if (!Owner)
        return;
    // Actions held by nested objects are not reached.
    const QList<QAction*> actions = Owner->findChildren<QAction*>(QString(), Qt::FindDirectChildrenOnly);
    for (QAction* action : actions)
        action->setEnabled(Enabled);
}
