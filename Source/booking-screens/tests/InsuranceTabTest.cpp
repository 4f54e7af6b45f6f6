/*
 * Pins down the booking insurance rules at two levels. The rules test calls the static Offer and
 * ShownWhenQuotesHidden with plain values, so it needs neither a window nor a database row. The
 * fixture tests go through a real booking: they change rows with SQL, load the booking, build the
 * window on it and call the window's insurance region. A change made by SQL therefore has to come
 * before Loaded or be followed by ReloadBooking. Refusals are read through RefusalOf, and
 * questions and warnings through the messages the presenter records.
 */
#include "BookingWindowTabFixture.h"

#include "Source/booking-screens/UfrmBookingNew.h"
#include "Source/booking-screens/uBookingInsuranceRegion.h"
#include "Source/controls/uQuorvelButton.h"

#include <QScopeGuard>

namespace {

using TState = TBookingInsuranceRegion::TState;

// Rows can be compared in pairs to see what one flag does. The three rows with VIS registered and
// hire company cover differ just in the product and the active tab: product 2 on the active tab
// gives VisValidate true, product 0 or another tab gives false.
TEST(InsuranceTabRulesTest, TheSettingsAndTheBookingDecideWhatTheInsuranceTabOffers)
{
    // State: VIS registered, VIS with own insurance, Rival enabled, Rival invisible, own
    // insurance, pre-hire, central, tariff system 2, RIVAL_INSURANCE, tab active.
    const struct
    {
        const char* Name;
        // Filled by position, so the order of TState's members matters: swapping two bool members
        // there would still compile and would silently change what the rows mean.
        TState State;
        // Coi follows own insurance and Hoi is its opposite. The two Use flags also need pre-hire:
        // before the hire UseHireCompany goes with Hoi and UseClient with Coi, and on hire both
        // are false. Questions goes with Hoi whether or not the hire has begun, while Excess also
        // needs pre-hire and tariff system 2 to be off.
        bool RivalVisible, VisVisible, Coi, Hoi, UseHireCompany, UseClient, Questions, Excess, VisValidate;
    } cases[] = {
        {"own cover before hire",
         {false, false, true, false, false, true, false, false, 0, true},
         true,
         false,
         false,
         true,
         false,
         true,
         true,
         true,
         false},
        {"VIS registered hides Rival",
         {true, false, true, false, false, true, false, false, 2, true},
         false,
         true,
         false,
         true,
         false,
         true,
         true,
         true,
         true},
        {"VIS without a product on the booking",
         {true, false, true, false, false, true, false, false, 0, true},
         false,
         true,
         false,
         true,
         false,
         true,
         true,
         true,
         false},
        {"VIS on another tab",
         {true, false, true, false, false, true, false, false, 2, false},
         false,
         true,
         false,
         true,
         false,
         true,
         true,
         true,
         false},
        {"Rival invisible",
         {false, false, true, true, false, true, false, false, 1, true},
         false,
         false,
         false,
         true,
         false,
         true,
         true,
         true,
         false},
        {"client's insurance hides VIS",
         {true, false, false, false, true, true, false, false, 2, true},
         false,
         false,
         true,
         false,
         true,
         false,
         false,
         false,
         false},
        {"client's insurance with VIS allowed",
         {true, true, false, false, true, true, false, false, 2, true},
         false,
         true,
         true,
         false,
         true,
         false,
         false,
         false,
         false},
        {"client's insurance on hire",
         {false, false, false, false, true, false, false, false, 0, true},
         true,
         false,
         true,
         false,
         false,
         false,
         false,
         false,
         false},
        {"on hire",
         {false, false, true, false, false, false, false, false, 0, true},
         true,
         false,
         false,
         true,
         false,
         false,
         true,
         false,
         false},
        {"central",
         {false, false, true, false, false, true, true, false, 0, true},
         true,
         false,
         false,
         true,
         false,
         true,
         true,
         true,
         false},
        {"portal prices",
         {false, false, true, false, false, true, false, true, 0, true},
         true,
         false,
         false,
         true,
         false,
         true,
         true,
         false,
         false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        // RivalVisible does not depend on the Rival enabled flag: "client's insurance on hire" has
        // that flag false and still expects true. VIS registered or Rival invisible turns it off.
        const auto offer = TBookingInsuranceRegion::Offer(c.State);
        EXPECT_EQ(offer.RivalVisible, c.RivalVisible);
        EXPECT_EQ(offer.VisVisible, c.VisVisible);
        EXPECT_EQ(offer.ClientInsuranceShown, c.Coi);
        EXPECT_EQ(offer.HireCompanyShown, c.Hoi);
        // The policy has no column of its own; it is expected to be enabled exactly where the
        // client's insurance is shown.
        EXPECT_EQ(offer.PolicyEnabled, c.Coi);
        EXPECT_EQ(offer.UseHireCompanyEnabled, c.UseHireCompany);
        EXPECT_EQ(offer.UseClientEnabled, c.UseClient);
        EXPECT_EQ(offer.QuestionsEnabled, c.Questions);
        EXPECT_EQ(offer.ExcessEnabled, c.Excess);
        EXPECT_EQ(offer.VisValidateEnabled, c.VisValidate);
    }
    // Rival's "Active": only before the hire, and not where switching it off per booking is hidden.
    for (const auto& [preHire, hidden, enabled] :
         {std::tuple{true, false, true}, std::tuple{true, true, false}, std::tuple{false, false, false}}) {
        // Just the two fields under test are set, so the result must not hinge on the others,
        // which stay as default construction leaves them.
        TState state;
        state.PreHire = preHire;
        state.RivalSwitchOffHidden = hidden;
        EXPECT_EQ(TBookingInsuranceRegion::Offer(state).RivalActiveEnabled, enabled) << preHire << hidden;
    }
    // "Quote 1" and "quoted" are both hidden, so the match ignores case and does not need the
    // whole word. An empty status counts as shown.
    for (const auto& [status, shown] : {std::pair{"Quote 1", false}, std::pair{"quoted", false},
                                        std::pair{"Declined", false}, std::pair{"Active", true}, std::pair{"", true}})
        EXPECT_EQ(TBookingInsuranceRegion::ShownWhenQuotesHidden(QString::fromLatin1(status)), shown) << status;
}

using InsuranceTabTest = BookingWindowTabTest;

TEST_F(InsuranceTabTest, CheckDataSaysWhetherTheBookingPassedAndTheProductIsRefusedBeforeConfirmation)
{
    // Set before Loaded so that the window starts from an unconfirmed booking without an insurance
    // product; both refusals below depend on it.
    Exec(QStringLiteral(
        "update \"Booking\" set \"Status\" = 'UNCONFIRMED', RIVAL_INSURANCE = 0 where \"Booking No\" = 'B1'"));
    auto booking = Loaded();
    TfrmBookingNew window(booking.get(), false);
    TBookingInsuranceRegion* region = window.InsuranceRegion();
    EXPECT_EQ(RefusalOf([&] { region->CheckData(); }), TBookingInsuranceRegion::NotPassedText);
    EXPECT_EQ(RefusalOf([&] { region->ValidateVIS(); }),
              QStringLiteral("Tarnway cannot be processed on an unconfirmed booking."));
    // Validated before: answered No, the reference stays and nothing is checked.
    Exec(QStringLiteral("update \"BookVehicle\" set RIVAL_REF = 'R-1' where \"BKVeh\" = 'V1'"));
    // The reference was written straight to the table, so the loaded booking has to be read again
    // before the region can see it.
    booking->ReloadBooking();
    m_presenter.Messages.clear();
    m_presenter.OnMessage = [](const TMessageRequest&) { return mrNo; };
    // The booking is still unconfirmed with RIVAL_INSURANCE 0, yet no refusal is expected:
    // answering No to the revalidate question ends ValidateNow quietly.
    EXPECT_EQ(RefusalOf([&] { region->ValidateNow(); }), QString());
    EXPECT_EQ(LastMessage(), TBookingInsuranceRegion::RevalidateQuestion);
    EXPECT_EQ(Value(QStringLiteral("select RIVAL_REF from \"BookVehicle\" where \"BKVeh\" = 'V1'")),
              QStringLiteral("R-1"));
}

// Switching off takes two steps: the right is asked for, and the warning follows once it is
// granted. A refused right returns false with no warning. Ticking returns true without asking,
// even in a row where the right would have been refused.
TEST_F(InsuranceTabTest, SwitchingTheCoverOffNeedsTheRightAndWarns)
{
    const auto saved = TBookingInsuranceRegion::CoverOffRight();
    // CoverOffRight hands out a reference to a function shared by the whole process. The guard
    // puts the saved one back on leaving the test, even by an exception; otherwise later tests
    // would call a lambda whose captured variables are gone.
    const auto restore = qScopeGuard([&] { TBookingInsuranceRegion::CoverOffRight() = saved; });
    const struct
    {
        const char* Name;
        int Kind; // RIVAL_INSURANCE
        bool Rival, Ticking, Allowed;
        bool Changes;
        // Item and topic joined by a space, as the lambda below builds them; empty means that the
        // right was not asked for at all.
        const char* Asked;
        const char* Warning;
    } cases[] = {
        {"product off, refused", 2, false, false, false, false, "frmBooking.ckVISActive Booking/ckVISActive", ""},
        {"product off, allowed", 2, false, false, true, true, "frmBooking.ckVISActive Booking/ckVISActive",
         "This Booking will NOT be covered by Tarnway."},
        {"Rival off, allowed", 1, true, false, true, true,
         "frmBooking.dckRivalInsuranceActive Booking/RivalInsuranceActive",
         "This Vehicle IS NOT insured by RIVAL INSURANCE SERVICES LTD"},
        {"ticking needs no right", 0, false, true, false, true, "", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        m_presenter.Messages.clear();
        Exec(QStringLiteral("update \"Booking\" set RIVAL_INSURANCE = %1 where \"Booking No\" = 'B1'").arg(c.Kind));
        // Booking and window are built anew for each row because the product has just been changed
        // in the table.
        auto booking = Loaded();
        TfrmBookingNew window(booking.get(), false);
        QString asked;
        // Must be in place before AllowCoverChange runs. It captures this pass's variables by
        // reference, so each pass installs its own.
        TBookingInsuranceRegion::CoverOffRight() = [&](const QString& AItem, const QString& ATopic, const QString&,
                                                       const QString& ABookingNo) {
            asked = AItem + u' ' + ATopic;
            EXPECT_EQ(ABookingNo, QStringLiteral("B1"));
            return c.Allowed;
        };
        EXPECT_EQ(window.InsuranceRegion()->AllowCoverChange(c.Ticking, c.Rival), c.Changes);
        EXPECT_EQ(asked, QString::fromLatin1(c.Asked));
        EXPECT_EQ(LastMessage(), QString::fromLatin1(c.Warning));
    }
}

} // namespace
