/*
 * Tests the server procedure that moves a booking, its vehicle row and the vehicle between states,
 * then the number series and the service that answers how a booking is contracted. Most tests
 * rebuild booking SB1 with AddBooking, call Update, and read the tables back through Value;
 * refusals arrive as exceptions and are turned into text by ServerError. Two tests start threads
 * with clients of their own to check that concurrent calls do not hand out the same vehicle or
 * number twice. The suite runs on SQLite and on PostgreSQL.
 */
#include "ServerFixture.h"
#include "ServerStatements.h"

#include "memtable/Field.h"
#include "middleware/mwClientQuery.h"
#include "middleware/mwExceptions.h"
#include "vcl/Variants.h"

#include <QMutex>
#include <QSet>

#include <thread>
#include <vector>

namespace {

// Works with fixed names: booking SB1, its vehicle row SV1 and the vehicle SB01 REG. SetUp creates
// just the vehicle; a test that needs the booking calls AddBooking itself.
class BookingStatusServicesTest : public ServerTest
{
protected:
    void SetUp() override
    {
        // The base may skip the test, and that ends only its own SetUp. The check keeps this one
        // from making a client in that case.
        ServerTest::SetUp();
        if (IsSkipped())
            return;
        m_client = NewClient();
        Exec(QStringLiteral(
            "insert into \"Vehicle Stats\" (\"Registration No\", \"Status\") values ('SB01 REG', 'AVAILABLE')"));
    }

    void Exec(const QString& sql, const QVariantList& values = {}) { ExecOnServer(m_client->Client, sql, values); }

    // A stored null reads as the text <null>, so a test can tell it from other values.
    QString Value(const QString& sql) { return ValueOnServer(m_client->Client, sql, QStringLiteral("<null>")); }

    // Puts the same status on the booking and its vehicle row. The pick-up date is pasted as SQL,
    // so it is a number as text or NULL. Apart from that, the central reservation columns always
    // start as E and -1.
    void AddBooking(const QString& AStatus, const QString& APickUpDate = QStringLiteral("NULL"))
    {
        // Both tables are emptied first, so it can be called once per case in a loop and the row
        // version starts at 0 again. It also removes bookings a test added, so call it before
        // inserting others.
        Exec(QStringLiteral("delete from \"Booking\""));
        Exec(QStringLiteral("delete from \"BookVehicle\""));
        Exec(QStringLiteral("insert into \"Booking\" (\"Booking No\", \"Status\", \"CResAssignStatus\", "
                            "\"CResBooking\", \"Required CO Date\", "
                            "\"Required CO Time\", \"Client No\", TARIFF_PERIOD_ID, \"PartBill\") values ('SB1', '%1', "
                            "'E', -1, %2, '09:00', "
                            "'#C1', 'P1', 0)")
                 .arg(AStatus, APickUpDate));
        Exec(QStringLiteral(
                 "insert into \"BookVehicle\" (\"BKVeh\", \"BookingNo\", \"SeqNo\", \"Status\", \"RegistrationNo\") "
                 "values ('SV1', 'SB1', 1, '%1', 'SB01 REG')")
                 .arg(AStatus));
    }

    // The procedure as the client sends it; CRES values of Null are the statement's null literals.
    void Update(const QString& AStatus, const QString& AReg = QString(), const QString& AVehicleStatus = QString(),
                const QVariant& ACResStatus = Null(), const QVariant& ACResBooking = Null())
    {
        // Always addresses SB1 and SV1. The tests that look only at the booking's move leave out
        // the vehicle's registration and status.
        Exec(QStringLiteral(
                 "EXECUTE PROCEDURE booking_status_updater(:i_status, :i_book_no, :i_book_vehicle_no, :i_reg_no, "
                 ":i_vehicle_status, :i_cres_assign_status, :i_cres_booking);"),
             {AStatus, QStringLiteral("SB1"), QStringLiteral("SV1"), AReg, AVehicleStatus, ACResStatus, ACResBooking});
    }

