/*
 * Writes floating point and Currency values as text in the Delphi manner and reads them back.
 * Writing goes through Decimal: a source function turns the value into rounded decimal digits, and
 * WriteFloat or WritePicture lays them out, so both number types share the layout code. Reading
 * goes the other way, ReadNumber splitting the text into digits, point and exponent before a value
 * is built. Format parses its specifiers and hands numbers to the same writers. The overloads
 * without settings pass FormatSettings() on.
 */
#include "vcl/NumberFormat.h"

#include "vcl/Exceptions.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>

namespace {

// Passed as decimals to mean "no limit after the point"; KeepCount then lets the precision alone
// decide.
constexpr int AllDecimals = 9999;

// A value as decimal digits: 0.d1d2d3… × 10^exponent, without trailing zeros; no digits
// for zero (which is never negative).
struct Decimal
{
    bool negative = false;
    // When positive, the number of digits before the point: 1234.5 is "12345" with exponent 4.
    // When negative, the zeros after the point: 0.05 is "5" with exponent -1.
    int exponent = 0;
    QString digits;
    bool special = false; // NaN or infinity, written as text
    QString text;

    bool IsZero() const { return !special && digits.isEmpty(); }
};

// Keeps the first keep digits, rounding halves up (away from zero on the magnitude).
void RoundDigits(Decimal& d, int keep)
{
    // Below zero the first digit lies at least one place beyond the rounding digit, so the value
    // cannot round up: 0.004 to one decimal has exponent -2, keep -1, and becomes zero.
    if (keep < 0) {
        d.digits.clear();
    } else if (keep < d.digits.size()) {
        const bool up = d.digits[keep].unicode() >= '5';
        d.digits.truncate(keep);
        if (up) {
            // The carry runs left over nines. 9.96 to one decimal is "996" with keep 2: the 6
            // rounds up, "99" becomes "00", and the branch below puts a 1 in front and raises the
            // exponent to 2, giving 10.
            int i = keep - 1;
            while (i >= 0 && d.digits[i] == QLatin1Char('9')) {
                d.digits[i] = QLatin1Char('0');
                --i;
            }
            if (i >= 0) {
                d.digits[i] = QChar(d.digits[i].unicode() + 1);
            } else {
                d.digits.prepend(QLatin1Char('1'));
                ++d.exponent;
                // With keep 0 one digit must still survive: 0.05 to one decimal is "5" with
                // exponent -1, which rounds to "1" with exponent 0, that is 0.1.
                d.digits.truncate(qMax(keep, 1));
            }
        }
    }
    // Runs even when nothing was rounded, because callers hand in raw digits with trailing zeros
    // and count on this to remove them.
    while (d.digits.endsWith(QLatin1Char('0')))
        d.digits.chop(1);
    // A value rounded away becomes a plain zero without sign, so -0.001 to two decimals shows as
    // 0.00 and not as -0.00.
    if (d.digits.isEmpty()) {
        d.negative = false;
        d.exponent = 0;
    }
}

int KeepCount(const Decimal& d, int precision, int decimals)
{
    if (decimals >= AllDecimals)
        return precision;
    // Digits before the point plus the wanted decimals: 1234.5678 to two decimals keeps 4 + 2 = 6
    // digits, unless the precision is smaller. The result is negative for values far below the
    // last decimal, which RoundDigits accepts.
    return qMin(precision, d.exponent + decimals);
}

// The double as 18 significant digits, as the extended FPU writes it, then rounded to
// precision digits or to decimals after the point, whichever comes first.
Decimal FloatDecimal(double value, int precision, int decimals)
{
    Decimal d;
    if (std::isnan(value)) {
        d.special = true;
        d.text = QStringLiteral("NAN");
        return d;
    }
    if (std::isinf(value)) {
        d.special = true;
        d.text = value < 0 ? QStringLiteral("-INF") : QStringLiteral("INF");
        return d;
    }
    if (value == 0)
        return d;
    d.negative = value < 0;
    char buffer[64];
    // One digit, the point and 17 more digits. For 0.1 that gives 1.00000000000000006e-01, and
    // rounding to 15 digits then removes the tail and leaves "1".
    std::snprintf(buffer, sizeof buffer, "%.17e", std::fabs(value));
    const char* e = std::strchr(buffer, 'e');
    // Skips the character at index 1, whatever the C locale uses as its point.
    d.digits = QString::fromLatin1(buffer, 1) + QString::fromLatin1(buffer + 2, int(e - buffer - 2));
    // The printed form has one digit before the point and Decimal has none, hence the extra 1:
    // 1234.5 prints with e+03 and gets exponent 4.
    d.exponent = std::atoi(e + 1) + 1;
    RoundDigits(d, KeepCount(d, qBound(1, precision, 18), decimals));
    return d;
}

Decimal CurrencyDecimal(Currency value, int precision, int decimals)
{
    Decimal d;
    const qint64 raw = value.Raw();
    if (raw == 0)
        return d;
    d.negative = raw < 0;
    // Negated as an unsigned number, since the smallest qint64 has no positive counterpart.
    const quint64 magnitude = raw < 0 ? 0 - quint64(raw) : quint64(raw);
    d.digits = QString::number(magnitude);
    // The raw value counts ten-thousandths, so the last four digits are decimals: 12.5 is raw
    // 125000, six digits, exponent 2. Raw 5 gives exponent -3, that is 0.0005. No double is
    // involved, so the digits are exact.
    d.exponent = int(d.digits.size()) - 4;
    RoundDigits(d, KeepCount(d, qBound(1, precision, 19), decimals));
    return d;
}

QString Zeros(int n)
{
    return n > 0 ? QString(n, QLatin1Char('0')) : QString();
}

QString GroupThousands(const QString& integer, QChar separator)
{
    if (separator.isNull() || integer.size() <= 3)
        return integer;
    QString out;
    const int n = int(integer.size());
    for (int i = 0; i < n; ++i) {
        out += integer[i];
        // Counts the digits still to come; a separator follows when they form whole groups of
        // three, as after the 1 and the 4 in 1234567.
        const int left = n - 1 - i;
        if (left > 0 && left % 3 == 0)
            out += separator;
    }
    return out;
}

QString ExponentText(int exponent, int minDigits, bool plusSign)
{
    QString text = exponent < 0 ? QStringLiteral("-") : (plusSign ? QStringLiteral("+") : QString());
    return text + QString::number(std::abs(exponent)).rightJustified(minDigits, QLatin1Char('0'));
}

QString WriteGeneral(const Decimal& d, int precision, int expDigits, const TFormatSettings& fs)
{
    if (d.special)
        return d.text;
    if (d.IsZero())
        return QStringLiteral("0");
    QString out = d.negative ? QStringLiteral("-") : QString();
    // Chooses the notation. 0.0001 has exponent -3 and is written out in full, while 0.00001 has
    // -4 and becomes 1E-5. At precision 15, 1E14 is still written out and 1E15 is not.
    if (d.exponent > precision || d.exponent < -3) {
        out += d.digits[0];
        if (d.digits.size() > 1)
            out += fs.DecimalSeparator + d.digits.mid(1);
        out += QLatin1Char('E') + ExponentText(d.exponent - 1, qBound(0, expDigits, 4), false);
        return out;
    }
    if (d.exponent <= 0)
        return out + QLatin1Char('0') + fs.DecimalSeparator + Zeros(-d.exponent) + d.digits;
    // Rounding may leave fewer digits than integer places, so zeros fill up to the point: "12"
    // with exponent 4 is 1200.
    out += d.digits.left(d.exponent) + Zeros(d.exponent - int(d.digits.size()));
    if (d.digits.size() > d.exponent)
        out += fs.DecimalSeparator + d.digits.mid(d.exponent);
    return out;
}

QString WriteExponent(const Decimal& d, int precision, int expDigits, const TFormatSettings& fs)
{
    if (d.special)
        return d.text;
    // Trailing zeros were stripped from the digits and come back here up to precision, which must
    // be at least 1 so that a zero value also has a first digit. 1234.5 at precision 3 with three
    // exponent digits gives 1.23E+003.
    QString digits = d.digits + Zeros(precision - int(d.digits.size()));
    QString out = d.negative ? QStringLiteral("-") : QString();
    out += digits[0];
    if (precision > 1)
        out += fs.DecimalSeparator + digits.mid(1, precision - 1);
    // Zero is stored with exponent 0, so subtracting 1 would show it as E-1.
    const int exponent = d.IsZero() ? 0 : d.exponent - 1;
    return out + QLatin1Char('E') + ExponentText(exponent, qBound(0, expDigits, 4), true);
}

// The magnitude in fixed notation with decimals places.
QString FixedMagnitude(const Decimal& d, int decimals, bool thousands, const TFormatSettings& fs)
{
    QString integer;
    QString fraction;
    if (d.exponent <= 0) {
        integer = QStringLiteral("0");
        fraction = Zeros(-d.exponent) + d.digits;
    } else {
        integer = d.digits.left(d.exponent) + Zeros(d.exponent - int(d.digits.size()));
        fraction = d.digits.mid(d.exponent);
    }
    // The digits were already rounded to this many decimals, so the cut removes padding zeros and
    // no significant digit.
    fraction = (fraction + Zeros(decimals)).left(decimals);
    if (thousands)
        integer = GroupThousands(integer, fs.ThousandSeparator);
    return decimals > 0 ? integer + fs.DecimalSeparator + fraction : integer;
}

// Expects the amount without a sign; the negative layouts add a minus or parentheses themselves.
// With "$" and 1.50, NegCurrFormat 0 gives ($1.50) and 8 gives -1.50 $. Codes outside the listed
// ones take the default layout.
QString PlaceCurrency(const QString& amount, bool negative, const TFormatSettings& fs)
{
    const QString& c = fs.CurrencyString;
    if (!negative) {
        switch (fs.CurrencyFormat) {
        case 1: return amount + c;
        case 2: return c + QLatin1Char(' ') + amount;
        case 3: return amount + QLatin1Char(' ') + c;
        default: return c + amount;
        }
    }
    switch (fs.NegCurrFormat) {
    case 0: return QLatin1Char('(') + c + amount + QLatin1Char(')');
    case 2: return c + QLatin1Char('-') + amount;
    case 3: return c + amount + QLatin1Char('-');
    case 4: return QLatin1Char('(') + amount + c + QLatin1Char(')');
    case 5: return QLatin1Char('-') + amount + c;
    case 6: return amount + QLatin1Char('-') + c;
    case 7: return amount + c + QLatin1Char('-');
    case 8: return QLatin1Char('-') + amount + QLatin1Char(' ') + c;
    case 9: return QLatin1Char('-') + c + QLatin1Char(' ') + amount;
    case 10: return amount + QLatin1Char(' ') + c + QLatin1Char('-');
    case 11: return c + QLatin1Char(' ') + amount + QLatin1Char('-');
    case 12: return c + QLatin1Char(' ') + QLatin1Char('-') + amount;
    case 13: return amount + QLatin1Char('-') + QLatin1Char(' ') + c;
    case 14: return QLatin1Char('(') + c + QLatin1Char(' ') + amount + QLatin1Char(')');
    case 15: return QLatin1Char('(') + amount + QLatin1Char(' ') + c + QLatin1Char(')');
    default: return QLatin1Char('-') + c + amount;
    }
}

using DecimalSource = std::function<Decimal(int precision, int decimals)>;

// FloatToStrF over any source of digits; maxPrecision is what the source can give.
QString WriteFloat(const DecimalSource& source, TFloatFormat format, int precision, int digits,
                   const TFormatSettings& fs)
{
    // The digits argument changes its meaning with the format: the least number of exponent digits
    // for ffExponent and ffGeneral, the number of decimals for the other three.
    switch (format) {
    case ffExponent: {
        const int p = qBound(1, precision, 18);
        return WriteExponent(source(p, AllDecimals), p, digits, fs);
    }
    case ffFixed:
    case ffNumber:
    case ffCurrency: {
        const int places = qBound(0, digits, 18);
        const Decimal d = source(precision, places);
        if (d.special)
            return d.text;
        // The integer part has more places than the precision can fill, so general notation takes
        // over: 1234.5 at precision 2 gives 1.2E3. The source is asked again, without the limit on
        // decimals.
        if (d.exponent > precision)
            return WriteGeneral(source(precision, AllDecimals), precision, 0, fs);
        const QString amount = FixedMagnitude(d, places, format != ffFixed, fs);
        if (format == ffCurrency)
            return PlaceCurrency(amount, d.negative, fs);
        return d.negative ? QLatin1Char('-') + amount : amount;
    }
    case ffGeneral:
    default: return WriteGeneral(source(precision, AllDecimals), precision, digits, fs);
    }
}

// One section of a number picture, as scanned before writing.
struct Section
{
    // For the picture "#,##0.00" the scan gives six placeholders, decimalIndex 4, minInteger 1,
    // minFraction 2 and thousands set.
    QString text;
    int digitCount = 0;   // '0' and '#' placeholders outside the exponent
    int decimalIndex = 0; // placeholders before the decimal point
    int minInteger = 0;   // integer places that always show (from the first '0')
    int minFraction = 0;  // decimals that always show (up to the last '0')
    bool thousands = false;
    bool scientific = false;
};

QStringList SplitSections(const QString& picture)
{
    QStringList sections;
    QString current;
    QChar quote;
    for (const QChar ch : picture) {
        // Semicolons between quotes do not split. The quotes stay in the section text because
        // ScanSection and WriteSection have to recognise them again.
        if (!quote.isNull()) {
            if (ch == quote)
                quote = QChar();
        } else if (ch == QLatin1Char('\'') || ch == QLatin1Char('"')) {
            quote = ch;
        } else if (ch == QLatin1Char(';')) {
            sections << current;
            current.clear();
            continue;
        }
        current += ch;
    }
    // Added even when empty, so the list has at least one section.
    sections << current;
    return sections;
}

Section ScanSection(const QString& text)
{
    Section s;
    s.text = text;
    // Larger than a usual placeholder count, so that a picture without '0' gets minInteger 0
    // below.
    int firstZero = 32767;
    int lastZero = 0;
    int decimalIndex = -1;
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar ch = text[i];
        switch (ch.unicode()) {
        case '0':
        case '#':
            if (ch == QLatin1Char('0') && s.digitCount < firstZero)
                firstZero = s.digitCount;
            ++s.digitCount;
            if (ch == QLatin1Char('0'))
                lastZero = s.digitCount;
            break;
        case '.':
            if (decimalIndex == -1)
                decimalIndex = s.digitCount;
            break;
        case ',': s.thousands = true; break;
        case 'e':
        case 'E':
            if (i + 1 < n && (text[i + 1] == QLatin1Char('+') || text[i + 1] == QLatin1Char('-'))) {
                // The zeros after the sign belong to the exponent and must not count as digit
                // placeholders: "0.00E+00" has three. An E without a sign behind it is literal
                // text.
                s.scientific = true;
                i += 2;
                while (i < n && text[i] == QLatin1Char('0'))
                    ++i;
                // Steps back because the loop's own increment follows.
                --i;
            }
            break;
        case '\'':
        case '"': {
            const QChar quote = ch;
            ++i;
            while (i < n && text[i] != quote)
                ++i;
            break;
        }
        default: break;
        }
    }
    if (decimalIndex == -1)
        decimalIndex = s.digitCount;
    s.decimalIndex = decimalIndex;
    s.minFraction = qMax(0, lastZero - decimalIndex);
    s.minInteger = qMax(0, decimalIndex - firstZero);
    return s;
}

