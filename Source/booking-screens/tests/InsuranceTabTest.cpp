#include "BookingScreensFixture.h"

#include "Common/uQuorvelConfigManager.h"
#include "Common/uQuorvelNetworkConfigGroup.h"
#include "Source/booking-screens/UfrmBookingNew.h"
#include "Source/booking-screens/uBookingInsuranceRegion.h"
#include "Source/controls/uQuorvelButton.h"

namespace {

using TState = TBookingInsuranceRegion::TState;

TEST(InsuranceTabRulesTest, TheSettingsAndTheBookingDecideWhatTheInsuranceTabOffers)
{
    // State: VIS registered, VIS with own insurance, Rival enabled, Rival invisible, own
    // insurance, pre-hire, central, tariff system 2, RIVAL_INSURANCE, tab active.
    const struct
    {
        const char* Name;
        TState State;
        bool RivalVisible, VisVisible, Coi, Hoi, UseHireCompany, UseClient, Questions, Excess, VisValidate;
    } cases[] = {
        {"own cover before hire", {false, false, true, false, false, true, false, false, 0, true}, true, false, false, true, false, true, true, true, false},
        {"VIS registered hides Rival", {true, false, true, false, false, true, false, false, 2, true}, false, true, false, true, false, true, true, true, true},
        {"VIS without a product on the booking", {true, false, true, false, false, true, false, false, 0, true}, false, true, false, true, false, true, true, true, false},
        {"VIS on another tab", {true, false, true, false, false, true, false, false, 2, false}, false, true, false, true, false, true, true, true, false},
        {"Rival invisible", {false, false, true, true, false, true, false, false, 1, true}, false, false, false, true, false, true, true, true, false},
        {"client's insurance hides VIS", {true, false, false, false, true, true, false, false, 2, true}, false, false, true, false, true, false, false, false, false},
        {"client's insurance with VIS allowed", {true, true, false, false, true, true, false, false, 2, true}, false, true, true, false, true, false, false, false, false},
        {"client's insurance on hire", {false, false, false, false, true, false, false, false, 0, true}, true, false, true, false, false, false, false, false, false},
        {"on hire", {false, false, true, false, false, false, false, false, 0, true}, true, false, false, true, false, false, true, false, false},
        {"central", {false, false, true, false, false, true, true, false, 0, true}, true, false, false, true, false, true, true, true, false},
        {"portal prices", {false, false, true, false, false, true, false, true, 0, true}, true, false, false, true, false, true, true, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        const auto offer = TBookingInsuranceRegion::Offer(c.State);
        EXPECT_EQ(offer.RivalVisible, c.RivalVisible);
        EXPECT_EQ(offer.VisVisible, c.VisVisible);
        EXPECT_EQ(offer.ClientInsuranceShown, c.Coi);
        EXPECT_EQ(offer.HireCompanyShown, c.Hoi);
        EXPECT_EQ(offer.PolicyEnabled, c.Coi);
        EXPECT_EQ(offer.UseHireCompanyEnabled, c.UseHireCompany);
        EXPECT_EQ(offer.UseClientEnabled, c.UseClient);
        EXPECT_EQ(offer.QuestionsEnabled, c.Questions);
        EXPECT_EQ(offer.ExcessEnabled, c.Excess);
        EXPECT_EQ(offer.VisValidateEnabled, c.VisValidate);
    }
    for (const auto& [status, shown] : {std::pair{"Quote 1", false}, std::pair{"quoted", false}, std::pair{"Declined", false},
                                        std::pair{"Active", true}, std::pair{"", true}})
        EXPECT_EQ(TBookingInsuranceRegion::ShownWhenQuotesHidden(QString::fromLatin1(status)), shown) << status;
}

class InsuranceTabTest : public BookingScreensTest
{
protected:
    void SetUp() override
    {
        BookingScreensTest::SetUp();
        QuorvelConfigManager()->QuorvelNetworkConfigGroup()->SetQuorvelNetworkDriverRiskEnabled(false);
    }
};

TEST_F(InsuranceTabTest, CheckDataSaysWhetherTheBookingPassedAndTheProductIsRefusedBeforeConfirmation)
{
    Exec(QStringLiteral("update \"Booking\" set \"Status\" = 'UNCONFIRMED', RIVAL_INSURANCE = 0 where \"Booking No\" = 'B1'"));
    auto booking = Loaded();
    TfrmBookingNew window(booking.get(), false);
    TBookingInsuranceRegion* region = window.InsuranceRegion();
    EXPECT_EQ(RefusalOf([&] { region->CheckData(); }), TBookingInsuranceRegion::NotPassedText);
    EXPECT_EQ(RefusalOf([&] { region->ValidateVIS(); }), QStringLiteral("Tarnway cannot be processed on an unconfirmed booking."));
}

} // namespace
