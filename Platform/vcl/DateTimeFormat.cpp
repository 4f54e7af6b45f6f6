/*
 * Turns date-times into text by walking a picture letter by letter, and text back into date-times
 * by scanning numbers and separators. Writing uses one DateTimeWriter per call, which re-enters
 * itself for pictures held in the settings. Reading by settings uses a Scanner whose position
 * ScanDate and ScanTime share, so a time is read from where the date stopped; the callers then
 * check that nothing is left over. ISO 8601 text has its own stricter reader, independent of the
 * settings. The Try functions return false on bad text and leave the caller's value alone.
 */
#include "vcl/DateTimeFormat.h"

#include "vcl/Exceptions.h"

#include <cmath>

namespace {

// The era of the Gregorian calendar, as a non-Japanese locale names it.
const QString EraName = QStringLiteral("A.D.");

// Near the end of the text mid() returns fewer characters than the word has, so the comparison
// fails and callers need no bounds check of their own.
bool StartsWithText(const QString& text, qsizetype pos, QLatin1String word)
{
    return text.mid(pos, word.size()).compare(word, Qt::CaseInsensitive) == 0;
}

// Expands one picture for one value. The output, the nesting level and the decoded fields are
// members so that nested pictures append to the same text and reuse the same fields; the scan
// state is local to each Append call.
class DateTimeWriter
{
public:
    DateTimeWriter(TDateTime value, const TFormatSettings& settings) : m_value(value), m_settings(settings) {}

    QString Write(const QString& picture)
    {
        Append(picture.isEmpty() ? QStringLiteral("C") : picture);
        return m_out;
    }

private:
    // The digit count is a minimum width: 5 with two digits gives "05", while 12 with one digit
    // still gives "12" because nothing is cut off.
    void Number(int value, int digits) { m_out += QString::number(value).rightJustified(digits, QLatin1Char('0')); }

    // Decodes on first use and keeps the fields for the rest of the call. A branch must call this
    // before it reads m_year, m_month or m_day, which are 0 until then.
    void GetDate()
    {
        if (!m_dateDecoded) {
            DecodeDate(m_value, m_year, m_month, m_day);
            m_dateDecoded = true;
        }
    }

    void GetTime()
    {
        if (!m_timeDecoded) {
            DecodeTime(m_value, m_hour, m_min, m_sec, m_msec);
            m_timeDecoded = true;
        }
    }