QString WriteSection(const Section& s, const Decimal& d, bool minus, const TFormatSettings& fs)
{
    QString integer;  // digits before the point, at least minInteger of them
    QString fraction; // digits after it
    int exponent = 0;
    if (s.scientific) {
        // Takes as many digits before the point as the picture has integer places and corrects the
        // exponent by them. 1234.5 in "0.00E+00" arrives as "123" with exponent 4, so the integer
        // part is "1", the fraction "23" and the exponent 3, giving 1.23E+03.
        if (!d.IsZero()) {
            const QString digits = d.digits + Zeros(s.decimalIndex - int(d.digits.size()));
            integer = digits.left(s.decimalIndex);
            fraction = digits.mid(s.decimalIndex);
            exponent = d.exponent - s.decimalIndex;
        }
        if (d.IsZero() || integer.size() < s.minInteger)
            integer = Zeros(s.minInteger - int(integer.size())) + integer;
    } else {
        // A value below 1 leaves the integer part empty, so that "#.00" writes 0.5 as .50; a '0'
        // before the point fills it through minInteger.
        if (d.exponent > 0) {
            integer = d.digits.left(d.exponent) + Zeros(d.exponent - int(d.digits.size()));
            fraction = d.digits.mid(d.exponent);
        } else if (!d.IsZero()) {
            fraction = Zeros(-d.exponent) + d.digits;
        }
        integer = Zeros(s.minInteger - int(integer.size())) + integer;
    }
    fraction += Zeros(s.minFraction - int(fraction.size()));

    const QChar separator = s.thousands && !s.scientific ? fs.ThousandSeparator : QChar();
    const int intCount = int(integer.size());
    // Writes nothing for a place the number does not reach, which is how '#' stays empty. The
    // separator follows places 4, 7 and so on, provided the picture had a comma.
    auto putPlace = [&](QString& out, int place) { // place counts from the point, 1-based
        if (place > intCount)
            return;
        out += integer[intCount - place];
        if (!separator.isNull() && place > 1 && (place - 1) % 3 == 0)
            out += separator;
    };

    QString out = minus ? QStringLiteral("-") : QString();
    int placeholder = 0;
    const QString& text = s.text;
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar ch = text[i];
        switch (ch.unicode()) {
        case '0':
        case '#': {
            // Keeps large numbers whole: 1234567.891 in "#,##0.00" has seven integer digits for
            // four placeholders, so places 7 to 5 are written here and the rest follow one by one,
            // giving 1,234,567.89.
            if (placeholder == 0) {
                // Digits beyond the picture's integer places all go to its first placeholder.
                for (int place = intCount; place > s.decimalIndex; --place)
                    putPlace(out, place);
            }
            if (placeholder < s.decimalIndex) {
                putPlace(out, s.decimalIndex - placeholder);
            } else {
                const int j = placeholder - s.decimalIndex;
                // The decimal separator is written together with the first decimal and not at the
                // picture's '.', so "0.##" shows 5 without a dangling point.
                if (j < fraction.size()) {
                    if (j == 0)
                        out += fs.DecimalSeparator;
                    out += fraction[j];
                }
            }
            ++placeholder;
            break;
        }
        case '.':
        case ',': break;
        case '\'':
        case '"': {
            const QChar quote = ch;
            ++i;
            while (i < n && text[i] != quote)
                out += text[i++];
            break;
        }
        case 'e':
        case 'E':
            if (s.scientific && i + 1 < n && (text[i + 1] == QLatin1Char('+') || text[i + 1] == QLatin1Char('-'))) {
                const bool plus = text[i + 1] == QLatin1Char('+');
                i += 2;
                int zeros = 0;
                while (i < n && text[i] == QLatin1Char('0')) {
                    ++zeros;
                    ++i;
                }
                --i;
                out += ch;
                // A negative exponent shows its minus with either "E+" or "E-"; a plus appears for
                // "E+" alone. The zeros counted above set the minimum width, at most four.
                if (exponent < 0)
                    out += QLatin1Char('-');
                else if (plus)
                    out += QLatin1Char('+');
                out += QString::number(std::abs(exponent)).rightJustified(qMin(zeros, 4), QLatin1Char('0'));
                break;
            }
            out += ch;
            break;
        default: out += ch; break;
        }
    }
    return out;
}

