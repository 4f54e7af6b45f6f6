/*
 * Checks the postcode lookup from its parts upwards, then the email validator. A lookup splits the
 * typed text into house number and postcode, calls the service through a helper and unpacks the
 * reply list into address fields. It is run once against the in-process server and once through a
 * proxy that gives failures and odd replies. The postcode module and the helper are shared by the
 * whole process, so the tests that create them also release them, or a later test would meet an
 * instance from an earlier one.
 */
#include "InProcessAppClient.h"
#include "TestSqliteFile.h"
#include "OrganisationFixture.h" // PrintTo for QString

#include "Common/qmServiceHelper.h"
#include "Source/organisation/UdmPostcodes.h"
#include "Source/organisation/uPostCodeServiceHelper.h"
#include "Source/organisation/uValidateEmail.h"
#include "vcl/Exceptions.h"

#include <QScopeGuard>
#include <QTemporaryDir>
#include <QtConcurrent/QtConcurrentRun>
#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

TEST(PostcodeSplit, DigitsBeforeTheFirstNonDigitAreTheHouseNumber)
{
    // Only leading digits count, and blanks around the rest are dropped. "1234" has no other
    // character, so all of it is the house number and the postcode is empty. "7a NR1" splits
    // before the letter, which leaves "a NR1" as the postcode.
    const struct
    {
        const char* Typed;
        const char* House;
        const char* Postcode;
    } cases[] = {
        {"NR1 1AA", "", "NR1 1AA"},        {"12NR1 1AA", "12", "NR1 1AA"}, {"12 NR1 1AA", "12", "NR1 1AA"},
        {"12  NR1 1AA ", "12", "NR1 1AA"}, {"1234", "1234", ""},           {"", "", ""},
        {"7a NR1", "7", "a NR1"},
    };
    for (const auto& c : cases) {
        const TPostcodeParts parts = SplitPostcodeText(QString::fromLatin1(c.Typed));
        EXPECT_EQ(parts.HouseNumber, QString::fromLatin1(c.House)) << c.Typed;
        EXPECT_EQ(parts.Postcode, QString::fromLatin1(c.Postcode)) << c.Typed;
    }
}

TEST(PostcodeErrors, TextsAndFormattedMessages)
{
    // 10 and 255 stand for codes outside the list, which share one text.
    const struct
    {
        int Code;
        const char* Text;
    } texts[] = {{0, "No Error"},
                 {1, "General Error"},
                 {2, "Cannot Connect To Server"},
                 {3, "Cannot Find Database"},
                 {4, "Cannot Open Database"},
                 {5, "Postcode Invalid"},
                 {6, "Postcode Not Found"},
                 {7, "No matches Found"},
                 {8, "User has cancelled"},
                 {10, "Unknown error"},
                 {255, "Unknown error"}};
    for (const auto& t : texts)
        EXPECT_EQ(GetPostcodeErrorText(t.Code), QString::fromLatin1(t.Text)) << t.Code;
    // For 9 a text has to exist, but its wording is left open.
    EXPECT_FALSE(GetPostcodeErrorText(9).isEmpty());
    // The code stands between exclamation marks with the text behind it. An empty text is replaced
    // by the standard one for the code; a given text is used instead of it.
    EXPECT_EQ(FormatPostcodeError(6, QString()), QStringLiteral("!6!Postcode Not Found"));
    EXPECT_EQ(FormatPostcodeError(5, QStringLiteral("Bad one")), QStringLiteral("!5!Bad one"));
}

// Lookups against the server's postcode stand-in.
class PostcodeLookupTest : public testing::Test
{
protected:
    void SetUp() override
    {
        m_app = std::make_unique<TInProcessAppClient>(TestSqliteUrl(m_dir.filePath(QStringLiteral("server.db"))));
    }
    void TearDown() override
    {
        // The shared module is released before the client whose server it calls.
        FinalizePostcodeUnit();
        m_app.reset();
    }

    // Declared before the client and so destroyed after it: the directory with the database file
    // goes last.
    QTemporaryDir m_dir;
    std::unique_ptr<TInProcessAppClient> m_app;
};

