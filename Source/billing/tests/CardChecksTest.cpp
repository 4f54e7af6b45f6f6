/*
 * Pins the card rules with tables of cases: masking, number checks by card type, expiry dates, and
 * the frame that edits month and year. The number tests set the type, then the number, then ask
 * for validity, because the type decides which prefixes are accepted. The status checks are handed
 * a fixed time, so they do not move with the clock.
 */
#include "Source/billing/CCardVer.h"
#include "Source/billing/fraCreditCardDates.h"
#include "Source/billing/uCreditCards.h"
#include "memtable/Field.h"
#include "memtable/kbmMemTable.h"
#include "vcl/DateTime.h"
#include "vcl/Exceptions.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QFocusEvent>

#include <gtest/gtest.h>

// Separators are dropped, four digits stay at each end and an x stands for each digit between:
// 123456789 has nine digits, so one x comes between 1234 and 6789. A bare 1234 is padded with
// twelve x to the length of a full number.
TEST(CardChecksTest, MaskingKeepsFirstAndLastFourDigits)
{
    const struct
    {
        const char* In;
        const char* Out;
    } cases[] = {
        {"4111 1111 1111 1111", "4111xxxxxxxx1111"},
        {"1234", "xxxxxxxxxxxx1234"},
        {"4111xxxxxxxx1111", "4111xxxxxxxx1111"}, // already masked
        {"12-34", ""},                            // four digits in five characters
        {"123456789", "1234x6789"},
        // Five to eight digits: too few to show both ends, only the last four show.
        {"12345", "x2345"},
        {"123-456", "xx3456"},
        {"1234567", "xxx4567"},
        {"12345678", "xxxx5678"},
        {"x2345", "x2345"}, // masked once, not again
        {"", ""},
    };
    for (const auto& c : cases) {
        QString number = QString::fromLatin1(c.In), masked;
        TCreditCardManager::MaskCardNumber(number, masked);
        EXPECT_EQ(masked, QString::fromLatin1(c.Out)) << c.In;
        EXPECT_EQ(number, masked) << "the number is masked in place too";
    }
}

// 411111111117 has a matching check digit (doubling every second digit from the right gives a sum
// of 30), so its length is what makes it fail. For 4111111111111112 the sum is 31, not a multiple
// of 10.
TEST(CardChecksTest, NumbersAreCheckedByDigitsPrefixAndCheckDigit)
{
    const struct
    {
        const char* Number;
        const char* Type;
        bool Known;
        bool Valid;
    } cases[] = {
        {"4111 1111 1111 1111", "visa", true, true},    {"4111 1111 1111 1111", "AMEX", true, false}, // prefix
        {"4111-1111-1111-1112", "VISA", true, false},                                                 // check digit
        {"411111111117", "VISA", true, false},   // twelve digits, check digit right
        {"378282246310005", "AMEX", true, true}, // 15 digits padded, prefix 37 kept
        {"30569309025904", "Diners Club", true, true},  {"5555555555554444", "MASTERCARD", true, true},
        {"4111111111111111", "GIFT CARD", false, true}, // no prefix rule
    };
    for (const auto& c : cases) {
        TCreditCardVerify verify;
        // SetCardType returns false for a type it has no rule for, yet the number is still
        // checked, only without a prefix. That is why GIFT CARD is unknown and valid.
        EXPECT_EQ(verify.SetCardType(QString::fromLatin1(c.Type)), c.Known) << c.Type;
        verify.CardNumber = QString::fromLatin1(c.Number);
        EXPECT_EQ(verify.IsNumberValid(), c.Valid) << c.Number << " " << c.Type;
    }
    TCreditCardVerify diners;
    diners.SetCardType(QStringLiteral("Diners Club"));
    EXPECT_EQ(diners.CardType(), TCreditCardVerify::ctDiners);
    EXPECT_FALSE(TCreditCardVerify::CheckDigitIsValid(QStringLiteral("41111a11")));
}

