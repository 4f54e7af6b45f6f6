/*
 * Tests the dialog that suggests a cancellation fee, lets the user change it and hands it to a
 * callback. The suggestion depends on the configured rate text, the rental's gross amount, whether
 * the booking charges VAT, and the tax code of the fee item. Each test therefore sets rate and
 * rows first, then loads the booking, builds the window and calls Prepare, which works out the
 * figures. Recorder stands in for the caller and keeps the applied fees in m_applied.
 */
#include "BookingScreensFixture.h"

#include "Common/qmConfigManager.h"
#include "Common/uQuorvelConfigManager.h"
#include "Common/uQuorvelConfigRepositoryNames.h"
#include "Source/booking-screens/UfrmCancellationCharge.h"
#include "Source/uimanagers/uQuorvelUIManager.h"
#include "ui/StdCtrls.h"

#include <QAction>

namespace {

class CancellationChargeTest : public BookingScreensTest
{
protected:
    // Stores the rate as text, since a letter or a percent sign in it decides how the number is
    // used. Windows prepared afterwards pick it up.
    void SetRate(const QString& ARate)
    {
        QuorvelConfigManager()
            ->FindRepository(QuorvelDBSettings())
            ->WriteString(QStringLiteral("BOOKING_CANCELLATION_CHARGE_PERCENTAGE"), nullptr, ARate);
    }
    // A rental of 250.00 gross at 20 %.
    void SetUpRental(bool AChargeVat)
    {
        // 250.00 / 1.2 gives 208.33 net, which leaves 41.67 VAT.
        Exec(QStringLiteral("update CHRGLINE set Net = 208.33, VAT = 41.67 where Charge_Line_Rec_ID = 'L1'"));
        Exec(QStringLiteral(
                 "update \"Booking\" set VAT_PERIOD_ID = 'vp-2011', \"Charge VAT\" = %1 where \"Booking No\" = 'B1'")
                 .arg(AChargeVat ? -1 : 0));
    }
    // The callback keeps a pointer to the fixture and appends to m_applied, so a list left empty
    // proves that no fee was handed over.
    TfrmCancellationCharge::TApplyFee Recorder()
    {
        return [this](const IBookingScreens::TCancellationFee& AFee) { m_applied.append(AFee); };
    }
    QList<IBookingScreens::TCancellationFee> m_applied;
};

// A percentage is taken from the rental's gross: 10% of 250.00 is 25.00 gross, so 25.00 / 1.2 =
// 20.83 net and 4.17 VAT. G30 or g30 fixes the gross at 30.00, net 25.00. A plain 30 or F30 fixes
// the net, so VAT of 6.00 brings the gross to 36.00. Without VAT, net and gross are equal.
TEST_F(CancellationChargeTest, TheRateTextSuggestsTheFeeAndChoosesTheAmountTyped)
{
    const struct
    {
        const char* Rate;
        bool ChargeVat;
        bool GrossEditable;
        double Net, Vat, Gross;
    } cases[] = {
        {"10%", true, true, 20.83, 4.17, 25.00},  {"G30", true, true, 25.00, 5.00, 30.00},
        {"g30", true, true, 25.00, 5.00, 30.00},  {"30", true, false, 30.00, 6.00, 36.00},
        {"F30", true, false, 30.00, 6.00, 36.00}, {"10%", false, true, 25.00, 0.00, 25.00},
        {"30", false, false, 30.00, 0.00, 30.00},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.Rate) + (c.ChargeVat ? " with VAT" : " without VAT"));
        SetRate(QString::fromLatin1(c.Rate));
        SetUpRental(c.ChargeVat);
        // Loaded after the updates, so that the booking carries the VAT flag of this case.
        auto booking = Loaded();
        TfrmCancellationCharge window(booking.get(), Recorder());
        window.Prepare();
        EXPECT_DOUBLE_EQ(window.edtRentalGross->value(), 250.00);
        EXPECT_EQ(window.GrossIsEditable(), c.GrossEditable);
        // Just one of net and gross can be typed, the one the rate text fixes; the other follows
        // from it, and VAT is read-only in both modes.
        EXPECT_EQ(window.edtFeeGross->isReadOnly(), !c.GrossEditable);
        EXPECT_EQ(window.edtFeeNet->isReadOnly(), c.GrossEditable);
        EXPECT_TRUE(window.edtFeeVat->isReadOnly());
        EXPECT_EQ(window.FeeNet(), Currency(c.Net));
        EXPECT_EQ(window.FeeVat(), Currency(c.Vat));
        EXPECT_EQ(window.FeeGross(), Currency(c.Gross));
    }
}

