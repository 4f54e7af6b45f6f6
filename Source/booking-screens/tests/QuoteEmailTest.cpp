/*
 * Covers sending a booking by e-mail, from the checks before the dialog to the stored address and
 * the history note. Send runs SendBookingEmail on a fresh TdmQuote, and a dialog double registered
 * as ITemplateEmailDialog records the request and answers for the user. The results are read back
 * from the double, the last message and the notes_history table. The later tests cover which
 * templates and which sender address are chosen for each kind of e-mail.
 */
#include "BookingScreensFixture.h"
#include "BookingObjectsFixture.h"
#include "LookupCache.h"

#include "Common/uQuorvelApplication.h"

#include "Common/uBookingConfigGroup.h"
#include "Common/uQuorvelConfigManager.h"
#include "Common/uSharedConfig.h"
#include "Common/uWebBookingsConfigGroup.h"
#include "Source/booking-screens/ITemplateEmailDialog.h"
#include "Source/booking-screens/UdmQuote.h"
#include "Source/uimanagers/uQuorvelUIManager.h"

#include <QScopeGuard>

namespace {

// The template e-mail dialog as a user answers it: the request it was shown, then OK with
// the recipient typed, or Cancel.
class TTemplateEmailDouble : public ITemplateEmailDialog
{
public:
    bool ShowSendTemplateEmail(TRequest& ARequest) override
    {
        // The request is copied before the recipient is overwritten, so Shown holds what the
        // dialog was offered and not what was typed.
        Shown << ARequest;
        if (!Ok)
            return false;
        // Unset leaves the offered recipient alone, while a set but blank text replaces it; the
        // "no address typed" case needs that difference.
        if (TypedRecipient)
            ARequest.Recipient = *TypedRecipient;
        return true;
    }
    QList<TRequest> Shown;
    bool Ok = true;
    std::optional<QString> TypedRecipient;
};

class QuoteEmailTest : public BookingScreensTest
{
protected:
    void SetUp() override
    {
        BookingScreensTest::SetUp();
        // The factory returns a pointer to a member of the fixture, so the registration is cleared
        // in TearDown while the double still exists.
        m_registrations.Add(TUIManagerRegistry::Register<ITemplateEmailDialog>([this] { return &m_dialog; }));
        // The tests start with a client without an address; those that need one store or set it
        // themselves.
        Exec(QStringLiteral("update \"Client\" set \"EMail\" = NULL where \"Client No\" = '#C1'"));
    }
    void TearDown() override
    {
        m_registrations.Clear();
        // The cache was built on the application's client connection, so it is released before the
        // base fixture is taken down.
        m_cache.reset();
        BookingScreensTest::TearDown();
    }
    bool Send(const QString& AUser = QStringLiteral("U1"))
    {
        TdmQuote quote;
        // Replaces the source of the authorised user. An empty id stands for a failed
        // authorisation and leads to "Invalid password".
        quote.AuthorisedUserId = [AUser] { return AUser; };
        return quote.SendBookingEmail(QStringLiteral("B1"), true, false);
    }
    QString Notes()
    {
        return Value(QStringLiteral("select count(*) from notes_history where notes_history_type_pkey = 'EMAILQUOTE'"));
    }
    TTemplateEmailDouble m_dialog;
    std::unique_ptr<TLookupCache> m_cache;
};

TEST_F(QuoteEmailTest, EachRefusalIsShownAndNothingIsSent)
{
    // Dialogs tells how far the sending got: 0 means it was refused before the dialog opened, 1
    // that it stopped on the dialog's answer. Cancelling is silent, so that row expects an empty
    // message.
    const struct
    {
        const char* Name;
        QString User;
        const char* ClientNo;
        bool DialogOk;
        std::optional<QString> Typed;
        QString Message;
        int Dialogs;
    } cases[] = {
        {"no authorised user", QString(), "#C1", true, QString(), QStringLiteral("Invalid password"), 0},
        {"no client", QStringLiteral("U1"), "", true, QString(),
         QStringLiteral("Cannot Email. You need to choose a Client first."), 0},
        {"cancelled", QStringLiteral("U1"), "#C1", false, QString(), QString(), 1},
        {"no address typed", QStringLiteral("U1"), "#C1", true, QStringLiteral("  "),
         QStringLiteral("Cannot Email. The Client does not have an Email address."), 1},
    };
    for (const auto& c : cases) {
        // There is no where clause, so each booking in the table gets this client number, B1 among
        // them.
        Exec(QStringLiteral("update \"Booking\" set \"Client No\" = '%1'").arg(QString::fromLatin1(c.ClientNo)));
        m_dialog.Shown.clear();
        m_dialog.Ok = c.DialogOk;
        m_dialog.TypedRecipient = c.Typed;
        m_presenter.Messages.clear();
        EXPECT_FALSE(Send(c.User)) << c.Name;
        EXPECT_EQ(m_dialog.Shown.size(), c.Dialogs) << c.Name;
        EXPECT_EQ(LastMessage(), c.Message) << c.Name;
        EXPECT_EQ(Notes(), QStringLiteral("0")) << c.Name;
    }
}

// The second Send depends on the first: it finds the address that the first one stored on the
// client.
TEST_F(QuoteEmailTest, AnAddressTypedForAClientWithoutOneIsStoredSentAndNoted)
{
    m_dialog.TypedRecipient = QStringLiteral("ada@client.example");
    EXPECT_TRUE(Send());
    ASSERT_EQ(m_dialog.Shown.size(), 1);
    const ITemplateEmailDialog::TRequest& shown = m_dialog.Shown.first();
    EXPECT_TRUE(shown.StoreEnabled);
    EXPECT_TRUE(shown.Store);
    EXPECT_EQ(shown.SubjectType, QStringLiteral("GENERAL_BOOKING_SUBJECT"));
    EXPECT_EQ(shown.BodyType, QStringLiteral("GENERAL_BOOKING"));
    // No template configured: the types' default texts.
    EXPECT_EQ(shown.SubjectTemplate, QString());
    EXPECT_EQ(shown.BodyTemplate, QString());
    EXPECT_EQ(Value(QStringLiteral("select \"EMail\" from \"Client\" where \"Client No\" = '#C1'")),
              QStringLiteral("ada@client.example"));
    EXPECT_EQ(LastMessage(), QStringLiteral("EMail sent to ada@client.example"));
    EXPECT_EQ(Notes(), QStringLiteral("1"));
    EXPECT_EQ(Value(QStringLiteral(
                  "select secuserdefs_pkey from notes_history where notes_history_type_pkey = 'EMAILQUOTE'")),
              QStringLiteral("U1"));
    EXPECT_TRUE(Value(QStringLiteral("select note from notes_history where notes_history_type_pkey = 'EMAILQUOTE'"))
                    .startsWith(QStringLiteral("EMail sent to ada@client.example\r\n")));
    // A client with an address: the option is offered but not ticked.
    m_dialog.Shown.clear();
    // With nothing typed, the double returns the offered recipient unchanged, so this send uses
    // the stored address.
    m_dialog.TypedRecipient.reset();
    EXPECT_TRUE(Send());
    EXPECT_FALSE(m_dialog.Shown.value(0).Store);
    // Also shows that the dialog was opened: without a request, value(0) would give a default one,
    // whose Store alone could not tell the difference.
    EXPECT_EQ(m_dialog.Shown.value(0).Recipient, QStringLiteral("ada@client.example"));
}

TEST_F(QuoteEmailTest, TheConfiguredTemplateOfTheKindOfEmailIsOfferedAndSent)
{
    Exec(QStringLiteral("update \"Client\" set \"EMail\" = 'ada@client.example' where \"Client No\" = '#C1'"));
    // The placeholder is stored with its angle brackets escaped as HTML. The subject expected
    // below is "Your quote B1 from us", so the placeholder has to be recognised in that form and
    // the paragraph tags removed.
    Exec(QStringLiteral("insert into EMAIL_TEMPLATE (TEMPLATE_ID, TEMPLATE_IDENTIFIER, TEMPLATE_NAME, TEMPLATE_TEXT_BLOB) "
                        "values ('s-1', 'GENERAL_BOOKING_SUBJECT', 'Ours', "
                        "'<p>Your quote &lt;% BOOKING.BOOKING_NO %&gt; from us</p>')"));
    QuorvelConfigManager()->SharedConfigGroup()->SetGeneralBookingEmailSubjectTemplateID(QStringLiteral("s-1"));
    QuorvelConfigManager()->WebBookingsConfigGroup()->SetWebBookingsRejectBookingEmailTemplateID(QStringLiteral("r-1"));
    EXPECT_TRUE(Send());
    ASSERT_EQ(m_dialog.Shown.size(), 1);
    EXPECT_EQ(m_dialog.Shown[0].SubjectTemplate, QStringLiteral("s-1"));
    EXPECT_TRUE(Value(QStringLiteral("select note from notes_history where notes_history_type_pkey = 'EMAILQUOTE'"))
                    .contains(QStringLiteral("Subject: Your quote B1 from us")));

    QString subject, body;
    // Templates returns the configured ids and TemplateTypes the kinds of text, both through the
    // last two arguments. The flags false, true select the rejection of a web booking here.
    TdmQuote::Templates(false, true, subject, body);
    EXPECT_EQ(body, QStringLiteral("r-1"));
    TdmQuote::TemplateTypes(false, true, subject, body);
    EXPECT_EQ(subject, QStringLiteral("REJECT_WEB_BOOKING_SUBJECT"));
    EXPECT_EQ(body, QStringLiteral("REJECT_WEB_BOOKING"));
}

TEST_F(QuoteEmailTest, TheSenderIsTheSitesAddressElseTheSettingOfTheKindOfEmail)
{
    // The site belongs to the application object, so the fixture's application is freed and
    // another registered with site NTH before the settings are used.
    FreeQuorvelApplication();
    // Signed in at the Northam branch.
    RegisterQuorvelApplicationClass(
        TTestApplication::Class({.SiteID = QStringLiteral("NTH"), .KeyInfix = BookingTestApplication.KeyInfix}));
    QuorvelConfigManager()->BookingConfigGroup()->SetEmailFromSiteEmailAddress(true);
    const struct
    {
        // Put into the SQL as it stands, hence the quotes inside the text; NULL has to go in
        // without them.
        const char* SiteAddress;
        bool Web;
        const char* Sender;
    } cases[] = {
        {"'desk@nth.example'", false, "desk@nth.example"},
        {"NULL", false, "bookings@quorvel-hire.example"},
        {"NULL", true, "web@quorvel-hire.example"},
        {"'desk@nth.example'", true, "desk@nth.example"},
    };
    for (const auto& c : cases) {
        Exec(QStringLiteral("update \"Site Details\" set EMAIL_ADDRESS = %1 where \"Site ID\" = 'NTH'")
                 .arg(QString::fromLatin1(c.SiteAddress)));
        // The cache is rebuilt after each update so that it holds the new address. The reset makes
        // sure the old cache is destroyed before the new one is constructed; the assignment alone
        // would do it the other way round.
        m_cache.reset();
        m_cache = std::make_unique<TLookupCache>(&m_app->Client(), QStringLiteral("NTH"));
        EXPECT_EQ(TdmQuote::SenderAddress(c.Web), QString::fromLatin1(c.Sender)) << c.SiteAddress << c.Web;
    }
}

} // namespace
