/*
 * Covers the booking, VOR and tasks diaries at two levels. The static helpers are checked with
 * plain values: the computed columns of a row, the choice of query and the quoting of site ids.
 * The loads then run against an in-process server, once per database backend: a test inserts its
 * own rows, creates a diary through the manager, calls Load and compares the dataset as one
 * string. Rows written as bookings reach the booking diary only after Rebuild. Settings and the
 * clock are set before the Load they should affect.
 */
#include "ClientServerTest.h"

#include "AllocationChart/uDailyDiary.h"
#include "AppServer/AppServer.h"
#include "ClientCommon/uGeneralClientConfigGroup.h"
#include "ClientCommon/uOnlineServiceSettings.h"
#include "ClientCommon/uQuorvelAppClientConfigManager.h"
#include "Common/qmClasses.h"
#include "TestApplication.h"
#include "memtable/DataSet.h"
#include "memtable/Field.h"
#include "memtable/FieldAccess.h"
#include "vcl/DateTime.h"

#include <gtest/gtest.h>

// GoogleTest finds this by looking in the namespace of QString, the global one, so it has to stay
// outside the unnamed namespace below. With it a failed comparison prints the text itself.
inline void PrintTo(const QString& AText, std::ostream* AOut)
{
    *AOut << AText.toStdString();
}