// Numbers whose check digit holds, in the ranges the card networks issue today and just
// outside them.
TEST(CardChecksTest, TodaysIssuerRangesAreKnown)
{
    // Rows sit on both sides of a limit: MasterCard takes 2221 and 2720 but not 2220 or 2721,
    // Diners takes 3095 but not 3096, Discover takes 644 but not 643.
    const struct
    {
        const char* Number;
        const char* Type;
        bool Valid;
    } cases[] = {
        {"2221000000000009", "MASTERCARD", true},  {"2720000000000005", "MC", true},
        {"2223003122003222", "MASTER CARD", true}, {"2220000000000000", "MASTERCARD", false},
        {"2721000000000004", "MASTERCARD", false}, {"6440000000000005", "DISCOVER", true},
        {"6490000000000004", "DISCOVER", true},    {"6445644564456445", "DISCOVER", true},
        {"6430000000000007", "DISCOVER", false},   {"6011111111111117", "DISCOVER", true},
        {"38000000000006", "DINERS", true},        {"39000000000005", "DINERS CLUB", true},
        {"30950000000000", "DINERS", true},        {"30960000000009", "DINERS", false},
        {"36227206271667", "DINERS", true},        {"3530000000000003", "DINERS", false}, // 35 is JCB's
        {"3530000000000003", "JCB", true},         {"3566002020360505", "JCB", true},
        {"213100000000001", "JCB", true},          {"283100000000006", "JCB", false},
    };
    for (const auto& c : cases) {
        TCreditCardVerify verify;
        // Stops the test on an unknown name: without a prefix rule the rows marked true would pass
        // and prove nothing.
        ASSERT_TRUE(verify.SetCardType(QString::fromLatin1(c.Type))) << c.Type;
        verify.CardNumber = QString::fromLatin1(c.Number);
        EXPECT_EQ(verify.IsNumberValid(), c.Valid) << c.Number << " " << c.Type;
    }
}

// Zeros add up to 0, which satisfies the check digit sum, so an all-zero number needs a rule of
// its own. GIFT CARD has no prefix rule, so the prefix cannot be what refuses it.
TEST(CardChecksTest, OnlyAsciiDigitsAreCardDigitsAndZerosAreNoCard)
{
    const struct
    {
        const char16_t* Number;
        const char* Type;
    } cases[] = {
        {u"\uFF14\uFF11\uFF11\uFF11\uFF11\uFF11\uFF11\uFF11\uFF11\uFF11\uFF11\uFF11\uFF11\uFF11\uFF11\uFF11",
         "VISA"}, // full width
        {u"\u0664\u0661\u0661\u0661\u0661\u0661\u0661\u0661\u0661\u0661\u0661\u0661\u0661\u0661\u0661\u0661",
         "VISA"},                                             // Arabic-Indic
        {u"4111 1111 1111 \uFF11\uFF11\uFF11\uFF11", "VISA"}, // twelve ASCII digits left
        {u"0000 0000 0000 0000", "GIFT CARD"},
        {u"0000000000000", "GIFT CARD"},
    };
    for (const auto& c : cases) {
        TCreditCardVerify verify;
        verify.SetCardType(QString::fromLatin1(c.Type));
        verify.CardNumber = QString::fromUtf16(c.Number);
        EXPECT_FALSE(verify.IsNumberValid()) << qPrintable(verify.CardNumber);
    }
    EXPECT_FALSE(
        TCreditCardVerify::CheckDigitIsValid(QString::fromUtf16(u"\uFF14\uFF11\uFF11\uFF11\uFF11\uFF11\uFF11\uFF11"
                                                                u"\uFF11\uFF11\uFF11\uFF11\uFF11\uFF11\uFF11\uFF11")));
    // The same card in ASCII digits still passes.
    TCreditCardVerify visa;
    visa.SetCardType(QStringLiteral("VISA"));
    visa.CardNumber = QStringLiteral("4111111111111111");
    EXPECT_TRUE(visa.IsNumberValid());
}

// The last day follows from month and year: 02/2028 gives 29 February, 0226 gives the 28th.
// Two-digit years are read as 20xx, and a slash, a dash or no separator is accepted.
TEST(CardChecksTest, ExpiryIsTheLastSecondOfItsMonth)
{
    const struct
    {
        const char* Text;
        int Year, Month, Day;
    } cases[] = {
        {"12/26", 2026, 12, 31}, {"0226", 2026, 2, 28},  {"02/2028", 2028, 2, 29},
        {"4/27", 2027, 4, 30},   {"09-25", 2025, 9, 30},
    };
    for (const auto& c : cases) {
        TCreditCardVerify verify;
        verify.SetExpiryDate(QString::fromLatin1(c.Text));
        EXPECT_EQ(double(verify.ExpiryDate()), double(EncodeDateTime(c.Year, c.Month, c.Day, 23, 59, 59, 0))) << c.Text;
    }
    TCreditCardVerify invalid;
    EXPECT_THROW(invalid.SetExpiryDate(QStringLiteral("13/26")), EConvertError);
    // 2100 is no leap year and 2000 is one, as in the Gregorian calendar. 4000 is pinned as no
    // leap year, although the plain 400-year rule would make it one.
    EXPECT_FALSE(TCreditCardVerify::IsLeapYear(2100));
    EXPECT_TRUE(TCreditCardVerify::IsLeapYear(2000));
    EXPECT_FALSE(TCreditCardVerify::IsLeapYear(4000));
}

