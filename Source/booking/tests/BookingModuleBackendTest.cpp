/*
 * Runs a booking's load, edit and save on PostgreSQL, by letting the base fixture set up first and
 * then moving its client to a second database and seeding the booking again.
 */
#include "BookingModuleFixture.h"
#include "TestDatabases.h"

#include "memtable/Field.h"
#include "middleware/mwClientQuery.h"

namespace {

// The fixture's booking on a PostgreSQL server: the module's own statements must suit both backends.
class BookingModuleBackendTest : public BookingModuleTest
{
protected:
    void SetUp() override
    {
        BookingModuleTest::SetUp();
        m_pg = std::make_unique<TTestDatabase>(TSqlBackend::PostgreSQL);
        QV_REQUIRE_DATABASE(*m_pg);
        // Reset first, because a plain assignment would construct the new client while the old one
        // still existed.
        m_app.reset();
        m_app = std::make_unique<TInProcessAppClient>(m_pg->UrlText());
        SeedBooking();
    }
    void TearDown() override
    {
        // The base tear-down comes first, so the database its client was opened on still exists
        // meanwhile.
        BookingModuleTest::TearDown();
        m_pg.reset();
    }

    std::unique_ptr<TTestDatabase> m_pg;
};

TEST_F(BookingModuleBackendTest, ABookingLoadsItsChargeLinesAndSavesOnPostgreSQL)
{
    auto dm = Loaded();
    dm->OpenChargeLines();
    EXPECT_EQ(dm->qryCHRGLINE()->RecordCount(), 2);
    dm->qryBooking()->Edit();
    dm->qryBooking()->FieldByName(QStringLiteral("Comments"))->SetAsString(QStringLiteral("Saved on PostgreSQL"));
    dm->qryBooking()->Post();
    EXPECT_TRUE(dm->SaveBooking());
    EXPECT_EQ(Value(QStringLiteral("select \"Comments\" from \"Booking\" where \"Booking No\" = 'B1'")),
              QStringLiteral("Saved on PostgreSQL"));
}

} // namespace
