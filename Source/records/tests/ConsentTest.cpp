/*
 * Tests the consent lists, the redaction schedule and the server's handling of due events on
 * SQLite and PostgreSQL, with the clock held at one moment. A scheduled client carries its state
 * in BVRLARiscMSG and its due time in BVRLARiscDate, while evt_event holds the matching event with
 * the client number in event_data; many checks compare these two sides. TdmGDPRConsent makes and
 * cancels schedules, and TRedactionProcessor later carries them out over a separate native
 * connection. The fixture clears the clients and sets the last redaction date first, since lists
 * and due times depend on them.
 */
#include "RecordsFixture.h"
#include "TestDatabases.h"

#include "AppServer/AppServer.h"
#include "AppServer/RedactionProcessor.h"
#include "Common/uRetentionPolicyConfigGroup.h"
#include "Source/records/UdmGDPRConsent.h"
#include "Source/records/uRedactClient.h"
#include "memtable/DataSet.h"
#include "memtable/Field.h"
#include "memtable/kbmMemTable.h"

#include <QSqlQuery>

namespace {

// The consent rows, the schedule and the server's redaction, on both backends.
class ConsentTest : public RecordsTest, public testing::WithParamInterface<TSqlBackend>
{
protected:
    TSqlBackend Backend() const override { return GetParam(); }
    void SetUp() override
    {
        RecordsTest::SetUp();
        // A skip in the base set-up only returns from that function, so it has to be tested here
        // before the database is touched.
        if (IsSkipped())
            return;
        // Redactions have never run before the driven clock's day.
        QuorvelConfigManager()->RetentionPolicyConfigGroup()->LastRedactionDateSetting.Set(
            EncodeDateTime(2025, 1, 1, 0, 0, 0, 0).Value());
        // The demonstration company's clients stay out of the lists.
        Exec(QStringLiteral("delete from \"Client\""));
        m_connection = NewConnectionName();
        m_native = m_app->Server().Database().Open(m_connection);
        PrepareConsentTables(m_native);
    }

    void TearDown() override
    {
        // After a skipped set-up the handle is invalid and there is nothing to close. Otherwise
        // the member is emptied before Close, because Qt wants no QSqlDatabase handle left when
        // its connection is removed.
        if (m_native.isValid()) {
            m_native = QSqlDatabase();
            TServerDatabase::Close(m_connection);
        }
        RecordsTest::TearDown();
    }

    std::unique_ptr<TdmGDPRConsent> NewModule()
    {
        auto dm = std::make_unique<TdmGDPRConsent>();
        // The lambda reads m_now at each call through the fixture, so the module must not outlive
        // the test.
        dm->Clock = [this] { return m_now; };
        return dm;
    }

    // Fills each personal field that the redaction test later reads back, so that emptying it is
    // visible. Type "P" is a private client and "C" a company.
    void AddClient(const QString& ANo, const QString& AType = QStringLiteral("P"))
    {
        Exec(QStringLiteral(
                 "insert into \"Client\" (\"Client No\", \"Client Type\", \"Name\", \"Name2\", DOB, \"Licence No\", "
                 "\"Contact Address1\", \"EMail\", NATIONAL_INSURANCE_NO) values (:n, :t, 'Smith', 'Ann', :d, 'LIC1', "
                 "'1 High St', 'a@b.c', 'NI1')"),
             {ANo, AType, QVariant::fromValue(EncodeDateTime(1980, 1, 2, 0, 0, 0, 0))});
    }

    // The values are bound in the order of the placeholders, so status comes before client
    // although the parameters are the other way round. One number fills both booking columns.
    void AddBooking(const QString& ANo, const QString& AClient, const QString& AStatus, TDateTime ACheckIn)
    {
        Exec(QStringLiteral("insert into \"Booking\" (\"Booking No\", \"BookingNo\", \"Status\", \"Client No\", "
                            "\"Required CI Date\") "
                            "values (:b, :b, :s, :c, :d)"),
             {ANo, AStatus, AClient, ACheckIn.Value()});
    }