    // Nested pictures (ddddd, c, t …) expand one level deep, as Delphi allows.
    void Append(const QString& f)
    {
        // The caller's picture runs at level 1 and a format from the settings at level 2; a third
        // level writes nothing. This also stops a ShortDateFormat that contains "ddddd" from
        // expanding itself forever.
        if (m_level >= 2)
            return;
        ++m_level;
        // Tracks letters only, so separators and quoted text between an hour and its minutes do
        // not break the link. Each nested picture starts afresh, without the hour of the picture
        // around it.
        QChar lastToken = QLatin1Char(' ');
        bool use12Hour = false;
        qsizetype i = 0;
        const qsizetype n = f.size();
        while (i < n) {
            const QChar starter = f[i++];
            QChar token = starter.toUpper();
            const bool letter = token.unicode() >= 'A' && token.unicode() <= 'Z';
            if (letter) {
                // In "hh:mm mm" the first run follows H and becomes minutes; lastToken is then N,
                // so the second run is a month again.
                if (token == QLatin1Char('M') && lastToken == QLatin1Char('H'))
                    token = QLatin1Char('N');
                lastToken = token;
            }
            // Consumes the rest of a run and returns its length. It compares with the character as
            // written, so a change of case ends the run: "dD" is two single-letter day fields, not
            // one "dd".
            auto count = [&]() {
                int c = 1;
                while (i < n && f[i] == starter) {
                    ++i;
                    ++c;
                }
                return c;
            };
            // Characters without a meaning of their own are mapped to 0 and reach the default
            // branch, which copies them as they stand.
            switch (letter || starter == QLatin1Char('/') || starter == QLatin1Char(':') || starter == QLatin1Char('\'')
                            || starter == QLatin1Char('"')
                        ? token.unicode()
                        : 0) {
            case 'Y': {
                const int c = count();
                GetDate();
                // One or two letters keep the last two digits, so 2005 gives "05"; three or more
                // give at least four digits.
                if (c <= 2)
                    Number(m_year % 100, 2);
                else
                    Number(m_year, 4);
                break;
            }
            case 'G': {
                const int c = count();
                m_out += c == 1 ? EraName.left(1) : EraName;
                break;
            }
            case 'E': {
                const int c = count();
                GetDate();
                // Here the run length is the minimum width and the century stays: 2024 gives
                // "2024" even for a single "e".
                Number(m_year, c);
                break;
            }
            case 'M': {
                const int c = count();
                // The name tables are indexed directly with the month number, so January is read
                // from index 1, not 0.
                GetDate();
                if (c <= 2)
                    Number(m_month, c);
                else if (c == 3)
                    m_out += m_settings.ShortMonthNames[m_month];
                else
                    m_out += m_settings.LongMonthNames[m_month];
                break;
            }
            case 'D': {
                const int c = count();
                if (c <= 2) {
                    GetDate();
                    Number(m_day, c);
                } else if (c == 3) {
                    // DayOfWeek counts from Sunday = 1, so the day name tables are read from index
                    // 1 as well. It works on the value itself, so GetDate is not needed here.
                    m_out += m_settings.ShortDayNames[DayOfWeek(m_value)];
                } else if (c == 4) {
                    m_out += m_settings.LongDayNames[DayOfWeek(m_value)];
                } else if (c == 5) {
                    Append(m_settings.ShortDateFormat);
                } else {
                    Append(m_settings.LongDateFormat);
                }
                break;
            }
            case 'H': {
                int c = count();
                GetTime();
                // A marker later in the picture, before the next hour, means a 12-hour clock.
                bool quoted = false;
                // The hour is written before its marker is reached, so the marker has to be looked
                // for ahead. Quoted text is skipped, so an "a" inside a literal does not count;
                // the first unquoted "a" or "h" ends the search.
                for (qsizetype p = i; p < n; ++p) {
                    const QChar ch = f[p];
                    if (!quoted && (ch == QLatin1Char('a') || ch == QLatin1Char('A'))) {
                        if (StartsWithText(f, p, QLatin1String("am/pm")) || StartsWithText(f, p, QLatin1String("a/p"))
                            || StartsWithText(f, p, QLatin1String("ampm")))
                            use12Hour = true;
                        break;
                    }
                    if (!quoted && (ch == QLatin1Char('h') || ch == QLatin1Char('H')))
                        break;
                    if (ch == QLatin1Char('\'') || ch == QLatin1Char('"'))
                        quoted = !quoted;
                }
                int h = m_hour;
                // Midnight and noon both show as 12, and 13 to 23 become 1 to 11. The flag is not
                // reset, so once a marker has been seen the later hours in the same picture use
                // the 12-hour clock too.
                if (use12Hour) {
                    if (h == 0)
                        h = 12;
                    else if (h > 12)
                        h -= 12;
                }
                // The width is capped at two, so "hhhh" pads no further than "hh": 9 gives "09" in
                // both cases.
                Number(h, qMin(c, 2));
                break;
            }
            case 'N': {
                const int c = count();
                GetTime();
                Number(m_min, qMin(c, 2));
                break;
            }
            case 'S': {
                const int c = count();
                GetTime();
                Number(m_sec, qMin(c, 2));
                break;
            }
            case 'T': {
                const int c = count();
                Append(c == 1 ? m_settings.ShortTimeFormat : m_settings.LongTimeFormat);
                break;
            }
            case 'Z': {
                const int c = count();
                GetTime();
                Number(m_msec, qMin(c, 3));
                break;
            }
            case 'A': {
                GetTime();
                // The first letter is already consumed, so matching starts one position back. Each
                // match then sets i just past the whole marker, or its remaining letters would be
                // read as tokens of their own.
                const qsizetype p = i - 1;
                if (StartsWithText(f, p, QLatin1String("am/pm"))) {
                    // Copying the marker out of the picture keeps its case. For "AM/PM" at 15:00
                    // the two characters from p + 3 give "PM"; in the morning the two from p give
                    // "AM".
                    m_out += f.mid(m_hour >= 12 ? p + 3 : p, 2);
                    i = p + 5;
                    use12Hour = true;
                } else if (StartsWithText(f, p, QLatin1String("a/p"))) {
                    m_out += f.mid(m_hour >= 12 ? p + 2 : p, 1);
                    i = p + 3;
                    use12Hour = true;
                } else if (StartsWithText(f, p, QLatin1String("ampm"))) {
                    m_out += m_hour < 12 ? m_settings.TimeAMString : m_settings.TimePMString;
                    i = p + 4;
                    use12Hour = true;
                } else if (StartsWithText(f, p, QLatin1String("aaaa"))) {
                    // Four letters must be tested before three, or "aaaa" would match as "aaa" and
                    // leave a stray "a" behind.
                    m_out += m_settings.LongDayNames[DayOfWeek(m_value)];
                    i = p + 4;
                } else if (StartsWithText(f, p, QLatin1String("aaa"))) {
                    m_out += m_settings.ShortDayNames[DayOfWeek(m_value)];
                    i = p + 3;
                } else {
                    m_out += starter;
                }
                break;
            }
            case 'C': {
                // The length of the run does not matter, but it has to be consumed, or "cc" would
                // write the date twice.
                count();
                Append(m_settings.ShortDateFormat);
                // Must come before the test below: the fields are 0 until decoded, and the time
                // would look like midnight and be left out.
                GetTime();
                if (m_hour != 0 || m_min != 0 || m_sec != 0 || m_msec != 0) {
                    m_out += QLatin1Char(' ');
                    Append(m_settings.LongTimeFormat);
                }
                break;
            }
            case '/':
                // A null separator means none, and nothing is written in its place.
                if (!m_settings.DateSeparator.isNull())
                    m_out += m_settings.DateSeparator;
                break;
            case ':':
                if (!m_settings.TimeSeparator.isNull())
                    m_out += m_settings.TimeSeparator;
                break;
            case '\'':
            case '"': {
                const qsizetype start = i;
                // Only the quote that opened the literal closes it, so the other kind can appear
                // inside. Without a closing quote the literal runs to the end of the picture.
                while (i < n && f[i] != starter)
                    ++i;
                m_out += f.mid(start, i - start);
                if (i < n)
                    ++i;
                break;
            }
            default: m_out += starter; break;
            }
        }
        --m_level;
    }