TEST_F(CancellationChargeTest, AChangedFeeIsRecomputedAndChargedWithTheConfiguredItem)
{
    SetUpRental(true);
    auto booking = Loaded();
    TfrmCancellationCharge window(booking.get(), Recorder());
    window.Prepare();
    window.show();
    // A typed gross of 50 is split again at 20 %: 50 / 1.2 = 41.67 net and 8.33 VAT.
    window.edtFeeGross->setValue(50);
    window.acChargeCancellation->trigger();
    EXPECT_EQ(window.ModalResult(), mrOk);
    // Stops the test when nothing was applied, since the lines below index the first entry.
    ASSERT_EQ(m_applied.size(), 1);
    EXPECT_EQ(m_applied[0].Item, QStringLiteral("ADMIN"));
    EXPECT_EQ(m_applied[0].Net, Currency(41.67));
    EXPECT_EQ(m_applied[0].Vat, Currency(8.33));
}

// The fee is charged as its own item, so the item's tax code gives the VAT, not the rental's.
TEST_F(CancellationChargeTest, TheFeeTakesTheVatOfTheFeeItemsTaxCode)
{
    // With T5 at 5 %, a plain 30 gets 1.50 VAT and comes to 31.50. The amounts are compared as
    // text, and ToString drops trailing zeros, hence 31.5 and 25.
    const struct
    {
        const char* Rate;
        const char* TaxCode;
        const char* Net;
        const char* Vat;
        const char* Gross;
    } cases[] = {
        {"10%", "T5", "23.81", "1.19", "25"}, // 25.00 / 1.05
        {"30", "T5", "30", "1.5", "31.5"},
        {"G30", "T1", "25", "5", "30"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.Rate) + " " + c.TaxCode);
        SetRate(QString::fromLatin1(c.Rate));
        SetUpRental(true);
        // Only the fee item changes its code; the rental keeps its 20 %, so a fee that used the
        // rental's rate would fail the T5 cases.
        Exec(QStringLiteral("update DESCITEM set TAX_CODE = '%1' where Item_Ref = 'ADMIN'")
                 .arg(QString::fromLatin1(c.TaxCode)));
        auto booking = Loaded();
        TfrmCancellationCharge window(booking.get(), Recorder());
        window.Prepare();
        EXPECT_EQ(window.FeeNet().ToString(), QString::fromLatin1(c.Net));
        EXPECT_EQ(window.FeeVat().ToString(), QString::fromLatin1(c.Vat));
        EXPECT_EQ(window.FeeGross().ToString(), QString::fromLatin1(c.Gross));
    }
    // A code without a rate in the period is refused, not charged at 0 %.
    SetUpRental(true);
    Exec(QStringLiteral("update DESCITEM set TAX_CODE = 'T9' where Item_Ref = 'ADMIN'"));
    auto booking = Loaded();
    TfrmCancellationCharge window(booking.get(), Recorder());
    // Only Prepare is inside the try block, so the exception has to come from working out the fee
    // and not from building the window.
    try {
        window.Prepare();
        ADD_FAILURE() << "a fee priced without a VAT rate";
    } catch (const Exception& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("VatRatePercent must be between 0% and 100%"));
    }
}

