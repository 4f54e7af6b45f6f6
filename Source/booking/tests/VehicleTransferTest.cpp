/*
 * Runs vehicle transfers through TVehicleTransferManager against an in-process server and compares
 * the rows they leave behind, on SQLite and on PostgreSQL. SetUp gives the vehicle known values,
 * fixes the clock and scripts the dialogs. A test then chooses the disassociation mode, adds
 * future bookings where it needs them, calls Transfer and reads the tables back as text with Row.
 * Dialog replies are taken from m_answers and the texts asked are collected in m_questions, so
 * tests can also check what the user was asked.
 */
#include "BookingObjectsFixture.h"

#include "Common/uQuorvelConfigManager.h"
#include "Common/uSetupTableSettingsGroup.h"
#include "Source/booking/uVehicleTransfer.h"
#include "ui/Dialogs.h"
#include "vcl/DateTimeFormat.h"
#include "vcl/Exceptions.h"

#include <QSqlError>
#include <QSqlQuery>

namespace {

// Writes a date as its day number with four decimals, so that rounding differences between
// backends do not matter. A minute is about 0.0007 of a day and stays visible: 10:45 ends in
// .4479, 10:44 in .4472.
QString Serial(TDateTime AValue)
{
    return QString::number(AValue.Value(), 'f', 4);
}

// Adds to the backend fixture a fixed clock, scripted dialog answers and the helpers that run a
// transfer of vehicle "DEMO1" and read its results.
class VehicleTransferTest : public BookingBackendTest
{
protected:
    void SetUp() override
    {
        BookingBackendTest::SetUp();
        // A skip in the base SetUp only leaves that method. Without this check the statements
        // below would run although the base had not finished its preparation.
        if (IsSkipped())
            return;
        m_scope = std::make_unique<TDialogPresenterScope>(m_presenter);
        // Replies are used up in order. A question beyond the prepared ones is answered with No
        // but still recorded, so an unexpected dialog shows up in m_questions.
        m_presenter.OnMessage = [this](const TMessageRequest& ARequest) {
            m_questions.append(ARequest.Text);
            return m_answers.isEmpty() ? mrNo : m_answers.takeFirst();
        };
        // The lambda reads m_now at each call, so the expected times are fixed: a transfer of 45
        // minutes runs from 10:00 to 10:45.
        TVehicleTransferManager::GetInstance()->Clock = [this] { return m_now; };
        // The vehicle shows another plate than the one it entered the fleet with.
        Sql(QStringLiteral("UPDATE \"Vehicle\" SET CURRENT_REG_NO = 'CH1' WHERE \"Vehicle Stock Code\" = 'DEMO1'"));
        // Recognisable mileage and fuel values, which the first test looks for in both the
        // booking's vehicle row and the vehicle itself.
        Sql(
            QStringLiteral("UPDATE \"Vehicle Stats\" SET \"Miles to Date\" = 12500, current_fuel_level = '6/8' WHERE "
                           "\"Registration No\" = 'DM24 ABC'"));
    }

    void TearDown() override
    {
        // Ends the dialog redirection before the base class takes down the application, and while
        // m_presenter still exists.
        m_scope.reset();
        BookingBackendTest::TearDown();
    }

    // Turns a result into one string, cells separated by '|' and rows by ';', such as
    // "NTH|HQ|12500|6/8". Dates and doubles go through Serial, so a column reads the same whether
    // a backend returns it as a date or as a number. No rows give an empty string, just as a
    // single null cell does.
    QString Row(const QString& ASql)
    {
        const TResultSet rs = Sql(ASql);
        QStringList rows;
        for (const QVariantList& row : rs.Rows) {
            QStringList cells;
            for (const QVariant& cell : row)
                cells.append(cell.metaType() == QMetaType::fromType<TDateTime>() ? Serial(cell.value<TDateTime>())
                             : cell.metaType().id() == QMetaType::Double         ? Serial(TDateTime(cell.toDouble()))
                                                                                 : cell.toString());
            rows.append(cells.join(u'|'));
        }
        return rows.join(u';');
    }