    TDateTime m_value;
    // Held by reference, so the settings must outlive the writer. FormatDateTime keeps to this by
    // using the writer within a single expression.
    const TFormatSettings& m_settings;
    QString m_out;
    int m_level = 0;
    bool m_dateDecoded = false;
    bool m_timeDecoded = false;
    int m_year = 0, m_month = 0, m_day = 0;
    int m_hour = 0, m_min = 0, m_sec = 0, m_msec = 0;
};

// Delphi's scanner: blanks are spaces only; numbers stop growing at four digits.
class Scanner
{
public:
    explicit Scanner(const QString& text) : m_text(text) {}

    // Moves forward only. The reading methods skip blanks even when they then fail to match, so a
    // failed read can still move it; to try another reading from the start, use a new Scanner.
    qsizetype pos = 0;

    bool AtEnd() const { return pos >= m_text.size(); }

    void Blanks()
    {
        while (pos < m_text.size() && m_text[pos] == QLatin1Char(' '))
            ++pos;
    }

    // Reading stops once the value reaches 1000, so "20240305" yields 2024 and leaves "0305", and
    // the value cannot exceed 9999. The length includes leading zeros, which lets ScanDate tell
    // "24" from "0024".
    bool Number(int& number, int& length)
    {
        Blanks();
        qsizetype i = pos;
        int value = 0;
        while (i < m_text.size() && m_text[i].unicode() >= '0' && m_text[i].unicode() <= '9' && value < 1000) {
            value = value * 10 + (m_text[i].unicode() - '0');
            ++i;
        }
        if (i == pos)
            return false;
        length = int(i - pos);
        pos = i;
        number = value;
        return true;
    }