TEST_F(CancellationChargeTest, ANegativeFeeIsRefusedAndTheDialogStaysOpen)
{
    const struct
    {
        const char* Rate;
        // 0 means that nothing is typed and the suggestion stands: -10% of 250.00 already suggests
        // a negative fee.
        double Typed;
    } cases[] = {{"10%", -10}, {"10%", -0.01}, {"30", -5}, {"-10%", 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.Rate) + " " + std::to_string(c.Typed));
        SetRate(QString::fromLatin1(c.Rate));
        SetUpRental(true);
        m_applied.clear();
        m_presenter.Messages.clear();
        auto booking = Loaded();
        TfrmCancellationCharge window(booking.get(), Recorder());
        window.Prepare();
        window.show();
        // Types into whichever field the rate leaves open: the gross for 10%, the net for 30.
        if (c.Typed != 0)
            (window.GrossIsEditable() ? window.edtFeeGross : window.edtFeeNet)->setValue(c.Typed);
        window.acChargeCancellation->trigger();
        // The refusal comes before the callback, so the dialog has no result and the user can
        // correct the amount.
        EXPECT_EQ(window.ModalResult(), mrNone);
        EXPECT_TRUE(m_applied.isEmpty());
        EXPECT_EQ(LastMessage(), QStringLiteral("The cancellation fee cannot be negative."));
    }
}

TEST_F(CancellationChargeTest, ABookingWithoutARentLineSuggestsNothing)
{
    // With no rent line there is no rental amount to take a percentage of, so rental and fee
    // fields stay at 0 and Prepare does not fail.
    Exec(QStringLiteral("delete from CHRGLINE where Item_Ref = 'RENT'"));
    auto booking = Loaded();
    TfrmCancellationCharge window(booking.get(), Recorder());
    window.Prepare();
    for (TNumericEdit* edit :
         {window.edtRentalNet, window.edtRentalGross, window.edtFeeNet, window.edtFeeVat, window.edtFeeGross})
        EXPECT_DOUBLE_EQ(edit->value(), 0) << edit->objectName().toStdString();
}

// Action names and results cross over: acNoCancellationFee ends with mrCancel, while acCancel ends
// with mrAbort. A caller has to tell them apart, because the first goes on without a fee and the
// second gives up the cancellation.
TEST_F(CancellationChargeTest, EachActionEndsTheDialogWithItsResultAndARefusedFeeKeepsItOpen)
{
    SetUpRental(true);
    auto booking = Loaded();
    const struct
    {
        const char* Name;
        bool Refuse;
        std::function<QAction*(TfrmCancellationCharge&)> Action;
        int Result;
        int Applied;
    } cases[] = {
        {"charge", false, [](TfrmCancellationCharge& W) { return W.acChargeCancellation; }, mrOk, 1},
        {"standard", false, [](TfrmCancellationCharge& W) { return W.acNoCancellationFee; }, mrCancel, 0},
        {"abort", false, [](TfrmCancellationCharge& W) { return W.acCancel; }, mrAbort, 0},
        {"refused charge", true, [](TfrmCancellationCharge& W) { return W.acChargeCancellation; }, mrNone, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        m_applied.clear();
        m_presenter.Messages.clear();
        // The throw comes before the append, as when the caller cannot place the fee. The dialog
        // must catch it, show its text and stay open with mrNone.
        TfrmCancellationCharge window(booking.get(), [&](const IBookingScreens::TCancellationFee& AFee) {
            if (c.Refuse)
                throw Exception(QStringLiteral("Item ADMIN is not on the booking"));
            m_applied.append(AFee);
        });
        window.Prepare();
        window.show();
        c.Action(window)->trigger();
        EXPECT_EQ(window.ModalResult(), c.Result);
        EXPECT_EQ(m_applied.size(), c.Applied);
        EXPECT_EQ(LastMessage(), c.Refuse ? QStringLiteral("Item ADMIN is not on the booking") : QString());
    }
    // The engine's three answers through the registered screens.
    m_presenter.OnForm = [](TForm& AForm) {
        qobject_cast<TfrmCancellationCharge*>(&AForm)->acCancel->trigger();
        return AForm.ModalResult();
    };
    // Runs the same dialog through the registered screens, where the modal result mrAbort has to
    // come back as CancellationAborted.
    EXPECT_EQ(TUIManagerRegistry::Require<IBookingScreens>()->ShowCancellationCharge(booking.get(), Recorder()),
              IBookingScreens::CancellationAborted);
}

} // namespace
