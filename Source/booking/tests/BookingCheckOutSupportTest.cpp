/*
 * Tests two booking rules that belong to a check-out: the refusal of a hire over the configured
 * maximum length, and the removal of a vehicle from future bookings. Both tests walk a table of
 * cases, change a setting and compare the outcome as text. The second keeps its rows from case to
 * case, so the order of its cases matters.
 */
#include "BookingModuleFixture.h"

#include "Common/uBookingConfigGroup.h"
#include "Common/uQuorvelConfigManager.h"
#include "Common/uSetupTableSettingsGroup.h"
#include "middleware/mwClientQuery.h"

namespace {

using BookingCheckOutSupportTest = BookingModuleTest;

// Seconds do not count: with a maximum of 7, one minute more is refused but one second more
// passes. Zero is a real limit that refuses a single minute, while -1 means no limit, so 400 days
// pass.
TEST_F(BookingCheckOutSupportTest, AMaximumLengthIsMeasuredInWholeMinutes)
{
    struct TCase
    {
        int Maximum;
        double Length; // days
        bool Refused;
    };
    const TCase cases[] = {
        {7, 7.0, false}, {7, 7.0 + 1.0 / 1440, true}, {7, 7.0 + 1.0 / 86400, false},
        {0, 0.0, false}, {0, 1.0 / 1440, true},       {-1, 400.0, false},
    };
    auto dm = Loaded();
    for (const TCase& c : cases) {
        QuorvelConfigManager()->BookingConfigGroup()->SetBookingMaxLengthInDays(c.Maximum);
        const TDateTime from(60000.375);
        QString refusal;
        try {
            dm->CheckMaximumLength(from, TDateTime(from.Value() + c.Length));
        } catch (const Exception& e) {
            refusal = e.Message();
        }
        EXPECT_EQ(refusal, c.Refused
                               ? QStringLiteral(
                                     "This booking exceeds the maximum allowed length of %1 days. Reduce the length of "
                                     "this booking before continuing.")
                                     .arg(c.Maximum)
                               : QString())
            << c.Maximum << " " << c.Length;
    }
}

TEST_F(BookingCheckOutSupportTest, FutureBookingsLoseTheVehicleExceptALockedOneTheUserKeeps)
{
    for (const char* row :
         {"('F1', 'B1', 2, 'BOOKING', 'DM24 ABC', 90000, 0)", "('F2', 'B1', 3, 'BOOKING', 'DM24 ABC', 90001, -1)"})
        Exec(QStringLiteral("insert into \"BookVehicle\" (\"BKVeh\", \"BookingNo\", \"SeqNo\", \"Status\", "
                            "\"RegistrationNo\", \"PUDate\", "
                            "\"Lock Allocated Reg No\") values %1")
                 .arg(QString::fromLatin1(row)));
    struct TCase
    {
        int Mode;
        const char* Expected; // registrations of F1 and F2 afterwards
    };
    // Mode 0 is the one that clears anything, and it stands last because F1 is not restored
    // between cases. F1 then loses its registration, while F2, locked with -1, keeps it since the
    // question is answered No.
    const TCase cases[] = {
        {1, "DM24 ABC/DM24 ABC"}, {3, "DM24 ABC/DM24 ABC"}, {-1, "DM24 ABC/DM24 ABC"}, {0, "/DM24 ABC"}};
    for (const TCase& c : cases) {
        Exec(QStringLiteral("update Setup set DISASSOCIATE_BOOKINGS = %1").arg(c.Mode));
        // Setup was changed by plain SQL, so the settings are reread before a module is loaded.
        QuorvelConfigManager()->SetupTableSettingsGroup()->RefreshSetupTable();
        auto dm = Loaded();
        m_presenter.Answers = {mrNo};
        EXPECT_TRUE(dm->DisassociateFutureBookings(QStringLiteral("DM24 ABC")));
        const QString f1 = Value(
            QStringLiteral("select coalesce(\"RegistrationNo\", '') from \"BookVehicle\" where \"BKVeh\" = 'F1'"));
        const QString f2 = Value(
            QStringLiteral("select coalesce(\"RegistrationNo\", '') from \"BookVehicle\" where \"BKVeh\" = 'F2'"));
        EXPECT_EQ(f1 + u'/' + f2, QString::fromLatin1(c.Expected)) << c.Mode;
    }
}

} // namespace
