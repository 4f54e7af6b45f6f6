/*
 * Records a licence check for a client and looks for it both in the Client table and in the client
 * data already loaded with the booking. A blank client number must be refused with a message.
 */
#include "BookingModuleFixture.h"

#include "memtable/Field.h"
#include "middleware/mwClientQuery.h"

namespace {

class LicenceCheckTest : public BookingModuleTest
{};

TEST_F(LicenceCheckTest, ALicenceCheckIsRecordedForTheClientAndShownOnTheBooking)
{
    auto dm = Loaded();
    dm->LoadBookingClient(QStringLiteral("#C1"));
    // A fixed clock makes the time predictable: 60000.5 is noon on day 60000.
    dm->Clock = [] { return TDateTime(60000.5); };
    dm->MarkLicenceChecked(QStringLiteral(" #C1 "), QStringLiteral("U7"));
    EXPECT_EQ(Value(QStringLiteral("select LICENCE_CHECKED_BY from \"Client\" where \"Client No\" = '#C1'")),
              QStringLiteral("U7"));
    EXPECT_NE(Value(QStringLiteral("select LICENCE_CHECKED_DT from \"Client\" where \"Client No\" = '#C1'")),
              QStringLiteral("<null>"));
    EXPECT_EQ(dm->qryBKClient()->FieldByName(QStringLiteral("LICENCE_CHECKED_BY"))->AsString(), QStringLiteral("U7"));
    // Date values count days, so 1.0 / 86400 allows a difference of one second for rounding on the
    // way through the database.
    EXPECT_NEAR(dm->qryBKClient()->FieldByName(QStringLiteral("LICENCE_CHECKED_DT"))->AsDateTime().Value(), 60000.5,
                1.0 / 86400);

    QString refusal;
    // If nothing is thrown, refusal stays empty and the comparison below fails.
    try {
        dm->MarkLicenceChecked(QStringLiteral("  "), QStringLiteral("U7"));
    } catch (const Exception& e) {
        refusal = e.Message();
    }
    EXPECT_EQ(refusal, QStringLiteral("Please select a client first"));
}

} // namespace