// FloatToTextFmt: the picture's sections over a source of digits of the value.
QString WritePicture(const QString& picture, int sign, const DecimalSource& source, const DecimalSource& zeroSource,
                     const TFormatSettings& fs, const std::function<QString()>& general)
{
    if (picture.isEmpty())
        return general();
    const QStringList sections = SplitSections(picture);
    auto sectionText = [&](int index) { return index < sections.size() ? sections.at(index) : QString(); };
    // Sections stand for positive, negative and zero values in that order; a missing or empty one
    // falls back to the first.
    int index = sign > 0 ? 0 : (sign < 0 ? 1 : 2);
    if (sectionText(index).isEmpty())
        index = 0;
    if (sectionText(index).isEmpty())
        return general();
    Section section = ScanSection(sectionText(index));
    // A scientific section rounds to its number of placeholders. A plain one takes up to 18 digits
    // and rounds at its last decimal placeholder.
    auto digitsFor = [&](const Section& s, const DecimalSource& src) {
        return s.scientific ? src(s.digitCount, AllDecimals) : src(18, s.digitCount - s.decimalIndex);
    };
    Decimal d = digitsFor(section, source);
    if (d.special)
        return d.text;
    // More integer places than the 18 digits asked for cannot be filled, so such a value is
    // written in general format.
    if (!section.scientific && d.exponent > 18)
        return general();
    // The section was chosen by the sign before rounding, so it is chosen again here: -0.001 with
    // "0.00;(0.00)" rounds to zero in the second section and is then written by the first as 0.00.
    if (d.IsZero() && index != 2) {
        // A value that shows as zero is written as zero.
        index = sectionText(2).isEmpty() ? 0 : 2;
        // An empty first section means general formatting, here as everywhere.
        if (sectionText(index).isEmpty())
            return general();
        section = ScanSection(sectionText(index));
        d = digitsFor(section, zeroSource);
    }
    // A negative section brings its own marks, so the minus is added with the first section alone:
    // -5 gives (5.00) with "0.00;(0.00)" and -5.00 with "0.00".
    const bool minus = d.negative && index == 0;
    return WriteSection(section, d, minus, fs);
}