    void AddInvoice(const QString& AID, const QString& AClient, const QString& ABooking, TDateTime ADate)
    {
        Exec(QStringLiteral("insert into \"Invoice Header\" (INVOICE_ID, \"ClientNo\", \"BookingNo\", \"InvoiceDate\") "
                            "values (:i, :c, :b, :d)"),
             {AID, AClient, ABooking, ADate.Value()});
    }

    // Lists the rows as number=reason in dataset order, so comparisons check the order too. It
    // leaves the dataset at its end, which is why callers use Locate before reading a field.
    QString Reasons(TDataSet* ARows)
    {
        QStringList found;
        for (ARows->First(); !ARows->Eof(); ARows->Next())
            found.append(ARows->FieldByName(QStringLiteral("CLIENT_NO"))->AsString() + u'='
                         + ARows->FieldByName(QStringLiteral("CONSENT_REASON"))->AsString());
        return found.join(u',');
    }

    QString m_connection;
    QSqlDatabase m_native;
    // Literal dates in the expectations, such as 2025-07-31 10:00:04, are derived from this value
    // and must change with it.
    TDateTime m_now = EncodeDateTime(2025, 6, 1, 10, 0, 0, 0);
};

TEST_P(ConsentTest, ReasonsForProcessing)
{
    // Seven years before the clock is 10:00 on 1 June 2018. The limit is inclusive: R1's invoice
    // at that very moment is still a reason, while R2's a day earlier is not.
    const TDateTime invoiceLimit = IncYear(m_now, -7);
    // R1: an invoice exactly at the permitted date; R2: one a day older; R3: an unfinished
    // booking as additional driver; R4: a marketing tag; R5: a recent booking; R6: an old
    // booking and a recent enquiry; R7: nothing; R8: a company; R9: already scheduled.
    for (const char* no : {"R1", "R2", "R3", "R4", "R5", "R6", "R7", "R9"})
        AddClient(QString::fromLatin1(no));
    AddClient(QStringLiteral("R8"), QStringLiteral("C"));
    AddInvoice(QStringLiteral("i1"), QStringLiteral("R1"), QString(), invoiceLimit);
    AddInvoice(QStringLiteral("i2"), QStringLiteral("R2"), QString(), IncDay(invoiceLimit, -1));
    // The booking belongs to R7x, which has no client row, so R3 is held only through the
    // additional driver row below, and R7 stays without a reason.
    AddBooking(QStringLiteral("BK3"), QStringLiteral("R7x"), QStringLiteral("ON HIRE"), m_now);
    Exec(
        QStringLiteral("insert into \"Additional Driver\" (\"AddDrv No\", \"Booking No\", \"Client No\") values "
                       "('AD1', 'BK3', 'R3')"));
    Exec(QStringLiteral("insert into TAG (ID, ENTITY_ID, TAG_SETUP_ID, TAG_VALUE) values ('t1', 'R4', 'ts', 'YES')"));
    AddBooking(QStringLiteral("BK5"), QStringLiteral("R5"), QStringLiteral("BOOKING"), IncMonth(m_now, -2));
    // At four months old this booking is not the reason reported for R6; the ten-day-old enquiry
    // is. R5's booking at two months old is reported.
    AddBooking(QStringLiteral("BK6"), QStringLiteral("R6"), QStringLiteral("BOOKING"), IncMonth(m_now, -4));
    AddBooking(QStringLiteral("BK7"), QStringLiteral("R6"), QStringLiteral("ENQUIRY"), IncDay(m_now, -10));
    Exec(QStringLiteral("update \"Client\" set \"BVRLARiscMSG\" = 'PENDING' where \"Client No\" = 'R9'"));

    // With true the list holds clients with and without a reason, with false only those without.
    // The company R8 and the already scheduled R9 appear in neither.
    auto dm = NewModule();
    EXPECT_EQ(
        Reasons(dm->OpenConsentList(true)),
        QStringLiteral("R1=Invoice,R2=,R3=Booking Not Completed,R4=GDPR Marketing Tag,R5=Booking,R6=Enquiry,R7="));
    TkbmMemTable* unreasoned = dm->OpenConsentList(false);
    EXPECT_EQ(Reasons(unreasoned), QStringLiteral("R2=,R7="));
    ASSERT_TRUE(unreasoned->Locate(QStringLiteral("CLIENT_NO"), QStringLiteral("R7"), {}));
    for (const char* date : {"INVOICE_DATE", "BOOKING_DATE", "ENQUIRY_DATE"})
        EXPECT_TRUE(unreasoned->FieldByName(QString::fromLatin1(date))->IsNull())
            << date << ": no date is not the date 0";
    ASSERT_TRUE(unreasoned->Locate(QStringLiteral("CLIENT_NO"), QStringLiteral("R2"), {}));
    // The invoice date is still delivered when it is too old to count as a reason.
    EXPECT_EQ(unreasoned->FieldByName(QStringLiteral("INVOICE_DATE"))->AsDateTime(), IncDay(IncYear(m_now, -7), -1));
    // Loading a single client words this reason differently from the list, which says "GDPR
    // Marketing Tag".
    EXPECT_EQ(Reasons(dm->LoadConsentForClient(QStringLiteral("R4"))), QStringLiteral("R4=GDPR Marketing"));

    TRedactClient redact;
    // TRedactClient has a clock of its own, which must be set to the same moment for the
    // seven-year limit to fall between R1 and R2.
    redact.Clock = [this] { return m_now; };
    EXPECT_FALSE(redact.ClientCanBeRedacted(QStringLiteral("R1")));
    EXPECT_TRUE(redact.ClientCanBeRedacted(QStringLiteral("R2")));
    EXPECT_TRUE(redact.ClientCanBeRedacted(QStringLiteral("R9"))) << "a scheduled client is checked again";
    // R8 has no booking, invoice or tag; it is refused although nothing was added to hold it,
    // unlike the private client R2.
    EXPECT_FALSE(redact.ClientCanBeRedacted(QStringLiteral("R8")));
}

TEST_P(ConsentTest, ScheduleInBatchesOf200TwoSecondsApart)
{
    QStringList clients;
    for (int i = 1; i <= 450; ++i) {
        // The clients are S001 to S450, and number n is expected to fall due 2n seconds after the
        // base time.
        clients.append(QStringLiteral("S%1").arg(i, 3, 10, QLatin1Char('0')));
        AddClient(clients.last());
    }
    auto dm = NewModule();
    // 450 clients split into 200, 200 and 50, hence three calls.
    EXPECT_EQ(dm->ScheduleRedactionInBatches(clients), 3);
    // Sixty days after the clock is 10:00 on 31 July 2025.
    const TDateTime base = IncDay(m_now, 60);
    // One series over the three calls: 2, 4, ... 900 s, one client each.
    QMap<qint64, int> perSecond;
    TMWClientQuery q;
    q.SetClient(&m_app->Client());
    q.SetSQL(QStringLiteral("select event_due, event_type, event_status, event_data from evt_event"));
    q.Open();
    for (q.First(); !q.Eof(); q.Next()) {
        EXPECT_EQ(q.FieldByName(QStringLiteral("event_type"))->AsInteger(), 8888);
        EXPECT_EQ(q.FieldByName(QStringLiteral("event_status"))->AsInteger(), 1);
        // Due times are fractions of a day, so the difference times 86400 gives seconds; rounding
        // removes the floating-point remainder that would otherwise split the keys.
        ++perSecond[qRound64((q.FieldByName(QStringLiteral("event_due"))->AsFloat() - base.Value()) * 86400.0)];
    }
    EXPECT_EQ(q.RecordCount(), 450);
    // As many different seconds as events means that no two clients share a due time.
    EXPECT_EQ(perSecond.size(), 450);
    EXPECT_EQ(perSecond.firstKey(), 2);
    EXPECT_EQ(perSecond.lastKey(), 900);
    // Client 200 ends the first batch at 400 s and client 201 opens the second at 402 s. If each
    // call restarted the series, second 2 would hold three clients.
    EXPECT_EQ(perSecond.value(400), 1);
    EXPECT_EQ(perSecond.value(402), 1);
    EXPECT_EQ(
        Rows(QStringLiteral("select \"BVRLARiscMSG\", \"BVRLARiscDate\" from \"Client\" where \"Client No\" = 'S002'")),
        QStringLiteral("PENDING|2025-07-31 10:00:04"));
    // 201 times 2 is 402 s, which is 6 minutes 42 seconds after 10:00.
    EXPECT_EQ(Rows(QStringLiteral("select \"BVRLARiscDate\" from \"Client\" where \"Client No\" = 'S201'")),
              QStringLiteral("2025-07-31 10:06:42"));
}

TEST_P(ConsentTest, LastRedactionDateInTheFutureMovesTheFirstDueTime)
{
    AddClient(QStringLiteral("F1"));
    AddClient(QStringLiteral("F2"));
    // This lies after the clock, so due times count from here: 12:00 on 1 September plus the ten
    // days set below gives 12:00 on 11 September.
    QuorvelConfigManager()->RetentionPolicyConfigGroup()->LastRedactionDateSetting.Set(
        EncodeDateTime(2025, 9, 1, 12, 0, 0, 0).Value());
    QuorvelConfigManager()->RetentionPolicyConfigGroup()->SetRedactAfterDays(10);
    auto dm = NewModule();
    // The list is deliberately not in number order: F2 comes first and gets 2 s, F1 gets 4 s.
    dm->ScheduleRedaction(QStringLiteral("'F2','F1'"), false);
    EXPECT_EQ(Rows(QStringLiteral("select \"Client No\", \"BVRLARiscDate\" from \"Client\" order by \"Client No\"")),
              QStringLiteral("F1|2025-09-11 12:00:04;F2|2025-09-11 12:00:02"));
    // An immediate redaction counts from the clock and ignores both the future date and the ten
    // days, so F1 falls due 2 s after 10:00 on 1 June.
    dm->ScheduleRedaction(QStringLiteral("'F1'"), true);
    EXPECT_EQ(Rows(QStringLiteral("select \"BVRLARiscDate\" from \"Client\" where \"Client No\" = 'F1'")),
              QStringLiteral("2025-06-01 10:00:02"));
    // A list that tries to leave its literal names no client and changes nothing.
    dm->ScheduleRedaction(QStringLiteral("'x'') or 1=1 --'"), true);
    // Two events come from the first call and one from the second: scheduling F1 again adds an
    // event and keeps the earlier one. The last call adds none.
    EXPECT_EQ(Rows(QStringLiteral("select count(*) from evt_event")), QStringLiteral("3"));
}

TEST_P(ConsentTest, CancelRemovesOnlyWaitingOrRunningEvents)
{
    AddClient(QStringLiteral("K1"));
    AddClient(QStringLiteral("K2"));
    auto dm = NewModule();
    dm->ScheduleRedaction(QStringLiteral("'K1','K2'"), false);
    // These rows join the event that scheduling has just made for K1. Cancelling removes type 8888
    // in status 1, 2 or 3, while status 10, status -1 and the other event type stay.
    const struct
    {
        const char* Id;
        int Type;
        int Status;
        const char* Data;
    } others[] = {{"e-done", 8888, 10, "K1"},
                  {"e-res", 8888, 2, "K1"},
                  {"e-run", 8888, 3, "K1"},
                  {"e-fail", 8888, -1, "K1"},
                  {"e-other", 1234, 1, "K1"}};
    for (const auto& e : others)
        Exec(QStringLiteral("insert into evt_event (event_id, event_type, event_sub_type, event_due, event_status, "
                            "created, event_data) "
                            "values (:i, :t, 0, :d, :s, :d, :x)"),
             {QString::fromLatin1(e.Id), e.Type, m_now.Value(), e.Status, QString::fromLatin1(e.Data)});
    dm->CancelRedaction(QStringLiteral("K1"));
    EXPECT_EQ(Rows(QStringLiteral("select event_id from evt_event where event_data = 'K1' order by event_id")),
              QStringLiteral("e-done;e-fail;e-other"));
    EXPECT_EQ(Rows(QStringLiteral("select count(*) from evt_event where event_data = 'K2'")), QStringLiteral("1"));
    // K1's state is cleared and K2's is untouched, so the cancel keeps to the one client in both
    // tables.
    EXPECT_EQ(Rows(QStringLiteral("select \"Client No\", \"BVRLARiscMSG\" from \"Client\" order by \"Client No\"")),
              QStringLiteral("K1|;K2|PENDING"));

    // A new reason for processing cancels the schedule on the recheck.
    EXPECT_TRUE(dm->RecheckScheduledRedaction(QStringLiteral("K2")));
    AddBooking(QStringLiteral("BK1"), QStringLiteral("K2"), QStringLiteral("ON HIRE"), m_now);
    // The recheck does the cancelling itself: event and state are both gone without a call to
    // CancelRedaction.
    EXPECT_FALSE(dm->RecheckScheduledRedaction(QStringLiteral("K2")));
    EXPECT_EQ(Rows(QStringLiteral("select count(*) from evt_event where event_data = 'K2'")), QStringLiteral("0"));
    EXPECT_EQ(Rows(QStringLiteral("select \"BVRLARiscMSG\" from \"Client\" where \"Client No\" = 'K2'")), QString());
}

TEST_P(ConsentTest, TheServerRedactsDueClientsOnly)
{
    AddClient(QStringLiteral("D1"));
    AddClient(QStringLiteral("D2"));
    AddClient(QStringLiteral("D3"));
    auto dm = NewModule();
    // Due 2 s after the clock, whereas D2 waits 60 days and D3 is cancelled again.
    dm->ScheduleRedaction(QStringLiteral("'D1'"), true);
    dm->ScheduleRedaction(QStringLiteral("'D2'"), false);
    dm->ScheduleRedaction(QStringLiteral("'D3'"), true);
    dm->CancelRedaction(QStringLiteral("D3"));
    // D3 was scheduled again by hand and then cancelled in the client window only.
    Exec(QStringLiteral("insert into evt_event (event_id, event_type, event_sub_type, event_due, event_status, "
                        "created, event_data) "
                        "values ('stale', 8888, 0, :d, 1, :d, 'D3')"),
         {m_now.Value()});

    TRedactionProcessor processor(m_app->Server().Database());
    // Ten seconds on, the events of D1 and D3 are both due, but the result counts redacted clients
    // and not handled events. D3 has no PENDING state any more, so only D1 counts.
    EXPECT_EQ(processor.ProcessDue(m_native, IncSecond(m_now, 10)), 1);
    EXPECT_EQ(Rows(QStringLiteral(
                  "select \"Client No\", \"Name\", \"Name2\", DOB, \"Licence No\", \"Contact Address1\", \"EMail\", "
                  "NATIONAL_INSURANCE_NO, \"BVRLARiscMSG\" from \"Client\" order by \"Client No\"")),
              QStringLiteral("D1||||||||REDACTED;D2|Smith|Ann|02/01/1980|LIC1|1 High St|a@b.c|NI1|PENDING;"
                             "D3|Smith|Ann|02/01/1980|LIC1|1 High St|a@b.c|NI1|"));
    // D3's event is closed with status 10 although nothing was redacted, so it is not picked up
    // again; D2's keeps status 1 until it is due.
    EXPECT_EQ(Rows(QStringLiteral("select event_data, event_status from evt_event order by event_data")),
              QStringLiteral("D1|10;D2|1;D3|10"));
    EXPECT_EQ(processor.ProcessDue(m_native, IncSecond(m_now, 10)), 0) << "an event is handled once";
    // Day 61 is past D2's due time of 60 days and 2 s.
    EXPECT_EQ(processor.ProcessDue(m_native, IncDay(m_now, 61)), 1);
    EXPECT_EQ(Rows(QStringLiteral("select \"BVRLARiscMSG\" from \"Client\" where \"Client No\" = 'D2'")),
              QStringLiteral("REDACTED"));
}

TEST_P(ConsentTest, AtTheDueTimeAClientWithAReasonForProcessingIsNotRedacted)
{
    // Scheduled when nothing held them; by the due time some gained a reason.
    const struct
    {
        const char* Client;
        const char* Status; // nullptr: no booking
        int CheckInDays;    // from now
        // Age matters only for some statuses: a booking RETURNED 400 days ago still holds H2,
        // while a BOOKING or ENQUIRY of the same age lets H4 and H5 be redacted. H3 is held by a
        // check-in still to come.
        bool Redacted;
    } cases[] = {
        {"H1", "ON HIRE", 0, false},   {"H2", "RETURNED", -400, false}, {"H3", "BOOKING", 30, false},
        {"H4", "BOOKING", -400, true}, {"H5", "ENQUIRY", -400, true},   {"H6", nullptr, 0, true},
    };
    auto dm = NewModule();
    for (const auto& c : cases) {
        AddClient(QString::fromLatin1(c.Client));
        // Scheduling comes before the booking so that the reason arises only afterwards. Each
        // client has a call of its own and so falls due 2 s after the clock, within the ten
        // seconds allowed below.
        dm->ScheduleRedaction(QStringLiteral("'%1'").arg(QString::fromLatin1(c.Client)), true);
        if (c.Status)
            AddBooking(QStringLiteral("BK-") + QString::fromLatin1(c.Client), QString::fromLatin1(c.Client),
                       QString::fromLatin1(c.Status), IncDay(m_now, c.CheckInDays));
    }
    TRedactionProcessor processor(m_app->Server().Database());
    // H4, H5 and H6 are redacted; the three held clients are not counted.
    EXPECT_EQ(processor.ProcessDue(m_native, IncSecond(m_now, 10)), 3);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Client);
        // A held client keeps its name and loses its scheduled state, so it is not left PENDING.
        EXPECT_EQ(Rows(QStringLiteral("select \"BVRLARiscMSG\", \"Name\" from \"Client\" where \"Client No\" = '%1'")
                           .arg(QString::fromLatin1(c.Client))),
                  c.Redacted ? QStringLiteral("REDACTED|") : QStringLiteral("|Smith"));
    }
    // The events of held clients are settled too, so none is left waiting for another run.
    EXPECT_EQ(Rows(QStringLiteral("select count(*) from evt_event where event_status = 1")), QStringLiteral("0"));
}