    bool Char(QChar ch)
    {
        Blanks();
        if (pos < m_text.size() && m_text[pos] == ch) {
            ++pos;
            return true;
        }
        return false;
    }

    bool String(const QString& symbol)
    {
        // An empty symbol would match at any position, so a blank AM or PM string in the settings
        // would be found in every text.
        if (symbol.isEmpty())
            return false;
        Blanks();
        if (m_text.mid(pos, symbol.size()).compare(symbol, Qt::CaseInsensitive) == 0) {
            pos += symbol.size();
            return true;
        }
        return false;
    }

private:
    // A reference to the caller's text, which must outlive the scanner.
    const QString& m_text;
};

// The order in which the three numbers of a typed date are read.
enum class DateOrder { MDY, DMY, YMD };

// The first year, month or day letter settles the order: "dd/mm/yyyy" gives DMY and "yyyy-mm-dd"
// gives YMD. A format with none of these letters counts as MDY.
DateOrder OrderOf(const QString& format)
{
    for (const QChar ch : format) {
        switch (ch.toUpper().unicode()) {
        case 'E':
        case 'Y': return DateOrder::YMD;
        case 'M': return DateOrder::MDY;
        case 'D': return DateOrder::DMY;
        default: break;
        }
    }
    return DateOrder::MDY;
}

// Reads two or three numbers from the scanner's position and leaves the scanner after them,
// without requiring the end of the text; that check belongs to the caller. Impossible dates are
// refused by TryEncodeDate at the end.
bool ScanDate(Scanner& s, TDateTime& date, const TFormatSettings& settings)
{
    const DateOrder order = OrderOf(settings.ShortDateFormat);
    int n1, n2, n3, l1, l2, l3;
    int y = 0, m = 0, d = 0;
    if (!(s.Number(n1, l1) && s.Char(settings.DateSeparator) && s.Number(n2, l2)))
        return false;
    // A second separator commits to a full date, so "5/3/" fails rather than being read as a day
    // and month.
    if (s.Char(settings.DateSeparator)) {
        if (!s.Number(n3, l3))
            return false;
        int yearLength = l3;
        switch (order) {
        case DateOrder::MDY:
            y = n3;
            m = n1;
            d = n2;
            break;
        case DateOrder::DMY:
            y = n3;
            m = n2;
            d = n1;
            break;
        case DateOrder::YMD:
            y = n1;
            m = n2;
            d = n3;
            yearLength = l1;
            break;
        }
        // The digits typed decide, not the value: "24" is placed in a century, "0024" is taken
        // literally. With the current year 2024 and a window of 50 the base is 1974: 80 becomes
        // 1980, while 30 becomes 1930, lies below the base and moves to 2030. A window of 0 keeps
        // the current century.
        if (yearLength <= 2) {
            const int window = settings.TwoDigitYearCenturyWindow;
            const int centuryBase = QDate::currentDate().year() - window;
            y += centuryBase / 100 * 100;
            if (window > 0 && y < centuryBase)
                y += 100;
        }
    } else {
        // With only two numbers there is no year to order, so YMD reads them as month then day,
        // like MDY.
        y = QDate::currentDate().year();
        if (order == DateOrder::DMY) {
            d = n1;
            m = n2;
        } else {
            m = n1;
            d = n2;
        }
    }
    // One more separator is tolerated after a full date. Trailing blanks are skipped so that AtEnd
    // holds for text padded with spaces.
    s.Char(settings.DateSeparator);
    s.Blanks();
    return TryEncodeDate(y, m, d, date);
}

bool ScanTime(Scanner& s, TDateTime& time, const TFormatSettings& settings)
{
    // -1 means that no marker has been seen; 0 and 12 are the hours to add for AM and PM. The
    // marker may stand before or after the time, and the second search runs only if the first
    // found nothing.
    int baseHour = -1;
    if (s.String(settings.TimeAMString) || s.String(QStringLiteral("AM")))
        baseHour = 0;
    else if (s.String(settings.TimePMString) || s.String(QStringLiteral("PM")))
        baseHour = 12;
    if (baseHour >= 0)
        s.Blanks();
    int hour, min = 0, sec = 0, msec = 0, length;
    if (!s.Number(hour, length))
        return false;
    if (s.Char(settings.TimeSeparator)) {
        if (!s.Number(min, length))
            return false;
        if (s.Char(settings.TimeSeparator)) {
            if (!s.Number(sec, length))
                return false;
            // The number is taken as a count of milliseconds, not as a decimal fraction: with "."
            // as DecimalSeparator, "1:02:03.5" means 5 ms.
            if (s.Char(settings.DecimalSeparator) && !s.Number(msec, length))
                return false;
        }
    }
    if (baseHour < 0) {
        if (s.String(settings.TimeAMString) || s.String(QStringLiteral("AM")))
            baseHour = 0;
        else if (s.String(settings.TimePMString) || s.String(QStringLiteral("PM")))
            baseHour = 12;
    }
    if (baseHour >= 0) {
        // With a marker only 1 to 12 are valid hours. 12 counts as 0 before the offset is added,
        // so 12 AM gives 0, 12 PM gives 12 and 1 PM gives 13.
        if (hour == 0 || hour > 12)
            return false;
        if (hour == 12)
            hour = 0;
        hour += baseHour;
    }
    s.Blanks();
    return TryEncodeTime(hour, min, sec, msec, time);
}

// Before the epoch the fraction still counts forward through the day, so it has to be subtracted:
// 28/12/1899 18:00 is -2 - 0.75 = -2.75. Adding would give -1.25, which is 06:00 on the next day.
TDateTime Join(TDateTime date, TDateTime time)
{
    return date.Value() >= 0 ? date.Value() + time.Value() : date.Value() - time.Value();
}

[[noreturn]] void Invalid(const char* what, const QString& text)
{
    // Both arguments are filled in by one call, so a "%2" inside the user's text is not mistaken
    // for a placeholder.
    throw EConvertError(QStringLiteral("'%1' is not a valid %2").arg(text, QLatin1String(what)));
}

using TryParse = bool (*)(const QString&, TDateTime&, const TFormatSettings&);

// The type of the function pointer picks the overload that takes settings, so callers can pass a
// bare name such as TryStrToDate.
TDateTime ParseOrRaise(TryParse parse, const char* what, const QString& text, const TFormatSettings& settings)
{
    TDateTime value;
    if (!parse(text, value, settings))
        Invalid(what, text);
    return value;
}

TDateTime ParseOrDefault(TryParse parse, const QString& text, TDateTime defaultValue)
{
    TDateTime value;
    return parse(text, value, FormatSettings()) ? value : defaultValue;
}

// The offset is taken at the given moment, not now, so a summer date and a winter date can differ
// where clocks change.
int LocalOffsetSeconds(TDateTime localValue)
{
    return localValue.ToQDateTime().offsetFromUtc();
}

} // namespace

