#include "BookingScreensFixture.h"

#include "Source/booking-screens/fBookVehicleDetails.h"
#include "Source/controls/uQuorvelButton.h"
#include "Source/uimanagers/uQuorvelUIManager.h"
#include "memtable/Field.h"
#include "middleware/mwClientQuery.h"
#include "ui/DBCtrls.h"

#include <QGroupBox>

namespace {

// Booking B1 on hire: row V1 ("DM24 ABC", out at 500 miles) replaced by row V2.
class ChangeoverDetailsTest : public BookingScreensTest
{
protected:
    void SetUp() override
    {
        BookingScreensTest::SetUp();
        Exec(QStringLiteral("update \"Booking\" set \"Status\" = 'ON HIRE' where \"Booking No\" = 'B1'"));
        Exec(QStringLiteral("update \"BookVehicle\" set \"Status\" = 'RETURNED', \"PR Current Mileage\" = 500, \"PR Fuel Level\" = '8/8' "
                            "where \"BKVeh\" = 'V1'"));
        Exec(QStringLiteral("insert into \"BookVehicle\" (\"BKVeh\", \"BookingNo\", \"SeqNo\", \"Status\", \"RegistrationNo\", \"PUDate\", "
                            "\"PUTime\", \"ReturnDate\", \"ReturnTime\") values ('V2', 'B1', 2, 'ON HIRE', 'DM25 RDY', 60010, '12:00', 60030, '17:00')"));
    }
    std::unique_ptr<TfrmBookVehicleDetails> Window(TCSBOOKING* ABooking, const char* ARow)
    {
        EXPECT_TRUE(ABooking->qryBookVehicle()->Locate(QStringLiteral("BKVeh"), QString::fromLatin1(ARow)));
        std::unique_ptr<TfrmBookVehicleDetails> window(TfrmBookVehicleDetails::CreateForBooking(ABooking));
        window->Prepare();
        window->show();
        return window;
    }
};

TEST_F(ChangeoverDetailsTest, OnlyAReturnedRowCanBeCheckedIn)
{
    auto booking = Loaded();
    const struct
    {
        const char* Row;
        bool CheckIn;
    } cases[] = {{"V1", true}, {"V2", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Row);
        auto window = Window(booking.get(), c.Row);
        EXPECT_EQ(window->CheckInEnabled(), c.CheckIn);
        EXPECT_EQ(window->gbCheckIn->isEnabled(), c.CheckIn);
        EXPECT_EQ(window->btnFinished->isVisible(), c.CheckIn);
        EXPECT_EQ(window->dedCIMileage->ReadOnly(), !c.CheckIn);
    }
    EXPECT_EQ(RefusalOf([] { TfrmBookVehicleDetails::CreateForBooking(nullptr); }), QStringLiteral("fOwnerDataMod is NOT a TCSBOOKING"));
}

TEST_F(ChangeoverDetailsTest, AMileageBelowTheCheckOutIsRefusedAndNothingIsSaved)
{
    auto booking = Loaded();
    auto window = Window(booking.get(), "V1");
    TDataSet* row = booking->qryBookVehicle();
    row->Edit();
    row->FieldByName(QStringLiteral("CI Mileage"))->SetAsInteger(450);
    row->FieldByName(QStringLiteral("CI Condition"))->SetAsString(QStringLiteral("Clean"));
    row->FieldByName(QStringLiteral("ci_fuel_level"))->SetAsString(QStringLiteral("8/8"));
    window->btnFinished->click();
    EXPECT_EQ(window->ModalResult(), mrNone);
    EXPECT_TRUE(LastMessage().startsWith(u"CHECK IN mileage cannot be less than 'Check Out' mileage."));
    EXPECT_EQ(Value(QStringLiteral("select \"Status\" || ' ' || coalesce(\"CI Mileage\", '-') from \"BookVehicle\" where \"BKVeh\" = 'V1'")),
              QStringLiteral("RETURNED -"));
}

TEST_F(ChangeoverDetailsTest, TheNewStyleCancelDropsTheRowsEditsAndOkSavesThem)
{
    SetBool("BOOKING_USE_NEW_STYLE_CHECK_IN", true);
    const struct
    {
        const char* Name;
        bool Ok;
        const char* Stored;
    } cases[] = {{"cancelled", false, "<null>"}, {"OK", true, "Spotless"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        auto booking = Loaded();
        ASSERT_TRUE(booking->qryBookVehicle()->Locate(QStringLiteral("BKVeh"), QStringLiteral("V1")));
        m_presenter.OnForm = [&](TForm& AForm) {
            auto& window = static_cast<TfrmBookVehicleDetails&>(AForm);
            TDataSet* row = window.dsBookVehicle->DataSet();
            row->Edit();
            row->FieldByName(QStringLiteral("CI Condition"))->SetAsString(QStringLiteral("Spotless"));
            (c.Ok ? window.btnOK : window.btnCancel)->click();
            return window.ModalResult();
        };
        booking->ShowChangeoverDetails();
        EXPECT_EQ(Value(QStringLiteral("select \"CI Condition\" from \"BookVehicle\" where \"BKVeh\" = 'V1'")), QString::fromLatin1(c.Stored));
        EXPECT_NE(booking->qryBookVehicle()->State(), dsEdit);
    }
}

} // namespace
