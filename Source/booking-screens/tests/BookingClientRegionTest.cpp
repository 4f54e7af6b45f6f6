#include "BookingScreensFixture.h"

#include "Source/booking-screens/UfrmBookingNew.h"
#include "Source/booking-screens/uBookingClientRegion.h"
#include "Source/booking-screens/uBookingScreens.h"
#include "Source/booking/IBookingClients.h"
#include "Source/booking/uBooking.h"
#include "Source/controls/uQuorvelButton.h"
#include "Source/uimanagers/uQuorvelUIManager.h"
#include "memtable/Field.h"
#include "middleware/mwClientQuery.h"
#include "ui/DBCtrls.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>

namespace {

// The client search answering with one client.
class TClients : public IBookingClients
{
public:
    QString Chosen = QStringLiteral("#C1");
    QString SelectClient(const QString&) override { return Chosen; }
    bool EditClient(const QString&, const QString&, int, bool) override { return false; }
    QString NewPersonalClient(bool) override { return {}; }
    QString NewCompanyClient(bool) override { return {}; }
    QVariant GetClientSourceID(const QString&) override { return {}; }
    QVariant GetClientReferrerID(const QString&) override { return {}; }
    void ValidateHirerForCheckOut(const QString&, const QString&, bool& AChanged, bool, const QString&, int, int, bool, bool) override
    {
        AChanged = false;
    }
    bool ValidateAdditionalDriver(const QString&, const QString&, bool, int, bool, int) override { return true; }
    bool ShowAdditionalDriver(const QString&, const QString&, int) override { return false; }
    bool AssignAdditionalDrivers(const QString&, int, const QString&, bool) override { return false; }
    void RemoveAdditionalDriver(const QString&) override {}
};

class BookingClientRegionTest : public BookingScreensTest
{
protected:
    void SetUp() override
    {
        BookingScreensTest::SetUp();
        TUIManagerRegistry::Register<IBookingClients>([this] { return &m_clients; });
    }
    void TearDown() override
    {
        TUIManagerRegistry::Unregister<IBookingClients>();
        BookingScreensTest::TearDown();
    }
    TClients m_clients;
};

TEST_F(BookingClientRegionTest, TheSearchPromptGoesAtTheFirstKey)
{
    Exec(QStringLiteral("update \"Booking\" set \"Client No\" = null"));
    auto dm = Loaded();
    TfrmBookingNew window(dm.get(), false);
    window.show();
    ASSERT_EQ(window.edtClientName->text(), TBookingClientRegion::SearchPrompt);
    QKeyEvent key(QEvent::KeyPress, Qt::Key_S, Qt::NoModifier, QStringLiteral("S"));
    QApplication::sendEvent(window.edtClientName, &key);
    EXPECT_EQ(window.edtClientName->text(), QStringLiteral("S"));
}

TEST_F(BookingClientRegionTest, AClientsDiscountIsOfferedAndNoLeavesTheCharges)
{
    Exec(QStringLiteral("update \"Client\" set CLIENT_DISCOUNT_PERCENT = 10 where \"Client No\" = '#C1'"));
    for (const TModalResult answer : {mrNo, mrYes}) {
        Exec(QStringLiteral("delete from CHRGLINE where Item_Ref = 'RENTDISC'"));
        auto dm = Loaded();
        TfrmBookingNew window(dm.get(), false);
        window.show();
        m_presenter.Messages.clear();
        m_presenter.OnMessage = [&](const TMessageRequest& ARequest) { return ARequest.Text.startsWith(u"Client has been") ? answer : mrOk; };
        try {
            window.ClientRegion()->SearchClient(QStringLiteral("Hirer"));
        } catch (const Exception&) {
            // The seeded booking has no tariff to price the discount from.
        }
        m_presenter.OnMessage = nullptr;
        ASSERT_FALSE(m_presenter.Messages.isEmpty());
        EXPECT_EQ(m_presenter.Messages[0].Text,
                  QStringLiteral("Client has been assigned a rental discount of 10%. Would you like to apply this discount to this booking?"));
        EXPECT_EQ(dm->qryCHRGLINE()->Locate(QStringLiteral("Item_Ref"), QStringLiteral("RENTDISC")), answer == mrYes) << answer;
        if (answer == mrNo)
            EXPECT_TRUE(window.btnNewPersonal->isEnabled()) << "new clients are offered after a search";
    }
}

TEST_F(BookingClientRegionTest, MoneyTakenOrARentalNumberLocksTheClient)
{
    const struct
    {
        const char* Update;
        bool Open;
    } cases[] = {{"\"Total Deposit\" = 0, \"Total Payment\" = 0, \"Rental No\" = null", true},
                 {"\"Total Deposit\" = 50", false},
                 {"\"Total Deposit\" = 0, \"Rental No\" = 'RA-1'", false}};
    for (const auto& c : cases) {
        Exec(QStringLiteral("update \"Booking\" set %1").arg(QString::fromLatin1(c.Update)));
        auto dm = Loaded();
        TfrmBookingNew window(dm.get(), false);
        window.show();
        EXPECT_EQ(!window.edtClientName->isReadOnly() && window.edtClientName->isEnabled(), c.Open) << c.Update;
        EXPECT_TRUE(window.btnClientDetails->isEnabled() && window.btnCheckLicence->isEnabled()) << c.Update;
        EXPECT_FALSE(window.dedLicenceChecked->isEnabled());
    }
}

TEST_F(BookingClientRegionTest, TheInvoicedSplitThirdPartyCannotBeUnassigned)
{
    Exec(QStringLiteral("insert into \"Client\" (\"Client No\", \"Name\", \"Name2\", \"Client Type\") values ('#C2', 'Payer', 'Pat', 'P')"));
    Exec(QStringLiteral("insert into \"Additional Driver\" (\"AddDrv No\", \"Booking No\", \"Client No\") values ('D1', 'B1', '#C2')"));
    Exec(QStringLiteral("insert into split_billing_booking_configuration (BOOKING_ID, SPLIT_BILL_BOOKING, THIRD_PARTY_ID) "
                        "values ('B1', -1, '#C2')"));
    const struct
    {
        const char* Invoiced;
        bool Refused;
    } cases[] = {{"#C1", false}, {"#C2", true}};
    for (const auto& c : cases) {
        Exec(QStringLiteral("delete from \"Invoice Header\""));
        Exec(QStringLiteral("insert into \"Invoice Header\" (INVOICE_ID, \"BookingNo\", \"InvoiceNo\", \"ClientNo\") values ('I1', 'B1', 'S1', '%1')")
                 .arg(QString::fromLatin1(c.Invoiced)));
        auto dm = Loaded();
        TfrmBookingNew window(dm.get(), false);
        window.show();
        dm->OpenAdditionalDriverList(true);
        m_presenter.Messages.clear();
        m_presenter.Answers = {mrNo};
        QString refusal;
        try {
            window.ClientRegion()->UnassignDriver();
        } catch (const Exception& e) {
            refusal = e.Message();
        }
        m_presenter.Answers.clear();
        EXPECT_EQ(refusal, c.Refused ? TBookingClientRegion::ThirdPartyDriverRefusal : QString()) << c.Invoiced;
        // Otherwise the user is asked, and No keeps the driver.
        EXPECT_EQ(LastMessage(), c.Refused ? QString() : QStringLiteral("Are you sure you wish to unassign Pat Payer?")) << c.Invoiced;
        EXPECT_EQ(Value(QStringLiteral("select count(*) from \"Additional Driver\"")), QStringLiteral("1"));
    }
}

TEST(BookingLicenceCheckTest, ACheckStaysValidForFifteenDays)
{
    const TDateTime now(60000.5);
    const std::pair<double, bool> cases[] = {{60000.5 - 14, false}, {60000.5 - 14.9, false}, {60000.5 - 15, true}, {60000.5 - 400, true}};
    for (const auto& [checked, expired] : cases)
        EXPECT_EQ(TBookingClientRegion::LicenceCheckExpired(TDateTime(checked), now), expired) << checked;
}

} // namespace
