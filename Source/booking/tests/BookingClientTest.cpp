/*
 * Drives changes of the client on booking B1 through AssignClient and checks what reaches the
 * loaded module and what reaches the database. SetUp registers a payments double that the code
 * under test asks for the balance, and seeds a second client, #C2, beside the #C1 that B1 already
 * has. The tests write their SQL first and then call Loaded(), so that the module starts from the
 * rows they arranged. The later tests follow a client's split-billing default from assignment to
 * SaveBooking, including a save the database refuses.
 */
#include "BookingModuleFixture.h"
#include "TestDatabases.h"

#include "Source/booking/IBookingPayments.h"
#include "Source/uimanagers/uQuorvelUIManager.h"
#include "memtable/Field.h"
#include "middleware/mwClientQuery.h"

namespace {

// Stands in for the payments screens with a balance the test chooses and a count of how often it
// was asked for. The remaining calls do nothing or hand their argument straight back.
class TBalanceDouble : public IBookingPayments
{
public:
    Currency Balance;
    int BalanceAsked = 0;
    TPaymentsResult ShowPayments(const TPaymentsRequest&) override { return {}; }
    // The comma operator counts the call first and then yields Balance, so the count goes up
    // whatever balance is returned.
    Currency GetPaymentBalance(const QString&, const QString&) override { return ++BalanceAsked, Balance; }
    void UpdateInvoicePaidAmounts(const QString&) override {}
    void ShowInvoice(int, const QString&) override {}
    QString DecipherCardText(const QString& AStored) override { return AStored; }
    QString MaskCardNumber(const QString& ANumber) override { return ANumber; }
};

// Adds the payments double and the second client's rows to the base fixture. The rows go in
// through Exec after the base SetUp, and a test loads its module afterwards.
class BookingClientTest : public BookingModuleTest
{
protected:
    TRegistrationList m_registrations;

    void SetUp() override
    {
        BookingModuleTest::SetUp();
        // The lambda hands out the address of m_payments, so the code under test and the test's
        // expectations work on one and the same object.
        m_registrations.Add(TUIManagerRegistry::Register<IBookingPayments>([this] { return &m_payments; }));
        // The contact, telephone number and 45 grace minutes are the values that
        // ANewClientBringsItsDefaultsAndContacts later expects to find on the booking.
        Exec(QStringLiteral(
            "insert into \"Client\" (\"Client No\", \"Name\", \"Client Type\", \"Contact Name\", \"Contact Telephone "
            "No\", "
            "GRACE_MINUTES, \"Account No\") values ('#C2', 'Bo Company', 'C', 'Bo', '01632 960999', 45, 'A2')"));
        Exec(QStringLiteral(
            "insert into BOOKING_CONTACT (BOOKING_CONTACT_ID, CLIENT_NO, CONTACT_NAME, CONTACT_EMAIL) values "
            "('K1', '#C2', 'Fleet desk', 'fleet@example.com')"));
        // K2 belongs to #C1. It is there so that a copy of contacts that ignored the client number
        // would bring two rows for #C2 instead of one.
        Exec(
            QStringLiteral("insert into BOOKING_CONTACT (BOOKING_CONTACT_ID, CLIENT_NO, CONTACT_NAME) values ('K2', "
                           "'#C1', 'Ada at home')"));
    }
    void TearDown() override
    {
        // The registered lambda points into this fixture, and m_payments is destroyed before
        // m_registrations because it is declared later. Clearing here ends the registration while
        // the double still exists.
        m_registrations.Clear();
        BookingModuleTest::TearDown();
    }

