/*
 * Checks that a key survives its trip through the portal form, alone and with a suffix, and pins
 * the exact encoded text and password hashes. The encoded key holds no underscore, which lets
 * SplitPkey take the first one as the separator.
 */
#include "portal/uWEXPkey.h"

#include <gtest/gtest.h>

TEST(WEXPkeyTest, EveryEscapedCharacterComesBackWhole)
{
    // Keys such as "a-dot-b" already contain text that looks like an escape, so they come back
    // whole only if the hyphen is escaped too.
    const char* keys[] = {"#12",     "#1#2",         "a.b", "a/b", "a&b", "a b",     "a_b",     "{4f2c-9a11}",
                          "a-dot-b", "x-hash.",      "-",   "--",  "a-",  "#-dash-", "._/&# -", "HASH",
                          "xHASH-1", "a--fslash--b", ""};
    for (const char* k : keys) {
        const QString key = QString::fromUtf8(k);
        const QString encoded = TWEXPkey::EncodePkey(key);
        SCOPED_TRACE(k);
        EXPECT_EQ(TWEXPkey::DecodePkey(encoded), key) << encoded.toStdString();
        for (QChar c : QStringLiteral("_&#./ "))
            EXPECT_FALSE(encoded.contains(c)) << encoded.toStdString();
        // The suffix has an underscore of its own, which must stay in the suffix.
        const TDecodedWEXPkey split = TWEXPkey::SplitPkey(TWEXPkey::EncodePkeyWithSuffix(key, QStringLiteral("c_1")));
        EXPECT_EQ(split.Pkey, key);
        EXPECT_EQ(split.Suffix, QStringLiteral("c_1"));
    }
    // A key that would read back as "#..." has no portal form.
    EXPECT_THROW(TWEXPkey::EncodePkey(QStringLiteral("HASH-1")), EWEXPkey);
    // The dot becomes "-dot-", so the result would start with "HASH-", the form of a leading "#".
    EXPECT_THROW(TWEXPkey::EncodePkey(QStringLiteral("HASH.1")), EWEXPkey);
}

TEST(WEXPkeyTest, EncodeAndSplit)
{
    // A leading "#" becomes "HASH-", a later one "-hash-".
    EXPECT_EQ(TWEXPkey::EncodePkey(QStringLiteral("#12#3")), QStringLiteral("HASH-12-hash-3"));
    EXPECT_EQ(TWEXPkey::EncodePkey(QStringLiteral("a.b/c d&e")), QStringLiteral("a-dot-b-fslash-c-blank-d-amp-e"));
    const TDecodedWEXPkey d = TWEXPkey::SplitPkey(QStringLiteral("HASH-12_c1_x"));
    EXPECT_EQ(d.Pkey, QStringLiteral("#12"));
    EXPECT_EQ(d.Suffix, QStringLiteral("c1_x"));
    EXPECT_EQ(TWEXPkey::SplitPkey(QStringLiteral("abc")).Pkey, QStringLiteral("abc"));
    EXPECT_TRUE(TWEXPkey::SplitPkey(QStringLiteral("abc")).Suffix.isEmpty());
}

TEST(WEXPkeyTest, CompanyPasswordHash)
{
    // SHA-512 of "c1c1" and of "comp1longcompany" + the text (the first 20 characters lose their "-").
    EXPECT_EQ(WEXHashPassword(QStringLiteral("c1")),
              QStringLiteral("424E1D7F4EF44FA16E93BCE380B2212360834FE41D1CD750B5DC917C3A14AF95"
                             "040BA2243B3840057EADBE17D0A30C0DA2CAB8D43F579B818EEC211FC9330403"));
    // The first 20 characters are "comp-1-long-company-"; without hyphens they give the 16
    // characters put before the full text. "c1" is shorter and has no hyphen, so it is simply
    // doubled.
    EXPECT_EQ(WEXHashPassword(QStringLiteral("comp-1-long-company-id-xyz")),
              QStringLiteral("F9BCBA8D3C2E31ED2E0F368517E929B6E6349E729CE8AB12500F45FD808181C6"
                             "B85E2946DDF6FD614E9889DEC6EDAEB551125F97A0F667173EDC425898969C4D"));
}