[[noreturn]] void InvalidFloat(const QString& text)
{
    throw EConvertError(QStringLiteral("'%1' is not a valid floating point value").arg(text));
}

// Splits a Delphi number text into its digits, the place of the point among them and the
// exponent; blanks around are allowed, thousand separators are not.
bool ReadNumber(const QString& text, QChar decimalSeparator, bool& negative, QString& digits, int& pointAt,
                int& exponent)
{
    // For "-1.25e3" the results are negative set, digits "125", pointAt 1 and exponent 3, to be
    // read as 0.125 × 10^(1 + 3). On failure the output arguments may be partly filled and must
    // not be used.
    qsizetype i = 0;
    qsizetype n = text.size();
    while (i < n && text[i] == QLatin1Char(' '))
        ++i;
    while (n > i && text[n - 1] == QLatin1Char(' '))
        --n;
    negative = false;
    if (i < n && (text[i] == QLatin1Char('+') || text[i] == QLatin1Char('-')))
        negative = text[i++] == QLatin1Char('-');
    digits.clear();
    pointAt = -1;
    auto isDigit = [&](qsizetype k) { return text[k].unicode() >= '0' && text[k].unicode() <= '9'; };
    while (i < n) {
        if (isDigit(i)) {
            digits += text[i++];
        } else if (text[i] == decimalSeparator && pointAt < 0) {
            pointAt = int(digits.size());
            ++i;
        } else {
            break;
        }
    }
    // Needs one digit on either side of the point, so ".5" and "5." pass while a lone point does
    // not. The texts NAN and INF that the writers produce are rejected here as well.
    if (digits.isEmpty())
        return false;
    if (pointAt < 0)
        pointAt = int(digits.size());
    exponent = 0;
    if (i < n && (text[i] == QLatin1Char('e') || text[i] == QLatin1Char('E'))) {
        ++i;
        bool negativeExponent = false;
        if (i < n && (text[i] == QLatin1Char('+') || text[i] == QLatin1Char('-')))
            negativeExponent = text[i++] == QLatin1Char('-');
        if (i >= n || !isDigit(i))
            return false;
        while (i < n && isDigit(i)) {
            // Stops growing at six digits so that a long exponent cannot overflow; the remaining
            // digits are still consumed.
            if (exponent < 100000)
                exponent = exponent * 10 + (text[i].unicode() - '0');
            ++i;
        }
        if (negativeExponent)
            exponent = -exponent;
    }
    return i == n;
}