    TBalanceDouble m_payments;
};

TEST_F(BookingClientTest, TheSameClientAgainChecksNoPaymentsAndCopiesNoContacts)
{
    auto dm = Loaded();
    // B1 already has #C1, so this assignment changes nothing and must not reach the payments
    // interface.
    dm->AssignClient(QStringLiteral("#C1"));
    EXPECT_EQ(m_payments.BalanceAsked, 0);
    // Accepts either a contacts query that was not opened or one that is open without rows.
    EXPECT_FALSE(dm->qBookingContacts()->Active() && !dm->qBookingContacts()->IsEmpty());
    EXPECT_EQ(dm->GetClientNo(), QStringLiteral("#C1"));
}

TEST_F(BookingClientTest, ANewClientBringsItsDefaultsAndContacts)
{
    auto dm = Loaded();
    dm->AssignClient(QStringLiteral("#C2"));
    // Exactly one question: the balance is checked for a real change of client, and not repeated.
    EXPECT_EQ(m_payments.BalanceAsked, 1);
    TMWClientQuery* booking = dm->qryBooking();
    EXPECT_EQ(booking->FieldByName(QStringLiteral("Client No"))->AsString(), QStringLiteral("#C2"));
    EXPECT_EQ(booking->FieldByName(QStringLiteral("Contact Name"))->AsString(), QStringLiteral("Bo"));
    EXPECT_EQ(booking->FieldByName(QStringLiteral("Contact Telephone No"))->AsString(), QStringLiteral("01632 960999"));
    EXPECT_EQ(booking->FieldByName(QStringLiteral("GRACE_MINUTES"))->AsInteger(), 45);
    // Flags are stored as -1 for true and 0 for false, so a test against 1 would fail here.
    EXPECT_EQ(booking->FieldByName(QStringLiteral("Cust is an Account"))->AsInteger(), -1);
    // Neither client has a tariff rate: the booking's rate is left alone.
    EXPECT_TRUE(booking->FieldByName(QStringLiteral("Required Rate"))->AsString().isEmpty());
    TMWClientQuery* contacts = dm->qBookingContacts();
    ASSERT_TRUE(contacts->Active());
    // An assertion rather than an expectation, since the field reads below need a current row. Of
    // the two contacts seeded in SetUp, just K1 belongs to #C2.
    ASSERT_EQ(contacts->RecordCount(), 1);
    EXPECT_EQ(contacts->FieldByName(QStringLiteral("CONTACT_NAME"))->AsString(), QStringLiteral("Fleet desk"));
    EXPECT_EQ(contacts->FieldByName(QStringLiteral("BOOKING_NO"))->AsString(), QStringLiteral("B1"));
    // The row is a copy for B1 with a key of its own. Reusing K1 would make it collide with the
    // client's contact it was taken from.
    EXPECT_NE(contacts->FieldByName(QStringLiteral("BOOKING_CONTACT_ID"))->AsString(), QStringLiteral("K1"));
}

TEST_F(BookingClientTest, TheClientChangesOnlyBeforeCheckOutAndWithoutPayments)
{
    struct TCase
    {
        const char* Status;
        double Balance;
        const char* Message;
    };
    // Each row breaks one condition and satisfies the other: on hire with a zero balance, then a
    // plain booking with 10 outstanding. The message therefore shows which check refused.
    const TCase cases[] = {
        {"ON HIRE", 0, "You may only change the client if the booking has not yet been checked out."},
        {"BOOKING", 10, "You must zero out the payments before changing the client."},
    };
    for (const TCase& c : cases) {
        Exec(QStringLiteral("update \"Booking\" set \"Status\" = '%1'").arg(QString::fromLatin1(c.Status)));
        m_payments.Balance = Currency(c.Balance);
        // The presenter is shared by both cases, so without this the second would count the first
        // one's message as well.
        m_presenter.Messages.clear();
        auto dm = Loaded();
        dm->AssignClient(QStringLiteral("#C2"));
        // A refusal comes as a message and not as an exception: AssignClient returns normally and
        // the old client stays.
        EXPECT_EQ(dm->GetClientNo(), QStringLiteral("#C1")) << c.Status;
        ASSERT_EQ(m_presenter.Messages.size(), 1) << c.Status;
        EXPECT_EQ(m_presenter.Messages[0].Text, QString::fromLatin1(c.Message));
    }
}

TEST_F(BookingClientTest, TheInsuranceTypeIsFixedOnceTheBookingHasAnRANumber)
{
    auto dm = Loaded();
    // Passes by returning: without a rental number the check must not throw, and an exception here
    // would fail the test.
    dm->CheckCanChangeInsuranceType();
    Exec(QStringLiteral("update \"Booking\" set \"Rental No\" = 'RA1'"));
    // A second module is loaded because the first was filled before the update gave the booking
    // its number.
    auto numbered = Loaded();
    try {
        numbered->CheckCanChangeInsuranceType();
        ADD_FAILURE() << "expected a refusal";
    } catch (const Exception& e) {
        EXPECT_EQ(e.Message(),
                  QStringLiteral("Cannot alter the insurance type after a Rental Number has been assigned."));
    }
}

TEST_F(BookingClientTest, AClientThatSplitsByDefaultSplitsABookingWithoutItsOwnSplitConfiguration)
{
    struct TCase
    {
        const char* Name;
        int ClientDefault;
        bool ExistingConfiguration;
        const char* Split; // SPLIT_BILL_BOOKING once the booking is saved
        int OptOut;
    };
    // A split booking is expected to hold -1 in both the split row and the opt-out field. The last
    // row starts with a stored 0, which has to survive although the client's default is -1.
    const TCase cases[] = {
        {"splits by default", -1, false, "-1", -1},
        {"does not split by default", 0, false, "<none>", 0},
        {"booking already configured", -1, true, "0", 0},
    };
    const QString split =
        QStringLiteral("select SPLIT_BILL_BOOKING from split_billing_booking_configuration where BOOKING_ID = 'B1'");
    const QString optOut =
        QStringLiteral("select OPT_OUT_OF_INTERIM_BILLING from \"Booking\" where \"Booking No\" = 'B1'");
    for (const TCase& c : cases) {
        Exec(QStringLiteral("delete from split_billing_booking_configuration"));
        // An enquiry: assigning the client saves nothing of itself (a booked one is saved for the risk check).
        Exec(QStringLiteral("update \"Booking\" set OPT_OUT_OF_INTERIM_BILLING = 0, \"Status\" = 'ENQUIRY'"));
        Exec(QStringLiteral("update \"Client\" set DEFAULT_TO_SPLIT_BILLING = %1 where \"Client No\" = '#C2'")
                 .arg(c.ClientDefault));
        if (c.ExistingConfiguration)
            Exec(QStringLiteral(
                "insert into split_billing_booking_configuration (BOOKING_ID, SPLIT_BILL_BOOKING) values ('B1', 0)"));
        auto dm = Loaded();
        dm->AssignClient(QStringLiteral("#C2"));
        // Assigning the client may change the loaded module but not this table: a row turns up
        // here before the save just when the case inserted it itself.
        EXPECT_EQ(Value(split), c.ExistingConfiguration ? QStringLiteral("0") : QStringLiteral("<none>"))
            << c.Name << ": nothing before the save";
        EXPECT_EQ(dm->qryBooking()->FieldByName(QStringLiteral("OPT_OUT_OF_INTERIM_BILLING"))->AsInteger(), c.OptOut)
            << c.Name;
        // The module already answers as split at this point, from what it holds in memory, ahead
        // of the stored row checked below.
        EXPECT_EQ(dm->GetSplitBillBooking(), c.OptOut == -1) << c.Name;
        ASSERT_TRUE(dm->SaveBooking()) << c.Name;
        EXPECT_EQ(Value(split), QString::fromLatin1(c.Split)) << c.Name;
        EXPECT_EQ(Value(optOut), QString::number(c.OptOut)) << c.Name;
    }
}

// The default split row goes with the booking's save: a save the server refuses stores it no
// more than the booking.
TEST_F(BookingClientTest, ARefusedBookingSaveStoresNoDefaultSplitRow)
{
    Exec(QStringLiteral("delete from split_billing_booking_configuration"));
    Exec(QStringLiteral("update \"Booking\" set \"Status\" = 'ENQUIRY'"));
    Exec(QStringLiteral("update \"Client\" set DEFAULT_TO_SPLIT_BILLING = -1 where \"Client No\" = '#C2'"));
    auto dm = Loaded();
    dm->AssignClient(QStringLiteral("#C2"));
    ASSERT_TRUE(dm->GetSplitBillBooking());
    // The trigger aborts any update of the booking table, so the save fails inside the database
    // and not in a check made by the module.
    RunOnServer(
        m_app->Server(),
        QStringLiteral(
            "CREATE TRIGGER refuse_booking BEFORE UPDATE ON \"Booking\" BEGIN SELECT RAISE(ABORT, 'refused'); END"));
    EXPECT_FALSE(RefusalOf([&] { dm->SaveBooking(); }).isEmpty());
    // Has to go before the second save, which would otherwise be refused in the same way.
    RunOnServer(m_app->Server(), QStringLiteral("DROP TRIGGER refuse_booking"));
    EXPECT_EQ(Value(QStringLiteral("select count(*) from split_billing_booking_configuration")), QStringLiteral("0"));
    EXPECT_EQ(Value(QStringLiteral("select \"Client No\" from \"Booking\" where \"Booking No\" = 'B1'")),
              QStringLiteral("#C1"));
    // Saved once the database takes it, the row goes with the booking.
    ASSERT_TRUE(dm->SaveBooking());
    EXPECT_EQ(Value(QStringLiteral(
                  "select SPLIT_BILL_BOOKING from split_billing_booking_configuration where BOOKING_ID = 'B1'")),
              QStringLiteral("-1"));
}

} // namespace
