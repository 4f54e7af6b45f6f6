/*
 * Checks how QVariant values stand in for Delphi variants: the kind each one reports, its
 * conversions, the errors raised, array bounds and equality. Tables of values run through VarType,
 * the VarAs functions and VarToStr, and a helper compares the error text where the source and
 * target kinds matter. Null and Unassigned are kept apart: converting Null to another kind raises,
 * while Unassigned gives zero or an empty string. The last test changes the shared format settings
 * and has to put them back.
 */
#include "vcl/DateTimeFormat.h"
#include "vcl/Exceptions.h"
#include "vcl/Variants.h"

#include <gtest/gtest.h>

#include <QSize>

#include <functional>

namespace {

// Catches cast errors alone. Any other exception passes through to the test framework, which
// reports it as a failure of the test.
void ExpectCastError(const std::function<void()>& call, const QString& message)
{
    try {
        call();
        ADD_FAILURE() << "no error, expected " << message.toStdString();
    } catch (const EVariantTypeCastError& e) {
        EXPECT_EQ(e.Message(), message);
    }
}

} // namespace

TEST(Variants, KindsStayApart)
{
    struct Case
    {
        QVariant value;
        int type;
        const char* text;
    };
    // The repeated 7 shows that the kind comes from how a value was made, not from its size. An
    // array kind is varArray combined with the element kind, and a QByteArray counts as an array
    // of bytes.
    const Case cases[] = {
        {Unassigned(), varEmpty, "Empty"},
        {Null(), varNull, "Null"},
        {VarFromByte(7), varByte, "Byte"},
        {VarFromSmallint(7), varSmallint, "Smallint"},
        {QVariant(7), varInteger, "Integer"},
        {QVariant(qlonglong(7)), varInt64, "Int64"},
        {QVariant(7.5), varDouble, "Double"},
        {VarFromCurrency(Currency(7.5)), varCurrency, "Currency"},
        {VarFromDateTime(7.5), varDate, "Date"},
        {QVariant(QStringLiteral("7")), varUString, "UnicodeString"},
        {QVariant(true), varBoolean, "Boolean"},
        {VarArrayOf({1, 2}), varArray | varVariant, "Array Variant"},
        {QVariant(QByteArray("ab")), varArray | varByte, "Array Byte"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(VarType(c.value), c.type) << c.text;
        EXPECT_EQ(VarTypeAsText(VarType(c.value)), QLatin1String(c.text));
    }
    EXPECT_TRUE(VarIsNull(Null()));
    EXPECT_FALSE(VarIsNull(Unassigned()));
    EXPECT_TRUE(VarIsEmpty(Unassigned()));
    EXPECT_FALSE(VarIsEmpty(Null()));
    EXPECT_TRUE(VarIsNumeric(VarFromCurrency(Currency(1))));
    // A boolean is ordinal but not numeric, and a date counts as a float.
    EXPECT_FALSE(VarIsNumeric(QVariant(true)));
    EXPECT_TRUE(VarIsOrdinal(QVariant(true)));
    EXPECT_TRUE(VarIsFloat(VarFromDateTime(1)));
    EXPECT_TRUE(VarIsStr(QVariant(QStringLiteral("x"))));
    // A Qt type with no matching variant kind raises instead of being given some nearby kind.
    EXPECT_THROW(VarType(QVariant(QSize(1, 2))), EVariantTypeCastError);
}

TEST(Variants, NullRaisesWhereUnassignedGivesZero)
{
    EXPECT_EQ(VarAsInteger(Unassigned()), 0);
    EXPECT_EQ(VarAsDouble(Unassigned()), 0.0);
    EXPECT_EQ(VarAsString(Unassigned()), QString());
    EXPECT_FALSE(VarAsBoolean(Unassigned()));
    EXPECT_EQ(VarAsCurrency(Unassigned()), Currency());
    // VarToStr accepts Null and gives an empty string, whereas VarAsString raises for it further
    // down.
    EXPECT_EQ(VarToStr(Null()), QString());
    EXPECT_EQ(VarToStr(Unassigned()), QString());
    EXPECT_EQ(VarToStrDef(Null(), QStringLiteral("-")), QStringLiteral("-"));
    // The %1 stays open here; each call below fills in its own target kind.
    const QString prefix = QStringLiteral("Could not convert variant of type (Null) into type (%1)");
    ExpectCastError([] { VarAsInteger(Null()); }, prefix.arg(QLatin1String("Integer")));
    ExpectCastError([] { VarAsInt64(Null()); }, prefix.arg(QLatin1String("Int64")));
    ExpectCastError([] { VarAsDouble(Null()); }, prefix.arg(QLatin1String("Double")));
    ExpectCastError([] { VarAsCurrency(Null()); }, prefix.arg(QLatin1String("Currency")));
    ExpectCastError([] { VarAsDateTime(Null()); }, prefix.arg(QLatin1String("Date")));
    ExpectCastError([] { VarAsBoolean(Null()); }, prefix.arg(QLatin1String("Boolean")));
    ExpectCastError([] { VarAsString(Null()); }, prefix.arg(QLatin1String("UnicodeString")));
    ExpectCastError([] { VarAsType(Null(), varInteger); }, prefix.arg(QLatin1String("Integer")));
    // Asking for Null itself needs no conversion, so it does not raise.
    EXPECT_TRUE(VarIsNull(VarAsType(Null(), varNull)));
}

TEST(Variants, ConversionsAsDelphiMakesThem)
{
    struct Case
    {
        QVariant value;
        int asInteger;
        double asDouble;
        const char* asString;
    };
    // Halves round to the even neighbour, so 2.5 gives 2 and 3.5 gives 4, and currency and text
    // follow the same rule. True is -1 as a number. The sum of 0.1 and 0.2 is slightly off 0.3 in
    // binary, yet its text must be "0.3", so the text shows fewer digits than the double holds.
    const Case cases[] = {
        {QVariant(true), -1, -1, "True"},
        {QVariant(false), 0, 0, "False"},
        {QVariant(2.5), 2, 2.5, "2.5"}, // halves to even
        {QVariant(3.5), 4, 3.5, "3.5"},
        {QVariant(-2.5), -2, -2.5, "-2.5"},
        {VarFromCurrency(Currency(2.5)), 2, 2.5, "2.5"},
        {QVariant(QStringLiteral("42")), 42, 42, "42"},
        {QVariant(QStringLiteral("2.5")), 2, 2.5, "2.5"},
        {QVariant(QStringLiteral("true")), -1, -1, "true"},
        {VarFromByte(200), 200, 200, "200"},
        {QVariant(0.1 + 0.2), 0, 0.1 + 0.2, "0.3"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(VarAsInteger(c.value), c.asInteger) << c.asString;
        EXPECT_DOUBLE_EQ(VarAsDouble(c.value), c.asDouble) << c.asString;
        EXPECT_EQ(VarToStr(c.value), QLatin1String(c.asString));
    }
    EXPECT_EQ(VarToStr(VarFromDateTime(EncodeDate(2024, 3, 5))), DateTimeToStr(EncodeDate(2024, 3, 5)));
    // Raw() counts ten-thousandths, so 0.1 is 1000. The next value, 0.00015, is about 1.5 units
    // and must give 1, not 2.
    EXPECT_EQ(VarAsCurrency(QVariant(QStringLiteral("0.1"))).Raw(), 1000);
    EXPECT_EQ(VarAsCurrency(QVariant(0.00015)).Raw(), 1);
    // The text is read with the day first, making this 5 March. Day 0 is 30 December 1899, so the
    // date in the next check is day 1.
    EXPECT_EQ(VarAsDateTime(QVariant(QStringLiteral("05/03/2024"))).Value(), EncodeDate(2024, 3, 5).Value());
    EXPECT_EQ(VarAsDateTime(QVariant(QDate(1899, 12, 31))).Value(), 1.0);
    EXPECT_TRUE(VarAsBoolean(QVariant(QStringLiteral("-1"))));
    // Any value but zero is true. Going through an integer would lose this one, as 0.5 rounds to
    // 0.
    EXPECT_TRUE(VarAsBoolean(QVariant(0.5)));
    EXPECT_EQ(VarAsInt64(QVariant(qlonglong(1) << 40)), qlonglong(1) << 40);

    ExpectCastError([] { VarAsInteger(QVariant(QStringLiteral("abc"))); },
                    QStringLiteral("Could not convert variant of type (UnicodeString) into type (Integer)"));
    ExpectCastError([] { VarAsDouble(VarArrayOf({1})); },
                    QStringLiteral("Could not convert variant of type (Array Variant) into type (Double)"));
    // A value too large for the target raises instead of losing its upper bits; 300 as a byte is
    // refused in the same way.
    ExpectCastError([] { VarAsInteger(QVariant(qlonglong(1) << 40)); },
                    QStringLiteral("Could not convert variant of type (Int64) into type (Integer)"));
    ExpectCastError([] { VarAsType(QVariant(300), varByte); },
                    QStringLiteral("Could not convert variant of type (Integer) into type (Byte)"));
}

TEST(Variants, VarAsTypeMakesTheKind)
{
    struct Case
    {
        QVariant value;
        int type;
    };
    // The conversions run while this table is built, so one that raises ends the test before the
    // loop starts.
    const Case cases[] = {
        {VarAsType(QVariant(QStringLiteral("12")), varInteger), varInteger},
        {VarAsType(QVariant(12), varUString), varUString},
        {VarAsType(QVariant(12), varCurrency), varCurrency},
        {VarAsType(QVariant(12), varDate), varDate},
        {VarAsType(QVariant(12), varByte), varByte},
        {VarAsType(QVariant(12), varSmallint), varSmallint},
        {VarAsType(QVariant(1), varBoolean), varBoolean},
        {VarAsType(QVariant(1), varEmpty), varEmpty},
    };
    for (const Case& c : cases)
        EXPECT_EQ(VarType(c.value), c.type) << VarTypeAsText(c.type).toStdString();
    EXPECT_EQ(VarAsType(QVariant(12), varUString).toString(), QStringLiteral("12"));
}

TEST(Variants, ArraysAndByteArraysWithBounds)
{
    // Both bounds are inclusive, so 0 to 2 makes three elements, and variant elements start as
    // Unassigned.
    QVariant list = VarArrayCreate(0, 2, varVariant);
    EXPECT_EQ(VarArrayDimCount(list), 1);
    EXPECT_EQ(VarArrayLowBound(list), 0);
    EXPECT_EQ(VarArrayHighBound(list), 2);
    EXPECT_TRUE(VarIsEmpty(VarArrayGet(list, 1)));
    // The index comes last, after the value. The inner array is stored as a single element and
    // read back with two nested calls.
    VarArrayPut(list, VarArrayOf({QStringLiteral("inner")}), 1);
    EXPECT_EQ(VarArrayGet(VarArrayGet(list, 1), 0).toString(), QStringLiteral("inner"));
    EXPECT_THROW(VarArrayGet(list, 3), EVariantBadIndexError);
    EXPECT_THROW(VarArrayGet(list, -1), EVariantBadIndexError);
    // The second argument is the dimension, counted from 1, and this array has just one.
    EXPECT_THROW(VarArrayLowBound(list, 2), EVariantBadIndexError);

    QVariant bytes = VarArrayCreate(0, 3, varByte);
    EXPECT_EQ(VarType(bytes), varArray | varByte);
    EXPECT_EQ(VarArrayHighBound(bytes), 3);
    VarArrayPut(bytes, 255, 2);
    EXPECT_EQ(VarType(VarArrayGet(bytes, 2)), varByte);
    EXPECT_EQ(VarAsInteger(VarArrayGet(bytes, 2)), 255);
    // A value beyond 255 is a cast error, while a position beyond the high bound is an index
    // error, so the two can be caught separately.
    EXPECT_THROW(VarArrayPut(bytes, 256, 0), EVariantTypeCastError);
    EXPECT_THROW(VarArrayPut(bytes, 1, 4), EVariantBadIndexError);

    // A high bound one below the low bound makes an empty array.
    EXPECT_EQ(VarArrayHighBound(VarArrayCreate(0, -1, varVariant)), -1);
    EXPECT_EQ(VarArrayGet(VarArrayCreate(0, 0, varInteger), 0), QVariant(0));
    EXPECT_EQ(VarType(VarArrayGet(VarArrayCreate(0, 0, varUString), 0)), varUString);
    // A low bound of 1 is refused; the arrays created in these tests start at 0.
    EXPECT_THROW(VarArrayCreate(1, 3, varVariant), EVariantError);
    EXPECT_THROW(VarArrayHighBound(QVariant(1)), EVariantError);
    // The dimension count answers 0 for a value that is no array, so it can be asked before the
    // bounds, which raise.
    EXPECT_EQ(VarArrayDimCount(QVariant(1)), 0);
}

TEST(Variants, VarSameValue)
{
    struct Case
    {
        QVariant a, b;
        bool same;
    };
    // Null and Unassigned equal themselves but not each other, nor 0 or an empty string. Numbers
    // compare by value across kinds, and True equals -1. Strings compare with their case, and
    // arrays by their contents.
    const Case cases[] = {
        {Null(), Null(), true},
        {Unassigned(), Unassigned(), true},
        {Null(), Unassigned(), false},
        {Null(), QVariant(0), false},
        {Unassigned(), QVariant(QString()), false},
        {QVariant(1), QVariant(1.0), true},
        {QVariant(1), VarFromCurrency(Currency(1)), true},
        {QVariant(true), QVariant(-1), true},
        {QVariant(QStringLiteral("abc")), QVariant(QStringLiteral("abc")), true},
        {QVariant(QStringLiteral("abc")), QVariant(QStringLiteral("ABC")), false},
        {QVariant(QStringLiteral("1.5")), QVariant(1.5), true},
        {VarFromDateTime(45000), QVariant(45000), true},
        {VarArrayOf({1, QStringLiteral("x")}), VarArrayOf({1, QStringLiteral("x")}), true},
        {VarArrayOf({1}), VarArrayOf({2}), false},
        {QVariant(QByteArray("ab")), QVariant(QByteArray("ab")), true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(VarSameValue(c.a, c.b), c.same)
            << VarToStr(c.a).toStdString() << " ~ " << VarToStr(c.b).toStdString();
    // Text that is no number cannot be compared with a number: this raises instead of answering
    // false.
    EXPECT_THROW(VarSameValue(QVariant(QStringLiteral("abc")), QVariant(1)), EVariantTypeCastError);
}

TEST(Variants, ADateOfDayZeroIsATimeAloneAsText)
{
    // A copy of the settings, put back on the last line because other tests in the same process
    // read them. A failed EXPECT carries on and still reaches that line; an ASSERT would return
    // before it.
    const TFormatSettings saved = FormatSettings();
    ApplySystemDateTimeFormats();
    struct Case
    {
        QVariant value;
        const char* text;
    };
    // The whole part is the day and the fraction the time, so 0.75 is 18:00. Day 0 shows the time
    // alone, even for 0.0. Day 1 shows its date as well, and a date at midnight drops the time.
    const Case cases[] = {
        {VarFromDateTime(0.75), "18:00"},
        {VarFromDateTime(0.0), "00:00"},
        {QVariant(QTime(9, 30)), "09:30"},
        {VarFromDateTime(1.75), "31/12/1899 18:00"},
        {VarFromDateTime(EncodeDate(2024, 3, 5)), "05/03/2024"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(VarToStr(c.value), QLatin1String(c.text)) << c.text;
        EXPECT_EQ(VarAsType(c.value, varUString).toString(), QLatin1String(c.text)) << c.text;
    }
    // The date routines keep their own rule and write the date.
    EXPECT_EQ(DateTimeToStr(TDateTime(0.75)), QStringLiteral("30/12/1899 18:00"));
    // In this mask nn stands for minutes, since mm is already the month.
    EXPECT_EQ(FormatDateTime(QStringLiteral("dd/mm/yyyy hh:nn"), TDateTime(0.75)), QStringLiteral("30/12/1899 18:00"));
    FormatSettings() = saved;
}