[[noreturn]] void FormatError(const QString& format)
{
    throw EConvertError(QStringLiteral("Format '%1' invalid or incompatible with argument").arg(format));
}

// Bool and the floating types are not in the list, so Format refuses them for %d, %u, %x and for
// '*'.
bool IsIntegerArgument(const QVariant& v)
{
    switch (v.metaType().id()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::SChar:
    case QMetaType::UChar:
    case QMetaType::Char: return true;
    default: return false;
    }
}

bool IsWideInteger(const QVariant& v)
{
    const int id = v.metaType().id();
    return id == QMetaType::LongLong || id == QMetaType::ULongLong || id == QMetaType::Long || id == QMetaType::ULong;
}

} // namespace

QString FloatToStr(double value)
{
    return FloatToStr(value, FormatSettings());
}

QString FloatToStr(double value, const TFormatSettings& settings)
{
    // Fifteen digits hide the binary tail of a double, so 0.1 comes out as 0.1.
    return FloatToStrF(value, ffGeneral, 15, 0, settings);
}

QString FloatToStrF(double value, TFloatFormat format, int precision, int digits)
{
    return FloatToStrF(value, format, precision, digits, FormatSettings());
}

QString FloatToStrF(double value, TFloatFormat format, int precision, int digits, const TFormatSettings& settings)
{
    // Clamped before WriteFloat, because the writers compare the exponent with this same number to
    // choose the notation.
    precision = qBound(1, precision, 18);
    return WriteFloat([value](int p, int d) { return FloatDecimal(value, p, d); }, format, precision, digits, settings);
}