QString FormatDateTime(const QString& picture, TDateTime value)
{
    return FormatDateTime(picture, value, FormatSettings());
}

QString FormatDateTime(const QString& picture, TDateTime value, const TFormatSettings& settings)
{
    return DateTimeWriter(value, settings).Write(picture);
}

QString DateToStr(TDateTime value)
{
    return DateToStr(value, FormatSettings());
}

QString DateToStr(TDateTime value, const TFormatSettings& settings)
{
    // The short date expands as a nested picture, so a letter in ShortDateFormat that calls for
    // another nested format, such as "t", writes nothing.
    return FormatDateTime(QStringLiteral("ddddd"), value, settings);
}

QString TimeToStr(TDateTime value)
{
    return TimeToStr(value, FormatSettings());
}

QString TimeToStr(TDateTime value, const TFormatSettings& settings)
{
    return FormatDateTime(QStringLiteral("tt"), value, settings);
}

QString DateTimeToStr(TDateTime value)
{
    return DateTimeToStr(value, FormatSettings());
}

QString DateTimeToStr(TDateTime value, const TFormatSettings& settings)
{
    return FormatDateTime(QString(), value, settings);
}

bool TryStrToDate(const QString& text, TDateTime& value, const TFormatSettings& settings)
{
    Scanner s(text);
    TDateTime date;
    // Text left over after a valid date is an error. The result goes through a local so that the
    // caller's value is set only on full success.
    if (!ScanDate(s, date, settings) || !s.AtEnd())
        return false;
    value = date;
    return true;
}

