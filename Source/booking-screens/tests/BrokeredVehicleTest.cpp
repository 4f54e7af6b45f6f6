#include "BookingScreensFixture.h"

#include "Source/booking-screens/dVehicleHelperBrokeredBooking.h"
#include "Source/vehicles/UdmVehicle.h"

namespace {

// Supplied vehicles at HQ in each state the checks tell apart.
class BrokeredVehicleTest : public BookingScreensTest
{
protected:
    void SetUp() override
    {
        BookingScreensTest::SetUp();
        for (const auto& [code, plate, status] : {std::tuple{"BR1", "BR FREE", "AVAILABLE"}, std::tuple{"BR2", "BR OFF", "OFF_FLEET"},
                                                  std::tuple{"BR3", "BR HIRE", "on hire "}}) {
            Exec(QStringLiteral("insert into \"Vehicle\" (\"Vehicle Stock Code\", \"Registration No\", CURRENT_REG_NO, \"Current Site\", "
                                "\"Group\", \"Make\", \"Entry Date\", \"PR Current Mileage\") values ('%1', '%2', '%2', 'HQ', 'A', 'Corvan', 45000, 0)")
                     .arg(QString::fromLatin1(code), QString::fromLatin1(plate)));
            Exec(QStringLiteral("insert into \"Vehicle Stats\" (\"Registration No\", \"Status\", \"Miles to Date\", current_fuel_level) "
                                "values ('%1', '%2', 4321, '6/8')")
                     .arg(QString::fromLatin1(plate), QString::fromLatin1(status)));
        }
    }
    QString Vehicle(const char* APlate)
    {
        return Value(QStringLiteral("select vs.\"Status\" || ' ' || coalesce(v.\"PR Current Mileage\", '') || ' ' || coalesce(v.\"PR Fuel Level\", '') "
                                    "|| ' ' || coalesce(v.\"Actual Exit Mileage\", '-') from \"Vehicle\" v join \"Vehicle Stats\" vs "
                                    "on vs.\"Registration No\" = v.\"Registration No\" where v.\"Registration No\" = '%1'")
                         .arg(QString::fromLatin1(APlate)));
    }
};

TEST_F(BrokeredVehicleTest, OnlyAVehicleOnFleetAndNotOnHireIsMadeReady)
{
    const struct
    {
        const char* Plate;
        const char* Refusal;
        const char* After;
    } cases[] = {
        {"BR FREE", "", "READY 4321 6/8 -"},
        {"BR OFF", "Cannot pre-check a vehicle that is off fleet.", "OFF_FLEET 0  -"},
        {"BR HIRE", "Cannot pre-check a vehicle that is on hire.", "on hire  0  -"},
        {"NO SUCH", "Invalid Vehicle Registration No ! A valid one must be entered before Check Out can proceed.", "<none>"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Plate);
        TdmVehicle vehicle(nullptr, false, &m_app->Client());
        EXPECT_EQ(RefusalOf([&] { TdmVehicleHelperBrokeredBooking(&vehicle).PreCheckVehicle(QString::fromLatin1(c.Plate)); }),
                  QString::fromLatin1(c.Refusal));
        EXPECT_EQ(Vehicle(c.Plate), QString::fromLatin1(c.After));
    }
}

TEST_F(BrokeredVehicleTest, AVehicleStillBookedStaysOnTheFleetWithTheWarning)
{
    for (const bool booked : {true, false}) {
        SCOPED_TRACE(booked ? "booked again later" : "free");
        m_presenter.Messages.clear();
        Exec(QStringLiteral("delete from \"BookVehicle\" where \"BKVeh\" = 'LATER'"));
        if (booked)
            Exec(QStringLiteral("insert into \"BookVehicle\" (\"BKVeh\", \"BookingNo\", \"SeqNo\", \"Status\", \"RegistrationNo\", \"ReturnDate\") "
                                "values ('LATER', 'B1', 2, 'BOOKING', 'BR FREE', 90000)"));
        TdmVehicle vehicle(nullptr, false, &m_app->Client());
        EXPECT_EQ(TdmVehicleHelperBrokeredBooking(&vehicle).ReturnAndDefleetVehicle(QStringLiteral("BR FREE"), TDateTime(60010.5)), !booked);
        EXPECT_EQ(LastMessage(), booked ? TdmVehicle::OutstandingBookingsWarning() : QString());
        EXPECT_EQ(Vehicle("BR FREE"), booked ? QStringLiteral("AVAILABLE 0  -") : QStringLiteral("OFF_FLEET 0  4321"));
    }
}

} // namespace
