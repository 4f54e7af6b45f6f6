/*
 * Runs a booking module's payment, deposit, stored card and invoice handling against a payments
 * double instead of the real payments service. A test writes its rows with SQL, makes the module
 * with Loaded(), calls it, then checks the module's datasets, the stored booking row or the calls
 * the double recorded. The fixture registers the double under IBookingPayments before the test
 * body and withdraws it before the base fixture is torn down. Since the double only records and
 * gives back what it was told, the amounts checked come from the seeded rows, the module's own
 * arithmetic or the prepared result.
 */
#include "BookingModuleFixture.h"

#include "Source/booking/IBookingPayments.h"
#include "Source/uimanagers/uQuorvelUIManager.h"
#include "memtable/DataSetModel.h"
#include "memtable/Field.h"
#include "memtable/kbmMemTable.h"
#include "middleware/mwClientQuery.h"

#include <algorithm>

namespace {

// Stored card texts are "enc:" followed by the clear text reversed; anything else cannot be deciphered.
class TPaymentsDouble : public IBookingPayments
{
public:
    // A test fills this in before DisplayPayments; left alone, it hands back default totals.
    TPaymentsResult Result;
    // An empty list after DisplayPayments also serves as proof that the payments window was not
    // opened.
    QList<TPaymentsRequest> Requests;
    QStringList PaidAmountUpdates;
    TPaymentsResult ShowPayments(const TPaymentsRequest& ARequest) override
    {
        Requests.append(ARequest);
        return Result;
    }
    Currency GetPaymentBalance(const QString&, const QString&) override { return Currency(); }
    void UpdateInvoicePaidAmounts(const QString& ABookingNo) override { PaidAmountUpdates.append(ABookingNo); }
    void ShowInvoice(int, const QString&) override {}
    QString DecipherCardText(const QString& AStored) override
    {
        if (!AStored.startsWith(QLatin1String("enc:")))
            throw Exception(QStringLiteral("cannot decipher"));
        // For "enc:4444333322221114" the prefix is cut off and the rest reversed, which gives
        // 4111222233334444.
        QString clear = AStored.mid(4);
        std::reverse(clear.begin(), clear.end());
        return clear;
    }
    QString MaskCardNumber(const QString& ANumber) override
    {
        // A 16-digit number keeps four digits at both ends around 16 - 8 = 8 x characters; the
        // arithmetic presumes at least eight characters.
        return ANumber.left(4) + QString(ANumber.size() - 8, u'x') + ANumber.right(4);
    }
};

class BookingPaymentsTest : public BookingModuleTest
{
protected:
    TRegistrationList m_registrations;

    void SetUp() override
    {
        BookingModuleTest::SetUp();
        // The registration hands out the address of a member of this fixture, so it has to be
        // cleared while the fixture still exists, which TearDown does first.
        m_registrations.Add(TUIManagerRegistry::Register<IBookingPayments>([this] { return &m_payments; }));
    }
    void TearDown() override
    {
        m_registrations.Clear();
        BookingModuleTest::TearDown();
    }

    // Writes a payment and its assignment to B1 for the same full amount. The receipt number goes
    // into both keys ('R1' gives assignment 'AR1'), so callers pass a different one for each row.
    void AddPayment(const QString& AReceipt, const QString& AType, const QString& AStatus, double AAmount)
    {
        // The status placeholder has no quotes of its own: an empty status becomes SQL null, and
        // another one brings its quotes along.
        Exec(QStringLiteral(
                 "insert into \"Payment\" (\"Receipt No\", \"Type\", \"Status\", \"Method of Payment\", \"Payment\") "
                 "values ('%1', '%2', %3, 'CASH', %4)")
                 .arg(AReceipt, AType, AStatus.isEmpty() ? QStringLiteral("null") : u'\'' + AStatus + u'\'')
                 .arg(AAmount));
        Exec(QStringLiteral("insert into \"Payment Assignment\" (\"Payment Assignment No\", \"Receipt No\", \"Booking "
                            "No\", \"Payment\") "
                            "values ('A%1', '%1', 'B1', %2)")
                 .arg(AReceipt)
                 .arg(AAmount));
    }