    // A statement that cannot be prepared (schema changes), straight on the server's database.
    void Ddl(const QString& ASql)
    {
        const QString name = QStringLiteral("transfer-ddl");
        {
            // The block ends the lives of the query and the database handle before Close, because
            // Qt wants no object still using a connection when it is removed.
            QSqlDatabase db = m_app->Server().Database().Open(name);
            QSqlQuery q(db);
            ASSERT_TRUE(q.exec(ASql)) << q.lastError().text().toStdString();
        }
        TServerDatabase::Close(name);
    }

    // Sets how a transfer treats the vehicle's future bookings. In these tests 0 releases unlocked
    // ones without asking, 1 leaves them all alone and 2 asks first. The settings group is
    // refreshed after the update so that the manager works with the new value.
    void SetDisassociate(int AMode)
    {
        Sql(QStringLiteral("UPDATE Setup SET DISASSOCIATE_BOOKINGS = %1").arg(AMode));
        QuorvelConfigManager()->SetupTableSettingsGroup()->RefreshSetupTable();
    }

    // Adds a vehicle row on the transferred vehicle with a pick-up on day 73051, long after the
    // test clock's 2025. The key also forms the booking number: "U1" gives "FBU1".
    void AddFutureBooking(const QString& AKey, bool ALocked)
    {
        Sql(QStringLiteral("INSERT INTO \"BookVehicle\" (\"BKVeh\", \"BookingNo\", \"RegistrationNo\", CURRENT_REG_NO, "
                           "\"Status\", \"PUDate\", "
                           "\"Lock Allocated Reg No\") VALUES ('%1', 'FB%1', 'DM24 ABC', 'CH1', 'BOOKING', 73051, %2)")
                .arg(AKey)
                .arg(ALocked ? -1 : 0));
    }

    // Transfers the vehicle to site "NTH". Only the status, the move of the base site and the
    // duration vary between tests; a refused or failed transfer raises out of this call.
    void Transfer(const QString& AStatus, bool AMoveBase, int AMinutes)
    {
        TVehicleTransferManager::GetInstance()->CreateTransfer(
            QStringLiteral("DEMO1"), QStringLiteral("NTH"), AStatus, AMoveBase, QStringLiteral("DM24 ABC"),
            QStringLiteral("Joe Driver"), QStringLiteral("jbloggs"), AMinutes);
    }

