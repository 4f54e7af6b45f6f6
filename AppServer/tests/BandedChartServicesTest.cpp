/*
 * Checks what the banded charts fetch and what moving or rejecting a booking does, using vehicles
 * BND1 to BND4 that SetUp creates. Hires are written straight into the tables by SQL, then a
 * service is called and its reply, or the tables after it, are compared with text. Dates count
 * from a fixed day, so a hire's place in the segment strings can be worked out by hand. The stamp
 * test feeds the stamps of one reply into the next request, so its calls depend on their order.
 */
#include "ServerFixture.h"
#include "ServerStatements.h"

#include "contracts/AllocChartDataContract.h"
#include "contracts/AllocChartServiceContract.h"
#include "memtable/Field.h"
#include "memtable/kbmMemTable.h"
#include "vcl/DateTime.h"

namespace {

namespace Banded = AllocChartDataContract;
namespace Counts = AllocChartServiceContract;
using R = Banded::Reply;

constexpr double Day = 46000;

// The banded charts' segments, and the moves and refusals of the grid chart, on vehicles and
// sites of their own.
class BandedChartServicesTest : public ServerTest
{
protected:
    void SetUp() override
    {
        ServerTest::SetUp();
        if (IsSkipped())
            return;
        m_client = NewClient();
        // BND3 differs from BND1 by site and BND4 by status, registration aside, so a row wrongly
        // present tells which filter let it through.
        Vehicle(QStringLiteral("BND1"), QStringLiteral("Q1"), QStringLiteral("AVAILABLE"));
        Vehicle(QStringLiteral("BND2"), QStringLiteral("Q1"), QStringLiteral("AVAILABLE"));
        Vehicle(QStringLiteral("BND3"), QStringLiteral("Q2"), QStringLiteral("AVAILABLE"));
        Vehicle(QStringLiteral("BND4"), QStringLiteral("Q1"), QStringLiteral("OFF_FLEET"));
    }

    void Exec(const QString& sql, const QVariantList& values = {}) { ExecOnServer(m_client->Client, sql, values); }
    QString Rows(const QString& sql) { return RowsOnServer(m_client->Client, sql); }
    // For services that answer with a list. The moves and rejections answer with a bool, which
    // toList would turn into an empty list, so they call Request themselves.
    QVariantList Call(const TServiceFunction& AFunction, const QVariantList& AArgs)
    {
        return m_client->Client.Request(AFunction.Service(), AFunction.Version(), AFunction.Function(), AArgs).toList();
    }
    // An empty ASite asks for the vehicles of every site. The default deletion stamp stands for a
    // client that has seen no deletions.
    QVariantList GetData(double ADate, double AStamp, const QString& ASite, double ADeletionStamp = Banded::NoStamp)
    {
        return Call(Banded::GetData,
                    Banded::Args(QVariant::fromValue(TDateTime(ADate)), QVariant::fromValue(TDateTime(AStamp)), ASite,
                                 QVariant::fromValue(TDateTime(ADeletionStamp))));
    }
    void Vehicle(const QString& AReg, const QString& ASite, const QString& AStatus)
    {
        Exec(QStringLiteral("insert into \"Vehicle\" (\"Vehicle Stock Code\", \"Registration No\", \"Group\", \"Model\", "
                            "\"Current Site\", \"Base Site\") values (:s, :r, 'A', 'Corsa', :site, :site)"),
             {QStringLiteral("S") + AReg, AReg, ASite});
        Exec(QStringLiteral("insert into \"Vehicle Stats\" (\"Registration No\", \"Status\") values (:r, :s)"),
             {AReg, AStatus});
    }
    // One booking with one vehicle row from APickUp to AReturn (day serials with times).
    void Hire(const QString& ANo, const QString& AStatus, const QString& AReg, double APickUpDay,
              const QString& APickUpTime, double AReturnDay, const QString& AReturnTime, const QString& APickUpSite,
              const QString& AReturnSite, const QString& AVehicleSet = QString())
    {
        Exec(QStringLiteral("insert into \"Booking\" (\"Booking No\", \"Status\", \"InvoiceSite\", \"Required Group\") "
                            "values (:no, :status, :site, 'A')"),
             {ANo, AStatus, APickUpSite});
        Exec(QStringLiteral("insert into \"BookVehicle\" (\"BKVeh\", \"BookingNo\", \"SeqNo\", \"RegistrationNo\", "
                            "\"Status\", \"PUDate\", \"PUTime\", \"ReturnDate\", \"ReturnTime\", \"PUSite\", "
                            "\"ReturnSite\") values (:key, :no, 1, :reg, :status, :pu, :put, :rt, :rtt, :ps, :rs)"),
             {QStringLiteral("v-") + ANo, ANo, AReg, AStatus, APickUpDay, APickUpTime, AReturnDay, AReturnTime,
              APickUpSite, AReturnSite});
        // Pasted into the statement as SQL text, for columns the insert does not set, so it has to
        // be a whole assignment such as VOR = -1.
        if (!AVehicleSet.isEmpty())
            Exec(QStringLiteral("update \"BookVehicle\" set %1 where \"BookingNo\" = :no").arg(AVehicleSet), {ANo});
    }
    // "reg:field" of the reply's rows for the test's vehicles, in registration order.
    static QString Field(const QVariantList& AReply, const char* AField, int AFirst = 0, int ACount = -1)
    {
        const QVariant rows = At(AReply, R::Rows);
        if (!rows.isValid() || rows.isNull())
            return QStringLiteral("null");
        TkbmMemTable t;
        t.LoadFromVariant(rows);
        QStringList out;
        for (t.First(); !t.Eof(); t.Next()) {
            const QString reg = t.FieldByName(QStringLiteral("RegistrationNo"))->AsString();
            // The prefix filter leaves out vehicles that did not come from SetUp. AFirst and
            // ACount cut a piece from the field, and an ACount of -1 keeps the rest.
            if (reg.startsWith(QStringLiteral("BND")))
                out << reg + u':' + t.FieldByName(QString::fromLatin1(AField))->AsString().mid(AFirst, ACount);
        }
        out.sort();
        return out.join(u',');
    }