    // Returns the server's message, or an empty text when the call went through. Other kinds of
    // exception are not caught and fail the test.
    QString ServerError(const std::function<void()>& f)
    {
        try {
            f();
        } catch (const EMWServerError& e) {
            return e.Message();
        }
        return QString();
    }

    std::unique_ptr<TTestClient> m_client;
};

TEST_P(BookingStatusServicesTest, TheProcedureMovesOnlyAlongTheLifeCycle)
{
    struct TCase
    {
        const char* From;
        const char* To;
        bool Allowed;
    };
    // The stored status is compared without regard to case and trailing blanks, as "booking " may
    // go on to CHECKING OUT. ON HIRE may go back to BOOKING but not to ENQUIRY. A caller may not
    // ask for OVERDUE_PU; the procedure sets that itself when the pick-up has passed.
    const TCase cases[] = {
        {"ENQUIRY", "BOOKING", true},
        {"UNCONFIRMED", "BOOKING", true},
        {"ENQUIRY", "CENTRAL", true},
        {"CENTRAL", "CENTRAL", true},
        {"OVERDUE_PU", "ON HIRE", true},
        {"OVERDUE_CI", "RETURNED", true},
        {"TRANSFER", "CHECKED IN", true},
        {"CHECKING OUT", "ENQUIRY", true},
        {"CHECKED IN", "FINALISED", true},
        {"booking ", "CHECKING OUT", true},
        {"ON HIRE", "BOOKING", true},
        {"CHECKED IN", "RETURNED", true},
        {"BOOKING", "CHECKED IN", false},
        {"ENQUIRY", "ON HIRE", false},
        {"ON HIRE", "ENQUIRY", false},
        {"RETURNED", "CHECKED IN", false},
        {"CHECKED IN", "BOOKING", false},
        {"BOOKING", "OVERDUE_PU", false},
        {"", "BOOKING", false},
    };
    for (const TCase& c : cases) {
        const QString from = QString::fromLatin1(c.From);
        AddBooking(from);
        const QString error = ServerError([&] { Update(QString::fromLatin1(c.To)); });
        const QString trace = from + QStringLiteral(" -> ") + QString::fromLatin1(c.To);
        if (c.Allowed) {
            EXPECT_TRUE(error.isEmpty()) << trace.toStdString() << ": " << error.toStdString();
            EXPECT_EQ(Value(QStringLiteral("select \"Status\" from \"Booking\"")), QString::fromLatin1(c.To))
                << trace.toStdString();
            EXPECT_EQ(Value(QStringLiteral("select \"Status\" from \"BookVehicle\"")), QString::fromLatin1(c.To))
                << trace.toStdString();
            // A successful call raises the row version from 0 to 1, even for CENTRAL to CENTRAL,
            // where the status stays the same.
            EXPECT_EQ(Value(QStringLiteral("select rec_versionno from \"Booking\"")), QStringLiteral("1"))
                << trace.toStdString();
        } else {
            // The text is checked and not just the failure, so that an unrelated server error does
            // not pass for a refused move.
            EXPECT_TRUE(error.contains(QStringLiteral("cannot go from")))
                << trace.toStdString() << ": " << error.toStdString();
            EXPECT_EQ(Value(QStringLiteral("select \"Status\" from \"Booking\"")), from) << trace.toStdString();
            EXPECT_EQ(Value(QStringLiteral("select rec_versionno from \"Booking\"")), QStringLiteral("0"))
                << trace.toStdString();
        }
    }
}

TEST_P(BookingStatusServicesTest, CentralReservationColumnsChangeOnlyWhenGiven)
{
    struct TCase
    {
        QVariant AssignStatus;
        QVariant CResBooking;
        const char* StoredAssign;
        const char* StoredFlag;
    };
    // AddBooking stores E and -1. Null means not given and keeps them, while 0 is a real value and
    // replaces the -1; the second and third cases differ in that value alone.
    const TCase cases[] = {
        {Null(), Null(), "E", "-1"},
        {QStringLiteral("A"), 0, "A", "0"},
        {QStringLiteral("A"), -1, "A", "-1"},
        {QStringLiteral(""), 0, "<null>", "0"},
    };
    for (const TCase& c : cases) {
        AddBooking(QStringLiteral("CENTRAL"));
        Update(QStringLiteral("BOOKING"), QString(), QString(), c.AssignStatus, c.CResBooking);
        EXPECT_EQ(Value(QStringLiteral("select \"CResAssignStatus\" from \"Booking\"")),
                  QString::fromLatin1(c.StoredAssign));
        EXPECT_EQ(Value(QStringLiteral("select \"CResBooking\" from \"Booking\"")), QString::fromLatin1(c.StoredFlag));
    }
}

// The first call changes booking, vehicle row and vehicle together. The second names a vehicle
// that does not exist, and nothing of it may remain.
TEST_P(BookingStatusServicesTest, TheVehicleAndTheBookingChangeInOneTransaction)
{
    AddBooking(QStringLiteral("BOOKING"));
    Update(QStringLiteral("ON HIRE"), QStringLiteral("SB01 REG"), QStringLiteral("ON HIRE"));
    EXPECT_EQ(Value(QStringLiteral("select \"Status\" from \"Vehicle Stats\" where \"Registration No\" = 'SB01 REG'")),
              QStringLiteral("ON HIRE"));
    EXPECT_EQ(Value(QStringLiteral("select version_number from entity_version where entity_id = 'SB1'")),
              QStringLiteral("1"));

    // An unknown vehicle: the booking's move is undone with it.
    const QString error =
        ServerError([&] { Update(QStringLiteral("RETURNED"), QStringLiteral("NO SUCH"), QStringLiteral("RETURNED")); });
    EXPECT_TRUE(error.contains(QStringLiteral("Vehicle NO SUCH not found"))) << error.toStdString();
    EXPECT_EQ(Value(QStringLiteral("select \"Status\" from \"Booking\"")), QStringLiteral("ON HIRE"));
    EXPECT_EQ(Value(QStringLiteral("select \"Status\" from \"BookVehicle\"")), QStringLiteral("ON HIRE"));
    // The entity version is still 1, so the raise belongs to the same transaction and was undone
    // with the rest.
    EXPECT_EQ(Value(QStringLiteral("select version_number from entity_version where entity_id = 'SB1'")),
              QStringLiteral("1"));
}

// Two bookings of one vehicle checked out at once: the vehicle goes out on one of them, the
// other booking stays as it was and says which booking has the vehicle.
TEST_P(BookingStatusServicesTest, AVehicleGoesOutOnOneBookingOnly)
{
    // This has to come before the inserts for SB2, because it empties both tables.
    AddBooking(QStringLiteral("BOOKING"));
    Exec(QStringLiteral(
        "insert into \"Booking\" (\"Booking No\", \"Status\", \"Client No\") values ('SB2', 'BOOKING', '#C1')"));
    Exec(QStringLiteral(
        "insert into \"BookVehicle\" (\"BKVeh\", \"BookingNo\", \"SeqNo\", \"Status\", \"RegistrationNo\") "
        "values ('SV2', 'SB2', 1, 'BOOKING', 'SB01 REG')"));
    // The thread number picks the booking and its vehicle row: thread 0 takes SB1 with SV1, thread
    // 1 takes SB2 with SV2.
    const QStringList bookings{QStringLiteral("SB1"), QStringLiteral("SB2")};
    QStringList errors;
    QMutex mutex;
    std::vector<std::thread> workers;
    for (int t = 0; t < 2; ++t)
        workers.emplace_back([&, t] {
            // Each thread logs on with a client of its own, so the two calls reach the server as
            // separate callers and do not share m_client.
            TTestClient c(m_key, 0, m_server.get());
            c.Pool.Activate();
            LogOnTestUser(*m_server, c.Pool);
            QString error;
            try {
                // The refusal is caught inside the thread, as an exception that leaves a thread's
                // function ends the whole program.
                ExecOnServer(c.Client,
                             QStringLiteral(
                                 "EXECUTE PROCEDURE booking_status_updater(:i_status, :i_book_no, :i_book_vehicle_no, "
                                 ":i_reg_no, :i_vehicle_status, null, null);"),
                             {QStringLiteral("ON HIRE"), bookings[t], QStringLiteral("SV%1").arg(t + 1),
                              QStringLiteral("SB01 REG"), QStringLiteral("ON HIRE")});
            } catch (const EMWServerError& e) {
                error = e.Message();
            }
            // Locked only for the append. Holding it during the call would run the two check-outs
            // one after the other and the test would prove nothing.
            QMutexLocker lock(&mutex);
            errors.append(error);
        });
    // Both threads must have ended before errors is read without the lock, and before the locals
    // they refer to go away.
    for (auto& w : workers)
        w.join();
    ASSERT_EQ(errors.size(), 2);
    // Exactly one must fail. A count of 0 would mean the vehicle went out twice, and 2 that
    // neither booking got it.
    const int refused = int(!errors[0].isEmpty()) + int(!errors[1].isEmpty());
    ASSERT_EQ(refused, 1) << errors.join(u'/').toStdString();
    // Either thread may win, so the winner is read from the vehicle and not assumed. The loser's
    // message must then name that same booking.
    const QString winner = Value(
        QStringLiteral("select \"Last Hired Req No\" from \"Vehicle Stats\" where \"Registration No\" = 'SB01 REG'"));
    ASSERT_TRUE(bookings.contains(winner)) << winner.toStdString();
    const QString loser = winner == bookings[0] ? bookings[1] : bookings[0];
    const QString error = errors[0].isEmpty() ? errors[1] : errors[0];
    EXPECT_TRUE(error.contains(QStringLiteral("Vehicle SB01 REG is already on hire on booking ") + winner))
        << error.toStdString();
    EXPECT_EQ(Value(QStringLiteral("select \"Status\" from \"Booking\" where \"Booking No\" = '%1'").arg(winner)),
              QStringLiteral("ON HIRE"));
    EXPECT_EQ(Value(QStringLiteral("select \"Status\" from \"Booking\" where \"Booking No\" = '%1'").arg(loser)),
              QStringLiteral("BOOKING"));
    EXPECT_EQ(Value(QStringLiteral("select \"Status\" from \"BookVehicle\" where \"BookingNo\" = '%1'").arg(loser)),
              QStringLiteral("BOOKING"));

    // Back from hire, the vehicle goes out on the other booking.
    Exec(QStringLiteral("EXECUTE PROCEDURE booking_status_updater(:s, :b, :v, :r, :vs, null, null);"),
         {QStringLiteral("RETURNED"), winner, winner == bookings[0] ? QStringLiteral("SV1") : QStringLiteral("SV2"),
          QStringLiteral("SB01 REG"), QStringLiteral("AVAILABLE")});
    // The vehicle row has to follow its booking: if SB1 won, the loser is SB2 and its row is SV2.
    // The call succeeds only because the return just before it freed the vehicle.
    Exec(QStringLiteral("EXECUTE PROCEDURE booking_status_updater(:s, :b, :v, :r, :vs, null, null);"),
         {QStringLiteral("ON HIRE"), loser, winner == bookings[0] ? QStringLiteral("SV2") : QStringLiteral("SV1"),
          QStringLiteral("SB01 REG"), QStringLiteral("ON HIRE")});
    EXPECT_EQ(Value(QStringLiteral(
                  "select \"Last Hired Req No\" from \"Vehicle Stats\" where \"Registration No\" = 'SB01 REG'")),
              loser);
}

// The procedure stores a different status than the one asked for when the pick-up has passed.
// AddBooking leaves the date null by default, which is why BOOKING stays BOOKING in the life cycle
// test.
TEST_P(BookingStatusServicesTest, APassedPickUpMakesTheBookingOverdue)
{
    // 40000 is 06/07/2009, long past.
    AddBooking(QStringLiteral("ENQUIRY"), QStringLiteral("40000"));
    Update(QStringLiteral("BOOKING"));
    EXPECT_EQ(Value(QStringLiteral("select \"Status\" from \"Booking\"")), QStringLiteral("OVERDUE_PU"));
    EXPECT_EQ(Value(QStringLiteral("select \"Status\" from \"BookVehicle\"")), QStringLiteral("BOOKING"))
        << "the vehicle row keeps the status the vehicle checks look for";
}

// Four threads draw ten numbers each from two series at two sites. Since i = 0, 3, 6 and 9 draw
// invoice numbers, a thread takes 4 of those and 6 agreement numbers, split evenly between the
// sites.
TEST_P(BookingStatusServicesTest, NumberSeriesNeverRepeatUnderConcurrentCallers)
{
    constexpr int threads = 4, draws = 10;
    const QStringList sites{QStringLiteral("HQ"), QString()};
    QHash<QString, QStringList> drawn;
    QMutex mutex;
    std::vector<std::thread> workers;
    for (int t = 0; t < threads; ++t)
        workers.emplace_back([&, t] {
            TTestClient c(m_key, 0, m_server.get());
            c.Pool.Activate();
            LogOnTestUser(*m_server, c.Pool);
            for (int i = 0; i < draws; ++i) {
                const QString site = sites[(t + i) % 2];
                const QString function =
                    i % 3 == 0 ? QStringLiteral("GET_NEXT_INVOICE_NUMBER") : QStringLiteral("GET_NEXT_RA_NUMBER");
                // Drawn outside the lock so that the calls really overlap; the lock below protects
                // only the shared hash.
                const QString n =
                    c.Client.Request(QStringLiteral("BOOKINGSERVICE"), QString(), function, {site}).toString();
                QMutexLocker lock(&mutex);
                drawn[function + u'/' + site] << n;
            }
        });
    for (auto& w : workers)
        w.join();
    int total = 0;
    for (auto it = drawn.cbegin(); it != drawn.cend(); ++it) {
        // The invoice series of HQ starts above the demonstration invoices' 2001.
        const int first = it.key() == QLatin1String("GET_NEXT_INVOICE_NUMBER/HQ") ? 2002 : 1;
        // The numbers must form an unbroken run. HQ gets 8 invoice numbers in all, so 2002 to 2009
        // are expected. A repeated number makes the drawn set smaller, and a gap brings in a
        // number beyond the run.
        QSet<QString> expected;
        for (int i = first; i < first + it.value().size(); ++i)
            expected.insert(QString::number(i));
        EXPECT_EQ(QSet<QString>(it.value().begin(), it.value().end()), expected) << it.key().toStdString();
        total += int(it.value().size());
    }
    // Guards against lost draws, which the check per series cannot see because it takes its length
    // from the numbers that arrived.
    EXPECT_EQ(total, threads * draws);
    EXPECT_EQ(drawn.size(), 4) << "each site and each kind of number has its own series";
}

// The answer is 1 or 0 and comes from several sources in order of rank, so each case changes what
// the higher ranks say.
TEST_P(BookingStatusServicesTest, ContractAsFollowsTheBookingsBillingChoice)
{
    struct TCase
    {
        const char* TariffPeriod;
        int PartBill;
        bool Schedule;
        const char* BookingContractAs; // nullptr: no own configuration
        const char* ClientContractAs;
        int Expected;
    };
    // For a booking with period P1, part billing or a missing schedule gives 0 even when its own
    // configuration says 1. With a schedule, the booking's configuration goes before the client's:
    // 0 over 1 gives 0, and 1 over 0 gives 1. The client's value is used when the booking has
    // none.
    const TCase cases[] = {
        {"", 0, false, nullptr, nullptr, 1},  {"P1", -1, true, "1", nullptr, 0}, {"P1", 0, false, "1", nullptr, 0},
        {"P1", 0, true, nullptr, nullptr, 0}, {"P1", 0, true, nullptr, "1", 1},  {"P1", 0, true, "0", "1", 0},
        {"P1", 0, true, "1", "0", 1},
    };
    for (const TCase& c : cases) {
        AddBooking(QStringLiteral("ON HIRE"));
        Exec(QStringLiteral("update \"Booking\" set TARIFF_PERIOD_ID = :p, \"PartBill\" = :b"),
             {QString::fromLatin1(c.TariffPeriod), c.PartBill});
        // The rows below use fixed keys, so those of the former case must go first. The GLOBAL
        // configuration is kept, as it is part of the server's test data.
        Exec(QStringLiteral("delete from schedule"));
        Exec(QStringLiteral("delete from billing_configuration where RELATED_ITEM_TYPE <> 'GLOBAL'"));
        if (c.Schedule)
            Exec(QStringLiteral(
                "insert into schedule (SCHEDULE_ID, RELATED_ITEM_ID, RELATED_ITEM_TYPE, SCHEDULE_TYPE, SCHEDULE_STATE) "
                "values ('s1', 'SB1', 'BOOKING', 'BILLING', 0)"));
        if (c.BookingContractAs)
            Exec(QStringLiteral("insert into billing_configuration (BILLING_CONFIGURATION_ID, RELATED_ITEM_ID, "
                                "RELATED_ITEM_TYPE, CONTRACT_AS) "
                                "values ('b1', 'SB1', 'BOOKING', %1)")
                     .arg(QLatin1String(c.BookingContractAs)));
        if (c.ClientContractAs)
            Exec(QStringLiteral("insert into billing_configuration (BILLING_CONFIGURATION_ID, RELATED_ITEM_ID, "
                                "RELATED_ITEM_TYPE, CONTRACT_AS) "
                                "values ('c1', '#C1', 'CLIENT', %1)")
                     .arg(QLatin1String(c.ClientContractAs)));
        const QVariant reply = m_client->Client.Request(QStringLiteral("BOOKING_CONTRACT_AS_SERVICE"), QString(),
                                                        QString(), {QStringLiteral("SB1")});
        // toInt also gives 0 for an answer that is no number, so the cases expecting 1 are the
        // ones that prove a real answer came back.
        EXPECT_EQ(reply.toInt(), c.Expected)
            << "period '" << c.TariffPeriod << "' part bill " << c.PartBill << " schedule " << c.Schedule;
    }
}

// A booking whose vehicle comes from a broker goes on hire straight from an enquiry; others do not.
TEST_P(BookingStatusServicesTest, OnlyABrokeredVehicleBookingGoesOnHireFromAnEnquiry)
{
    struct TCase
    {
        const char* Letter;
        bool Allowed;
    };
    // B stands for the brokered case and is the one letter here that lets an enquiry go straight
    // to ON HIRE. E is what AddBooking writes, so it repeats the refusal of the life cycle test.
    const TCase cases[] = {{"B", true}, {"E", false}, {"", false}};
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Letter);
        // Rebuilt for each case, because the allowed one leaves the booking ON HIRE. The letter is
        // set afterwards, since this call writes E.
        AddBooking(QStringLiteral("ENQUIRY"));
        Exec(QStringLiteral("update \"Booking\" set \"CResAssignStatus\" = '%1'").arg(QLatin1String(c.Letter)));
        const QString error = ServerError([&] { Update(QStringLiteral("ON HIRE")); });
        EXPECT_EQ(error.isEmpty(), c.Allowed) << error.toStdString();
        EXPECT_EQ(Value(QStringLiteral("select \"Status\" from \"BookVehicle\"")),
                  c.Allowed ? QStringLiteral("ON HIRE") : QStringLiteral("ENQUIRY"));
    }
}

} // namespace

// Every test above runs once per backend, so locking and rollback are checked on both databases.
INSTANTIATE_TEST_SUITE_P(Backends, BookingStatusServicesTest,
                         testing::Values(TSqlBackend::SQLite, TSqlBackend::PostgreSQL), BackendName);