// An expiry of 05/2027 runs to 31 May 23:59:59, so midday on the 31st is valid and the following
// midnight, one second past the end, is expired.
TEST(CardChecksTest, ExpiryAndStartAgainstNow)
{
    const TDateTime now = EncodeDateTime(2027, 5, 31, 12, 0, 0, 0);
    TCreditCardVerify verify;
    verify.SetCardType(QStringLiteral("VISA"));
    verify.CardNumber = QStringLiteral("4111111111111111");
    verify.SetExpiryDate(QStringLiteral("05/2027"));
    EXPECT_EQ(verify.GetCardStatus(now), TCreditCardVerify::csValid);
    EXPECT_EQ(verify.GetCardStatus(EncodeDateTime(2027, 6, 1, 0, 0, 0, 0)), TCreditCardVerify::csExpired);
    verify.CardNumber = QStringLiteral("4111111111111112");
    EXPECT_EQ(verify.GetCardStatus(now), TCreditCardVerify::csInvalid) << "an invalid number before expiry";
    // A start of this month is valid from its first day, next month's is not.
    verify.SetExpiryDate(QStringLiteral("05/27"));
    // The start month is set through SetExpiryDate too, and the check looks at the beginning of
    // that month: on 31 May a start of 05/27 has begun and 06/27 has not.
    EXPECT_FALSE(verify.IsBeforeStartMonth(now));
    verify.SetExpiryDate(QStringLiteral("06/27"));
    EXPECT_TRUE(verify.IsBeforeStartMonth(now));
}

// SplitMonthYear cuts the text without checking the month: 2026 is read as month 20 and year 26,
// and a one-digit month stays unpadded. Padding happens when the box loses focus. Three digits
// without a slash give two empty parts.
TEST(CardChecksTest, DateFrameReadsOlderFormsAndPadsTypedParts)
{
    const struct
    {
        const char* Text;
        const char* Month;
        const char* Year;
    } cases[] = {
        {"0226", "02", "2026"},    {"2/26", "2", "2026"},  {"02/26", "02", "2026"},
        {"02/2028", "02", "2028"}, {"2026", "20", "2026"}, {"123", "", ""},
    };
    for (const auto& c : cases) {
        QString month, year;
        TframeCreditCardDates::SplitMonthYear(QString::fromLatin1(c.Text), month, year);
        EXPECT_EQ(month, QString::fromLatin1(c.Month)) << c.Text;
        EXPECT_EQ(year, QString::fromLatin1(c.Year)) << c.Text;
    }
    TkbmMemTable card;
    card.FieldDefs().Add(QStringLiteral("EXPIRY_DATE"), ftString, 10);
    card.Open();
    card.Append();
    TframeCreditCardDates frame;
    frame.SetField(&card, QStringLiteral("EXPIRY_DATE"));
    frame.SetMode(2);
    frame.cbMonth->setCurrentText(QStringLiteral("7"));
    // Sending the event directly stands in for the user leaving the box, so no window has to be
    // shown or focused.
    QFocusEvent out(QEvent::FocusOut);
    QCoreApplication::sendEvent(frame.cbMonth, &out);
    EXPECT_EQ(frame.cbMonth->currentText(), QStringLiteral("07"));
    frame.cbYear->setCurrentText(QStringLiteral("31"));
    QCoreApplication::sendEvent(frame.cbYear, &out);
    EXPECT_EQ(card.FieldByName(QStringLiteral("EXPIRY_DATE"))->AsString(), QStringLiteral("07/2031"));
    EXPECT_TRUE(frame.IsComplete());
    EXPECT_TRUE(frame.IsDateValid());
}