TEST_F(PostcodeLookupTest, FoundAddressesAndTheHouseNumber)
{
    // The house number is put in front of the first line, so "12NR1 1AA" gives "12 Station Road".
    // The postcode comes back in its standard form, "nr11aa" as "NR1 1AA". "NR1 0ZZ" succeeds
    // without an address, and then the typed lines are overwritten with empty ones.
    const struct
    {
        const char* Typed;
        int Result;
        const char* Line1;
        const char* Line2;
        const char* Town;
        const char* County;
        const char* Postcode;
    } cases[] = {
        {"NR1 1AA", 0, "Station Road", "Market Quarter", "Northam", "Westshire", "NR1 1AA"},
        {"12NR1 1AA", 0, "12 Station Road", "Market Quarter", "Northam", "Westshire", "NR1 1AA"},
        {"12 nr11aa", 0, "12 Station Road", "Market Quarter", "Northam", "Westshire", "NR1 1AA"},
        {"NR1 0ZZ", 0, "", "", "", "", "NR1 0ZZ"},
        // What the lookup does not find leaves the typed values alone.
        {"ZZ9 9ZZ", 6, "typed", "typed", "typed", "typed", "typed"},
        {"NOT A CODE", 5, "typed", "typed", "typed", "typed", "typed"},
        {"1234", 5, "typed", "typed", "typed", "typed", "typed"},
    };
    TDMPostcodes postcodes;
    for (const auto& c : cases) {
        // All five start as "typed", which tells a value left alone from one that was set to
        // empty.
        QString line1 = QStringLiteral("typed"), line2 = line1, town = line1, county = line1, postcode = line1;
        EXPECT_EQ(postcodes.LookupPostcode(QString::fromLatin1(c.Typed), line1, line2, town, county, postcode),
                  c.Result)
            << c.Typed;
        EXPECT_EQ(line1, QString::fromLatin1(c.Line1)) << c.Typed;
        EXPECT_EQ(line2, QString::fromLatin1(c.Line2)) << c.Typed;
        EXPECT_EQ(town, QString::fromLatin1(c.Town)) << c.Typed;
        EXPECT_EQ(county, QString::fromLatin1(c.County)) << c.Typed;
        EXPECT_EQ(postcode, QString::fromLatin1(c.Postcode)) << c.Typed;
    }
}

TEST(PostcodeModule, IsOneForAllThreads)
{
    auto release = qScopeGuard([] { FinalizePostcodeUnit(); });
    // Two threads may ask for the instance at the same moment and must still get the same one;
    // result() waits for each to finish.
    auto first = QtConcurrent::run([] { return TInternaldmPostcodes::GetInstance(); });
    auto second = QtConcurrent::run([] { return TInternaldmPostcodes::GetInstance(); });
    EXPECT_EQ(first.result(), second.result());
    EXPECT_EQ(first.result(), TInternaldmPostcodes::GetInstance());
}

// A proxy whose answer each case sets, for replies the stand-in never gives.
std::function<QVariant(const QVariantList&)> proxyAnswer;
// Overwritten at each call, so it holds the arguments of the latest one only.
QVariantList proxyArgs;

class TAnsweringProxy : public TServiceHelperProxy
{
public:
    explicit TAnsweringProxy(TqmServiceHelper* AHelper) : TServiceHelperProxy(AHelper) {}

protected:
    QVariant DoCall(const QString&, const QString&, const QString&, const QVariantList& AArgs) override
    {
        // Stored before the answer is asked for, because the answer may throw. The names passed in
        // are ignored, so any call gets the same reply.
        proxyArgs = AArgs;
        return proxyAnswer(AArgs);
    }
};

TEST(PostcodeReplies, FailedCallsAndOddRepliesGiveTheirCodes)
{
    // The proxy class is registered for the whole process. The guard first releases the module
    // that used it and then clears the registration, so later tests call the server again.
    RegisterServiceHelperProxyClass(ServiceHelperProxyClassOf<TAnsweringProxy>());
    auto restore = qScopeGuard([] {
        FinalizePostcodeUnit();
        RegisterServiceHelperProxyClass(TServiceHelperProxyClass());
    });
    // An exception and an empty list both give 1, and a reply that is no list gives 2. In these
    // cases the address stays as it was.
    const struct
    {
        const char* Name;
        std::function<QVariant(const QVariantList&)> Answer;
        int Result;
        const char* Line1;
    } cases[] = {
        {"raises", [](const QVariantList&) -> QVariant { throw Exception(QStringLiteral("down")); }, 1, "typed"},
        {"not an array", [](const QVariantList&) { return QVariant(QStringLiteral("x")); }, 2, "typed"},
        {"unassigned", [](const QVariantList&) { return QVariant(); }, 2, "typed"},
        {"empty array", [](const QVariantList&) { return QVariant(QVariantList{}); }, 1, "typed"},
        {"service's own code",
         [](const QVariantList&) {
             // The third element would be the first address line. With a code other than 0 it must
             // not reach the address.
             return QVariant(QVariantList{7, QStringLiteral("none"), QStringLiteral("x")});
         },
         7, "typed"},
        {"short reply",
         [](const QVariantList&) {
             // Code, text and one line only: the line is taken over and the missing elements must
             // not cause a failure.
             return QVariant(QVariantList{0, QString(), QStringLiteral("Lane")});
         },
         0, "Lane"},
    };
    TDMPostcodes postcodes;
    for (const auto& c : cases) {
        proxyAnswer = c.Answer;
        TPostcodeAddress address;
        address.Line1 = QStringLiteral("typed");
        EXPECT_EQ(postcodes.LookupPostcode(QStringLiteral("NR1 1AA"), address), c.Result) << c.Name;
        EXPECT_EQ(address.Line1, QString::fromLatin1(c.Line1)) << c.Name;
    }
    // The typed text is a house number alone, so the postcode sent is empty. The call is still
    // made, with the postcode as its single argument and the house number left out.
    proxyAnswer = [](const QVariantList&) { return QVariant(QVariantList{6}); };
    TPostcodeAddress ignored;
    postcodes.LookupPostcode(QStringLiteral("1234"), ignored);
    ASSERT_EQ(proxyArgs.size(), 1);
    EXPECT_EQ(proxyArgs[0].toString(), QString());
}