    std::unique_ptr<TTestClient> m_client;
};

TEST_P(BandedChartServicesTest, TheSegmentsShowEachHalfDayOfAHireWithItsLetterAndSite)
{
    // From the PM of day 1 to the AM of day 3, back at the other site.
    Hire(QStringLiteral("BH1"), QStringLiteral("BOOKING"), QStringLiteral("BND1"), Day + 1, QStringLiteral("13:00"),
         Day + 3, QStringLiteral("09:30"), QStringLiteral("Q1"), QStringLiteral("Q2"));
    // Starts and ends in the morning of the first day, so a single # at position 0 takes the place
    // of separate start and end marks. The VOR flag makes its status letter V although the row is
    // ON HIRE.
    Hire(QStringLiteral("BH2"), QStringLiteral("ON HIRE"), QStringLiteral("BND2"), Day, QStringLiteral("08:00"), Day,
         QStringLiteral("11:00"), QStringLiteral("Q1"), QStringLiteral("Q1"), QStringLiteral("VOR = -1"));
    Hire(QStringLiteral("BH3"), QStringLiteral("CANCELLED"), QStringLiteral("BND1"), Day + 4, QStringLiteral("09:00"),
         Day + 5, QStringLiteral("09:00"), QStringLiteral("Q1"), QStringLiteral("Q1"));
    const QVariantList reply = GetData(Day, Banded::NoStamp, QStringLiteral("Q1"));
    ASSERT_EQ(At(reply, R::Status).toString(), QStringLiteral("OK"));
    // A position is two per day from the fetched day, plus one for the afternoon. BH1 starts on
    // day 1 at 13:00, 2 * 1 + 1 = 3, and ends on day 3 at 09:30, 2 * 3 = 6. So three blanks come
    // first, the start mark stands at 3, dashes at 4 and 5, and the end mark at 6.
    EXPECT_EQ(Field(reply, "SegmentChars", 0, 8), QStringLiteral("BND1:   <--> ,BND2:#       "));
    EXPECT_EQ(Field(reply, "SegmentBKStatus", 0, 8), QStringLiteral("BND1:   BBBB ,BND2:V       "));
    // Two characters a half day: blank at the site fetched, the other site's id on the way back.
    EXPECT_EQ(Field(reply, "SegmentSites", 0, 16), QStringLiteral("BND1:            Q2  ,BND2:                "));
    EXPECT_EQ(Field(reply, "SegmentChars").split(u',').first().size(), 5 + Banded::Segments);
    // Only the site's vehicles, and none off the fleet.
    EXPECT_EQ(Field(reply, "CurrentSite"), QStringLiteral("BND1:Q1,BND2:Q1"));
    const QVariantList all = GetData(Day, Banded::NoStamp, QString());
    EXPECT_EQ(Field(all, "CurrentSite"), QStringLiteral("BND1:Q1,BND2:Q1,BND3:Q2"));
    // Without a site the pick-up site is another site too.
    EXPECT_EQ(Field(all, "SegmentSites", 4, 6), QStringLiteral("BND1:  Q1Q1,BND2:      ,BND3:      "));
}

TEST_P(BandedChartServicesTest, TheStampBringsOnlyChangesAndTheDeletionsSinceTheirStamp)
{
    const QVariantList first = GetData(Day, Banded::NoStamp, QStringLiteral("Q1"));
    ASSERT_EQ(At(first, R::Status).toString(), QStringLiteral("OK"));
    const double stamp = At(first, R::Stamp).value<TDateTime>().Value();
    EXPECT_GT(stamp, Banded::NoStamp);
    const QVariantList none = GetData(Day, stamp, QStringLiteral("Q1"));
    EXPECT_EQ(At(none, R::Status).toString(), QStringLiteral("NOUPDATES"));
    // With no updates the stamp comes back empty, so a client has to go on using the one it sent,
    // as the next request here does.
    EXPECT_EQ(At(none, R::Stamp).toString(), QString());
    // A hire on BND2 changes its row only; BND4 going off the fleet comes too, so that charts drop it.
    Hire(QStringLiteral("BS1"), QStringLiteral("BOOKING"), QStringLiteral("BND2"), Day, QStringLiteral("13:00"), Day + 1,
         QStringLiteral("09:00"), QStringLiteral("Q1"), QStringLiteral("Q1"));
    // BND1 was in the first reply. A fetch from NoStamp would leave an OFF_FLEET vehicle out, but
    // one from a stamp has to name it, or the chart would go on showing it.
    Exec(QStringLiteral("update \"Vehicle Stats\" set \"Status\" = 'OFF_FLEET' where \"Registration No\" = 'BND1'"));
    const QVariantList changed = GetData(Day, stamp, QStringLiteral("Q1"));
    ASSERT_EQ(At(changed, R::Status).toString(), QStringLiteral("OK"));
    EXPECT_EQ(Field(changed, "VStatus"), QStringLiteral("BND1:OFF_FLEET,BND2:AVAILABLE"));
    EXPECT_EQ(At(changed, R::DeletionStamp).toDouble(), 0.0);
    // A deleted vehicle is listed once, until its stamp is sent back.
    Exec(QStringLiteral("delete from \"Vehicle Stats\" where \"Registration No\" = 'BND3'"));
    Exec(QStringLiteral("delete from \"Vehicle\" where \"Registration No\" = 'BND3'"));
    const double later = At(changed, R::Stamp).value<TDateTime>().Value();
    // BND3 belongs to Q2 and this chart asks for Q1: deletions are expected whatever the site. No
    // vehicle of Q1 has changed since later, so the deletion alone makes the reply OK rather than
    // NOUPDATES.
    const QVariantList deleted = GetData(Day, later, QStringLiteral("Q1"));
    ASSERT_EQ(At(deleted, R::Status).toString(), QStringLiteral("OK"));
    TkbmMemTable regs;
    regs.LoadFromVariant(At(deleted, R::Deleted));
    QStringList names;
    for (regs.First(); !regs.Eof(); regs.Next())
        names << regs.FieldByName(QStringLiteral("RegistrationNo"))->AsString();
    EXPECT_TRUE(names.contains(QStringLiteral("BND3")));
    const double deletion = At(deleted, R::DeletionStamp).value<TDateTime>().Value();
    EXPECT_GT(deletion, 0.0);
    // Both stamps go back. With the default deletion stamp BND3 would be listed again and the
    // status would be OK once more.
    EXPECT_EQ(At(GetData(Day, At(deleted, R::Stamp).value<TDateTime>().Value(), QStringLiteral("Q1"), deletion), R::Status)
                  .toString(),
              QStringLiteral("NOUPDATES"));
}

TEST_P(BandedChartServicesTest, AMoveIsMadeOnlyOntoAFreeVehicleOfTheFleet)
{
    // BM1 holds BND1 from day 1 to 3 and BM2 holds BND2 from day 2 to 4, so they overlap from
    // 09:00 on day 2 to 09:00 on day 3, and BM1 cannot go to BND2.
    Hire(QStringLiteral("BM1"), QStringLiteral("BOOKING"), QStringLiteral("BND1"), Day + 1, QStringLiteral("09:00"),
         Day + 3, QStringLiteral("09:00"), QStringLiteral("Q1"), QStringLiteral("Q1"));
    Hire(QStringLiteral("BM2"), QStringLiteral("BOOKING"), QStringLiteral("BND2"), Day + 2, QStringLiteral("09:00"),
         Day + 4, QStringLiteral("09:00"), QStringLiteral("Q1"), QStringLiteral("Q1"));
    // Days 10 and 11 are free on BND3, so the lock is what has to refuse this move, not a clash.
    Hire(QStringLiteral("BM3"), QStringLiteral("BOOKING"), QStringLiteral("BND1"), Day + 10, QStringLiteral("09:00"),
         Day + 11, QStringLiteral("09:00"), QStringLiteral("Q1"), QStringLiteral("Q1"),
         QStringLiteral("\"Lock Allocated Reg No\" = -1"));
    Hire(QStringLiteral("BM4"), QStringLiteral("ON HIRE"), QStringLiteral("BND1"), Day - 3, QStringLiteral("09:00"),
         Day - 1, QStringLiteral("09:00"), QStringLiteral("Q1"), QStringLiteral("Q1"));
    // The order of the cases matters. The refusals come while BM1 is still on BND1; the one move
    // that succeeds changes that, and the last case repeats it to show that a booking already on
    // the target is refused. BND3 stands at Q2 and the hire starts at Q1, so a different site does
    // not prevent a move.
    const struct
    {
        const char* Row;
        const char* Target;
        bool Moved;
    } cases[] = {{"v-BM1", "BND2", false},     // BM2 holds BND2 on day 2
                 {"v-BM3", "BND3", false},     // locked to its vehicle
                 {"v-BM4", "BND3", false},     // out already
                 {"v-BM1", "BND4", false},     // off the fleet
                 {"v-BM1", "NOSUCH", false},   // no such vehicle
                 {"v-BM1", "BND1", false},     // the vehicle it has
                 {"v-NONE", "BND3", false},    // no such row
                 {"v-BM1", "BND3", true},
                 {"v-BM1", "BND3", false}};    // done already
    for (const auto& c : cases) {
        const QVariantList args = Counts::MoveBooking::Args(QString::fromLatin1(c.Row), QString::fromLatin1(c.Target));
        EXPECT_EQ(m_client->Client
                      .Request(Counts::MoveBooking::Call.Service(), Counts::MoveBooking::Call.Version(),
                               Counts::MoveBooking::Call.Function(), args)
                      .toBool(),
                  c.Moved)
            << c.Row << " -> " << c.Target;
    }
    EXPECT_EQ(Rows(QStringLiteral("select \"BKVeh\", \"RegistrationNo\" from \"BookVehicle\" where \"BookingNo\" like 'BM%' "
                                  "order by 1")),
              QStringLiteral("v-BM1|BND3;v-BM2|BND2;v-BM3|BND1;v-BM4|BND1"));
}

TEST_P(BandedChartServicesTest, WithRemoteMovesLockedARemoteBookingMovesOnlyForAHolderOfTheItem)
{
    m_server->SeedDemoUsers();
    const QString password = QStringLiteral("known password of branch");
    SetTestPassword(*m_server, QStringLiteral("branch"), password);
    auto branch = NewClient(true, false);
    branch->Pool.Call(QStringLiteral("PortalUserService"), QString(), QStringLiteral("LOGON"),
                      {QStringLiteral("branch"), password});
    // A booking of the branch's site NTH picked up at STH: remote for the branch user (home NTH).
    for (const char* no : {"BR1", "BR2"})
        Hire(QString::fromLatin1(no), QStringLiteral("BOOKING"), QStringLiteral("BND1"), Day + 20 + (no[2] - '0') * 3,
             QStringLiteral("09:00"), Day + 21 + (no[2] - '0') * 3, QStringLiteral("09:00"), QStringLiteral("STH"),
             QStringLiteral("STH"));
    // Hire set InvoiceSite to the pick-up site STH, so it has to be changed afterwards to make the
    // bookings belong to NTH.
    Exec(QStringLiteral("update \"Booking\" set \"InvoiceSite\" = 'NTH' where \"Booking No\" in ('BR1', 'BR2')"));
    const auto move = [&](TTestClient& AClient, const char* ARow) {
        const QVariantList args = Counts::MoveBooking::Args(QString::fromLatin1(ARow), QStringLiteral("BND2"));
        return AClient.Client
            .Request(Counts::MoveBooking::Call.Service(), Counts::MoveBooking::Call.Version(),
                     Counts::MoveBooking::Call.Function(), args)
            .toBool();
    };
    Exec(QStringLiteral("update Setup set LOCK_REMOTE_MOVE_BOOKING = :v"), {true});
    // The refusal leaves BR1 where it was, so the next move differs from this one by the switch
    // alone.
    EXPECT_FALSE(move(*branch, "v-BR1")) << "the branch role lacks the remote move item";
    Exec(QStringLiteral("update Setup set LOCK_REMOTE_MOVE_BOOKING = :v"), {false});
    EXPECT_TRUE(move(*branch, "v-BR1")) << "unlocked, no item is needed";
    Exec(QStringLiteral("update Setup set LOCK_REMOTE_MOVE_BOOKING = :v"), {true});
    auto admin = NewClient(true, false);
    SetTestPassword(*m_server, QStringLiteral("admin"), QStringLiteral("known password of admin"));
    admin->Pool.Call(QStringLiteral("PortalUserService"), QString(), QStringLiteral("LOGON"),
                     {QStringLiteral("admin"), QStringLiteral("known password of admin")});
    // BR2 and not BR1, which is on BND2 by now and would be refused for that reason.
    EXPECT_TRUE(move(*admin, "v-BR2")) << "the administrator holds it";
    EXPECT_EQ(Rows(QStringLiteral("select \"BKVeh\", \"RegistrationNo\" from \"BookVehicle\" where \"BookingNo\" like 'BR%' "
                                  "order by 1")),
              QStringLiteral("v-BR1|BND2;v-BR2|BND2"));
}

TEST_P(BandedChartServicesTest, ARejectTurnsDownOnlyACentralBookingStillWaiting)
{
    Hire(QStringLiteral("BR1"), QStringLiteral("CENTRAL"), QString(), Day + 1, QStringLiteral("09:00"), Day + 2,
         QStringLiteral("09:00"), QStringLiteral("Q1"), QStringLiteral("Q1"));
    // P marks the central booking as waiting: it is what Requested counts below and what a reject
    // accepts.
    Exec(QStringLiteral("update \"Booking\" set \"CResAssignStatus\" = 'P', \"CResBooking\" = -1 where \"Booking No\" = 'BR1'"));
    Hire(QStringLiteral("BR2"), QStringLiteral("BOOKING"), QString(), Day + 1, QStringLiteral("09:00"), Day + 2,
         QStringLiteral("09:00"), QStringLiteral("Q1"), QStringLiteral("Q1"));
    const QVariantList counts =
        Call(Counts::CResAndUnallocatedCounts::Call, Counts::CResAndUnallocatedCounts::Args(QStringLiteral("Q1"), true));
    ASSERT_TRUE(Complete<Counts::CResAndUnallocatedCounts::Reply>(counts));
    // Neither booking has a vehicle, yet each is counted once: BR1, still waiting, as requested,
    // and BR2 as unallocated.
    EXPECT_EQ(At(counts, Counts::CResAndUnallocatedCounts::Reply::Requested).toInt(), 1);
    EXPECT_EQ(At(counts, Counts::CResAndUnallocatedCounts::Reply::Unallocated).toInt(), 1);
    auto reject = [this](const char* ABooking) {
        return m_client->Client
            .Request(Counts::RejectCResBooking::Call.Service(), Counts::RejectCResBooking::Call.Version(),
                     Counts::RejectCResBooking::Call.Function(),
                     Counts::RejectCResBooking::Args(QString::fromLatin1(ABooking)))
            .toBool();
    };
    EXPECT_FALSE(reject("BR2"));
    // Turns BR1's P into R, so the same call right after is refused as no longer waiting.
    EXPECT_TRUE(reject("BR1"));
    EXPECT_FALSE(reject("BR1"));
    EXPECT_FALSE(reject("NOSUCH"));
    // coalesce shows a null status as a dash, so BR2's dash means the refused reject wrote no
    // status to it.
    EXPECT_EQ(Rows(QStringLiteral("select \"Booking No\", coalesce(\"CResAssignStatus\", '-') from \"Booking\" where "
                                  "\"Booking No\" like 'BR%' order by 1")),
              QStringLiteral("BR1|R;BR2|-"));
}

INSTANTIATE_TEST_SUITE_P(Backends, BandedChartServicesTest,
                         testing::Values(TSqlBackend::SQLite, TSqlBackend::PostgreSQL), BackendName);

} // namespace