QString CurrToStr(Currency value)
{
    return CurrToStr(value, FormatSettings());
}

QString CurrToStr(Currency value, const TFormatSettings& settings)
{
    return CurrToStrF(value, ffGeneral, 0, settings);
}

QString CurrToStrF(Currency value, TFloatFormat format, int digits)
{
    return CurrToStrF(value, format, digits, FormatSettings());
}

QString CurrToStrF(Currency value, TFloatFormat format, int digits, const TFormatSettings& settings)
{
    // A Currency has at most 19 digits, with an exponent from -3 to 15, so ffGeneral at this
    // precision neither rounds it nor turns to exponent notation.
    return WriteFloat([value](int p, int d) { return CurrencyDecimal(value, p, d); }, format, 19, digits, settings);
}

QString FormatFloat(const QString& picture, double value)
{
    return FormatFloat(picture, value, FormatSettings());
}

QString FormatFloat(const QString& picture, double value, const TFormatSettings& settings)
{
    const int sign = value > 0 ? 1 : (value < 0 ? -1 : 0);
    // NaN is neither above nor below zero, so it is given the first section explicitly; the result
    // is NAN with any picture.
    return WritePicture(
        picture, std::isnan(value) ? 1 : sign, [value](int p, int d) { return FloatDecimal(value, p, d); },
        [](int p, int d) { return FloatDecimal(0, p, d); }, settings,
        [&] { return FloatToStrF(value, ffGeneral, 15, 0, settings); });
}

QString FormatCurr(const QString& picture, Currency value)
{
    return FormatCurr(picture, value, FormatSettings());
}

QString FormatCurr(const QString& picture, Currency value, const TFormatSettings& settings)
{
    const int sign = value.Raw() > 0 ? 1 : (value.Raw() < 0 ? -1 : 0);
    return WritePicture(
        picture, sign, [value](int p, int d) { return CurrencyDecimal(value, p, d); },
        [](int p, int d) { return CurrencyDecimal(Currency(), p, d); }, settings,
        [&] { return CurrToStr(value, settings); });
}