TEST(PostcodeServiceHelper, IsASingleton)
{
    TPostCodeServiceHelper* helper = TPostCodeServiceHelper::GetInstance();
    // FAIL returns from the test at once, so the release is left to a guard.
    auto release = qScopeGuard([] { TPostCodeServiceHelper::FreeInstance(); });
    try {
        TPostCodeServiceHelper second;
        FAIL() << "a second helper was made";
    } catch (const EPostCodeServiceHelper& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Singleton violation for TPostCodeServiceHelper"));
    }
    // The refused construction must leave the first instance in place.
    EXPECT_EQ(TPostCodeServiceHelper::GetInstance(), helper);
}

TEST(ValidateEmail, StateMachine)
{
    // Dots must separate non-empty parts on both sides of the at sign. A quoted part may be
    // followed by a dot but not directly by a letter, so "a".b passes and "ab"c does not. Hyphens
    // may stand inside a domain part, even doubled, but not at its end.
    const struct
    {
        const char* Text;
        bool Valid;
    } cases[] = {
        {"a@b.com", true},
        {"john.smith@example.co.uk", true},
        {"a@1b.com", true},                   // a domain part may start with a digit
        {"\"john smith\"@example.com", true}, // quoted local part with a blank
        {"\"a\\\"b\"@x.com", true},           // quoted character
        {"\"a\".b@x.com", true},
        {"a-b+c@x-y.com", true},
        {"a@b--c.com", true},
        {"a@bcom", false}, // no dot after the at sign
        {"a..b@x.com", false},
        {"a.@x.com", false},
        {"a@x.com.", false},
        {"a@x-.com", false},
        {"a/b@x.com", false},
        {"", false},
        {"@x.com", false},
        {"a@.com", false},
        {" a@x.com", false},
        {"a@x.c_m", false},
        {"\"a\rb\"@x.com", false},
        {"\"ab\"c@x.com", false},
        {"a@x.com-", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(TValidateEmail::IsValid(QString::fromLatin1(c.Text)), c.Valid) << c.Text;
    // Codes 128 to 255 are atom characters; above that they are not.
    EXPECT_TRUE(TValidateEmail::IsValid(QString(QChar(0xE9)) + QStringLiteral("@x.com")));
    // 0x0101 is 257, just past the limit, while 0xE9 above is 233 and within it.
    EXPECT_FALSE(TValidateEmail::IsValid(QString(QChar(0x0101)) + QStringLiteral("@x.com")));
}

TEST(ValidateEmail, ValidateRaisesOnlyForATypedBadAddress)
{
    // Empty or blank text counts as nothing typed and passes here, although IsValid refuses an
    // empty string.
    for (const char* quiet : {"", "   ", "a@x.com"})
        EXPECT_NO_THROW(TValidateEmail::Validate(QString::fromLatin1(quiet))) << quiet;
    // The first shows that a leading blank is not trimmed away before the check; the second has no
    // dot after the at sign.
    for (const char* bad : {" a@x.com", "a@x"}) {
        try {
            TValidateEmail::Validate(QString::fromLatin1(bad));
            // Records the missing exception and goes on to the next address, where FAIL would end
            // the test.
            ADD_FAILURE() << bad << " passed";
        } catch (const Exception& e) {
            EXPECT_EQ(e.Message(), QStringLiteral("The email address is invalid - please correct before saving."))
                << bad;
        }
    }
}

} // namespace
