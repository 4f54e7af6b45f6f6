/*
 * Checks that a version is read from exactly four numeric parts, written back in a normal form,
 * and ordered number by number from the left.
 */
#include "Common/qmVersion.h"

#include <gtest/gtest.h>

TEST(qmVersionTest, OnlyFourNumericPartsAreAVersion)
{
    struct Case
    {
        const char* text;
        bool valid;
        const char* normal;
    };
    // Outer blanks and leading zeros are tolerated and vanish from the normal form. Signs are
    // refused, as is a ten-digit part, although 1234567890 would fit a 32-bit integer.
    const Case cases[] = {
        {"4.12.0.109", true, "4.12.0.109"},
        {" 4.12.0.109 ", true, "4.12.0.109"},
        {"4.12.00.0109", true, "4.12.0.109"},
        {"4.12", false, ""},
        {"4.12.0", false, ""},
        {"4.12.0.109.1", false, ""},
        {"4.12.0.x", false, ""},
        {"4.12..109", false, ""},
        {"4.-1.0.109", false, ""},
        {"4.+1.0.109", false, ""},
        {"null", false, ""},
        {"", false, ""},
        {"4.12.0.1234567890", false, ""},
    };
    for (const Case& c : cases) {
        const auto version = TVersionNumber::Parse(QString::fromLatin1(c.text));
        EXPECT_EQ(version.has_value(), c.valid) << c.text;
        if (version) {
            EXPECT_EQ(version->ToString(), QString::fromLatin1(c.normal)) << c.text;
        }
    }
}

TEST(qmVersionTest, ComparesPartByPartAsNumbers)
{
    // Dereferences the result without a check, so it must be given valid versions.
    const auto v = [](const char* text) { return *TVersionNumber::Parse(QString::fromLatin1(text)); };
    // Compared as text, 10 would sort before 9.
    EXPECT_GT(v("4.12.0.10"), v("4.12.0.9"));
    EXPECT_GT(v("4.12.0.110"), v("4.12.0.109"));
    EXPECT_LT(v("4.12.0.108"), v("4.12.0.109"));
    EXPECT_GT(v("5.0.0.0"), v("4.99.99.99"));
    EXPECT_NE(v("4.12.0.1"), v("4.12.0.10"));
    EXPECT_EQ(v("4.12.0.109"), TVersionNumber(4, 12, 0, 109));
    // Beyond the range of one 32-bit number made of all four parts.
    EXPECT_GT(v("4.12.0.109"), v("2.147.483.647"));
}
