/*
 * Checks a payment card by its digits, its named type and its expiry. A type name selects a row of
 * a rule table, and the number must then start with one of that row's prefixes and pass the check
 * digit; with no known type the prefix test is skipped. Expiry texts are split into month and year
 * and stored as the last second of that month, which the date checks compare with a given time.
 */
#include "Source/billing/CCardVer.h"

#include "vcl/Exceptions.h"

#include <QHash>

namespace {

// A prefix "2221-2720" is a range: the number's first digits, as many as the bounds have,
// lie between them.
struct TCardRule
{
    QStringList Names;
    QStringList Prefixes;
};

// The networks' issuer ranges as they stand today (MasterCard's 2-series, Discover's 644-649,
// Diners 38/39/3095, JCB's 2131 and 35).
const QList<TCardRule>& Rules()
{
    // The row order is the TCardType numbering: SetCardType stores the index and IsNumberValid
    // reads the row back by it. Names are in upper case to match the converted input.
    static const QList<TCardRule> rules = {
        {{"AMEX", "AMERICAN EXPRESS", "OPTIMA"}, {"34", "37"}},
        {{"VISA"}, {"4"}},
        {{"MASTER CARD", "MASTERCARD", "MC", "EUROCARD"}, {"51-55", "2221-2720"}},
        {{"DISCOVER", "NOVOUS"}, {"6011", "644-649", "65"}},
        {{"MAESTRO"}, {"5020", "5038", "6304", "6759"}},
        {{"DINERS", "DINERS CLUB"}, {"36", "300-305", "3095", "38", "39"}},
        {{"SOLO"}, {"6334", "6767"}},
        {{"VISA ELECTRON", "ELECTRON"}, {"417500", "4917", "4913"}},
        {{"SWITCH"}, {"4903", "4905", "4911", "4936", "6333", "6759", "564182", "633110"}},
        {{"JCB"}, {"1800", "2131", "35"}},
    };
    return rules;
}

bool HasPrefix(const QString& ADigits, const QString& APrefix)
{
    const qsizetype dash = APrefix.indexOf(u'-');
    if (dash < 0)
        return ADigits.startsWith(APrefix);
    const QString low = APrefix.left(dash), high = APrefix.mid(dash + 1);
    if (ADigits.size() < low.size())
        return false;
    // Equal lengths let text comparison stand in for numeric: with "2221-2720" the head "2500"
    // matches and "2721" does not. Both bounds therefore need the same number of digits.
    const QString head = ADigits.left(low.size());
    return head >= low && head <= high;
}

bool IsAsciiDigit(QChar c)
{
    return c >= u'0' && c <= u'9';
}

// Only ASCII digits are card digits: other scripts' digits are dropped like any other sign.
QString DigitsOf(const QString& AText)
{
    QString digits;
    for (QChar c : AText)
        if (IsAsciiDigit(c))
            digits += c;
    return digits;
}

int PartAsNumber(const QString& APart)
{
    bool ok = false;
    const int value = APart.trimmed().toInt(&ok);
    return ok ? value : 1;
}

} // namespace

bool TCreditCardVerify::SetCardType(const QString& AName)
{
    const QString name = AName.trimmed().toUpper();
    const QList<TCardRule>& rules = Rules();
    for (int i = 0; i < rules.size(); ++i)
        if (rules[i].Names.contains(name)) {
            m_cardType = i;
            return true;
        }
    m_cardType = ctUnknown;
    return false;
}

void TCreditCardVerify::SplitCardDateText(const QString& AText, QString& AMonth, QString& AYear)
{
    AMonth.clear();
    AYear.clear();
    switch (AText.size()) {
    case 4:
        // "1/27" is split at the slash into 1 and 27, while "0127" is cut after two characters.
        if (const qsizetype slash = AText.indexOf(u'/'); slash >= 0) {
            AMonth = AText.left(slash);
            AYear = AText.mid(slash + 1);
        } else {
            AMonth = AText.left(2);
            AYear = AText.mid(2, 2);
        }
        break;
    case 5:
        // The character at index 2 is skipped unread, so any separator will do.
        AMonth = AText.left(2);
        AYear = AText.mid(3, 2);
        break;
    case 7:
        AMonth = AText.left(2);
        AYear = AText.mid(3, 4);
        break;
    default: break;
    }
}