    TScriptedDialogPresenter m_presenter;
    std::unique_ptr<TDialogPresenterScope> m_scope;
    QList<TModalResult> m_answers;
    QStringList m_questions;
    TDateTime m_now = EncodeDateTime(2025, 6, 1, 10, 0, 0, 0);
};

TEST_P(VehicleTransferTest, ACheckedInTransferPutsEachValueInItsFieldAndStartsTheSitePeriodAtItsEnd)
{
    // Mode 1 keeps the release of future bookings and its questions out of this test.
    SetDisassociate(1);
    Transfer(QStringLiteral("CHECKED IN"), false, 45);
    const QString day = Serial(m_now.DatePart());
    // The first column, the generated booking number, is selected but cut off by section because
    // its value is not known beforehand. The user was passed as "jbloggs" and is expected in
    // capitals.
    EXPECT_EQ(
        Row(QStringLiteral(
                "SELECT \"Booking No\", \"Required CO Date\", \"Required CO Time\", \"Required CI Date\", \"Required "
                "CI Time\", "
                "\"InvoiceSite\", \"OriginatingSite\", \"Required Group\", \"Required Rate\", BOOKED_BY, DRIVER_NAME, "
                "\"Own Insurance\", \"Comments\", \"Status\", \"RetailClient\", VOR, \"Charge VAT\", VAT_PERIOD_ID "
                "FROM \"Booking\" WHERE \"Client No\" = '#VT1'"))
            .section(u'|', 1),
        QStringLiteral(
            "%1|10:00|%1|10:45|HQ|HQ|A|TRANSFER|JBLOGGS|Joe Driver|H|Vehicle Transfer|CHECKED IN|-1|-1|0|vp-2011")
            .arg(day));
    // Read back so that the vehicle row below can be checked against the booking it belongs to. A
    // second CHECKED IN row would add a part after ';' and fail that comparison.
    const QString bookingNo =
        Row(QStringLiteral("SELECT \"Booking No\" FROM \"Booking\" WHERE \"Client No\" = '#VT1'"));
    EXPECT_EQ(Row(QStringLiteral(
                  "SELECT \"BookingNo\", \"RegistrationNo\", CURRENT_REG_NO, \"SeqNo\", \"PUSite\", \"ReturnSite\", "
                  "\"PUTime\", "
                  "\"ReturnTime\", \"PR Current Mileage\", \"CI Mileage\", \"PR Fuel Level\", ci_fuel_level, \"Current "
                  "Site\", "
                  "\"Current Time\", \"Lock Allocated Reg No\" FROM \"BookVehicle\" WHERE \"Status\" = 'CHECKED IN'")),
              bookingNo + QStringLiteral("|DM24 ABC|CH1|1|HQ|NTH|10:00|10:45|12500|12500|6/8|6/8|NTH|10:45|-1"));
    // The vehicle keeps the plate it shows.
    EXPECT_EQ(Row(QStringLiteral("SELECT CURRENT_REG_NO FROM \"Vehicle\" WHERE \"Vehicle Stock Code\" = 'DEMO1'")),
              QStringLiteral("CH1"));
    // The base site stays "HQ" because AMoveBase was false; only the current site moves.
    EXPECT_EQ(Row(QStringLiteral(
                  "SELECT \"Current Site\", \"Base Site\", \"PR Current Mileage\", \"PR Fuel Level\" FROM \"Vehicle\" "
                  "WHERE \"Vehicle Stock Code\" = 'DEMO1'")),
              QStringLiteral("NTH|HQ|12500|6/8"));
    EXPECT_EQ(Row(QStringLiteral("SELECT \"Status\" FROM \"Vehicle Stats\" WHERE \"Registration No\" = 'DM24 ABC'")),
              QStringLiteral("AVAILABLE"));
    // The site period must start at 10:45, when the vehicle arrives, and not at 10:00, when the
    // transfer begins.
    EXPECT_EQ(
        Row(QStringLiteral(
            "SELECT START_DT, CONTEXT2, ASCOCIATED_REC_TYPE FROM RESOURCE_AVAILABILITY WHERE RESOURCE_PKEY = 'DEMO1' "
            "AND RESOURCE_AVAILABILITY_TYPE_PKEY = 'SITE' AND CONTEXT2 = 'NTH'")),
        Serial(EncodeDateTime(2025, 6, 1, 10, 45, 0, 0)) + QStringLiteral("|NTH|BOOKVEHICLE"));
}

// Zero minutes make start and end coincide at 10:00, and then no period for the new site is
// expected. AMoveBase is true here, so the base site follows to "NTH", the opposite of the test
// before.
TEST_P(VehicleTransferTest, AnOnHireTransferOfNoMinutesSetsTheStatusMovesTheBaseSiteAndWritesNoPeriod)
{
    SetDisassociate(1);
    Transfer(QStringLiteral("ON HIRE"), true, 0);
    EXPECT_EQ(Row(QStringLiteral(
                  "SELECT \"Required CO Time\", \"Required CI Time\" FROM \"Booking\" WHERE \"Client No\" = '#VT1'")),
              QStringLiteral("10:00|10:00"));
    // The two dates are compared inside the statement, so the check does not depend on how a
    // backend returns them.
    EXPECT_EQ(Row(QStringLiteral("SELECT count(*) FROM \"Booking\" WHERE \"Client No\" = '#VT1' AND \"Required CO "
                                 "Date\" = \"Required CI Date\"")),
              QStringLiteral("1"));
    EXPECT_EQ(Row(QStringLiteral(
                  "SELECT \"Current Site\", \"Base Site\" FROM \"Vehicle\" WHERE \"Vehicle Stock Code\" = 'DEMO1'")),
              QStringLiteral("NTH|NTH"));
    EXPECT_EQ(Row(QStringLiteral("SELECT \"Status\" FROM \"Vehicle Stats\" WHERE \"Registration No\" = 'DM24 ABC'")),
              QStringLiteral("ON HIRE"));
    EXPECT_EQ(Row(QStringLiteral(
                  "SELECT count(*) FROM RESOURCE_AVAILABILITY WHERE RESOURCE_PKEY = 'DEMO1' AND CONTEXT2 = 'NTH'")),
              QStringLiteral("0"));
}

// A refused transfer must leave the booking table, the vehicle's sites and the future booking as
// they were. The rounds therefore need no cleaning up and change only the stored status.
TEST_P(VehicleTransferTest, AVehicleOnHireOrOffTheFleetIsRefusedBeforeAnythingIsWritten)
{
    SetDisassociate(1);
    AddFutureBooking(QStringLiteral("F1"), false);
    // The second entry stores " on hire" and expects the message for "ON HIRE": the status must be
    // recognised despite a leading blank and small letters.
    const std::pair<const char*, const char*> cases[] = {
        {"ON HIRE", "ON HIRE"},
        {" on hire", "ON HIRE"},
        {"OFF_FLEET", "OFF_FLEET"},
    };
    for (const auto& [stored, shown] : cases) {
        Sql(QStringLiteral("UPDATE \"Vehicle Stats\" SET \"Status\" = '%1' WHERE \"Registration No\" = 'DM24 ABC'")
                .arg(QString::fromLatin1(stored)));
        // Stays empty when the transfer goes through, so a missing refusal fails the comparison
        // below.
        QString refusal;
        try {
            Transfer(QStringLiteral("CHECKED IN"), true, 45);
        } catch (const Exception& e) {
            refusal = e.Message();
        }
        EXPECT_EQ(refusal, TVehicleTransferManager::RefusedStatusText(QString::fromLatin1(shown))) << stored;
        EXPECT_EQ(Row(QStringLiteral("SELECT count(*) FROM \"Booking\" WHERE \"Client No\" = '#VT1'")),
                  QStringLiteral("0"))
            << stored;
        EXPECT_EQ(
            Row(QStringLiteral(
                "SELECT \"Current Site\", \"Base Site\" FROM \"Vehicle\" WHERE \"Vehicle Stock Code\" = 'DEMO1'")),
            QStringLiteral("HQ|HQ"))
            << stored;
        EXPECT_EQ(Row(QStringLiteral("SELECT \"RegistrationNo\" FROM \"BookVehicle\" WHERE \"BKVeh\" = 'F1'")),
                  QStringLiteral("DM24 ABC"))
            << stored;
    }
}

// Makes the database reject the site period and expects the rest of the transfer to be undone with
// it. Mode 0 would release the unlocked "F1" without a question after a successful transfer, so
// its unchanged registration shows that the failure stopped the release.
TEST_P(VehicleTransferTest, AFailureInTheLastDatasetWritesNothingAndReleasesNoBooking)
{
    SetDisassociate(0);
    AddFutureBooking(QStringLiteral("F1"), false);
    // Each backend gets its own way of refusing the row. NOT VALID lets PostgreSQL add the
    // constraint without checking rows already in the table, while new rows are still checked.
    if (GetParam() == TSqlBackend::SQLite)
        Ddl(
            QStringLiteral("CREATE TRIGGER refuse_period BEFORE INSERT ON RESOURCE_AVAILABILITY BEGIN SELECT "
                           "RAISE(ABORT, 'refused'); END"));
    else
        Ddl(
            QStringLiteral("ALTER TABLE RESOURCE_AVAILABILITY ADD CONSTRAINT refuse_period CHECK "
                           "(RESOURCE_AVAILABILITY_TYPE_PKEY <> 'SITE') NOT VALID"));
    // The duration must not be zero: a transfer of no minutes writes no site period and would
    // never meet the refusal.
    EXPECT_ANY_THROW(Transfer(QStringLiteral("CHECKED IN"), true, 30));
    EXPECT_EQ(Row(QStringLiteral("SELECT count(*) FROM \"Booking\" WHERE \"Client No\" = '#VT1'")),
              QStringLiteral("0"));
    EXPECT_EQ(Row(QStringLiteral("SELECT count(*) FROM \"BookVehicle\" WHERE \"ReturnSite\" = 'NTH'")),
              QStringLiteral("0"));
    EXPECT_EQ(Row(QStringLiteral(
                  "SELECT \"Current Site\", \"Base Site\" FROM \"Vehicle\" WHERE \"Vehicle Stock Code\" = 'DEMO1'")),
              QStringLiteral("HQ|HQ"));
    EXPECT_EQ(Row(QStringLiteral("SELECT \"RegistrationNo\" FROM \"BookVehicle\" WHERE \"BKVeh\" = 'F1'")),
              QStringLiteral("DM24 ABC"));
    EXPECT_TRUE(m_questions.isEmpty());
}

// Plays the three modes with one unlocked and one locked future booking. A locked booking is
// released only after a Yes of its own.
TEST_P(VehicleTransferTest, FutureBookingsAreReleasedAsTheSetUpSaysAndALockedOneOnlyWhenConfirmed)
{
    struct Case
    {
        int Mode;
        QList<TModalResult> Answers; // the general question (mode 2), then the locked row's
        const char* Unlocked;        // "RegistrationNo" of the unlocked row afterwards
        const char* Locked;          // of the locked row
        int Questions;
    };
    // In mode 0 the unlocked row is released unasked and the single question is about the locked
    // one. Mode 1 asks nothing and releases nothing. In mode 2 a No to the general question keeps
    // both rows and ends the asking, while a Yes leads to the locked row's question, two in all.
    const Case cases[] = {
        {0, {mrNo}, "", "DM24 ABC", 1},         {0, {mrYes}, "", "", 1},        {1, {}, "DM24 ABC", "DM24 ABC", 0},
        {2, {mrNo}, "DM24 ABC", "DM24 ABC", 1}, {2, {mrYes, mrYes}, "", "", 2},
    };
    int round = 0;
    for (const Case& c : cases) {
        ++round;
        // Removes what the previous round left: its transfer and the rows "U1" and "L1", whose
        // keys are used again. The vehicle goes back to "HQ" so that each round transfers it from
        // the same site.
        Sql(QStringLiteral("DELETE FROM \"BookVehicle\""));
        Sql(QStringLiteral("DELETE FROM \"Booking\" WHERE \"Client No\" = '#VT1'"));
        Sql(QStringLiteral("UPDATE \"Vehicle\" SET \"Current Site\" = 'HQ' WHERE \"Vehicle Stock Code\" = 'DEMO1'"));
        AddFutureBooking(QStringLiteral("U1"), false);
        AddFutureBooking(QStringLiteral("L1"), true);
        SetDisassociate(c.Mode);
        m_answers = c.Answers;
        m_questions.clear();
        Transfer(QStringLiteral("CHECKED IN"), false, 30);
        // A release clears both plates, giving "|"; a kept row reads "DM24 ABC|CH1".
        EXPECT_EQ(Row(QStringLiteral(
                      "SELECT \"RegistrationNo\", CURRENT_REG_NO FROM \"BookVehicle\" WHERE \"BKVeh\" = 'U1'")),
                  QString::fromLatin1(c.Unlocked) + u'|'
                      + (QByteArray(c.Unlocked).isEmpty() ? QString() : QStringLiteral("CH1")))
            << "case " << round;
        EXPECT_EQ(Row(QStringLiteral("SELECT \"RegistrationNo\" FROM \"BookVehicle\" WHERE \"BKVeh\" = 'L1'")),
                  QString::fromLatin1(c.Locked))
            << "case " << round;
        EXPECT_EQ(m_questions.size(), c.Questions) << "case " << round;
    }
}

} // namespace

// Runs each of the tests above once per backend, with BackendName supplying the suffix of the test
// name.
INSTANTIATE_TEST_SUITE_P(Backends, VehicleTransferTest, testing::Values(TSqlBackend::SQLite, TSqlBackend::PostgreSQL),
                         BackendName);
