#include "BookingScreensFixture.h"

#include "Common/uPaymentsSettingsConfigGroup.h"
#include "Common/uQuorvelConfigManager.h"
#include "Source/booking-screens/UfrmBkExtension.h"
#include "Source/controls/uQuorvelButton.h"
#include "memtable/Field.h"
#include "middleware/mwClientQuery.h"
#include "vcl/DateTimeFormat.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QComboBox>
#include <QLineEdit>

namespace {

// Records what the dialog asks of the booking engine; the period codes add days per "D".
class BkExtensionTest : public BookingScreensTest
{
protected:
    void SetUp() override
    {
        BookingScreensTest::SetUp();
        Exec(QStringLiteral("update \"Booking\" set \"Status\" = 'ON HIRE'"));
        m_saved = TfrmBkExtension::Engine();
        TfrmBkExtension::Engine().ValidateNewBkCheckIn = [this](TCSBOOKING*, TDateTime ADate, TDateTime ATime) {
            Calls << QStringLiteral("validate %1").arg(ADate.Value() + ATime.Value(), 0, 'f', 4);
            if (!Refusal.isEmpty()) throw EQVException(Refusal);
        };
        TfrmBkExtension::Engine().ExtendBooking = [this](TCSBOOKING*, const QString& ANotes, TDateTime AMoment) {
            Calls << QStringLiteral("extend %1 %2").arg(ANotes).arg(AMoment.Value(), 0, 'f', 4);
        };
        TfrmBkExtension::Engine().AddExtensionNote = [this](TCSBOOKING*, bool AExtension, const QString& ANotes, TDateTime AMoment) {
            Calls << QStringLiteral("note %1 %2 %3").arg(AExtension ? u"extend" : u"terminate", ANotes).arg(AMoment.Value(), 0, 'f', 4);
        };
        TfrmBkExtension::Engine().ApplyPeriodCode = [this](const QString& ACode, TDateTime ADate) {
            Calls << QStringLiteral("period %1 from %2").arg(ACode).arg(ADate.Value(), 0, 'f', 4);
            return ACode.endsWith(u'D') ? TDateTime(ADate.Value() + ACode.chopped(1).toInt()) : ADate;
        };
    }
    void TearDown() override
    {
        TfrmBkExtension::Engine() = m_saved;
        BookingScreensTest::TearDown();
    }
    QStringList Calls;
    QString Refusal;
    TfrmBkExtension::TEngine m_saved;
};

TEST_F(BkExtensionTest, PeriodBoxesMoveTheNewMomentFromTheirOwnBaseAndShowWholeDaysOnLeaving)
{
    auto dm = Loaded();
    TfrmBkExtension dialog(dm.get());
    dialog.Prepare();
    EXPECT_EQ(dialog.edNewChargeToDate->text(), FormatDateTime(QStringLiteral("dd/mm/yyyy"), TDateTime(60030)));
    dialog.ExtendByTyped(QStringLiteral("14D"));
    EXPECT_NEAR(dialog.NewChargeTo().Value(), 60044 + 17.0 / 24, 1e-6);
    dialog.edExtendBy->setText(QStringLiteral("14D"));
    dialog.ExtendByLeft();
    EXPECT_EQ(dialog.edExtendBy->text(), QStringLiteral("14"));
    dialog.BookingLengthTyped(QStringLiteral("3D"));
    EXPECT_NEAR(dialog.NewChargeTo().Value(), 60003 + 9.0 / 24, 1e-6);
    dialog.edBookingLength->setText(QStringLiteral("3D"));
    dialog.BookingLengthLeft();
    EXPECT_EQ(dialog.edBookingLength->text(), QStringLiteral("3"));
    // A code that names no period leaves the moment where it was.
    dialog.ExtendByTyped(QStringLiteral("abc"));
    EXPECT_NEAR(dialog.NewChargeTo().Value(), 60003 + 9.0 / 24, 1e-6);
    EXPECT_EQ(Calls, (QStringList{QStringLiteral("period 14D from 60030.7083"), QStringLiteral("period 3D from 60000.3750"),
                                  QStringLiteral("period abc from 60030.7083")}));
}

TEST_F(BkExtensionTest, OkValidatesThenExtendsOrAsksTheSupplier)
{
    const struct
    {
        const char* Name;
        bool Broker;
        int Request;
        QString Refusal;
        QStringList Calls;
        bool Closed;
    } cases[] = {
        {"extension", false, 0, QString(), {QStringLiteral("validate 60032.5000"), QStringLiteral("extend Two more days 60032.5000")}, true},
        {"refused", false, 0, QStringLiteral("The new Check In Date/Time is the same as the current one."), {QStringLiteral("validate 60032.5000")},
         false},
        {"broker extension", true, 0, QString(), {QStringLiteral("validate 60032.5000"), QStringLiteral("note extend Two more days 60032.5000")}, true},
        {"broker termination", true, 1, QString(),
         {QStringLiteral("validate 60032.5000"), QStringLiteral("note terminate Two more days 60032.5000")}, true},
    };
    for (const auto& c : cases) {
        Calls.clear();
        Refusal = c.Refusal;
        auto dm = Loaded();
        dm->BrokerSystem = c.Broker;
        TfrmBkExtension dialog(dm.get());
        dialog.Prepare();
        EXPECT_EQ(dialog.cbRequest->isHidden(), !c.Broker) << c.Name;
        EXPECT_EQ(dialog.btnMobileSigning->isHidden(), c.Broker) << c.Name;
        EXPECT_EQ(dialog.height(), c.Broker ? 295 : 230) << c.Name;
        dialog.cbRequest->setCurrentIndex(c.Request);
        dialog.SetNewChargeTo(TDateTime(60032.5));
        dialog.edNotes->setText(QStringLiteral("Two more days"));
        dialog.OKClicked();
        EXPECT_EQ(Calls, c.Calls) << c.Name;
        EXPECT_EQ(dialog.ModalResult() == mrOk, c.Closed) << c.Name;
        if (!c.Refusal.isEmpty()) EXPECT_EQ(LastMessage(), c.Refusal);
    }
}

TEST_F(BkExtensionTest, OnlyACashHireWithABalanceIsRemindedToTakePayment)
{
    QuorvelConfigManager()->PaymentSettingsConfigGroup()->SetPaymentEnsurePaymentIsTakenBeforeCheckout(true);
    const struct
    {
        int Account;
        bool Reminded;
    } cases[] = {{0, true}, {-1, false}};
    for (const auto& c : cases) {
        Exec(QStringLiteral("update \"Booking\" set \"Cust is an Account\" = %1").arg(c.Account));
        auto dm = Loaded();
        m_presenter.Messages.clear();
        m_presenter.OnForm = [](TForm&) { return mrCancel; };
        TfrmBkExtension dialog(dm.get());
        dialog.Prepare();
        dialog.SetNewChargeTo(TDateTime(60032.5));
        dialog.edNotes->setText(QStringLiteral("More"));
        dialog.OKClicked();
        bool reminded = false;
        for (const auto& m : m_presenter.Messages) reminded |= m.Text == u"You should take payment for this extension";
        EXPECT_EQ(reminded, c.Reminded) << c.Account;
    }
}

TEST_F(BkExtensionTest, TheMobileRequestCarriesTheMomentAndTheReason)
{
    auto dm = Loaded();
    TfrmBkExtension dialog(dm.get());
    dialog.Prepare();
    dialog.SetNewChargeTo(TDateTime(60032.5));
    dialog.edNotes->setText(QStringLiteral("Signed on the device"));
    const QJsonObject request = QJsonDocument::fromJson(dialog.MobileRequest().toUtf8()).object();
    EXPECT_DOUBLE_EQ(request.value(QStringLiteral("date")).toDouble(), 60032.5);
    EXPECT_EQ(request.value(QStringLiteral("reason")).toString(), QStringLiteral("Signed on the device"));
}

} // namespace
