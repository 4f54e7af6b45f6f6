/*
 * Checks that the balance in the booking window's header agrees with the payments window. The
 * Payments button leads through the registered IBookingPayments to a real TdmPayments, and each
 * saved payment reports back through a callback while that window is still open. The presenter's
 * OnForm hook plays the clerk: it receives the payments form, takes cash and notes both balances
 * after each step. The last test delivers the news of a payment as an event instead, with no
 * payments window at all.
 */
#include "BookingPaymentsStub.h"
#include "BookingWindowTabFixture.h"

#include "Source/billing/UdmPayments.h"
#include "Source/billing/UfrmPayments.h"
#include "Source/booking-screens/UfrmBookingNew.h"
#include "Source/booking-screens/uBookingMoneyRegion.h"
#include "Source/booking/UCSBOOKING.h"
#include "Source/controls/uQuorvelButton.h"
#include "Source/uimanagers/uQuorvelUIManager.h"
#include "memtable/Field.h"
#include "middleware/mwClientQuery.h"
#include "ui/Dialogs.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QTest>

namespace {

// The payments window as the program opens it for a booking.
class TPaymentsWindow : public TBookingPaymentsStub
{
public:
    TPaymentsResult ShowPayments(const TPaymentsRequest& ARequest) override
    {
        // OnApplied is what links the two windows: it has to be set before ShowPayments, since
        // payments are saved while that call is running. The deposit and payment totals are filled
        // in by the call and handed back when it ends.
        TdmPayments payments(nullptr, ARequest.InvoiceSite);
        payments.OnApplied = ARequest.PaymentsSaved;
        TPaymentsResult result;
        payments.ShowPayments(ARequest.SiteId, ARequest.BookingNo, ARequest.InsuranceAmount, ARequest.BookingNo, false,
                              result.Deposits, result.Payments, ARequest.RequiredDeposit, ARequest.GrossLessInsurance,
                              ARequest.ClientNo, QString());
        return result;
    }
};

// B1: 132.00 gross, nothing paid.
class BookingHeaderBalanceTest : public BookingWindowTabTest
{
protected:
    void SetUp() override
    {
        BookingWindowTabTest::SetUp();
        // The registry hands out a pointer to a member of this fixture, so TearDown clears the
        // registration before the fixture goes away.
        m_registrations.Add(TUIManagerRegistry::Register<IBookingPayments>([this] { return &m_payments; }));
        // The site question, should the logged-on site differ from the booking's.
        m_presenter.OnMessage = [](const TMessageRequest&) { return mrYes; };
    }
    void TearDown() override
    {
        m_registrations.Clear();
        BookingWindowTabTest::TearDown();
    }
    static QString TotalBalance(TfrmPayments& AWindow) { return AWindow.lblTotals[3][2]->text(); }
    // Follows the clerk's order: start a payment, choose the method, let the window react to it,
    // type the amount, save. The amount goes in as key presses, so it passes through the editor's
    // own input handling.
    static void TakeCash(TfrmPayments& AWindow, const QString& AAmount)
    {
        AWindow.acNewPaymentExecute();
        AWindow.cmbMethodsOfPayment->setCurrentText(QStringLiteral("CASH"));
        AWindow.cmbMethodsOfPaymentChanged();
        QTest::keyClicks(AWindow.dbPayment, AAmount);
        AWindow.acSaveExecute();
    }

