/*
 * Asks the server for quote and booking emails through the SendWebBookingEmail request and checks
 * the messages it leaves as .eml files in a temporary folder. SetUp swaps the fixture's server for
 * one that has this folder as its outbox and fills in a client, a booking and two charge lines. A
 * test adds the rows it needs, builds the positional arguments with Args, sends them and reads the
 * newest message through Outbox. The expected texts show how tags are filled, when a default text
 * stands in for a template and what a refusal answers.
 */
#include "ServerFixture.h"
#include "ServerStatements.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <tuple>

namespace {

// A server whose messages go to an outbox folder, with booking Q1 of client QC1 at site HQ.
class QuoteEmailServicesTest : public ServerTest
{
protected:
    void SetUp() override
    {
        ServerTest::SetUp();
        if (IsSkipped())
            return;
        // The options are handed over when a server is constructed, so an outbox means replacing
        // the fixture's server. The new one takes the same database and key.
        m_server->Stop();
        TAppServerOptions o;
        // Any free port: the backends' cases run side by side.
        o.Port = 0;
        o.DatabaseUrl = m_db->UrlText();
        o.PasswordIterations = TestPasswordIterations;
        o.SyncCommits = TestSyncCommits;
        o.MailOutbox = m_outbox.path();
        m_server = std::make_unique<TAppServer>(o, m_key);
        // Init comes before Start, and the client is made after both because its requests need a
        // running server.
        m_server->Init();
        m_server->Start();
        CreateTestUser(*m_server);
        m_client = NewClient();
        Exec(
            QStringLiteral("insert into \"Client\" (\"Client No\", \"Name\", \"Name2\", \"Title\", \"Client Type\") "
                           "values ('QC1', 'Hirer', 'Ada', 'Ms', 'P')"));
        // Dates are day numbers counted from 30 December 1899: 45000 is 15/03/2023 and 45003 is
        // three days later. The gross total of 132 equals the two charge lines below, 100 + 20 and
        // 10 + 2.
        Exec(QStringLiteral(
            "insert into \"Booking\" (\"Booking No\", \"Status\", \"Client No\", \"InvoiceSite\", \"Required CO "
            "Date\", "
            "\"Required CO Time\", \"Required CI Date\", \"Required CI Time\", \"Required Group\", \"Gross Total\") "
            "values ('Q1', 'ENQUIRY', 'QC1', 'HQ', 45000, '09:00', 45003, '17:00', 'A', 132)"));
        // Item RENT appears in the message as "Vehicle rental", followed by this line's
        // description: "Vehicle rental 3 days".
        Exec(QStringLiteral("insert into CHRGLINE (Charge_Line_Rec_ID, Booking_No, Line_No, Item_Ref, "
                            "RATE_CALC_DESCRIPTION, Net, VAT) values ('QL1', 'Q1', 1, 'RENT', '3 days', 100, 20)"));
        // NOITEM adds no item text, so the message shows the description "Fuel" alone.
        Exec(QStringLiteral("insert into CHRGLINE (Charge_Line_Rec_ID, Booking_No, Line_No, Item_Ref, "
                            "RATE_CALC_DESCRIPTION, Net, VAT) values ('QL2', 'Q1', 2, 'NOITEM', 'Fuel', 10, 2)"));
    }
    void Exec(const QString& sql, const QVariantList& values = {}) { ExecOnServer(m_client->Client, sql, values); }
    QString Rows(const QString& sql) { return RowsOnServer(m_client->Client, sql); }
    // Sends the request and returns its reply list: value 0 is OK or ERROR, and on an error value
    // 1 holds the reason.
    QVariantList Send(const QVariantList& AArgs)
    {
        return m_client->Client.Request(QStringLiteral("SendWebBookingEmail"), QString(), QString(), AArgs).toList();
    }
    // Builds the 13 values the request expects, in their order. ASubject and ABody are keys of
    // stored templates, not the text itself, and an empty key asks for the default text. AText is
    // free text that goes into the message.
    static QVariantList Args(const QString& ABooking, const QString& ARecipient, const QString& ASender,
                             const QString& ASubject, const QString& ABody, const QString& AText = QString())
    {
        // Tests overwrite two places by index: 1 says whether the booking is accepted, 7 whether
        // it is a web booking. As built here, the values mean an accepted booking that is not a
        // web booking. Inserting a value before either place would shift those indexes.
        return {ABooking,
                true,
                QString(),
                ARecipient,
                AText,
                false,
                QStringLiteral("HQ"),
                false,
                ASender,
                ASubject,
                ABody,
                ABooking,
                QStringLiteral("BOOKING")};
    }
    // Returns the newest message as its headers, a blank line and the decoded body, or an empty
    // string when the folder holds no message.
    QString Outbox()
    {
        const QDir outbox(m_outbox.path());
        // QDir::Time sorts the newest file first, so first() is the message just sent.
        const QStringList files = outbox.entryList({QStringLiteral("*.eml")}, QDir::Files, QDir::Time);
        if (files.isEmpty())
            return QString();
        QFile f(outbox.filePath(files.first()));
        f.open(QIODevice::ReadOnly);
        // The headers as they stand, the body decoded.
        const QByteArray mail = f.readAll();
        // The first empty line ends the headers. The 4 added below is the length of that
        // "\r\n\r\n".
        const qsizetype split = mail.indexOf("\r\n\r\n");
        // The encoded body is broken into lines, so the line breaks are taken out before it is
        // decoded.
        return QString::fromUtf8(mail.left(split)) + QStringLiteral("\n\n")
               + QString::fromUtf8(QByteArray::fromBase64(mail.mid(split + 4).replace("\r\n", "")));
    }
    QTemporaryDir m_outbox;
    std::unique_ptr<TTestClient> m_client;
};

// Sends one message per case and looks for pieces of text that must or must not be in it. The kind
// of message follows from two flags: not a web booking gives the general confirmation, a web
// booking gives the acceptance or the rejection. The stored template writes its tags as HTML
// entities, &lt;% and %&gt;, and they must still be recognised.
TEST_P(QuoteEmailServicesTest, EachEMailIsComposedFromItsChosenTemplateOrItsTypesDefaultText)
{
    // A template the user keeps, with a tag twice, a lower-case tag (no tag) and an unknown one.
    Exec(QStringLiteral("insert into EMAIL_TEMPLATE (TEMPLATE_ID, TEMPLATE_IDENTIFIER, TEMPLATE_NAME, TEMPLATE_TEXT_BLOB) "
                        "values (:id, :identifier, :name, :text)"),
         {QStringLiteral("t-general"), QStringLiteral("GENERAL_BOOKING"), QStringLiteral("Short"),
          QByteArray("<html><body><p>Hello <b>&lt;% CLIENT.CLIENT_NAME %&gt;</b></p><p>&lt;% BOOKING.BOOKING_NO %&gt; "
                     "and &lt;% BOOKING.BOOKING_NO %&gt;, &lt;% booking.booking_no %&gt; &lt;% NO.SUCH %&gt;</p>"
                     "<p>Total &lt;% BOOKING.GROSS_TOTAL %&gt;</p></body></html>")});
    // The key of a template the server carried over itself is looked up by its identifier rather
    // than written down here.
    const QString acceptSubject = Rows(QStringLiteral("select TEMPLATE_ID from EMAIL_TEMPLATE where TEMPLATE_IDENTIFIER = "
                                                      "'ACCEPT_WEB_BOOKING_SUBJECT'"));
    // With an empty key the second case would quietly test the default subject instead.
    ASSERT_FALSE(acceptSubject.isEmpty());
    // Subject and Body hold template keys, Text the free text. Contains and Lacks list the pieces
    // the finished message must have and must not have.
    struct TCase
    {
        const char* Name;
        bool WebBooking, Accepted;
        QString Subject, Body, Text;
        QStringList Contains, Lacks;
    };
    const QString pound = QString::fromUtf8("\u00A3");
    // Q1 has no payments in this test, so the first case expects no "Deposit: ". In the stored
    // body both booking number tags are filled, while the lower-case and the unknown tag stay in
    // the text as written. The last case passes t-general, a GENERAL_BOOKING template, as the
    // subject of an accepted web booking: the type does not fit, so the default subject is used,
    // just as the default body replaces the key that no template has.
    const TCase cases[] = {
        {"general booking, defaults",
         false,
         true,
         QString(),
         QString(),
         QString(),
         {QStringLiteral("Subject: Booking Confirmation for Q1"),
          QStringLiteral("Customer Details: Ms Ada Hirer\r\n"), QStringLiteral("Booking Reference: Q1\r\n"),
          QStringLiteral("VEHICLE REQUIRED: Group A\r\n"), QStringLiteral("Arrival Time: 09:00:00\r\n"),
          QStringLiteral("Return Time: 17:00:00\r\n"), pound + QStringLiteral("132.00"),
          QStringLiteral("Local Branch Details:\r\n"),
          QStringLiteral("Additional Charges\r\nVehicle rental 3 days - ") + pound + QStringLiteral("100.00 net, ") + pound
              + QStringLiteral("20.00 vat\r\nFuel - ") + pound + QStringLiteral("10.00 net, ") + pound
              + QStringLiteral("2.00 vat\r\n\r\n")},
         {QStringLiteral("<%"), QStringLiteral("Deposit: ")}},
        {"accepted web booking, a carried-over subject",
         true,
         true,
         acceptSubject,
         QString(),
         QStringLiteral("See you soon"),
         {QStringLiteral("Subject: Your booking Q1 is confirmed"), QStringLiteral("See you soon\r\n\r\n"),
          QStringLiteral(" - Confirm Booking / Quote")},
         {QStringLiteral("<%")}},
        {"rejected web booking, defaults",
         true,
         false,
         QString(),
         QString(),
         QString(),
         {QStringLiteral("Subject: Booking Rejection for Q1"), QStringLiteral(" - Reject Booking / Quote")},
         {}},
        {"a stored body",
         false,
         true,
         QString(),
         QStringLiteral("t-general"),
         QString(),
         {QStringLiteral("Hello Ms Ada Hirer\r\nQ1 and Q1, <% booking.booking_no %> <% NO.SUCH %>\r\nTotal ")
              + pound + QStringLiteral("132.00")},
         {QStringLiteral("Booking Reference")}},
        {"a key of another type, and one of no template",
         true,
         true,
         QStringLiteral("t-general"),
         QStringLiteral("no-such-key"),
         QString(),
         {QStringLiteral("Subject: Booking Confirmation for Q1"), QStringLiteral("Booking Reference: Q1")},
         {QStringLiteral("Hello")}},
    };
    for (const TCase& c : cases) {
        QVariantList args = Args(QStringLiteral("Q1"), QStringLiteral("ada@client.example"),
                                 QStringLiteral("desk@hire.example"), c.Subject, c.Body, c.Text);
        // Args has no parameters for the two flags, so they are set by position.
        args[1] = c.Accepted;
        args[7] = c.WebBooking;
        const QVariantList reply = Send(args);
        // The message is worth reading only after an OK, so any other answer ends the test and
        // prints the server's reason.
        ASSERT_EQ(reply.value(0).toString(), QStringLiteral("OK"))
            << c.Name << " " << qPrintable(reply.value(1).toString());
        const QString mail = Outbox();
        for (const QString& part : c.Contains)
            EXPECT_TRUE(mail.contains(part)) << c.Name << ": " << qPrintable(part) << "\n" << qPrintable(mail);
        for (const QString& part : c.Lacks)
            EXPECT_FALSE(mail.contains(part)) << c.Name << ": " << qPrintable(part) << "\n" << qPrintable(mail);
        // Empties the folder between cases. Messages sent in quick succession can carry the same
        // file time, and Outbox might then return the one before.
        for (const QString& f : QDir(m_outbox.path()).entryList({QStringLiteral("*.eml")}, QDir::Files))
            QFile::remove(m_outbox.filePath(f));
    }
}

// Fills one template with tags from each group of data and checks that the values come from the
// rows linked to booking Q1. Some rows are inserted here; others, such as the vehicle's make and
// the site's address, are expected without this test adding them.
TEST_P(QuoteEmailServicesTest, EveryGroupsTagsTakeTheBookingsRows)
{
    // NOSITE stands for a return site without a name to show: the message must have an empty value
    // there, "[Head Office||15/03/2023 09:00:00]". The pickup moment is joined from day 45000 and
    // the time 09:00.
    Exec(QStringLiteral("insert into \"BookVehicle\" (\"BKVeh\", \"BookingNo\", \"RegistrationNo\", \"PUSite\", "
                        "\"ReturnSite\", \"PUDate\", \"PUTime\") values ('QV1', 'Q1', 'DM24 ABC', 'HQ', 'NOSITE', "
                        "45000, '09:00')"));
    // The reply action cr-1 is a key. The message shows its text, "No vehicle available", next to
    // the comment "Sorry".
    Exec(QStringLiteral("insert into BOOK_CRES_ACTION (BOOKCRESID, BOOKING_NO, REPLY_ACTION, REPLY_DT, COMMENTS) values "
                        "('QA1', 'Q1', 'cr-1', 45001, 'Sorry')"));
    // Two payments of the booking, a held deposit of 100 and a refund of 20 with an empty status.
    for (const auto& [receipt, type, status, amount] :
         {std::tuple{"QR1", "Deposit", "HELD", 100}, std::tuple{"QR2", "Refund", "", 20}}) {
        Exec(QStringLiteral("insert into \"Payment\" (\"Receipt No\", \"Type\", \"Status\", \"Method of Payment\", "
                            "\"Payment\") values (:r, :t, :s, 'CASH', :a)"),
             {receipt, type, status, amount});
        // The payment row does not name a booking; this assignment ties it to Q1. Its key is the
        // receipt number with an A in front, AQR1 for QR1.
        Exec(QStringLiteral("insert into \"Payment Assignment\" (\"Payment Assignment No\", \"Receipt No\", "
                            "\"Booking No\", \"Payment\") values (:n, :r, 'Q1', :a)"),
             {QStringLiteral("A") + receipt, receipt, amount});
    }
    // The brackets and bars mark where each value starts and ends, so that an empty one can be
    // seen in the result. The word "end" right after the payments tag shows how the payments text
    // finishes.
    Exec(QStringLiteral("insert into EMAIL_TEMPLATE (TEMPLATE_ID, TEMPLATE_IDENTIFIER, TEMPLATE_NAME, TEMPLATE_TEXT_BLOB) "
                        "values (:id, :identifier, :name, :text)"),
         {QStringLiteral("t-reject"), QStringLiteral("REJECT_WEB_BOOKING"), QStringLiteral("All"),
          QByteArray("<p>[&lt;% BOOKING_REJECTION_DETAILS.REASON %&gt;|&lt;% BOOKING_REJECTION_DETAILS.COMMENTS %&gt;]</p>"
                     "<p>[&lt;% BOOKVEHICLE.PICKUP_SITE_NAME %&gt;|&lt;% BOOKVEHICLE.RETURN_SITE_NAME %&gt;|"
                     "&lt;% BOOKVEHICLE.PICKUP_DT %&gt;]</p><p>[&lt;% VEHICLES.VMAKE %&gt;|&lt;% VEHICLE_GROUPS.GROUP_DESCRIPTION "
                     "%&gt;|&lt;% SITE_DETAILS.ADDRESS_1 %&gt;|&lt;% BOOKING.MILEAGE_ALLOWANCE %&gt;|&lt;% CLIENT.CLIENT_NO "
                     "%&gt;]</p><p>&lt;% PAYMENTS.PAYMENTS_STR %&gt;end</p>")});
    QVariantList args = Args(QStringLiteral("Q1"), QStringLiteral("ada@client.example"),
                             QStringLiteral("desk@hire.example"), QString(), QStringLiteral("t-reject"));
    // Not accepted together with a web booking selects the rejection, the type that template
    // t-reject is stored under. With other flags the key would not fit and the default text would
    // be sent.
    args[1] = false;
    args[7] = true;
    const QVariantList reply = Send(args);
    ASSERT_EQ(reply.value(0).toString(), QStringLiteral("OK")) << qPrintable(reply.value(1).toString());
    const QString pound = QString::fromUtf8("\u00A3");
    const QString mail = Outbox();
    // Each payment takes a line of its own and ends with a line break, so "end" starts a new line.
    // The deposit reads "Held Deposit - CASH - " and its amount; the payment with the empty status
    // has nothing before " - CASH - ".
    for (const QString& part :
         {QStringLiteral("[No vehicle available|Sorry]\r\n"), QStringLiteral("[Head Office||15/03/2023 09:00:00]\r\n"),
          QStringLiteral("[Corvan|SMALL HATCHBACK|1 Station Road|Unlimited|QC1]\r\n"),
          QStringLiteral("Held Deposit - CASH - ") + pound + QStringLiteral("100.00\r\n - CASH - ") + pound
              + QStringLiteral("20.00\r\nend")})
        EXPECT_TRUE(mail.contains(part)) << qPrintable(part) << "\n" << qPrintable(mail);
}

TEST_P(QuoteEmailServicesTest, WithoutASenderTheCompanysAddressSends)
{
    // The sender is empty, and the test stores no address of its own, so the server has to fill in
    // the From header itself. Both template keys are empty too, which gives the default texts.
    const QVariantList reply = Send(Args(QStringLiteral("Q1"), QStringLiteral("ada@client.example"), QString(), {}, {}));
    ASSERT_EQ(reply.value(0).toString(), QStringLiteral("OK")) << qPrintable(reply.value(1).toString());
    EXPECT_TRUE(Outbox().contains(QStringLiteral("From: bookings@quorvel-hire.example")));
}

// Puts the database back to a state in which one template was not yet carried over, runs Init
// again and sends a message from the result.
TEST_P(QuoteEmailServicesTest, TheEarlierTextTemplatesAreCarriedOverOnceWithTheirTagsRewritten)
{
    // The first Init has already carried the templates over, which makes six.
    EXPECT_EQ(Rows(QStringLiteral("select count(*) from EMAIL_TEMPLATE")), QStringLiteral("6"));
    // A database of the earlier version: its own text, not yet carried over.
    Exec(QStringLiteral("delete from EMAIL_TEMPLATE where TEMPLATE_IDENTIFIER = 'GENERAL_BOOKING'"));
    // The earlier templates write tags as {{Name}} with column names. {{Unknown}} matches no tag
    // and must come through as it is.
    Exec(QStringLiteral("update TEXT_TEMPLATE set TEXT_TEMPLATE_TEXT = :text where TEXT_TEMPLATE_NAME = 'GENERAL_BOOKING'"),
         {QStringLiteral("Dear {{Title}} {{Name2}} {{Name}},\n\nyour quote {{Booking No}} comes to {{Gross Total}}.\n"
                         "{{Unknown}}")});
    // Carrying over happens in Init, so the server is stopped and initialised again on the same
    // database. The old client belonged to the stopped run and is replaced.
    m_server->Stop();
    m_server->Init();
    m_server->Start();
    m_client = NewClient();
    // Five templates were left and the missing one was added. Had Init carried over the other five
    // again as well, there would be eleven.
    EXPECT_EQ(Rows(QStringLiteral("select count(*) from EMAIL_TEMPLATE")), QStringLiteral("6"));
    const QString key =
        Rows(QStringLiteral("select TEMPLATE_ID from EMAIL_TEMPLATE where TEMPLATE_IDENTIFIER = 'GENERAL_BOOKING'"));
    // An empty key would select the default text, and the check on the user's own wording would
    // then fail for a misleading reason.
    ASSERT_FALSE(key.isEmpty());
    QVariantList args = Args(QStringLiteral("Q1"), QStringLiteral("ada@client.example"),
                             QStringLiteral("desk@hire.example"), QString(), key);
    args[7] = false;
    ASSERT_EQ(Send(args).value(0).toString(), QStringLiteral("OK"));
    // The rewritten tags give "Ms Ada Hirer", Q1 and the total 132 with a pound sign and two
    // decimals. Line breaks of the old text arrive as "\r\n".
    EXPECT_TRUE(Outbox().contains(QString::fromUtf8("Dear Ms Ada Hirer,\r\n\r\nyour quote Q1 comes to \u00A3132.00.\r\n"
                                                    "{{Unknown}}")))
        << qPrintable(Outbox());
}

// Each case must answer ERROR with a reason and leave the outbox empty. The recipient in the last
// case contains a line break, which in a mail header would begin another header line, here a Bcc.
TEST_P(QuoteEmailServicesTest, ARefusalAnswersItsReasonAndSendsNothing)
{
    const struct
    {
        const char* Name;
        QVariantList Args;
        // Left empty when the exact wording is not compared; the reply must still carry some
        // reason.
        QString Reason;
    } cases[] = {
        {"unknown booking",
         Args(QStringLiteral("NOPE"), QStringLiteral("ada@client.example"), QStringLiteral("desk@hire.example"), {},
              {}),
         QStringLiteral("Booking \"NOPE\" not found")},
        {"too few values", {QStringLiteral("Q1")}, QStringLiteral("SendWebBookingEmail expects 13 values")},
        {"an address that could add a header",
         Args(QStringLiteral("Q1"), QStringLiteral("ada@client.example\r\nBcc: x@evil.example"),
              QStringLiteral("desk@hire.example"), {}, {}),
         QString()},
    };
    for (const auto& c : cases) {
        const QVariantList reply = Send(c.Args);
        EXPECT_EQ(reply.value(0).toString(), QStringLiteral("ERROR")) << c.Name;
        if (!c.Reason.isEmpty())
            EXPECT_EQ(reply.value(1).toString(), c.Reason) << c.Name;
        EXPECT_FALSE(reply.value(1).toString().isEmpty()) << c.Name;
        // Nothing is removed between the cases, since none of them may write a message. One
        // written by an early case would make the later ones fail as well.
        EXPECT_EQ(Outbox(), QString()) << c.Name;
    }
}

// Runs every test above once per backend, with the same expected texts for both.
INSTANTIATE_TEST_SUITE_P(Backends, QuoteEmailServicesTest,
                         testing::Values(TSqlBackend::SQLite, TSqlBackend::PostgreSQL), BackendName);

} // namespace