bool TryStrToDate(const QString& text, TDateTime& value)
{
    return TryStrToDate(text, value, FormatSettings());
}

TDateTime StrToDate(const QString& text, const TFormatSettings& settings)
{
    return ParseOrRaise(TryStrToDate, "date", text, settings);
}

TDateTime StrToDate(const QString& text)
{
    return StrToDate(text, FormatSettings());
}

TDateTime StrToDateDef(const QString& text, TDateTime defaultValue)
{
    return ParseOrDefault(TryStrToDate, text, defaultValue);
}

bool TryStrToTime(const QString& text, TDateTime& value, const TFormatSettings& settings)
{
    Scanner s(text);
    TDateTime time;
    if (!ScanTime(s, time, settings) || !s.AtEnd())
        return false;
    value = time;
    return true;
}

bool TryStrToTime(const QString& text, TDateTime& value)
{
    return TryStrToTime(text, value, FormatSettings());
}

TDateTime StrToTime(const QString& text, const TFormatSettings& settings)
{
    return ParseOrRaise(TryStrToTime, "time", text, settings);
}

TDateTime StrToTime(const QString& text)
{
    return StrToTime(text, FormatSettings());
}

TDateTime StrToTimeDef(const QString& text, TDateTime defaultValue)
{
    return ParseOrDefault(TryStrToTime, text, defaultValue);
}

bool TryStrToDateTime(const QString& text, TDateTime& value, const TFormatSettings& settings)
{
    Scanner s(text);
    TDateTime date, time;
    // If no date can be read, the whole text is tried again as a time by a fresh scanner, because
    // this one may already have moved. Once a date has been read, what follows must be a complete
    // time.
    if (ScanDate(s, date, settings)) {
        if (!s.AtEnd() && !(ScanTime(s, time, settings) && s.AtEnd()))
            return false;
        value = Join(date, time);
        return true;
    }
    return TryStrToTime(text, value, settings);
}

bool TryStrToDateTime(const QString& text, TDateTime& value)
{
    return TryStrToDateTime(text, value, FormatSettings());
}

TDateTime StrToDateTime(const QString& text, const TFormatSettings& settings)
{
    return ParseOrRaise(TryStrToDateTime, "date and time", text, settings);
}

TDateTime StrToDateTime(const QString& text)
{
    return StrToDateTime(text, FormatSettings());
}

TDateTime StrToDateTimeDef(const QString& text, TDateTime defaultValue)
{
    return ParseOrDefault(TryStrToDateTime, text, defaultValue);
}

QString DateToISO8601(TDateTime value, bool inputIsUTC)
{
    // Default settings of its own, so the user's formats play no part. The literals are quoted
    // because a bare "T" would expand to the short time and a bare ":" to TimeSeparator.
    static const TFormatSettings invariant;
    QString result = FormatDateTime(QStringLiteral("yyyy'-'mm'-'dd'T'hh':'nn':'ss'.'zzz"), value, invariant);
    const int offsetMinutes = inputIsUTC ? 0 : LocalOffsetSeconds(value) / 60;
    if (offsetMinutes == 0)
        return result + QLatin1Char('Z');
    // The sign is written separately because dividing would lose it for offsets under an hour: -30
    // gives "-00:30", and -210 gives "-03:30".
    const int magnitude = std::abs(offsetMinutes);
    return result + (offsetMinutes < 0 ? QLatin1Char('-') : QLatin1Char('+'))
           + QStringLiteral("%1:%2")
                 .arg(magnitude / 60, 2, 10, QLatin1Char('0'))
                 .arg(magnitude % 60, 2, 10, QLatin1Char('0'));
}