    TPaymentsWindow m_payments;
};

TEST_F(BookingHeaderBalanceTest, TheHeaderShowsThePaymentsWindowsBalanceAsEachPaymentIsStored)
{
    auto dm = Loaded();
    TfrmBookingNew window(dm.get(), false);
    window.show();
    EXPECT_EQ(window.edtBalance->text(), QStringLiteral("\u00A3132.00"));

    QStringList seen;
    // Runs when a form is about to be shown and stands in for the user. A form other than the
    // payments window is cancelled, so an unexpected one leaves the lists short and the comparison
    // fails.
    m_presenter.OnForm = [&](TForm& AForm) -> TModalResult {
        auto* payments = qobject_cast<TfrmPayments*>(&AForm);
        if (!payments)
            return mrCancel;
        seen << TotalBalance(*payments) + u'|' + window.edtBalance->text();
        for (const QString& amount : {QStringLiteral("72"), QStringLiteral("60")}) {
            TakeCash(*payments, amount);
            seen << TotalBalance(*payments) + u'|' + window.edtBalance->text();
        }
        return mrOk;
    };
    window.MoneyRegion()->pbActionPayments->click();
    // Each entry pairs the payments window's balance with the header's at the same moment: 132
    // before anything is paid, 132 - 72 = 60 after the first payment, and 60 - 60 = 0 after the
    // second.
    EXPECT_EQ(seen, (QStringList{QStringLiteral("\u00A3132.00|\u00A3132.00"), QStringLiteral("\u00A360.00|\u00A360.00"),
                                 QStringLiteral("\u00A30.00|\u00A30.00")}));
    EXPECT_EQ(window.edtBalance->text(), QStringLiteral("\u00A30.00"));
    // A settled balance is black; the last test shows an outstanding one in red.
    EXPECT_EQ(window.edtBalance->palette().color(QPalette::Text), QColor(Qt::black));
    EXPECT_EQ(dm->qryBooking()->FieldByName(QStringLiteral("Total Payment"))->AsCurrency(), Currency(132));
    Currency stored;
    // Joining the amount to an empty string makes the database return it as text, which is then
    // parsed back, so 132 is confirmed in the stored row as well as in the dataset.
    EXPECT_TRUE(Currency::TryParse(
        Value(QStringLiteral("select '' || \"Total Payment\" from \"Booking\" where \"Booking No\" = 'B1'")), stored));
    EXPECT_EQ(stored, Currency(132));
}

TEST_F(BookingHeaderBalanceTest, TheSeededReturnedHireShowsOneBalanceBeforeAndAfterAPayment)
{
    // DB1004 came back paid at the counter; the clerk takes 72.00 more before finalising.
    m_app->Server().SeedDemoFleet();
    auto dm = Loaded(QStringLiteral("DB1004"));
    TfrmBookingNew window(dm.get(), false);
    window.show();
    QStringList header, payments;
    m_presenter.OnForm = [&](TForm& AForm) -> TModalResult {
        auto* w = qobject_cast<TfrmPayments*>(&AForm);
        if (!w)
            return mrCancel;
        header << window.edtBalance->text();
        payments << TotalBalance(*w);
        TakeCash(*w, QStringLiteral("72"));
        header << window.edtBalance->text();
        payments << TotalBalance(*w);
        return mrOk;
    };
    window.MoneyRegion()->pbActionPayments->click();
    // Stops here if the payments form never came up, because the lines below index both entries.
    ASSERT_EQ(payments.size(), 2);
    // The amounts themselves are not fixed here; what counts is that both windows agree before and
    // after the payment.
    EXPECT_EQ(header, payments);
    EXPECT_NE(payments[0], payments[1]) << "the payment was stored";
    EXPECT_EQ(window.edtBalance->text(), payments[1]);
}

TEST_F(BookingHeaderBalanceTest, APaymentTakenElsewhereShowsInTheOpenHeader)
{
    auto dm = Loaded();
    TfrmBookingNew window(dm.get(), false);
    window.show();
    // An invoice's payments window stored 72.00 against the booking and said so.
    Exec(
        QStringLiteral("insert into \"Payment\" (\"Receipt No\", \"Type\", \"Status\", \"Payment\") values ('R9', "
                       "'Payment', '', 72)"));
    Exec(QStringLiteral(
        "insert into \"Payment Assignment\" (\"Payment Assignment No\", \"Receipt No\", \"Booking No\", \"Payment\", "
        "invoice_id) values ('A9', 'R9', 'B1', 72, '')"));
    // The rows were written past the open module, so the event naming B1 is what makes it read the
    // payments again. The header then shows 132 - 72 = 60, in red because money is still owed.
    dm->HandleEvent998(QStringLiteral("{\"bookingNo\": \"B1\"}"));
    EXPECT_EQ(window.edtBalance->text(), QStringLiteral("\u00A360.00"));
    EXPECT_EQ(window.edtBalance->palette().color(QPalette::Text), QColor(Qt::red));
}

} // namespace