namespace {

constexpr double Day = 46000; // a day serial; every row below is placed relative to it

// Dividing by 1440.0 keeps the fraction, where an integer 1440 would cut it to 0: 12:00 is 720 /
// 1440, half a day after ADay.
TDateTime At(double ADay, int AHour, int AMinute)
{
    return TDateTime(ADay + (AHour * 60 + AMinute) / 1440.0);
}

TEST(DailyDiaryRowFields, TheSiteShowsAVehicleThatMustMoveToTheActionsSite)
{
    // The arrow appears only when the vehicle's site is known and differs from the action's site.
    // An empty or blank vehicle site leaves the action's site alone, without an arrow.
    const struct
    {
        const char* Current;
        const char* Vehicle;
        const char* Site;
    } cases[] = {{"B", "A", "A->B"},
                 {"B", "B", "B"},
                 {"B", "", "B"},
                 {"B", "  ", "B"},
                 // Two site ids of full width fit whole.
                 {"SITE0000000000000002", "SITE0000000000000001", "SITE0000000000000001->SITE0000000000000002"}};
    for (const auto& c : cases)
        EXPECT_EQ(TDailyDiary::RowFields(QStringLiteral("BOOKING"), QString(), QString::fromLatin1(c.Current),
                                         QString::fromLatin1(c.Vehicle), TDateTime(Day), QStringLiteral("10:00"),
                                         TDateTime(Day - 1))
                      .Site,
                  QString::fromLatin1(c.Site))
            << c.Current << " " << c.Vehicle;
}

TEST(DailyDiaryRowFields, GoBackFollowsTheCentralReservationLetterBeforeTheStatus)
{
    // The letter decides first: G means true even for a booking not yet out, while A and P mean
    // false even for a vehicle on hire. Only a blank letter lets the status decide, and then ON
    // HIRE and OVERDUE_CI give true. Outer blanks are ignored in both.
    const struct
    {
        const char* Status;
        const char* CRes;
        bool GoBack;
    } cases[] = {{"BOOKING", "G", true},     {"ON HIRE", "G", true}, {"ON HIRE", "A", false},
                 {"OVERDUE_CI", "P", false}, {"ON HIRE", "", true},  {"OVERDUE_CI", " ", true},
                 {" ON HIRE ", "", true},    {"BOOKING", "", false}, {"RETURNED", "", false},
                 {"BOOKING", " G ", true}};
    for (const auto& c : cases)
        EXPECT_EQ(
            TDailyDiary::RowFields(QString::fromLatin1(c.Status), QString::fromLatin1(c.CRes), QStringLiteral("HQ"),
                                   QString(), TDateTime(Day), QStringLiteral("10:00"), TDateTime(Day))
                .GoBack,
            c.GoBack)
            << c.Status << " / '" << c.CRes << "'";
}

TEST(DailyDiaryRowFields, OverdueReasonsAroundATenOClockDueTime)
{
    // A pick-up is overdue from the due minute itself, so 10:00 counts and 9:59 does not. A
    // check-in has two hours' grace and is overdue only after them: 12:00 is still fine, 12:01 is
    // not. RETURNED and OVERDUE_CI get no reason however late it is.
    const struct
    {
        const char* Status;
        int Hour;
        int Minute;
        const char* Reason;
    } cases[] = {{"BOOKING", 9, 59, ""},
                 {"BOOKING", 10, 0, "Overdue Pickup"},
                 {"BOOKING", 10, 1, "Overdue Pickup"},
                 {"ON HIRE", 10, 1, ""},
                 {"ON HIRE", 12, 0, ""},
                 {"ON HIRE", 12, 1, "Overdue Checkin"},
                 {"RETURNED", 23, 0, ""},
                 {"OVERDUE_CI", 23, 0, ""},
                 {" ON HIRE", 13, 0, "Overdue Checkin"}};
    for (const auto& c : cases)
        EXPECT_EQ(TDailyDiary::RowFields(QString::fromLatin1(c.Status), QString(), QStringLiteral("HQ"), QString(),
                                         TDateTime(Day), QStringLiteral("10:00"), At(Day, c.Hour, c.Minute))
                      .StatusReason,
                  QString::fromLatin1(c.Reason))
            << c.Status << " at " << c.Hour << ":" << c.Minute;
}

TEST(DailyDiaryRowFields, ATimeThatDoesNotReadCountsAsMidnight)
{
    // The values are blank, not numeric, or shaped like a time but out of range. The pair of
    // checks fixes the due moment from both sides: the reason is there at 00:00 on the day and
    // missing one minute earlier.
    for (const char* time : {"", "  ", "xx:yy", "25:99", "ten"}) {
        // Due at midnight: overdue from then on, not before.
        EXPECT_EQ(TDailyDiary::RowFields(QStringLiteral("BOOKING"), QString(), QStringLiteral("HQ"), QString(),
                                         TDateTime(Day), QString::fromLatin1(time), At(Day, 0, 0))
                      .StatusReason,
                  QStringLiteral("Overdue Pickup"))
            << "'" << time << "'";
        EXPECT_EQ(TDailyDiary::RowFields(QStringLiteral("BOOKING"), QString(), QStringLiteral("HQ"), QString(),
                                         TDateTime(Day), QString::fromLatin1(time), At(Day - 1, 23, 59))
                      .StatusReason,
                  QString())
            << "'" << time << "'";
    }
}

TEST(DailyDiaryQueries, TheBookingQueryFollowsAllToDateAndTheKeepOutstandingSetting)
{
    // The first argument is all-to-date and the second the setting. Without all-to-date the name
    // gains SingleDate, and with the setting it gains Outstanding, in that order. The spelling
    // "DailDiary" is part of the expected name and cannot be tidied here alone.
    EXPECT_EQ(TDailyDiary::BookingQueryName(true, false), QStringLiteral("TDailyDiary.DailDiaryNew"));
    EXPECT_EQ(TDailyDiary::BookingQueryName(true, true), QStringLiteral("TDailyDiary.DailDiaryNewOutstanding"));
    EXPECT_EQ(TDailyDiary::BookingQueryName(false, false), QStringLiteral("TDailyDiary.DailDiaryNewSingleDate"));
    EXPECT_EQ(TDailyDiary::BookingQueryName(false, true),
              QStringLiteral("TDailyDiary.DailDiaryNewSingleDateOutstanding"));
}

TEST(DailyDiarySites, TheSelectorsTextIsTakenApartAndEveryIdQuotedAgain)
{
    // Only a comma outside quotes ends an id, and a doubled quote inside quotes stands for one. In
    // the sixth case HQ is outside quotes, ") or (" inside, 1 outside, "=" inside and 1 outside,
    // which joins to HQ) or (1=1 and keeps the quoted blanks. An empty text gives NULL, and in SQL
    // a test with in (NULL) matches no row.
    const struct
    {
        const char* Sites;
        const char* Literals;
    } cases[] = {
        {"'S1','S2'", "'S1','S2'"},
        {"'S1', 'S2'", "'S1','S2'"},
        {"'O''K'", "'O''K'"},
        {"", "NULL"},
        // Text typed to end the list early stays one value (blanks outside quotes dropped).
        {"'HQ')) or ((1=1", "'HQ))or((1=1'"},
        {"HQ') or ('1'='1", "'HQ) or (1=1'"},
        {"'HQ'); delete from \"Booking\" --", "'HQ);deletefrom\"Booking\"--'"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(TDailyDiary::SiteLiterals(TDailyDiary::SiteIds(QString::fromLatin1(c.Sites))),
                  QString::fromLatin1(c.Literals))
            << c.Sites;
}

TEST(DailyDiarySites, TheTasksTargetEverySiteAndEverySiteThroughTheCompanyKey)
{
    // The plain ids come first, then each id again with "_" and the company key. Quotes are
    // doubled after joining, so a quote in the key is covered as well: O'K with c'1 becomes
    // 'O''K_c''1'.
    EXPECT_EQ(
        TTasksDailyDiary::TargetSiteLiterals(TDailyDiary::SiteIds(QStringLiteral("'S1','S2'")), QStringLiteral("K")),
        QStringLiteral("'S1','S2','S1_K','S2_K'"));
    EXPECT_EQ(
        TTasksDailyDiary::TargetSiteLiterals(TDailyDiary::SiteIds(QStringLiteral("'O''K'")), QStringLiteral("c'1")),
        QStringLiteral("'O''K','O''K_c''1'"));
}

// The diaries loaded through the real catalogue queries of an in-process server, on rows of
// their own at sites no seed uses.
class DailyDiaryLoadFixture : public ClientServerTest
{
protected:
    bool UsesSettingGroups() const override { return true; }
    const QMetaObject* ApplicationClass() const override
    {
        return TTestApplication::Class({.SiteID = QStringLiteral("HQ")});
    }

    void SetUp() override
    {
        ClientServerTest::SetUp();
        if (IsSkipped())
            return;
        // Gives the tasks diary a fixed company key; the task for "S2_own-co" below is found only
        // through it.
        OnlineServiceSettings().CompanyDetailsPkey = [] { return QStringLiteral("own-co"); };
    }
    void TearDown() override
    {
        // The settings object outlives the test, so the function is taken out again before the
        // next one starts.
        OnlineServiceSettings().CompanyDetailsPkey = nullptr;
        ClientServerTest::TearDown();
    }

    TGeneralClientConfigGroup* Settings() { return QuorvelAppClientConfigManager()->GeneralClientConfigGroup(); }

    // Client statements, as the program writes them.
    void Exec(const QString& ASql, const QVariantList& AValues = {}) { m_app->Exec(ASql, AValues); }

    // Inserts a booking and its single vehicle line with keys derived from ANo: DY1 gives line
    // v-DY1 and registration R-DY1. ASite serves as invoice, pick-up and return site, and both
    // times are 10:00. No row in "Vehicle" is made, so a test that needs the model or the
    // vehicle's current site must add one.
    void Booking(const QString& ANo, const QString& AStatus, const QString& ASite, double APickUp, double AReturn,
                 const QString& ABookingSet = QString())
    {
        Exec(QStringLiteral("insert into \"Booking\" (\"Booking No\", \"Status\", \"InvoiceSite\", \"Required Rate\") "
                            "values (:no, :status, :site, 'STD')"),
             {ANo, AStatus, ASite});
        Exec(QStringLiteral("insert into \"BookVehicle\" (\"BKVeh\", \"BookingNo\", \"SeqNo\", \"RegistrationNo\", "
                            "\"Status\", \"PUDate\", "
                            "\"PUTime\", \"ReturnDate\", \"ReturnTime\", \"PUSite\", \"ReturnSite\") "
                            "values (:key, :no, 1, :reg, :status, :pu, '10:00', :rt, '10:00', :site, :rsite)"),
             {QStringLiteral("v-") + ANo, ANo, QStringLiteral("R-") + ANo, AStatus, APickUp, AReturn, ASite, ASite});
        // ABookingSet goes into the statement as it stands, so it must be a valid list of
        // assignments with its own quotes. It changes "Booking" only, not the vehicle line.
        if (!ABookingSet.isEmpty())
            Exec(QStringLiteral("update \"Booking\" set %1 where \"Booking No\" = :no").arg(ABookingSet), {ANo});
    }
    // Asks the server to bring the list behind the booking diary up to date. Call it after the
    // last insert or update and before Load, or the diary will not show the new rows. The VOR and
    // tasks tests load without it.
    void Rebuild()
    {
        m_app->Client().Request(QStringLiteral("srvBookingListDailyDiary"), QString(), QStringLiteral("UPDATEBOOKLIST"),
                                {});
    }

    // The rows of the diary's dataset: AFields joined by "|", rows by ";", in the dataset's order.
    static QString Rows(TDailyDiary& ADiary, const QStringList& AFields)
    {
        // The loop leaves the dataset past its last row, so a caller that then asks the diary
        // about the current row must call First again.
        TDataSet* ds = ADiary.GetDataset();
        QStringList rows;
        for (ds->First(); !ds->Eof(); ds->Next()) {
            QStringList cells;
            for (const QString& f : AFields)
                cells.append(FieldText(ds, f));
            rows.append(cells.join(u'|'));
        }
        return rows.join(u';');
    }
};

using DailyDiaryLoadTest = ClientServerBackendTest<DailyDiaryLoadFixture>;

TEST_P(DailyDiaryLoadTest, TheBookingDiaryListsTheSitesRowsWithTheirComputedFields)
{
    Booking(QStringLiteral("DY1"), QStringLiteral("BOOKING"), QStringLiteral("DX1"), Day, Day + 2);
    // On hire and due back at 10:00 the day before, so at the fixed clock it is an overdue
    // check-in. The letter A keeps GoBack false, although the status alone would make it true.
    Booking(QStringLiteral("DY2"), QStringLiteral("ON HIRE"), QStringLiteral("DX1"), Day - 3, Day - 1,
            QStringLiteral("\"CResAssignStatus\" = 'A'"));
    Booking(QStringLiteral("DY3"), QStringLiteral("BOOKING"), QStringLiteral("DX1"), Day + 1, Day + 4);
    Booking(QStringLiteral("DY4"), QStringLiteral("BOOKING"), QStringLiteral("DX2"), Day, Day + 2);
    // Back, still owing: kept on the diary only by the setting.
    Booking(QStringLiteral("DY5"), QStringLiteral("RETURNED"), QStringLiteral("DX1"), Day - 9, Day - 5,
            QStringLiteral("OUTSTANDING_BALANCE = 20"));
    // The vehicle of DY1 stands at another site.
    Exec(QStringLiteral(
        "insert into \"Vehicle\" (\"Vehicle Stock Code\", \"Registration No\", \"Current Site\", \"Model\") "
        "values ('VDY1', 'R-DY1', 'DX9', 'Hatch')"));
    Rebuild();
    auto diary = TDailyDiaryManager::GetInstance()->CreateDailyDiary();
    // At 10:30 DY1, due out at 10:00, is already an overdue pick-up; a real clock would make the
    // expected reasons depend on the day of the run.
    diary->SetClock([] { return At(Day, 10, 30); });
    const QStringList fields{"BookingNo",    "Status", "CURRENTACTION", "SITE", "GOBACK", "BOOKING_STATUS_REASON",
                             "VEHICLE_MODEL"};
    Settings()->SetDailyDiaryKeepOutstandingBalanceOnDailyDiary(false);
    // The date carries a time of day on purpose. DY3, due out on Day + 1, must still stay off the
    // list.
    diary->Load(QStringLiteral("'DX1'"), true, TDateTime(Day + 0.7));
    EXPECT_EQ(diary->GetDiaryKind(), TDailyDiary::dkBooking);
    EXPECT_EQ(
        Rows(*diary, fields),
        QStringLiteral(
            "DY2|ON HIRE|Due In|DX1|False|Overdue Checkin|;DY1|BOOKING|Due Out|DX9->DX1|False|Overdue Pickup|Hatch"));
    diary->GetDataset()->First();
    EXPECT_EQ(diary->GetBookVehicleID(), QStringLiteral("v-DY2"));
    EXPECT_EQ(diary->GetBookingNo(), QStringLiteral("DY2"));
    EXPECT_EQ(diary->GetRegistrationNo(), QStringLiteral("R-DY2"));
    EXPECT_EQ(diary->GetClientNo(), QString());
    // One day only; then with the setting, the hire that owes money whatever its day.
    diary->Load(QStringLiteral("'DX1'"), false, TDateTime(Day + 1));
    EXPECT_EQ(Rows(*diary, {"BookingNo"}), QStringLiteral("DY3"));
    Settings()->SetDailyDiaryKeepOutstandingBalanceOnDailyDiary(true);
    // DY3 is the only row of that day. DY5 joins it because it still owes 20, with O.B. as its
    // action, and comes first.
    diary->Load(QStringLiteral("'DX1'"), false, TDateTime(Day + 1));
    EXPECT_EQ(Rows(*diary, {"BookingNo", "CURRENTACTION"}), QStringLiteral("DY5|O.B.;DY3|Due Out"));
    diary->Load(QStringLiteral("'DX1', 'DX2'"), true, TDateTime(Day));
    EXPECT_EQ(Rows(*diary, {"BookingNo"}), QStringLiteral("DY5;DY2;DY1;DY4"));
}

TEST_P(DailyDiaryLoadTest, ASiteIdHoldingAQuoteIsFoundAndTypedSqlChangesNoStatement)
{
    Booking(QStringLiteral("DQ1"), QStringLiteral("BOOKING"), QStringLiteral("O'K"), Day, Day + 1);
    Booking(QStringLiteral("DQ2"), QStringLiteral("BOOKING"), QStringLiteral("DX1"), Day, Day + 1);
    // Flags both bookings so that the VOR diary, with its own query, has a row to find at each
    // site.
    Exec(QStringLiteral("update \"Booking\" set VOR = -1 where \"Booking No\" like 'DQ%'"));
    Exec(QStringLiteral(
             "insert into notes_history (notes_history_pkey, entity_name, entity_pkey, notes_history_type_pkey, "
             "taken_at_site_details_id, NOTE_STATUS, TARGET_SITE_ID, ACTION_DATETIME) values "
             "('NQ1', 'BOOKING', 'DQ1', 'nt-1', 'HQ', 'NEW', 'O''K', :action)"),
         {Day + 0.5});
    Rebuild();
    auto diary = TDailyDiaryManager::GetInstance()->CreateDailyDiary();
    // Inside the id the quote is doubled, as in an SQL literal. All three diaries take the same
    // text but run different queries, so each has to find its own row.
    diary->Load(QStringLiteral("'O''K'"), true, TDateTime(Day));
    EXPECT_EQ(Rows(*diary, {"BookingNo", "Current Site"}), QStringLiteral("DQ1|O'K"));
    auto vor = TDailyDiaryManager::GetInstance()->CreateVORDailyDiary();
    vor->Load(QStringLiteral("'O''K'"), true, TDateTime(Day));
    EXPECT_EQ(Rows(*vor, {"booking_no", "pu_site"}), QStringLiteral("DQ1|O'K"));
    auto tasks = TDailyDiaryManager::GetInstance()->CreateTasksDailyDiary();
    tasks->Load(QStringLiteral("'O''K'"), true, TDateTime(Day));
    EXPECT_EQ(Rows(*tasks, {"notes_history_pkey"}), QStringLiteral("NQ1"));
    // Text written to widen the condition is one site id that no row has.
    for (const char* typed : {"'DX1')) or ((1=1", "DX1') or ('1'='1", "'x')) or (bldd.\"Current Site\" is not null"}) {
        // The statement must still run and give an empty dataset: an exception here would fail the
        // test just as a found row would.
        diary->Load(QString::fromLatin1(typed), true, TDateTime(Day));
        EXPECT_EQ(diary->GetDataset()->RecordCount(), 0) << typed;
        vor->Load(QString::fromLatin1(typed), true, TDateTime(Day));
        EXPECT_EQ(vor->GetDataset()->RecordCount(), 0) << typed;
    }
    // Both bookings are still there after all the typed texts, so none of them ran as a statement
    // of its own.
    EXPECT_EQ(m_app->Rows(QStringLiteral("select count(*) from \"Booking\" where \"Booking No\" like 'DQ%'")),
              QStringLiteral("2"));
}

TEST_P(DailyDiaryLoadTest, TheVORDiaryTakesTheFlagForExcludeAndTheRateForAnyOtherType)
{
    Booking(QStringLiteral("DV1"), QStringLiteral("ON HIRE"), QStringLiteral("DX1"), Day - 3, Day + 4,
            QStringLiteral("VOR = -1"));
    Booking(QStringLiteral("DV2"), QStringLiteral("ON HIRE"), QStringLiteral("DX1"), Day - 1, Day + 20,
            QStringLiteral("\"Required Rate\" = ''"));
    Booking(QStringLiteral("DV3"), QStringLiteral("ON HIRE"), QStringLiteral("DX1"), Day - 1, Day + 1,
            QStringLiteral("\"Required Rate\" = 'VORRATE'"));
    // Carries the flag but is cancelled, so it must not appear in any of the loads below.
    Booking(QStringLiteral("DV4"), QStringLiteral("CANCELLED"), QStringLiteral("DX1"), Day - 1, Day + 1,
            QStringLiteral("VOR = -1"));
    // Supplies the last two columns for DV1: the reason's name and its chart colour. The other
    // hires have no reason and show blanks there.
    Exec(
        QStringLiteral("update \"BookVehicle\" set \"Lock Allocated Reg No\" = -1, BOOKING_LOCK_REASON_ID = 'DAMAGE' "
                       "where \"BookingNo\" = 'DV1'"));
    auto vor = TDailyDiaryManager::GetInstance()->CreateVORDailyDiary();
    EXPECT_EQ(vor->GetDiaryKind(), TDailyDiary::dkVOR);
    const QStringList fields{"booking_no",     "status",      "hire_length",       "banding_name",
                             "banding_colour", "reason_name", "alloc_chart_colour"};
    // With EXCLUDE the flag alone counts: DV3 stays out although its rate equals the one set. Any
    // other type compares the rate, and an empty setting finds DV2 with its empty rate. Hire
    // length is return minus pick-up in days: DV1 runs from Day - 3 to Day + 4, which is 7 and
    // still in the week band, while DV2 has 21.
    const struct
    {
        const char* Type;
        const char* Rate;
        const char* Rows;
    } cases[] = {
        {"EXCLUDE", "VORRATE", "DV1|ON HIRE|7|UP TO A WEEK|65280|Vehicle damaged|255"},
        {"", "", "DV2|ON HIRE|21|UP TO FOUR WEEKS|33023||"},
        {"RATE", "VORRATE", "DV3|ON HIRE|2|UP TO A WEEK|65280||"},
    };
    for (const auto& c : cases) {
        Settings()->SetDailyDiaryVORType(QString::fromLatin1(c.Type));
        Settings()->SetDailyDiaryVORRate(QString::fromLatin1(c.Rate));
        // A single day of 0 fits none of these hires, yet they are listed: this diary is not
        // narrowed by the date.
        vor->Load(QStringLiteral("'DX1'"), false, TDateTime(0));
        EXPECT_EQ(Rows(*vor, fields), QString::fromLatin1(c.Rows)) << "'" << c.Type << "'";
    }
    // The last load used the rate VORRATE, so the dataset now holds DV3 alone and the values below
    // are from that hire.
    vor->GetDataset()->First();
    // The pick-up and return travel as dates, not as day numbers.
    for (const char* name : {"pu_dt", "rt_dt"}) {
        TField* field = vor->GetDataset()->FindField(QString::fromLatin1(name));
        // Stops the test on a missing column before the next line uses the pointer.
        ASSERT_NE(field, nullptr) << name;
        EXPECT_EQ(field->DataType(), ftDateTime) << name;
    }
    EXPECT_EQ(FieldDate(vor->GetDataset(), QStringLiteral("pu_dt")).Value(), Day - 1);
    EXPECT_EQ(FieldDate(vor->GetDataset(), QStringLiteral("rt_dt")).Value(), Day + 1);
    EXPECT_EQ(vor->GetBookVehicleID(), QStringLiteral("DV3"));
    EXPECT_EQ(vor->GetRegistrationNo(), QStringLiteral("R-DV3"));
}

TEST_P(DailyDiaryLoadTest, TheTasksDiaryListsTheSitesTasksThoseThroughTheCompanyKeyAndUntargetedOnes)
{
    // Listed are a site's own task (NT1), one for the site joined with the company key (NT2), one
    // without a target (NT3) and one naming a hire company although its site is S9 (NT4). NT5 is
    // the same site without a company and stays out, as do the completed NT6 and NT7, whose key is
    // another company's.
    const struct
    {
        const char* Key;
        const char* Target;  // empty: null
        const char* Company; // empty: null
        const char* Status;
        double Action;
    } notes[] = {
        {"NT1", "S1", "", "NEW", Day + 10.0 / 24},       {"NT2", "S2_own-co", "", "IN PROGRESS", Day + 1 + 9.0 / 24},
        {"NT3", "", "", "NEW", Day + 11.0 / 24},         {"NT4", "S9", "hc-2", "NEW", Day + 12.0 / 24},
        {"NT5", "S9", "", "NEW", Day + 10.0 / 24},       {"NT6", "S1", "", "COMPLETED", Day + 10.0 / 24},
        {"NT7", "S1_other", "", "NEW", Day + 10.0 / 24}, {"NT8", "S2", "", "NEW", Day - 2 + 8.0 / 24},
    };
    for (const auto& n : notes) {
        const QString target = QString::fromLatin1(n.Target), company = QString::fromLatin1(n.Company);
        Exec(
            QStringLiteral(
                "insert into notes_history (notes_history_pkey, entity_name, entity_pkey, notes_history_type_pkey, "
                "taken_at_site_details_id, NOTE_STATUS, TARGET_SITE_ID, TARGET_HIRE_COMPANY_ID, ACTION_DATETIME, note) "
                "values (:k, 'INVOICE', 'INV-7', 'nt-1', 'HQ', :status, :target, :company, :action, 'call back')"),
            {QString::fromLatin1(n.Key), QString::fromLatin1(n.Status),
             target.isEmpty() ? QVariant::fromValue(nullptr) : QVariant(target),
             company.isEmpty() ? QVariant::fromValue(nullptr) : QVariant(company), n.Action});
    }
    auto tasks = TDailyDiaryManager::GetInstance()->CreateTasksDailyDiary();
    EXPECT_EQ(tasks->GetDiaryKind(), TDailyDiary::dkTasks);
    tasks->Load(QStringLiteral("'S1','S2'"), true, TDateTime(Day));
    // Sorted before comparing, so the test makes no demand on the order of the rows.
    QStringList all = Rows(*tasks, {"notes_history_pkey"}).split(u';');
    all.sort();
    // NT2 lies on the day after the date given and is still listed: for tasks, all-to-date does
    // not cut off later days, unlike in the booking diary.
    EXPECT_EQ(all, QStringList({"NT1", "NT2", "NT3", "NT4", "NT8"}));
    // One day: every task of that day whatever its time, against the day the date edit holds.
    tasks->Load(QStringLiteral("'S1','S2'"), false, TDateTime(Day));
    // NT2 and NT8 drop out because they fall on other days. NT1, NT3 and NT4 have different hours
    // and are all kept.
    QStringList today = Rows(*tasks, {"notes_history_pkey", "notestype", "entity_name"}).split(u';');
    today.sort();
    EXPECT_EQ(today, QStringList({"NT1|General|INVOICE", "NT3|General|INVOICE", "NT4|General|INVOICE"}));
    tasks->GetDataset()->First();
    EXPECT_EQ(tasks->GetInvoiceNo(), QStringLiteral("INV-7"));
    EXPECT_EQ(tasks->GetClientNo(), QStringLiteral("INV-7"));
}

TEST_P(DailyDiaryLoadTest, TheBookingAndTasksDiariesReturnAtMost2000Rows)
{
    // The recursive query makes 2001 rows, one more than the limit, in a single statement. They go
    // straight into the list the booking diary reads, so no Rebuild is needed.
    Sql(QStringLiteral("insert into BOOKLIST_DAILYDIARY (\"BookVehicleID\", \"BookingNo\", \"Status\", \"Current "
                       "Date\", \"Current Site\") "
                       "with recursive n(i) as (select 1 union all select i + 1 from n where i < 2001) "
                       "select 'C' || cast(i as varchar(8)), 'C' || cast(i as varchar(8)), 'BOOKING', ?, 'DXC' from n"),
        {Day});
    Sql(QStringLiteral(
            "insert into notes_history (notes_history_pkey, entity_name, entity_pkey, notes_history_type_pkey, "
            "taken_at_site_details_id, TARGET_SITE_ID, ACTION_DATETIME) "
            "with recursive n(i) as (select 1 union all select i + 1 from n where i < 2001) "
            "select 'C' || cast(i as varchar(8)), 'BOOKING', 'X', 'nt-1', 'HQ', 'DXC', ? from n"),
        {Day});
    auto diary = TDailyDiaryManager::GetInstance()->CreateDailyDiary();
    diary->Load(QStringLiteral("'DXC'"), true, TDateTime(Day));
    EXPECT_EQ(diary->GetDataset()->RecordCount(), 2000);
    auto tasks = TDailyDiaryManager::GetInstance()->CreateTasksDailyDiary();
    tasks->Load(QStringLiteral("'DXC'"), true, TDateTime(Day));
    EXPECT_EQ(tasks->GetDataset()->RecordCount(), 2000);
}

TEST_P(DailyDiaryLoadTest, AFailedLoadNamesTheSitesAndTheCauseAndLeavesTheDatasetClosed)
{
    // Removing the stored query makes the tasks load fail for a known cause.
    Sql(QStringLiteral("delete from queries where query_name = 'TTasksDiary.List'"));
    auto tasks = TDailyDiaryManager::GetInstance()->CreateTasksDailyDiary();
    try {
        tasks->Load(QStringLiteral("'S1'"), true, TDateTime(Day));
        // Reached only when Load returns normally; without it a load that succeeds would pass
        // unnoticed.
        FAIL() << "no failure";
    } catch (const EDailyDiaryManager& e) {
        // The sites appear as they were passed, with their own single quotes, inside double
        // quotes. Only the start is compared, which leaves the rest of the cause open.
        EXPECT_TRUE(e.Message().startsWith(
            QStringLiteral("Unable to load Tasks Daily Diary for site ID \"'S1'\": Cannot find query")))
            << e.Message().toStdString();
    }
    // Either no dataset or a closed one is accepted, as the failure came before any rows could be
    // shown.
    EXPECT_FALSE(tasks->GetDataset() && tasks->GetDataset()->Active());
}

INSTANTIATE_TEST_SUITE_P(Backends, DailyDiaryLoadTest, testing::Values(TSqlBackend::SQLite, TSqlBackend::PostgreSQL),
                         BackendName);

} // namespace
