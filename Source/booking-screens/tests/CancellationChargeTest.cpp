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
    void SetRate(const QString& ARate)
    {
        QuorvelConfigManager()->FindRepository(QuorvelDBSettings())->WriteString(QStringLiteral("BOOKING_CANCELLATION_CHARGE_PERCENTAGE"), nullptr, ARate);
    }
    // A rental of 250.00 gross at 20 %.
    void SetUpRental(bool AChargeVat)
    {
        Exec(QStringLiteral("update CHRGLINE set Net = 208.33, VAT = 41.67 where Charge_Line_Rec_ID = 'L1'"));
        Exec(QStringLiteral("update \"Booking\" set VAT_PERIOD_ID = 'vp-2011', \"Charge VAT\" = %1 where \"Booking No\" = 'B1'")
                 .arg(AChargeVat ? -1 : 0));
    }
    TfrmCancellationCharge::TApplyFee Recorder()
    {
        return [this](const IBookingScreens::TCancellationFee& AFee) { m_applied.append(AFee); };
    }
    QList<IBookingScreens::TCancellationFee> m_applied;
};

TEST_F(CancellationChargeTest, TheRateTextSuggestsTheFeeAndChoosesTheAmountTyped)
{
    const struct
    {
        const char* Rate;
        bool ChargeVat;
        bool GrossEditable;
        double Net, Vat, Gross;
    } cases[] = {
        {"10%", true, true, 20.83, 4.17, 25.00},
        {"G30", true, true, 25.00, 5.00, 30.00},
        {"g30", true, true, 25.00, 5.00, 30.00},
        {"30", true, false, 30.00, 6.00, 36.00},
        {"F30", true, false, 30.00, 6.00, 36.00},
        {"10%", false, true, 25.00, 0.00, 25.00},
        {"30", false, false, 30.00, 0.00, 30.00},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.Rate) + (c.ChargeVat ? " with VAT" : " without VAT"));
        SetRate(QString::fromLatin1(c.Rate));
        SetUpRental(c.ChargeVat);
        auto booking = Loaded();
        TfrmCancellationCharge window(booking.get(), Recorder());
        window.Prepare();
        EXPECT_DOUBLE_EQ(window.edtRentalGross->value(), 250.00);
        EXPECT_EQ(window.GrossIsEditable(), c.GrossEditable);
        EXPECT_EQ(window.edtFeeGross->isReadOnly(), !c.GrossEditable);
        EXPECT_EQ(window.edtFeeNet->isReadOnly(), c.GrossEditable);
        EXPECT_TRUE(window.edtFeeVat->isReadOnly());
        EXPECT_DOUBLE_EQ(window.FeeNet(), c.Net);
        EXPECT_DOUBLE_EQ(window.FeeVat(), c.Vat);
        EXPECT_DOUBLE_EQ(window.FeeGross(), c.Gross);
    }
}

TEST_F(CancellationChargeTest, AChangedFeeIsRecomputedAndChargedWithTheConfiguredItem)
{
    SetUpRental(true);
    auto booking = Loaded();
    TfrmCancellationCharge window(booking.get(), Recorder());
    window.Prepare();
    window.show();
    window.edtFeeGross->setValue(50);
    window.acChargeCancellation->trigger();
    EXPECT_EQ(window.ModalResult(), mrOk);
    ASSERT_EQ(m_applied.size(), 1);
    EXPECT_EQ(m_applied[0].Item, QStringLiteral("ADMIN"));
    EXPECT_DOUBLE_EQ(m_applied[0].Net, 41.67);
    EXPECT_DOUBLE_EQ(m_applied[0].Vat, 8.33);
}

TEST_F(CancellationChargeTest, ABookingWithoutARentLineSuggestsNothing)
{
    Exec(QStringLiteral("delete from CHRGLINE where Item_Ref = 'RENT'"));
    auto booking = Loaded();
    TfrmCancellationCharge window(booking.get(), Recorder());
    window.Prepare();
    for (TNumericEdit* edit : {window.edtRentalNet, window.edtRentalGross, window.edtFeeNet, window.edtFeeVat, window.edtFeeGross})
        EXPECT_DOUBLE_EQ(edit->value(), 0) << edit->objectName().toStdString();
}

TEST_F(CancellationChargeTest, EachActionEndsTheDialogWithItsResultAndARefusedFeeKeepsItOpen)
{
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
        TfrmCancellationCharge window(booking.get(), [&](const IBookingScreens::TCancellationFee& AFee) {
            if (c.Refuse) throw Exception(QStringLiteral("Item ADMIN is not on the booking"));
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
    EXPECT_EQ(TUIManagerRegistry::Require<IBookingScreens>()->ShowCancellationCharge(booking.get(), Recorder()),
              IBookingScreens::CancellationAborted);
}

} // namespace