void TCreditCardVerify::SplitCardDate(const QString& AText, int& AMonth, int& AYear)
{
    QString month, year;
    SplitCardDateText(AText, month, year);
    AMonth = PartAsNumber(month);
    // Of a four-digit year only the last two digits count.
    AYear = PartAsNumber(year.right(2));
}

bool TCreditCardVerify::IsLeapYear(int AYear)
{
    if (AYear % 4000 == 0)
        return false;
    if (AYear % 100 == 0)
        return AYear % 400 == 0;
    return AYear % 4 == 0;
}

void TCreditCardVerify::SetExpiryDate(const QString& AText)
{
    int month = 1, year = 1;
    // Text that cannot be split gives month 1 and year 1, which ends up as 31 January 2001 and not
    // as an error.
    SplitCardDate(AText, month, year);
    SetExpiryMonthYear(month, year);
}

void TCreditCardVerify::SetExpiryMonthYear(int AMonth, int AYear)
{
    if (AYear < 100)
        AYear += 2000;
    // Has to precede the day table, which the month indexes.
    if (AMonth < 1 || AMonth > 12)
        throw EConvertError(QStringLiteral("Invalid month %1").arg(AMonth));
    static const int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    const int last = AMonth == 2 && IsLeapYear(AYear) ? 29 : days[AMonth - 1];
    m_expiry = EncodeDateTime(AYear, AMonth, last, 23, 59, 59, 0);
}

bool TCreditCardVerify::CheckDigitIsValid(const QString& ADigits)
{
    if (ADigits.isEmpty())
        return false;
    int sum = 0;
    // Starts at the digit before the last and doubles every other one, adding the digits of each
    // product. "4242" gives 8 + 2 + 8 = 18, so the last digit must be 2; the outer modulo below
    // turns 10 into 0 for a sum such as 20.
    bool doubled = true;
    for (qsizetype i = ADigits.size() - 2; i >= 0; --i) {
        if (!IsAsciiDigit(ADigits[i]))
            return false;
        const int d = ADigits[i].digitValue();
        sum += doubled ? (d * 2) / 10 + (d * 2) % 10 : d;
        doubled = !doubled;
    }
    const QChar last = ADigits.back();
    return IsAsciiDigit(last) && last.digitValue() == (10 - sum % 10) % 10;
}

bool TCreditCardVerify::IsNumberValid() const
{
    QString digits = DigitsOf(CardNumber);
    if (digits.size() < 13)
        return false;
    // The padding zeros add nothing to the check sum, and the prefix test below leaves them out.
    if (digits.size() < 16)
        digits = QString(16 - digits.size(), u'0') + digits;
    qsizetype first = 0;
    while (first < digits.size() && digits[first] == u'0')
        ++first;
    // All zeros pass the check digit but are no card.
    if (first == digits.size())
        return false;
    // ctUnknown lies one past the last table row and must not be used as an index.
    if (m_cardType != ctUnknown) {
        const QString significant = digits.mid(first);
        bool prefixed = false;
        for (const QString& prefix : Rules()[m_cardType].Prefixes)
            prefixed = prefixed || HasPrefix(significant, prefix);
        if (!prefixed)
            return false;
    }
    return CheckDigitIsValid(digits);
}

int TCreditCardVerify::GetCardStatus(TDateTime ANow) const
{
    // The number is judged first, so a wrong number with a past date is reported as invalid, not
    // as expired.
    if (IsNumberInvalid())
        return csInvalid;
    return GetExpiryStatus(ANow);
}

bool TCreditCardVerify::IsBeforeStartMonth(TDateTime ANow) const
{
    int year = 0, month = 0, day = 0;
    // Only the year and month of the stored date count: 31 March 2027 is compared as 1 March 2027.
    DecodeDate(m_expiry, year, month, day);
    return !(ANow > EncodeDate(year, month, 1));
}