    TPaymentsDouble m_payments;
};

TEST_F(BookingPaymentsTest, PaymentsAndHeldDepositsMakeTheOutstandingAmount)
{
    struct TCase
    {
        const char* Name;
        // The outstanding amount is gross plus required deposit, less payments and held deposits.
        // For the returned deposits that is 100 + 50 - 0 - 30 = 120; for "all paid" it is 100 + 50
        // - 100 - 50 = 0.
        double Gross, RequiredDeposit;
        QList<std::tuple<const char*, const char*, double>> Rows; // type, status, amount
        double Payments, Deposits, Outstanding;
        // Row counts of the two lists. A refund is a row of its own in the payments list, so 120
        // and -20 make two rows and a sum of 100.
        int MemPayments, MemDeposits;
    };
    const TCase cases[] = {
        {"all paid", 100, 50, {{"Payment", "", 100}, {"Deposit", "", 50}}, 100, 50, 0, 1, 1},
        {"a fraction of a penny is nothing", 100.004, 0, {{"Payment", "", 100}}, 100, 0, 0, 1, 0},
        {"refunds count with payments", 100, 0, {{"Payment", "", 120}, {"Refund", "", -20}}, 100, 0, 0, 2, 0},
        // A deposit given back is neither held nor counted, in whatever case its status is written.
        {"returned deposits",
         100,
         50,
         {{"Deposit", "RETURNED", 50},
          {"Deposit", "Returned", 50},
          {"RefDep", "returned", -50},
          {"Deposit", "HELD", 30}},
         0,
         30,
         120,
         0,
         1},
    };
    for (const TCase& c : cases) {
        // Both tables are emptied so that the receipt numbers can start again at R1 and no money
        // of the previous case is counted.
        Exec(QStringLiteral("delete from \"Payment Assignment\""));
        Exec(QStringLiteral("delete from \"Payment\""));
        int n = 0;
        for (const auto& [type, status, amount] : c.Rows)
            AddPayment(QStringLiteral("R%1").arg(++n), QString::fromLatin1(type), QString::fromLatin1(status), amount);
        // No case expects 999, so the last check of the loop passes only if the module has written
        // the balance itself.
        Exec(QStringLiteral(
                 "update \"Booking\" set \"Gross Total\" = %1, \"Required Deposit\" = %2, OUTSTANDING_BALANCE = 999")
                 .arg(c.Gross)
                 .arg(c.RequiredDeposit));
        auto dm = Loaded();
        dm->OpenPayments(true);
        EXPECT_EQ(dm->memPayments()->RecordCount(), c.MemPayments) << c.Name;
        EXPECT_EQ(dm->memDeposits()->RecordCount(), c.MemDeposits) << c.Name;
        TCSBOOKING::TPaymentSummary summary;
        dm->GetPaymentSummary(summary);
        EXPECT_EQ(summary.Payments, Currency(c.Payments)) << c.Name;
        EXPECT_EQ(summary.Deposits, Currency(c.Deposits)) << c.Name;
        EXPECT_EQ(summary.TotalOutstanding, Currency(c.Outstanding)) << c.Name;
        // The same figure is read in three ways, from the summary, from the getter and from the
        // booking's field, so that they cannot drift apart.
        EXPECT_EQ(dm->GetOutstandingBalance(), Currency(c.Outstanding)) << c.Name;
        EXPECT_EQ(dm->qryBooking()->FieldByName(QStringLiteral("OUTSTANDING_BALANCE"))->AsCurrency(),
                  Currency(c.Outstanding))
            << c.Name;
    }
}

TEST_F(BookingPaymentsTest, ThePaymentsWindowsTotalsAreWrittenAndSaved)
{
    Exec(QStringLiteral("update \"Booking\" set \"Required Deposit\" = 50"));
    auto dm = Loaded();
    // Payments come first and deposits second, as the two stored columns checked below show.
    m_payments.Result = {Currency(132), Currency(50)};
    dm->DisplayPayments();
    ASSERT_EQ(m_payments.Requests.size(), 1);
    EXPECT_EQ(m_payments.Requests[0].BookingNo, QStringLiteral("B1"));
    EXPECT_EQ(m_payments.Requests[0].InvoiceSite, QStringLiteral("HQ"));
    EXPECT_EQ(m_payments.Requests[0].RequiredDeposit, Currency(50));
    EXPECT_EQ(m_payments.Requests[0].GrossLessInsurance, Currency(132));
    // Read back with a query of its own rather than from the module's dataset, which shows that
    // the totals reached the database.
    EXPECT_EQ(Value(QStringLiteral("select \"Total Payment\" from \"Booking\" where \"Booking No\" = 'B1'")).toDouble(),
              132.0);
    EXPECT_EQ(Value(QStringLiteral("select \"Total Deposit\" from \"Booking\" where \"Booking No\" = 'B1'")).toDouble(),
              50.0);
}

TEST_F(BookingPaymentsTest, AnEnquiryTakesNoPaymentAndThePortalOnlyOpensItsPage)
{
    Exec(QStringLiteral("update \"Booking\" set \"Status\" = 'ENQUIRY'"));
    auto enquiry = Loaded();
    m_presenter.Answers = {mrNo};
    try {
        enquiry->DisplayPayments();
        // Unlike FAIL(), this does not leave the test function, so the portal half still runs.
        ADD_FAILURE() << "expected a refusal";
    } catch (const Exception& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Payments cannot be taken on an unconfirmed booking."));
    }

    // Web-portal pricing: the portal page (no portal user here, so nothing opens) and nothing else.
    Exec(QStringLiteral("update \"Booking\" set \"Status\" = 'BOOKING', TARIFF_SYSTEM = 2, \"Total Payment\" = 7"));
    // The booking is loaded anew to pick up the changed status and tariff system. The stored 7
    // would show if the double's default result were written over it.
    auto portal = Loaded();
    portal->DisplayPayments();
    // Covers both halves: neither the refused enquiry nor the portal booking reached the double.
    EXPECT_TRUE(m_payments.Requests.isEmpty());
    EXPECT_EQ(Value(QStringLiteral("select \"Total Payment\" from \"Booking\" where \"Booking No\" = 'B1'")).toDouble(),
              7.0);
}

TEST_F(BookingPaymentsTest, StoredCardsShowOnlyTheMaskedNumber)
{
    // One card that the double can decipher and one that makes it throw; the clear texts are
    // 4111222233334444 and 123.
    Exec(QStringLiteral(
        "insert into CREDIT_CARD (CREDIT_CARD_ID, BOOKING_NO, CARD_TYPE, CARD_NUMBER, security_code) values "
        "('CC1', 'B1', 'VISA', 'enc:4444333322221114', 'enc:321')"));
    Exec(QStringLiteral(
        "insert into CREDIT_CARD (CREDIT_CARD_ID, BOOKING_NO, CARD_TYPE, CARD_NUMBER, security_code) values "
        "('CC2', 'B1', 'AMEX', 'garbled', 'garbled')"));
    auto dm = Loaded();
    dm->OpenCreditCards();
    TMWClientQuery* cards = dm->qryCreditCards();
    ASSERT_EQ(cards->RecordCount(), 2);
    cards->First();
    EXPECT_EQ(cards->FieldByName(QStringLiteral("ENCRYPTED_DISPLAY"))->AsString(),
              QStringLiteral("VISA 4111xxxxxxxx4444"));
    // No field of the list holds a clear card number or security text.
    for (TField* field : cards->Fields()) {
        // Field values belong to the current record, so this loop looks at the first card, the one
        // that has a clear text to leak.
        EXPECT_NE(field->AsString(), QStringLiteral("4111222233334444")) << qPrintable(field->FieldName());
        EXPECT_NE(field->AsString(), QStringLiteral("123")) << qPrintable(field->FieldName());
    }
    EXPECT_EQ(cards->FindField(QStringLiteral("decoded_card_no")), nullptr);
    EXPECT_EQ(cards->FindField(QStringLiteral("decoded_security_code")), nullptr);
    cards->Next();
    // A failure to decipher leaves the number out of the display and is not reported.
    EXPECT_EQ(cards->FieldByName(QStringLiteral("ENCRYPTED_DISPLAY"))->AsString(), QStringLiteral("AMEX "));

    // No grid column and no stream holds the clear texts.
    TDataSetModel model(cards);
    for (int column = 0; column < model.columnCount(); ++column)
        EXPECT_FALSE(
            model.headerData(column, Qt::Horizontal, Qt::DisplayRole).toString().startsWith(QLatin1String("decoded")));
    TkbmMemTable copy;
    copy.LoadFromDataSet(cards, mtcpoStructure);
    EXPECT_FALSE(copy.FindField(QStringLiteral("decoded_card_no")));
    const QByteArray stream = copy.SaveToVariant().toByteArray();
    EXPECT_FALSE(stream.contains("4111222233334444"));
    // Without this, an empty stream would pass the search for the clear number.
    EXPECT_FALSE(stream.isEmpty());
}

TEST_F(BookingPaymentsTest, TheBookingsInvoicesHaveTheirPaidAmountsUpdatedFirst)
{
    // Only I1 is expected in the list: I2 belongs to B1 but has type 13, and I3 has the right type
    // but belongs to B2.
    for (const char* row : {"('I1', 3, 'B1')", "('I2', 13, 'B1')", "('I3', 3, 'B2')"})
        Exec(QStringLiteral("insert into \"Invoice Header\" (INVOICE_ID, \"Type\", \"BookingNo\") values %1")
                 .arg(QString::fromLatin1(row)));
    auto dm = Loaded();
    dm->GetInvoices(false);
    EXPECT_EQ(m_payments.PaidAmountUpdates, QStringList{QStringLiteral("B1")});
    ASSERT_EQ(dm->qInvoices()->RecordCount(), 1);
    EXPECT_EQ(dm->qInvoices()->FieldByName(QStringLiteral("INVOICE_ID"))->AsString(), QStringLiteral("I1"));
    // Open and not forced: nothing is read again.
    dm->GetInvoices(false);
    // The count of updates stands in for the reads: a second refresh would have asked the double
    // again.
    EXPECT_EQ(m_payments.PaidAmountUpdates.size(), 1);
}

} // namespace