bool TryStrToFloat(const QString& text, double& value, const TFormatSettings& settings)
{
    bool negative;
    QString digits;
    int pointAt, exponent;
    if (!ReadNumber(text, settings.DecimalSeparator, negative, digits, pointAt, exponent))
        return false;
    // Rebuilds the number in the form strtod reads, free of the settings' separator: with ',' as
    // separator "12,5" becomes 0.125e2. The sign is applied afterwards.
    const QByteArray c =
        (QStringLiteral("0.") + digits + QLatin1Char('e') + QString::number(qint64(pointAt) + exponent)).toLatin1();
    const double result = std::strtod(c.constData(), nullptr);
    // Too large a number fails and leaves value untouched. One too small for a double is accepted
    // as what strtod returns for it.
    if (std::isinf(result))
        return false;
    value = negative ? -result : result;
    return true;
}

bool TryStrToFloat(const QString& text, double& value)
{
    return TryStrToFloat(text, value, FormatSettings());
}

double StrToFloat(const QString& text, const TFormatSettings& settings)
{
    double value = 0;
    if (!TryStrToFloat(text, value, settings))
        InvalidFloat(text);
    return value;
}

double StrToFloat(const QString& text)
{
    return StrToFloat(text, FormatSettings());
}

double StrToFloatDef(const QString& text, double defaultValue)
{
    double value = 0;
    return TryStrToFloat(text, value) ? value : defaultValue;
}

bool TryStrToCurr(const QString& text, Currency& value, const TFormatSettings& settings)
{
    bool negative;
    QString digits;
    int pointAt, exponent;
    if (!ReadNumber(text, settings.DecimalSeparator, negative, digits, pointAt, exponent))
        return false;
    // The point's place after applying the exponent. The limit keeps a huge exponent from building
    // a huge string of zeros below.
    const int point = pointAt + exponent;
    if (point > 40)
        return false;
    QString plain;
    // Writes the exponent out, so that the digits reach Currency::TryParse as text without passing
    // through a double. "1.5e-2" has point -1 and becomes 0.015; "1.5e3" has point 4 and becomes
    // 1500.
    if (point <= 0)
        plain = QStringLiteral("0.") + Zeros(qMin(-point, 40)) + digits;
    else if (point >= digits.size())
        plain = digits + Zeros(point - int(digits.size()));
    else
        plain = digits.left(point) + QLatin1Char('.') + digits.mid(point);
    if (negative)
        plain.prepend(QLatin1Char('-'));
    return Currency::TryParse(plain, value);
}

bool TryStrToCurr(const QString& text, Currency& value)
{
    return TryStrToCurr(text, value, FormatSettings());
}

Currency StrToCurr(const QString& text, const TFormatSettings& settings)
{
    Currency value;
    if (!TryStrToCurr(text, value, settings))
        InvalidFloat(text);
    return value;
}

Currency StrToCurr(const QString& text)
{
    return StrToCurr(text, FormatSettings());
}

Currency StrToCurrDef(const QString& text, Currency defaultValue)
{
    Currency value;
    return TryStrToCurr(text, value) ? value : defaultValue;
}

QString Format(const QString& format, const QVariantList& args)
{
    return Format(format, args, FormatSettings());
}