TEST_P(ConsentTest, TagsToStringIsTheSameOnBothBackends)
{
    // The mixed case tests the sort order: by character code MARKETING precedes a and b_news,
    // whereas a language-aware collation would put it last.
    Exec(QStringLiteral(
        "insert into TAG_SETUP (ID, TAG_NAME) values ('s1', 'b_news'), ('s2', 'MARKETING'), ('s3', 'a')"));
    Exec(
        QStringLiteral("insert into TAG (ID, ENTITY_ID, TAG_SETUP_ID, TAG_VALUE) values ('1', 'T1', 's1', 'NO'), ('2', "
                       "'T1', 's2', 'YES'), "
                       "('3', 'T1', 's3', null), ('4', 'T2', 's2', 'YES')"));
    // A tag without a value appears as "a=" and is not dropped, and an entity without tags gives
    // an empty text.
    EXPECT_EQ(Rows(QStringLiteral("select tags_to_string('T1'), tags_to_string('T2'), tags_to_string('none')")),
              QStringLiteral("MARKETING=YES, a=, b_news=NO|MARKETING=YES|"));
    // One entry such as LONG_QUESTION_NAME_000=DONT_KNOW has 32 characters, or 34 with its
    // separator, so 120 entries make 4078 characters, well over the expected length.
    for (int i = 0; i < 120; ++i) {
        const QString id = QStringLiteral("L%1").arg(i);
        Exec(QStringLiteral("insert into TAG_SETUP (ID, TAG_NAME) values (:i, :n)"),
             {id, QStringLiteral("LONG_QUESTION_NAME_%1").arg(i, 3, 10, QLatin1Char('0'))});
        Exec(QStringLiteral(
                 "insert into TAG (ID, ENTITY_ID, TAG_SETUP_ID, TAG_VALUE) values (:i, 'T3', :i, 'DONT_KNOW')"),
             {id});
    }
    // The text is cut at exactly 2000 characters, even in the middle of an entry.
    EXPECT_EQ(Rows(QStringLiteral("select tags_to_string('T3')")).size(), 2000);
}

// Runs each TEST_P above once per backend, so every expected text must hold for both.
INSTANTIATE_TEST_SUITE_P(Backends, ConsentTest, testing::Values(TSqlBackend::SQLite, TSqlBackend::PostgreSQL),
                         BackendName);

} // namespace
