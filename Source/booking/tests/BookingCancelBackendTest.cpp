#include "BookingObjectsFixture.h"
#include "RecordedDialogs.h"
#include "BookingPaymentsStub.h"
#include "BookingScreensStub.h"

#include "Source/booking/IBookingPayments.h"
#include "Source/booking/UCSBOOKING.h"
#include "Source/booking/UdmBookingFuncs.h"
#include "Source/uimanagers/uQuorvelUIManager.h"
#include "memtable/Field.h"
#include "middleware/mwClientQuery.h"
#include "ui/Dialogs.h"

#include <tuple>

namespace {

// Answers the rejection window without showing it: it fills in the reason and the user and reports
// OK. The reason goes straight into the module's action row, as the caller expects to find it
// there.
class TRejectingScreens : public TBookingScreensStub
{
public:
    bool ShowRejectionReasons(TCSBOOKING* ABooking, int, QString& AUserName) override
    {
        ABooking->qCresAction()->FieldByName(QStringLiteral("REPLY_ACTION"))->SetAsString(QStringLiteral("cr-2"));
        AUserName = QStringLiteral("ADMIN");
        return true;
    }
};

// On each database: CB1 offered to this site by central reservations, CB2 a confirmed booking;
// every question is answered Yes.
class CancelBackendTest : public BookingObjectsTest,
                          public testing::WithParamInterface<TSqlBackend>,
                          public TRecordedDialogs
{
public:
    // Yes is given where a question offers it, so confirmations do not stop a command halfway.
    CancelBackendTest() : TRecordedDialogs(TAnswer::YesWhereOffered) {}

protected:
    TSqlBackend Backend() const override { return GetParam(); }
    void SetUp() override
    {
        BookingObjectsTest::SetUp();
        // The base set-up can end without an application; the seeding below needs one.
        if (!m_app)
            return;
        // The module's charge lines name a quoted mixed-case column that PostgreSQL does not have.
        if (GetParam() == TSqlBackend::PostgreSQL
            && TCSBOOKING(nullptr, &m_app->Client()).qryCHRGLINE()->SQL().contains(u"\"Booking_No\""))
            GTEST_SKIP() << "the booking module's charge lines do not open on PostgreSQL yet";
        // The lambdas hand out pointers to members of this fixture, so the registrations must not
        // outlive it.
        m_registrations.Add(TUIManagerRegistry::Register<IBookingScreens>([this] { return &m_screens; }));
        m_registrations.Add(TUIManagerRegistry::Register<IBookingPayments>([this] { return &m_payments; }));
        // The third element is a piece of SQL, not a value: 'P' brings its own quotes so that null
        // can be inserted as a real NULL for CB2.
        for (const auto& [no, status, assign] :
             {std::tuple{"CB1", "CENTRAL", "'P'"}, std::tuple{"CB2", "BOOKING", "null"}}) {
            Sql(QStringLiteral("INSERT INTO \"Booking\" (\"Booking No\", \"Status\", \"Client No\", \"Required CO "
                               "Date\", \"Required CO Time\", "
                               "\"Required CI Date\", \"Required CI Time\", TARIFF_SYSTEM, \"InvoiceSite\", \"Sub "
                               "Total\", \"Vat Amount\", "
                               "\"Gross Total\", \"Net Total\", \"CResBooking\", \"CResAssignStatus\", "
                               "\"CResAssignOrriginalTime\") "
                               "VALUES ('%1', '%2', '#C1001', 60000, '09:00', 60003, '17:00', 0, 'HQ', 100, 20, 120, "
                               "100, -1, %3, 59990)")
                    .arg(QLatin1String(no), QLatin1String(status), QLatin1String(assign)));
            // The vehicle key derives from the booking number, so CB1 gets VCB1, and its status
            // starts equal to the booking's.
            Sql(QStringLiteral("INSERT INTO \"BookVehicle\" (\"BKVeh\", \"BookingNo\", \"SeqNo\", \"Status\", "
                               "\"RegistrationNo\", \"PUDate\", \"PUTime\", "
                               "\"ReturnDate\", \"ReturnTime\", \"PUSite\", \"Lock Allocated Reg No\", VOR) "
                               "VALUES ('V%1', '%1', 1, '%2', '', 60000, '09:00', 60003, '17:00', 'HQ', 0, 0)")
                    .arg(QLatin1String(no), QLatin1String(status)));
            Sql(QStringLiteral("INSERT INTO CHRGLINE (Charge_Line_Rec_ID, Booking_No, Line_No, Item_Ref, Net, VAT) "
                               "VALUES ('L%1', '%1', 1, 'RENT', 100, 20)")
                    .arg(QLatin1String(no)));
        }
    }
    void TearDown() override
    {
        m_registrations.Clear();
        BookingObjectsTest::TearDown();
    }
    // Each call loads a new module; data that a test changes by SQL beforehand is therefore seen.
    std::unique_ptr<TCSBOOKING> Open(const QString& ANo)
    {
        auto dm = std::make_unique<TCSBOOKING>(nullptr, &m_app->Client());
        dm->getBkRecs(ANo);
        return dm;
    }
    QString Text(const QString& ASql)
    {
        const TResultSet rows = Sql(ASql);
        return rows.Rows.isEmpty() ? QStringLiteral("<none>") : rows.Rows[0].value(0).toString();
    }

    TRejectingScreens m_screens;
    TBookingPaymentsStub m_payments;
};

TEST_P(CancelBackendTest, ARejectionAndTheContactsSyncRowsAreStoredAndAcceptingFromTheListStoresBothRows)
{
    // The edit of a contact is queued only for a booking that has a supplier, so one is set before
    // the module loads the row.
    Sql(QStringLiteral("UPDATE \"Booking\" SET SUPPLIER_ID = 'SUP-9' WHERE \"Booking No\" = 'CB1'"));
    auto dm = Open(QStringLiteral("CB1"));
    dm->BrokerSystem = true;
    // The new contact is posted but not saved here; the checks below show that the rejection
    // stores it along with its own rows.
    dm->AppendBookingContact();
    dm->qBookingContacts()->FieldByName(QStringLiteral("CONTACT_NAME"))->SetAsString(QStringLiteral("Bea Booker"));
    dm->qBookingContacts()->Post();
    dm->RejectCResBooking();
    // A rejected booking of this kind keeps the status CENTRAL; only the assign letter changes,
    // from P to R.
    EXPECT_EQ(Text(QStringLiteral(
                  "SELECT \"Status\" || '/' || \"CResAssignStatus\" FROM \"Booking\" WHERE \"Booking No\" = 'CB1'")),
              QStringLiteral("CENTRAL/R"));
    EXPECT_EQ(Text(QStringLiteral(
                  "SELECT REPLY_ACTION || ' ' || ACTIONED_BY FROM BOOK_CRES_ACTION WHERE BOOKING_NO = 'CB1'")),
              QStringLiteral("cr-2 ADMIN"));
    // Exactly one history note, so the rejection is neither lost nor recorded twice.
    EXPECT_EQ(Count(QStringLiteral(
                  "SELECT COUNT(*) FROM BOOKING_HISTORY WHERE BOOKING_NO = 'CB1' AND NOTE = 'BOOKING_REJECTED'")),
              1);
    EXPECT_EQ(Count(QStringLiteral(
                  "SELECT COUNT(*) FROM BOOKING_CONTACT WHERE BOOKING_NO = 'CB1' AND CONTACT_NAME = 'Bea Booker'")),
              1);
    // The queued row is keyed by the server.
    EXPECT_EQ(Text(QStringLiteral("SELECT ENTITY_NAME FROM DATA_SYNC WHERE ENTITY_ID LIKE 'CB1|%'")),
              QStringLiteral("BROKER_BOOKING_CONTACT_EDIT"));
    // -1 is the key a queued row must not keep once it is stored.
    EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM DATA_SYNC WHERE ID = '-1'")), 0);

    // Works after the rejection because the shortcut looks at the status alone, and that is still
    // CENTRAL.
    EXPECT_TRUE(TdmBookingFuncs::AcceptCResBookingByNumber(QStringLiteral("CB1")));
    // The join reads both rows at once: booking status, assign letter and vehicle status have to
    // have moved together.
    EXPECT_EQ(Text(QStringLiteral(
                  "SELECT b.\"Status\" || '/' || b.\"CResAssignStatus\" || '/' || v.\"Status\" FROM \"Booking\" b "
                  "JOIN \"BookVehicle\" v ON v.\"BookingNo\" = b.\"Booking No\" WHERE b.\"Booking No\" = 'CB1'")),
              QStringLiteral("BOOKING/A/BOOKING"));
}

TEST_P(CancelBackendTest, AConfirmedBookingIsCancelledToAnEnquiry)
{
    auto dm = Open(QStringLiteral("CB2"));
    // CB2 carries no invoice, rental number or broker key, and the questions are answered Yes, so
    // nothing should refuse the cancellation.
    dm->CancelCooking();
    EXPECT_EQ(Text(QStringLiteral("SELECT \"Status\" FROM \"Booking\" WHERE \"Booking No\" = 'CB2'")),
              QStringLiteral("ENQUIRY"));
    EXPECT_EQ(Count(QStringLiteral(
                  "SELECT COUNT(*) FROM BOOKING_HISTORY WHERE BOOKING_NO = 'CB2' AND NOTE = 'BOOKING_CANCELLED'")),
              1);
}

INSTANTIATE_TEST_SUITE_P(Backends, CancelBackendTest, testing::Values(TSqlBackend::SQLite, TSqlBackend::PostgreSQL),
                         [](const testing::TestParamInfo<TSqlBackend>& AInfo) {
                             // Names the runs by database, so a failure shows at once which one it
                             // happened on.
                             return AInfo.param == TSqlBackend::SQLite ? std::string("SQLite")
                                                                       : std::string("PostgreSQL");
                         });

} // namespace