bool TryISO8601ToDate(const QString& text, TDateTime& value, bool returnUTC)
{
    qsizetype i = 0;
    const qsizetype n = text.size();
    // Reads exactly count digits, with no blanks or signs. On failure neither the position nor the
    // output changes.
    auto digits = [&](int count, int& out) {
        if (i + count > n)
            return false;
        int v = 0;
        for (int k = 0; k < count; ++k) {
            const char16_t c = text[i + k].unicode();
            if (c < '0' || c > '9')
                return false;
            v = v * 10 + (c - '0');
        }
        out = v;
        i += count;
        return true;
    };
    auto skip = [&](QChar ch) {
        if (i < n && text[i] == ch) {
            ++i;
            return true;
        }
        return false;
    };
    int year, month, day, hour = 0, min = 0, sec = 0, msec = 0;
    if (!digits(4, year))
        return false;
    // A dash after the year requires one after the month, so "2024-03-05" and "20240305" are
    // accepted but "2024-0305" is not.
    const bool extended = skip(QLatin1Char('-'));
    if (!digits(2, month) || (extended && !skip(QLatin1Char('-'))) || !digits(2, day))
        return false;
    if (i < n && (text[i] == QLatin1Char('T') || text[i] == QLatin1Char(' '))) {
        ++i;
        if (!digits(2, hour))
            return false;
        const bool colons = skip(QLatin1Char(':'));
        if (!digits(2, min))
            return false;
        // Seconds must follow the style of the minutes: "09:30:15" or "093015". A mixed "09:3015"
        // leaves digits unread and fails at the final length check.
        if ((colons && skip(QLatin1Char(':'))) || (!colons && i < n && text[i].isDigit())) {
            if (!digits(2, sec))
                return false;
            if (skip(QLatin1Char('.')) || skip(QLatin1Char(','))) {
                int fraction = 0, scale = 1, count = 0;
                while (i < n && text[i].unicode() >= '0' && text[i].unicode() <= '9') {
                    // Digits past the third are read but dropped, not rounded. The scale makes up
                    // for missing ones: ".5" gives 5 * 1000 / 10 = 500, and ".1239" gives 123.
                    if (count < 3) {
                        fraction = fraction * 10 + (text[i].unicode() - '0');
                        scale *= 10;
                    }
                    ++count;
                    ++i;
                }
                if (count == 0)
                    return false;
                msec = fraction * 1000 / scale;
            }
        }
    }
    int offsetMinutes = 0;
    if (skip(QLatin1Char('Z')) || skip(QLatin1Char('z'))) {
        // UTC
    } else if (i < n && (text[i] == QLatin1Char('+') || text[i] == QLatin1Char('-'))) {
        const int sign = text[i] == QLatin1Char('-') ? -1 : 1;
        ++i;
        int oh = 0, om = 0;
        if (!digits(2, oh))
            return false;
        const bool colon = skip(QLatin1Char(':'));
        // The offset's minutes may be left out, but a colon or any further text makes them
        // mandatory: "+01" passes and "+01:" fails.
        if ((colon || i < n) && !digits(2, om))
            return false;
        offsetMinutes = sign * (oh * 60 + om);
    }
    if (i != n)
        return false;
    TDateTime local;
    if (!TryEncodeDate(year, month, day, local))
        return false;
    TDateTime time;
    if (!TryEncodeTime(hour, min, sec, msec, time))
        return false;
    // Local time is UTC plus the offset, so the offset is taken away: 09:30+01:00 becomes 08:30
    // UTC. This may cross midnight and change the date.
    TDateTime utc = IncMinute(Join(local, time), -offsetMinutes);
    if (!returnUTC) {
        // Without the Qt::UTC tag the same clock reading would be taken as local time and name a
        // different instant.
        const QDateTime asUtc(utc.ToQDate(), utc.ToQTime(), Qt::UTC);
        utc = TDateTime::FromQDateTime(asUtc);
    }
    value = utc;
    return true;
}

TDateTime ISO8601ToDate(const QString& text, bool returnUTC)
{
    TDateTime value;
    // Checked here rather than through ParseOrRaise, since the third parameter is a flag and not
    // the settings which TryParse expects.
    if (!TryISO8601ToDate(text, value, returnUTC))
        Invalid("date and time", text);
    return value;
}