QString Format(const QString& format, const QVariantList& args, const TFormatSettings& settings)
{
    QString out;
    qsizetype i = 0;
    const qsizetype n = format.size();
    // The argument to take next, shared by values and '*' numbers: "%*d" uses one argument for the
    // width and the following one for the value.
    int next = 0;
    auto isDigit = [&](qsizetype k) { return k < n && format[k].unicode() >= '0' && format[k].unicode() <= '9'; };
    auto argument = [&](int index) -> const QVariant& {
        if (index < 0 || index >= args.size())
            throw EConvertError(QStringLiteral("No argument for format '%1'").arg(format));
        return args.at(index);
    };
    // A number written in the specifier, or '*' for the next argument; -1 when absent.
    auto number = [&]() {
        if (i < n && format[i] == QLatin1Char('*')) {
            ++i;
            const QVariant& v = argument(next++);
            if (!IsIntegerArgument(v))
                FormatError(format);
            return int(v.toLongLong());
        }
        if (!isDigit(i))
            return -1;
        int value = 0;
        while (isDigit(i)) {
            // The cap keeps the multiplication within int however many digits are written.
            value = qMin(value * 10 + (format[i].unicode() - '0'), 1 << 20);
            ++i;
        }
        return value;
    };
    while (i < n) {
        const QChar ch = format[i++];
        if (ch != QLatin1Char('%')) {
            out += ch;
            continue;
        }
        if (i < n && format[i] == QLatin1Char('%')) {
            out += QLatin1Char('%');
            ++i;
            continue;
        }
        // This number is an argument index if a colon follows and the width otherwise. An index
        // moves next for good: "%1:s %s" takes arguments 1 and 2, counted from 0.
        int first = number();
        if (i < n && format[i] == QLatin1Char(':')) {
            ++i;
            next = qMax(first, 0);
            first = -1;
        }
        bool left = false;
        if (i < n && format[i] == QLatin1Char('-')) {
            left = true;
            ++i;
        }
        // The number was already read as the width unless an index or a '-' came first; "%-8d"
        // reads its 8 here.
        const int width = first >= 0 ? first : number();
        int precision = -1;
        if (i < n && format[i] == QLatin1Char('.')) {
            ++i;
            precision = number();
            // A point without a number behind it means precision 0, unlike an absent point, which
            // leaves -1 and so the type's default.
            if (precision < 0)
                precision = 0;
        }
        if (i >= n)
            FormatError(format);
        const char16_t type = format[i++].toLower().unicode();
        QString text;
        switch (type) {
        case 'd':
        case 'u':
        case 'x': {
            const QVariant& v = argument(next++);
            if (!IsIntegerArgument(v))
                FormatError(format);
            const bool wide = IsWideInteger(v);
            QString digits;
            bool negative = false;
            // Unsigned 64-bit values take their own path, since those above the qint64 range would
            // turn negative in the other.
            if (v.metaType().id() == QMetaType::ULongLong || v.metaType().id() == QMetaType::ULong) {
                const qulonglong u = v.toULongLong();
                digits = QString::number(u, type == 'x' ? 16 : 10);
            } else {
                const qint64 s = v.toLongLong();
                if (type == 'd') {
                    negative = s < 0;
                    digits = QString::number(negative ? 0 - quint64(s) : quint64(s));
                } else {
                    // Narrower arguments are cut to 32 bits, so that -1 as an int gives FFFFFFFF
                    // for %x and as a 64-bit integer sixteen F's.
                    const quint64 u = wide ? quint64(s) : quint64(quint32(qint32(s)));
                    digits = QString::number(u, type == 'x' ? 16 : 10);
                }
            }
            if (type == 'x')
                digits = digits.toUpper();
            // For integers the precision is the least number of digits, and the sign comes on top:
            // "%.4d" writes -7 as -0007.
            if (precision > digits.size())
                digits = Zeros(precision - int(digits.size())) + digits;
            text = negative ? QLatin1Char('-') + digits : digits;
            break;
        }
        case 'e':
        case 'f':
        case 'g':
        case 'n':
        case 'm': {
            const QVariant& v = argument(next++);
            const int id = v.metaType().id();
            TFloatFormat ff = ffGeneral;
            int p = 0, d = 0;
            // p is the number of significant digits. d is the number of decimals for f, n and m,
            // and the least number of exponent digits for e and g.
            switch (type) {
            case 'e':
                ff = ffExponent;
                p = precision < 0 ? 15 : precision;
                d = 3;
                break;
            case 'f':
                ff = ffFixed;
                p = 18;
                d = precision < 0 ? 2 : precision;
                break;
            case 'g':
                ff = ffGeneral;
                p = precision < 0 ? 15 : precision;
                d = 3;
                break;
            case 'n':
                ff = ffNumber;
                p = 18;
                d = precision < 0 ? 2 : precision;
                break;
            default:
                ff = ffCurrency;
                p = 18;
                d = precision < 0 ? settings.CurrencyDecimals : precision;
                break;
            }
            p = qMin(p, 18);
            d = qMin(d, 18);
            // Currency keeps its exact digits instead of going through a double. The fixed formats
            // get all 19 digits, while e and g respect the precision asked for.
            if (id == qMetaTypeId<Currency>()) {
                const Currency c = v.value<Currency>();
                text = WriteFloat([c](int pp, int dd) { return CurrencyDecimal(c, pp, dd); }, ff,
                                  ff == ffExponent || ff == ffGeneral ? p : 19, d, settings);
            } else {
                double value = 0;
                // Integers are not converted for the floating types: an int given to %f raises the
                // format error.
                if (id == QMetaType::Double || id == QMetaType::Float)
                    value = v.toDouble();
                else if (id == qMetaTypeId<TDateTime>())
                    value = v.value<TDateTime>().Value();
                else
                    FormatError(format);
                text = FloatToStrF(value, ff, p, d, settings);
            }
            break;
        }
        case 's': {
            const QVariant& v = argument(next++);
            const int id = v.metaType().id();
            if (id != QMetaType::QString && id != QMetaType::QChar)
                FormatError(format);
            text = v.toString();
            // For strings the precision is the greatest length: "%.3s" writes "abcdef" as abc.
            if (precision >= 0 && precision < text.size())
                text.truncate(precision);
            break;
        }
        default: FormatError(format);
        }
        // The width is a minimum, so a longer text is never cut; blanks go to the left unless '-'
        // was given.
        if (width > text.size()) {
            const QString pad(width - text.size(), QLatin1Char(' '));
            text = left ? text + pad : pad + text;
        }
        out += text;
    }
    return out;
}
