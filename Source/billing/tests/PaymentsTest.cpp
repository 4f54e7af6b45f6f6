/*
 * Tests the payments module, the card manager and the payments window against an in-process
 * server. Seed writes payment rows straight into the database, Open loads them into a fresh
 * module, and Rows reads back what was really stored, so a test can compare the module's totals
 * with the tables. Forms and messages are answered through handlers that must be set before the
 * call that opens them. The window tests add a TfrmPayments on top of the module, and the window
 * has to go before the module it points to. The module tests run on both SQL backends, the window
 * tests on SQLite.
 */
#include "InvoiceRecordsFixture.h"
#include "RecordedDialogs.h"

#include "Source/billing/IBillingPostcodes.h"
#include "Source/billing/UdmPayments.h"
#include "Source/billing/UfrmPayments.h"
#include "Source/billing/UfrmListCreditCards.h"
#include "Source/billing/UfrmViewCreditCard.h"
#include "Source/billing/UfrmViewPaymentMethods.h"
#include "Source/billing/fraCreditCardDates.h"
#include "Source/billing/fPaymentDepositRefundAmount.h"
#include "Source/billing/uCreditCards.h"
#include "Source/billing/uInvoice.h"
#include "Source/billing/uInvoiceManager.h"
#include "Source/billing/uPayments.h"
#include "memtable/Field.h"
#include "memtable/kbmMemTable.h"
#include "middleware/mwClientQuery.h"
#include "Source/uimanagers/uQuorvelUIManager.h"
#include "ui/Dialogs.h"
#include "vcl/FormatSettings.h"

#include <QComboBox>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>

namespace {

// Payments of one booking on an in-process server; the dialogs answered by a script.
class PaymentsTest : public InvoiceBackendTest
{
protected:
    void SetUp() override
    {
        InvoiceBackendTest::SetUp();
        if (IsSkipped())
            return;
        // Keeps the card key in this test's temporary directory, so cards are enciphered under a
        // key of the test's own. It is set before any test body asks for the card manager.
        TCreditCardManager::UseKeyFile(m_keys.filePath(QStringLiteral("card.key")));
        m_recorded.Install();
    }
    void TearDown() override
    {
        // The module is released while the server it works with is still running; the base
        // TearDown comes last.
        m_module.reset();
        m_recorded.Remove();
        InvoiceBackendTest::TearDown();
    }

    // Stores a payment and its assignment directly, bypassing the module's rules, which lets a
    // test build states such as a deposit already refunded. AOwner goes into the booking number
    // column even when it is an invoice id. The receipt number must be new, as the assignment
    // number is made from it.
    void Seed(const QString& AReceipt, const QString& AOwner, const QString& AType, const QString& AStatus,
              double AAmount, const QString& AMethod = QStringLiteral("CASH"), const QString& AInvoiceId = QString(),
              const QString& ACategory = QString())
    {
        // The first call fills the four texts at once, and the later calls take the lowest markers
        // left: the amount becomes %5 and the category %6.
        Sql(QStringLiteral("INSERT INTO \"Payment\" (\"Receipt No\", \"Type\", \"Status\", \"Date\", \"Method of "
                           "Payment\", \"Payment\", "
                           "\"Paid On\", ITEM_CATEGORY_ID) VALUES ('%1', '%2', '%3', 46000, '%4', %5, 46000, '%6')")
                .arg(AReceipt, AType, AStatus, AMethod)
                .arg(AAmount)
                .arg(ACategory));
        // The receipt number appears twice, so R1 gives the assignment key AR1 and its link to the
        // payment. The full amount is assigned to one owner.
        Sql(QStringLiteral("INSERT INTO \"Payment Assignment\" (\"Payment Assignment No\", \"Receipt No\", \"Booking "
                           "No\", \"Payment\", invoice_id) "
                           "VALUES ('A%1', '%1', '%2', %3, '%4')")
                .arg(AReceipt, AOwner)
                .arg(AAmount)
                .arg(AInvoiceId));
    }
    // The module open for booking TB1 with 300.00 due and a deposit of 200.00.
    TdmPayments* Open(bool ARefundsMode = false, const QString& AInvoiceId = QString())
    {
        // The assignment destroys the module of an earlier call, so a pointer returned before is
        // no longer valid. A test that calls Open twice must use the newer pointer.
        m_module = std::make_unique<TdmPayments>(nullptr, QStringLiteral("HQ"));
        // With an invoice id the owner is passed empty and the invoice id alone picks the rows. A
        // test that needs both must call OpenForOwner itself.
        m_module->OpenForOwner(QStringLiteral("HQ"), AInvoiceId.isEmpty() ? QStringLiteral("TB1") : QString(),
                               Currency(), QStringLiteral("TB1"), ARefundsMode, Currency(200), Currency(300),
                               QStringLiteral("C1"), AInvoiceId);
        return m_module.get();
    }
    // Describes the stored rows as "Type Status payment/assigned", so a mismatch between a payment
    // and its assignment shows up. An empty status leaves two spaces, as in "Deposit  50/50". The
    // order is by type and then amount, not by entry.
    QStringList Rows(const QString& AOwner = QStringLiteral("TB1"))
    {
        const TResultSet rs = RunOnServer(
            m_app->Server(),
            QStringLiteral(
                "SELECT p.\"Type\", COALESCE(p.\"Status\", ''), '' || p.\"Payment\", '' || pa.\"Payment\" FROM "
                "\"Payment\" p "
                "JOIN \"Payment Assignment\" pa ON pa.\"Receipt No\" = p.\"Receipt No\" WHERE pa.\"Booking No\" = '%1' "
                "ORDER BY p.\"Type\", p.\"Payment\"")
                .arg(AOwner));
        QStringList rows;
        // The amounts come as text and pass through a double, so that different spellings such as
        // 100 and 100.00 both read as 100.
        for (const QVariantList& r : rs.Rows)
            rows.append(QStringLiteral("%1 %2 %3/%4")
                            .arg(r[0].toString(), r[1].toString())
                            .arg(r[2].toString().toDouble())
                            .arg(r[3].toString().toDouble()));
        return rows;
    }
    // A fixed method chosen in the refund-method dialog.
    void AnswerRefundMethod(const QString& AMethod)
    {
        // Any form other than the refund-method dialog is cancelled, so an unexpected dialog
        // cannot be confirmed by mistake.
        m_dialogs.OnForm = [AMethod](TForm& AForm) {
            if (auto* dialog = qobject_cast<TfrmViewPaymentMethods*>(&AForm)) {
                dialog->cmbMethodsOfPayment->setCurrentText(AMethod);
                return mrOk;
            }
            return mrCancel;
        };
    }

    QTemporaryDir m_keys;
    TRecordedDialogs m_recorded;
    // This reference and the next point into m_recorded and therefore have to be declared after
    // it.
    TScriptedDialogPresenter& m_dialogs = m_recorded.Presenter;
    QStringList& m_shown = m_recorded.Shown;
    std::unique_ptr<TdmPayments> m_module;
};

TEST_P(PaymentsTest, TotalsAfterEachDepositAndRefund)
{
    // Seed prepares the tables before the module is opened and Act then works on the open module.
    // Stored is the expected result of Rows.
    struct TCase
    {
        const char* Name;
        std::function<void()> Seed;
        std::function<void(TdmPayments&)> Act;
        double RentalPaid, DepositPaid;
        QStringList Stored;
    };
    const QList<TCase> cases = {
        {"no rows", [] {}, [](TdmPayments&) {}, 0, 0, {}},
        {"held deposit refunded",
         [this] { Seed("R1", "TB1", "Deposit", "HELD", 100); },
         [](TdmPayments& m) { m.RefundDeposit(false); },
         0,
         0,
         {"Deposit Returned 100/100"}},
        {"held refunded before banked",
         [this] {
             // The banked deposit is stored first, so picking the first deposit found would refund
             // the wrong one. The held 100 must be returned and the banked 50 remain.
             Seed("R1", "TB1", "Deposit", "", 50);
             Seed("R2", "TB1", "Deposit", "HELD", 100);
         },
         [](TdmPayments& m) { m.RefundDeposit(false); },
         0,
         50,
         {"Deposit  50/50", "Deposit Returned 100/100"}},
        {"banked deposit refunded in full",
         [this] { Seed("R1", "TB1", "Deposit", "", 200, "BACS"); },
         [](TdmPayments& m) { m.RefundDeposit(false); },
         0,
         0,
         {"Deposit REFUNDED 200/200", "RefDep  -200/-200"}},
        {"deferred row listed, never counted",
         [this] {
             Seed("R1", "TB1", "Payment", "", 80);
             Sql("INSERT INTO \"DeferredPayment\" (\"Receipt No\", \"Type\", \"Date\", \"Payment\") VALUES ('D1', "
                 "'Payment', 46001, 40)");
             Sql("INSERT INTO \"DeferredPayment Assignment\" (\"Payment Assignment No\", \"Receipt No\", \"Booking "
                 "No\", \"Payment\") "
                 "VALUES ('DA1', 'D1', 'TB1', 40)");
         },
         [](TdmPayments& m) {
             // Nothing is changed in this case; it just proves that the deferred row is in the
             // list, so its absence from the totals is not because it was never loaded.
             EXPECT_TRUE(m.PaymentsList()->Locate(QStringLiteral("DISPLAY_TYPE"), QStringLiteral("Deferred")));
         },
         80,
         0,
         {"Payment  80/80"}},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        // The cases share one database, so rows of the previous case are removed before the next
        // is seeded. This also frees the receipt number R1.
        Sql("DELETE FROM \"Payment\"");
        Sql("DELETE FROM \"Payment Assignment\"");
        Sql("DELETE FROM \"DeferredPayment Assignment\"");
        c.Seed();
        TdmPayments* m = Open();
        c.Act(*m);
        // Opening again makes the totals come from what was stored, not from values the first
        // module still holds in memory.
        Open();
        const TPaymentTotals t = m_module->GetTotals();
        EXPECT_EQ(t.RentalPaid, Currency(c.RentalPaid));
        EXPECT_EQ(t.DepositPaid, Currency(c.DepositPaid));
        EXPECT_EQ(t.TotalPaid, Currency(c.RentalPaid + c.DepositPaid));
        // The balances follow from the amounts due in Open. A banked deposit of 50 left in place
        // gives 200 - 50 = 150 still owed.
        EXPECT_EQ(t.RentalBalance, Currency(300 - c.RentalPaid));
        EXPECT_EQ(t.DepositBalance, Currency(200 - c.DepositPaid));
        EXPECT_EQ(Rows(), c.Stored);
    }
}

TEST_P(PaymentsTest, PartRefundOfABankedDepositRechargesTheRestInOneTransaction)
{
    // Settings of this kind use "-1" for on and "0" for off.
    Setting(QStringLiteral("PAYMENT_ALLOW_PART_REFUND_OF_DEPOSIT"), QStringLiteral("-1"));
    Seed("R1", "TB1", "Deposit", "", 200, "BACS");
    Currency asked;
    // Plays the user who lowers the amount to 150. The preset value is copied out first, because
    // setValue overwrites it and the check can be made only after the dialog has closed.
    m_dialogs.OnForm = [&asked](TForm& AForm) {
        auto* dialog = qobject_cast<TfrmPaymentDepositRefundAmount*>(&AForm);
        if (!dialog)
            return mrCancel;
        asked = Currency(dialog->edRefundAmount->value());
        dialog->edRefundAmount->setValue(150);
        dialog->pbOK->click();
        return mrNone;
    };
    // Passing true makes the refund ask the user first; the cases that pass false run without a
    // dialog.
    Open()->RefundDeposit(true);
    EXPECT_EQ(asked, Currency(200)) << "preset with the deposit";
    // The whole 200 is refunded and 200 - 150 = 50 is taken again as a payment. The deposit
    // therefore ends at zero and the 50 moves to the rental side.
    EXPECT_EQ(Rows(), (QStringList{"Deposit REFUNDED 200/200", "Payment  50/50", "RefDep  -200/-200"}));
    const TPaymentTotals t = Open()->GetTotals();
    EXPECT_EQ(t.DepositPaid, Currency());
    EXPECT_EQ(t.RentalPaid, Currency(50));

    // The server refusing the recharge leaves the deposit as it was.
    Sql("DELETE FROM \"Payment\"");
    // The second half starts from empty tables, with the same dialog script still in force, so 150
    // is entered again.
    Sql("DELETE FROM \"Payment Assignment\"");
    Seed("R2", "TB1", "Deposit", "", 200, "BACS");
    // The recharge's receipt number (the fourth key from here) is taken already: the server refuses it.
    Sql(QStringLiteral("INSERT INTO \"Payment\" (\"Receipt No\", \"Type\", \"Payment\") VALUES ('#T%1', 'Payment', 1)")
            .arg(TTestApplication::s_next + 4));
    // The prepared number depends on how many keys are drawn from here on. If opening the module
    // or refunding draws more or fewer keys, the clash falls on another row or does not happen,
    // and the offset has to be adjusted.
    EXPECT_ANY_THROW(Open()->RefundDeposit(true));
    // The row that causes the clash has no assignment, so Rows does not list it and just the
    // untouched deposit appears.
    EXPECT_EQ(Rows(), (QStringList{"Deposit  200/200"})) << "neither the refund nor the status change is stored";
}

TEST_P(PaymentsTest, TheFullRefundQuestionShowsTheDepositWithTwoDecimals)
{
    // Covers amounts whose shortest form has no decimals, one decimal or a leading zero: 12.5 must
    // read 12.50 and 200 must read 200.00.
    const struct
    {
        double Amount;
        const char* Shown;
    } cases[] = {{12.5, "12.50"}, {200, "200.00"}, {0.05, "0.05"}, {1234.56, "1234.56"}};
    for (const auto& c : cases) {
        Sql("DELETE FROM \"Payment\"");
        Sql("DELETE FROM \"Payment Assignment\"");
        Seed("R1", "TB1", "Deposit", "HELD", c.Amount);
        // Clearing the record keeps a question from an earlier amount from satisfying this case.
        m_shown.clear();
        // The part-refund setting is not switched on in this test, so a yes-or-no question is
        // expected instead of the form that asks for an amount.
        Open()->RefundDeposit(true);
        const QString question =
            QStringLiteral("Are you sure that you wish to fully refund the deposit for the amount of \"%1%2\"?")
                .arg(FormatSettings().CurrencyString, QString::fromLatin1(c.Shown));
        EXPECT_TRUE(m_shown.contains(question))
            << c.Shown << " shown: " << m_shown.join(QLatin1Char('|')).toStdString();
    }
}

TEST_P(PaymentsTest, PartRefundOutsideTheDepositIsRefused)
{
    // The limits are checked without a dialog or an open module. Zero and a penny too much are
    // refused, while exactly the deposit is accepted.
    for (double amount : {0.0, 200.01}) {
        EXPECT_THROW(TdmPayments::CheckPartRefund(Currency(200), Currency(amount)), EPaymentManager) << amount;
    }
    EXPECT_NO_THROW(TdmPayments::CheckPartRefund(Currency(200), Currency(200)));
}

TEST_P(PaymentsTest, ARefundIsStoredNegativeAndCountsByMode)
{
    Seed("R1", "TB1", "Payment", "", 100);
    AnswerRefundMethod(QStringLiteral("CASH"));
    TdmPayments* m = Open();
    // Starts as true so that the later check proves RefundPayment wrote the flag. CASH is no
    // stored card, so it must come back false.
    bool card = true;
    ASSERT_TRUE(m->RefundPayment(false, card));
    EXPECT_FALSE(card);
    // The user enters a refund as a positive 30. Storing turns it into -30, in the payment and in
    // its assignment.
    m->Payment()->FieldByName(QStringLiteral("Payment"))->SetAsCurrency(Currency(30));
    EXPECT_EQ(m->GetMissingPaymentFields(), QString()) << "CASH needs no code";
    m->PostPayment();
    m->ApplyUpdates();
    EXPECT_EQ(Rows(), (QStringList{"Payment  100/100", "Refund  -30/-30"}));
    // The same rows read both ways: 100 - 30 = 70 for a booking, and 100 + 30 = 130 in refunds
    // mode.
    EXPECT_EQ(Open()->GetTotals().RentalPaid, Currency(70));
    EXPECT_EQ(Open(true)->GetTotals().RentalPaid, Currency(130)) << "refunds count positive against a credit note";
}

TEST_P(PaymentsTest, InvoiceFormListsOnlyItsOwnAssignments)
{
    Seed("R1", "TB1", "Payment", "", 100, "CASH", "INV-1");
    Seed("R2", "TB1", "Payment", "", 40, "CASH", "INV-2");
    // The module is opened by hand because this test needs the booking as owner and the invoice id
    // together, which Open does not pass.
    m_module = std::make_unique<TdmPayments>(nullptr, QStringLiteral("HQ"));
    m_module->OpenForOwner(QStringLiteral("HQ"), QStringLiteral("TB1"), Currency(), QStringLiteral("TB1"), false,
                           Currency(), Currency(100), QStringLiteral("C1"), QStringLiteral("INV-1"));
    // Both payments belong to TB1, so a total of 140 would mean that the invoice filter was
    // ignored.
    EXPECT_EQ(m_module->GetTotals().RentalPaid, Currency(100));
    EXPECT_EQ(m_module->PaymentsList()->RecordCount(), 1);
}

TEST_P(PaymentsTest, MissingFieldsAndMethodLists)
{
    TdmPayments* m = Open();
    m->NewPayment();
    // An authorisation code is asked for even before a method is chosen. Choosing CASH lifts that
    // demand, choosing VISA does not.
    EXPECT_EQ(m->GetMissingPaymentFields(), QStringLiteral("Payment, Authorisation Code, Method of Payment"));
    m->Payment()->FieldByName(QStringLiteral("Payment"))->SetAsCurrency(Currency(25));
    m->SetMethodOfPayment(QStringLiteral("VISA"), QString());
    EXPECT_EQ(m->GetMissingPaymentFields(), QStringLiteral("Authorisation Code"));
    m->SetMethodOfPayment(QStringLiteral("CASH"), QString());
    EXPECT_EQ(m->GetMissingPaymentFields(), QString());
    // The unfinished entry is dropped before the loop below replaces the module.
    m->CancelPayment();

    // A SAGEPAY card and method are never offered; WRITE OFF only by its setting.
    Sql("INSERT INTO MethodOfPayment (MOD_IP, \"Method of Payment\") VALUES ('{m-sage}', 'SAGEPAY')");
    QString stored;
    // The number is enciphered as the card manager would store it, since the module has to
    // decipher it to build the masked text. Both cards may share the same stored number because
    // just their type matters here.
    TCreditCardManager::GetInstance()->EncryptCardField(QStringLiteral("4111111111111111"), stored);
    Sql(QStringLiteral("INSERT INTO CREDIT_CARD (CREDIT_CARD_ID, BOOKING_NO, CARD_TYPE, CARD_NUMBER) VALUES "
                       "('K1', 'TB1', 'VISA', '%1'), ('K2', 'TB1', 'SAGEPAY', '%1')")
            .arg(stored));
    for (bool writeOff : {false, true}) {
        // The setting is written before the module is opened, and a new module is opened for each
        // value.
        Setting(QStringLiteral("PAYMENT_WRITE_OFF_METHOD_ENABLED"),
                writeOff ? QStringLiteral("-1") : QStringLiteral("0"));
        m = Open();
        QStringList all, used;
        int cards = 0, user = 0, fixed = 0, usedCards = 0, usedFixed = 0;
        m->RefreshMethodsOfPayment(all, cards, user, fixed);
        m->RefreshUsedMethodsOfPayment(used, usedCards, usedFixed);
        // Two cards are stored, so a count of one shows that the SAGEPAY card is left out of the
        // count as well as out of the list.
        EXPECT_EQ(cards, 1);
        // Cards come first in the list. The card id sits in brackets after a run of spaces, and
        // ExtractCardId reads it back from there, so the text and that parser must change
        // together.
        EXPECT_EQ(all.first(), QStringLiteral("VISA: 4111xxxxxxxx1111") + QString(64, u' ') + QStringLiteral(" [K1]"));
        EXPECT_EQ(TdmPayments::ExtractCardId(all.first()), QStringLiteral("K1"));
        EXPECT_EQ(all.contains(QStringLiteral("WRITE OFF")), writeOff);
        EXPECT_EQ(used.contains(QStringLiteral("WRITE OFF")), writeOff);
        // The list is joined so that the word is found inside a longer entry too, such as a card
        // line, which a test for an exact entry would miss.
        EXPECT_FALSE(all.join(u'|').contains(QStringLiteral("SAGEPAY")));
        EXPECT_FALSE(used.join(u'|').contains(QStringLiteral("SAGEPAY")));
        EXPECT_TRUE(all.contains(QStringLiteral("VISA"))) << "user methods come in the full list";
        EXPECT_FALSE(used.contains(QStringLiteral("VISA"))) << "and not in the refund list";
    }
}

TEST_P(PaymentsTest, ACardIsStoredEncipheredAndReadBackUnderTheKey)
{
    TCreditCardManager::TNewCard card;
    card.CardType = QStringLiteral("VISA");
    card.CardNumber = QStringLiteral("4111111111111111");
    card.SecurityCode = QStringLiteral("123");
    card.BookingNo = QStringLiteral("TB1");
    card.ExpiryDate = QStringLiteral("12/2030");
    // The card is created through the manager, not by SQL, because the enciphering on the way in
    // is what is being tested.
    std::unique_ptr<TCreditCard> saved = TCreditCardManager::GetInstance()->CreateCreditCard(card, true);
    const QString id = saved->GetPkey();
    // Reads the column directly, without the card classes, to see the text as it lies in the
    // table.
    const QString stored =
        Sql(QStringLiteral("SELECT CARD_NUMBER FROM CREDIT_CARD WHERE CREDIT_CARD_ID = '%1'").arg(id));
    EXPECT_FALSE(stored.isEmpty());
    EXPECT_FALSE(stored.contains(QStringLiteral("4111")));
    EXPECT_EQ(
        Sql(QStringLiteral("SELECT coalesce(security_code, '') FROM CREDIT_CARD WHERE CREDIT_CARD_ID = '%1'").arg(id)),
        QString())
        << "the security code is never kept";

    // A second object loads the card by its key, so the number really comes from the table and not
    // from the object that saved it.
    std::unique_ptr<TCreditCard> loaded = TCreditCardManager::GetInstance()->NewCreditCard();
    loaded->Load(id);
    EXPECT_EQ(
        TCreditCardManager::GetInstance()->DecryptCardField(loaded->GetFieldAsString(QStringLiteral("CARD_NUMBER"))),
        QStringLiteral("4111111111111111"));
    // The payments module shows the stored card masked.
    TMWClientQuery* cards = Open()->CreditCards();
    // The mask keeps the first four and last four digits: of sixteen digits, eight are replaced by
    // x.
    ASSERT_TRUE(cards->Locate(QStringLiteral("CREDIT_CARD_ID"), id));
    EXPECT_EQ(cards->FieldByName(QStringLiteral("ENCRYPTED_DISPLAY"))->AsString(),
              QStringLiteral("VISA 4111xxxxxxxx1111"));

    // Under another key the text does not come back.
    QTemporaryDir other;
    // From here on the manager works with another key file. The next test's SetUp chooses its own
    // again.
    TCreditCardManager::UseKeyFile(other.filePath(QStringLiteral("card.key")));
    QString clear;
    // Deciphering with the wrong key may throw or may return other text. Both outcomes are
    // accepted, so the exception is turned into an empty result and the final check rules out just
    // the real number.
    try {
        clear = TCreditCardManager::GetInstance()->DecryptCardField(stored);
    } catch (const ECreditCardManager&) {
        clear.clear();
    }
    EXPECT_NE(clear, QStringLiteral("4111111111111111"));
}

TEST_P(PaymentsTest, AnInvoicesTotalPaymentIsWhatItsPaymentsWindowLists)
{
    // I1 and I3 are sales invoices of TB1: their payments are the booking's. I2, a credit note,
    // I4, an interim-billed sales invoice, and I5, a sundry invoice standing apart from the
    // booking, each take payments of their own. I6 is a sales invoice without a booking.
    Sql("INSERT INTO \"Invoice Header\" (INVOICE_ID, \"InvoiceNo\", \"Type\", \"BookingNo\", \"TotalPayment\", "
        "interim_billed) VALUES "
        "('I1', '', 3, 'TB1', 99, 0), ('I2', '', 11, 'TB1', 0, 0), ('I3', '', 3, 'TB1', 7, 0), ('I4', '', 3, 'TB1', 0, "
        "-1), "
        "('I5', '', 10, 'TB1', 0, 0), ('I6', '', 3, '', 0, 0)");
    Seed("R1", "TB1", "Payment", "", 100);
    Seed("R2", "TB1", "Refund", "", -30);
    Seed("R3", "TB1", "Refund", "", -40, "CASH", "I2");
    Seed("R4", "TB1", "Refund", "", -10, "CASH", "I2");
    Seed("R5", "TB1", "Payment", "", 25, "CASH", "I4");
    Seed("R6", "I5", "Payment", "", 12, "CASH", "I5");
    Seed("R7", "I6", "Payment", "", 8, "CASH", "I6");
    Seed("R8", "TB1", "Deposit", "", 200);
    // I1 and I3 take what is assigned to TB1, including rows that carry an invoice id: 100 - 30 -
    // 40 - 10 + 25 = 45. The deposit of 200 is not counted, nor is R6, whose owner is I5. The
    // credit note I2 turns its refunds of 40 and 10 into a positive 50.
    const struct
    {
        const char* Id;
        int Type;
        bool Interim;
        const char* Booking;
        Currency Paid;
    } cases[] = {{"I1", 3, false, "TB1", Currency(45)},  {"I2", 11, false, "TB1", Currency(50)},
                 {"I3", 3, false, "TB1", Currency(45)},  {"I4", 3, true, "TB1", Currency(25)},
                 {"I5", 10, false, "TB1", Currency(12)}, {"I6", 3, false, "", Currency(8)}};
    for (const auto& c : cases)
        EXPECT_EQ(
            TdmPayments::InvoicePaid(QString::fromLatin1(c.Id), c.Type, c.Interim, QString::fromLatin1(c.Booking)),
            c.Paid)
            << c.Id;
    // Rewrites the stored totals of the booking's invoices. I1 and I3 were given the wrong values
    // 99 and 7 on purpose, so an update that skips them would be noticed. I6 has no booking and is
    // not checked here.
    TPaymentManager::GetInstance()->UpdateInvoicePaymentTotals(QStringLiteral("TB1"));
    for (const char* id : {"I1", "I2", "I3", "I4", "I5"}) {
        // The search cannot run off the end, because the ids in the loop also occur in the table
        // above. Keep that true when adding an id.
        const auto paid = std::find_if(std::begin(cases), std::end(cases), [id](const auto& c) {
                              return qstrcmp(c.Id, id) == 0;
                          })->Paid;
        Currency stored;
        EXPECT_TRUE(Currency::TryParse(
            Sql(QStringLiteral("SELECT '' || \"TotalPayment\" FROM \"Invoice Header\" WHERE INVOICE_ID = '%1'")
                    .arg(QString::fromLatin1(id))),
            stored))
            << id;
        EXPECT_EQ(stored, paid) << id;
    }

    // The sum of an invoice's own assignments, as the payment manager reports it.
    EXPECT_EQ(TPaymentManager::GetInstance()->GetInvoicePaymentTotal(QString()), Currency());
    // This sum keeps the stored signs, so the credit note gives -50 here while InvoicePaid gives
    // 50 for the same rows. Without an invoice id the result is zero.
    EXPECT_EQ(TPaymentManager::GetInstance()->GetInvoicePaymentTotal(QStringLiteral("I2")), Currency(-50));
}

TEST_P(PaymentsTest, DisplayTypesAndTypeCodes)
{
    // DEFERRED decides the text whatever the status. A refunded banked deposit keeps the name
    // Banked Deposit, as its refund is a row of its own, and a type in the wrong case gives an
    // empty text.
    const struct
    {
        const char* Type;
        const char* Status;
        const char* Text;
    } cases[] = {
        {"DEFERRED", "HELD", "Deferred"},          {"Payment", "", "Payment"},
        {"Deposit", "HELD", "Held Deposit"},       {"Deposit", "Returned", "Returned Held Deposit"},
        {"Deposit", "REFUNDED", "Banked Deposit"}, {"Refund", "", "Refunded Payment"},
        {"RefDep", "", "Refunded Banked Deposit"}, {"payment", "", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(TdmPayments::GetDisplayType(QString::fromLatin1(c.Type), QString::fromLatin1(c.Status)),
                  QString::fromLatin1(c.Text))
            << c.Type << "/" << c.Status;
    // Both words are stored in lower case to show the difference: the type is not recognised,
    // while the status is.
    Seed("R1", "TB1", "payment", "returned", 10);
    std::unique_ptr<TPayment> payment = TPaymentManager::GetInstance()->NewPayment();
    payment->LoadByOwner(QStringLiteral("TB1"));
    EXPECT_EQ(payment->GetPaymentType(), TPayment::ptUnknown) << "types by exact text";
    EXPECT_EQ(payment->GetPaymentStatus(), TPayment::psReturned) << "statuses in upper case";
}

TEST_P(PaymentsTest, DemonstrationBookingsCarryTheirSeededPayments)
{
    // The demonstration data is added on request and is not part of the normal test database.
    m_app->Server().SeedDemoFleet();
    const struct
    {
        const char* Booking;
        double Paid, Deposit;
    } cases[] = {{"DB1001", 50, 100}, {"DB1002", 0, 200}, {"DB1008", 180, 0}};
    for (const auto& c : cases) {
        // Joining each amount to an empty text makes both backends return text, which is then
        // converted in one way.
        const TResultSet rs =
            RunOnServer(m_app->Server(), QStringLiteral("SELECT '' || \"Total Payment\", '' || \"Total Deposit\" "
                                                        "FROM \"Booking\" WHERE \"Booking No\" = '%1'")
                                             .arg(c.Booking));
        // The check is an ASSERT because the lines below read the first row.
        ASSERT_EQ(rs.Rows.size(), 1) << c.Booking;
        EXPECT_EQ(rs.Rows[0][0].toString().toDouble(), c.Paid) << c.Booking;
        EXPECT_EQ(rs.Rows[0][1].toString().toDouble(), c.Deposit) << c.Booking;
    }
}

// The generated suffix names the backend in the test name instead of giving an index.
INSTANTIATE_TEST_SUITE_P(Backends, PaymentsTest, testing::Values(TSqlBackend::SQLite, TSqlBackend::PostgreSQL),
                         [](const testing::TestParamInfo<TSqlBackend>& AInfo) {
                             return AInfo.param == TSqlBackend::SQLite ? std::string("SQLite")
                                                                       : std::string("PostgreSQL");
                         });

// The payments window over the module, on one backend.
class PaymentsWindowTest : public PaymentsTest
{
protected:
    TfrmPayments* Window(bool ARefundsMode = false, const QString& AInvoiceId = QString())
    {
        // The old window holds a plain pointer to the module, and Open destroys that module. The
        // window therefore has to be gone before Open is called.
        m_window.reset();
        Open(ARefundsMode, AInvoiceId);
        m_window = std::make_unique<TfrmPayments>(m_module.get());
        return m_window.get();
    }
    void TearDown() override
    {
        // The window refuses to close while a payment is being entered, so an entry left open by a
        // test is cancelled first. The null checks cover a skipped test and tests that use just
        // the module.
        if (m_window && m_module && m_module->IsEditing())
            m_module->CancelPayment();
        m_window.reset();
        PaymentsTest::TearDown();
    }
    std::unique_ptr<TfrmPayments> m_window;
};

TEST_P(PaymentsWindowTest, ActionsFollowModeAndDeposits)
{
    struct TCase
    {
        const char* Name;
        bool Refunds;
        const char* InvoiceId;
        const char* DepositStatus; // nullptr: no deposit
        bool MoreBanked;
        bool NewPayment, NewBanked, NewHeld, RefundDeposit, RefundPayment;
    };
    // A banked deposit blocks a second one unless the setting allows it, and a held deposit stays
    // blocked even then. Invoice mode offers no deposit actions although a deposit is stored, and
    // refunds mode allows a payment refund before anything has been paid.
    const TCase cases[] = {
        {"nothing paid", false, "", nullptr, false, true, true, true, false, false},
        {"refunds mode before any payment", true, "INV-9", nullptr, false, false, false, false, false, true},
        {"banked deposit paid", false, "", "", false, true, false, false, true, false},
        {"second banked deposit by setting", false, "", "", true, true, true, false, true, false},
        {"invoice mode", false, "INV-9", "", true, true, false, false, false, false},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        Sql("DELETE FROM \"Payment\"");
        Sql("DELETE FROM \"Payment Assignment\"");
        // A null status means that no deposit is seeded, while an empty one means a banked
        // deposit. The deposit belongs to the invoice if the case has one, otherwise to TB1.
        if (c.DepositStatus)
            Seed("R1", *c.InvoiceId ? c.InvoiceId : "TB1", "Deposit", c.DepositStatus, 100, "CASH", c.InvoiceId);
        // Set before the window is built, so that its buttons reflect the value from the start.
        Setting(QStringLiteral("ALLOW_MORE_THAN_ONE_BANKED_DEPOSIT"),
                c.MoreBanked ? QStringLiteral("-1") : QStringLiteral("0"));
        TfrmPayments* w = Window(c.Refunds, QString::fromLatin1(c.InvoiceId));
        EXPECT_EQ(w->Caption(), c.Refunds ? QStringLiteral("Refunds") : QStringLiteral("Payments"));
        EXPECT_EQ(w->btnNewPayment->isEnabled(), c.NewPayment);
        EXPECT_EQ(w->btnNewBankedDeposit->isEnabled(), c.NewBanked);
        EXPECT_EQ(w->btnNewHeldDeposit->isEnabled(), c.NewHeld);
        EXPECT_EQ(w->btnRefundDeposit->isEnabled(), c.RefundDeposit);
        EXPECT_EQ(w->btnRefundPayment->isEnabled(), c.RefundPayment);
        // Saving is possible just while a record is being entered, and no case has started one.
        EXPECT_FALSE(w->btnSave->isEnabled());
    }
}

TEST_P(PaymentsWindowTest, EnteringAPaymentLocksTheWindowUntilSaved)
{
    TfrmPayments* w = Window();
    // The commands are called directly instead of clicking, so this part checks the state of the
    // buttons afterwards and not their wiring.
    w->acNewHeldDepositExecute();
    EXPECT_TRUE(w->btnSave->isEnabled());
    EXPECT_FALSE(w->btnNewPayment->isEnabled());
    EXPECT_FALSE(w->btnDone->isEnabled());
    EXPECT_EQ(w->StatusBar->text(), QStringLiteral("   Currently processing a Held Deposit"));
    // Tries to close the window as OK would. The request must be ignored, or the unfinished record
    // would be left without its window.
    w->done(mrOk);
    EXPECT_TRUE(m_module->IsEditing()) << "no close while a record is being entered";

    // Real key events are needed here, because setting the text in code would bypass the handling
    // of the minus key.
    QTest::keyClicks(w->dbPayment, QStringLiteral("-75"));
    EXPECT_EQ(w->dbPayment->text(), QStringLiteral("75")) << "the minus key does nothing";
    w->cmbMethodsOfPayment->setCurrentText(QStringLiteral("CHEQUE"));
    // The change handler is called by hand after the text is set, so the method is taken over
    // whichever signal the box emits.
    w->cmbMethodsOfPaymentChanged();
    w->acSaveExecute();
    EXPECT_TRUE(m_shown.isEmpty()) << m_shown.join(u'|').toStdString();
    EXPECT_FALSE(m_module->IsEditing());
    EXPECT_EQ(Rows(), (QStringList{"Deposit HELD 75/75"}));
    // Row 1 of the labels is the deposit; column 1 shows what is paid and column 2 what is owed.
    // With 200.00 due and 75.00 paid, 125.00 remains.
    EXPECT_EQ(w->lblTotals[1][1]->text(), QStringLiteral("\u00A375.00"));
    EXPECT_EQ(w->lblTotals[1][2]->text(), QStringLiteral("\u00A3125.00"));
    EXPECT_FALSE(w->btnNewHeldDeposit->isEnabled()) << "a deposit is paid";
}

TEST_P(PaymentsWindowTest, ACancelledNewCardLeavesTheMethodMissing)
{
    TfrmPayments* w = Window();
    w->acNewPaymentExecute();
    // Replaces the script with one that cancels whatever form appears, here the new card dialog.
    m_dialogs.OnForm = [](TForm&) { return mrCancel; };
    const int visa = w->cmbMethodsOfPayment->findText(QStringLiteral("VISA"));
    // findText gives -1 when there is no match. Stopping here keeps that from being set as the
    // index, which would clear the choice.
    ASSERT_GE(visa, 0);
    w->cmbMethodsOfPayment->setCurrentIndex(visa);
    w->cmbMethodsOfPaymentChanged();
    EXPECT_TRUE(m_dialogs.Forms.contains(QStringLiteral("frmViewCreditCard"))) << "a user method opens a new card";
    QTest::keyClicks(w->dbPayment, QStringLiteral("20"));
    w->acSaveExecute();
    ASSERT_FALSE(m_shown.isEmpty());
    // Start and end are checked separately because other missing fields may be named between them.
    // The amount is filled in by then, but the method must still be reported.
    EXPECT_TRUE(m_shown.first().startsWith(QStringLiteral("Please fill in "))) << m_shown.first().toStdString();
    EXPECT_TRUE(m_shown.first().endsWith(QStringLiteral("Method of Payment")));
    // A refused save keeps the record open so that the user can complete it; TearDown cancels it.
    EXPECT_TRUE(m_module->IsEditing());
}

TEST_P(PaymentsWindowTest, AnOverRefundIsRefusedWithTheMaximum)
{
    Seed("R1", "TB1", "Payment", "", 100);
    TfrmPayments* w = Window();
    // The answer has to be in place before the refund command, which opens the method dialog
    // before the amount can be typed.
    AnswerRefundMethod(QStringLiteral("CASH"));
    w->acRefundPaymentExecute();
    ASSERT_TRUE(m_module->IsEditing());
    QTest::keyClicks(w->dbPayment, QStringLiteral("120"));
    w->acSaveExecute();
    // The limit is what has been paid, 100.00, and not the 120 asked for. The exact comparison
    // also proves that no other message was shown.
    EXPECT_EQ(m_shown, QStringList{QStringLiteral("Maximum refund allowed is \u00A3100.00")});
    EXPECT_TRUE(m_module->IsEditing());
}

TEST_P(PaymentsWindowTest, ANewCardIsCheckedStoredEncipheredAndPaidWithMasked)
{
    TdmPayments* m = Open();
    m->NewPayment();
    m_dialogs.OnForm = [](TForm& AForm) {
        auto* card = qobject_cast<TfrmViewCreditCard*>(&AForm);
        if (!card)
            return mrCancel;
        // The number is typed in groups with spaces. The masked number checked at the end has
        // none, so they must have been removed on the way.
        card->edCardNumber->setText(QStringLiteral("4111 1111 1111 1111"));
        // The first OK is pressed without an expiry date and the second without a name. Each is
        // refused with one message and leaves the dialog open, and the third succeeds. The
        // expected messages below depend on this order.
        card->btnOK->click();
        card->fraExpiryDate->cbMonth->setCurrentText(QStringLiteral("12"));
        card->fraExpiryDate->cbYear->setCurrentText(QStringLiteral("2030"));
        card->btnOK->click();
        card->edNameOnCard->setText(QStringLiteral("J SMITH"));
        // The notes box holds the security text in this dialog. It is filled in to show that it
        // does not reach the table.
        card->mmNotes->setPlainText(QStringLiteral("737"));
        card->btnOK->click();
        return mrNone;
    };
    const QString id = m->NewCreditCard(QStringLiteral("VISA"));
    ASSERT_FALSE(id.isEmpty());
    EXPECT_EQ(m_shown, (QStringList{QStringLiteral("Invalid Expiry Date - please correct."),
                                    QStringLiteral("Please fill in Name on Card")}));
    // The id ties the payment to the new card. Without it VISA is just the name of a method.
    m->SetMethodOfPayment(QStringLiteral("VISA"), id);
    m->Payment()->FieldByName(QStringLiteral("Payment"))->SetAsCurrency(Currency(10));
    // A card payment needs the code, so leaving this out would make the next check report it as
    // missing.
    m->Payment()->FieldByName(QStringLiteral("Authorisation Code"))->SetAsString(QStringLiteral("A1"));
    EXPECT_EQ(m->GetMissingPaymentFields(), QString());
    m->PostPayment();
    m->ApplyUpdates();
    const TResultSet card = RunOnServer(
        m_app->Server(), QStringLiteral("SELECT CARD_NUMBER, EXPIRY_DATE, NAME_ON_CARD, CARD_TYPE, encrypted, "
                                        "coalesce(security_code, '') FROM CREDIT_CARD WHERE CREDIT_CARD_ID = '%1'")
                             .arg(id));
    ASSERT_EQ(card.Rows.size(), 1);
    EXPECT_EQ(card.Rows[0][5].toString(), QString()) << "the security code is never kept";
    EXPECT_FALSE(card.Rows[0][0].toString().contains(QStringLiteral("4111")));
    EXPECT_EQ(card.Rows[0][1].toString(), QStringLiteral("12/2030"));
    EXPECT_EQ(card.Rows[0][2].toString(), QStringLiteral("J SMITH"));
    EXPECT_EQ(card.Rows[0][3].toString(), QStringLiteral("VISA"));
    EXPECT_EQ(card.Rows[0][4].toInt(), -1);
    // The payment itself keeps the masked number and the card's id, never the full number.
    EXPECT_EQ(Sql(QStringLiteral(
                  "SELECT \"Card No\" || '|' || CREDIT_CARD_ID FROM \"Payment\" WHERE \"Method of Payment\" = 'VISA'")),
              QStringLiteral("4111xxxxxxxx1111|") + id);
}

// The card list holds no clear card text; the card dialog deciphers only its own card while it
// is open, and a masked number shown in it is never stored back in place of the number.
TEST_P(PaymentsWindowTest, OnlyTheCardOpenInTheDialogIsDeciphered)
{
    const QString clearNumber = QStringLiteral("4111111111111111");
    const QString clearCode = QStringLiteral("737");
    QString number, code, other;
    TCreditCardManager::GetInstance()->EncryptCardField(clearNumber, number);
    TCreditCardManager::GetInstance()->EncryptCardField(clearCode, code);
    TCreditCardManager::GetInstance()->EncryptCardField(QStringLiteral("5500000000000004"), other);
    Sql(QStringLiteral("INSERT INTO CREDIT_CARD (CREDIT_CARD_ID, BOOKING_NO, CARD_TYPE, CARD_NUMBER, security_code, "
                       "EXPIRY_DATE, NAME_ON_CARD) "
                       "VALUES ('K1', 'TB1', 'VISA', '%1', '%2', '12/2030', 'J SMITH'), ('K2', 'TB1', 'MASTERCARD', "
                       "'%3', '', '12/2030', 'J SMITH')")
            .arg(number, code, other));
    // Lists the fields in which clear text is found, which tells more in a failure than a plain
    // yes or no. The short code is compared as a whole field, since three digits could turn up
    // inside an id or a number by chance. The scan moves the cursor to the end, so a caller must
    // locate its row again.
    const auto clearTextsIn = [&](TDataSet* ACards) {
        QStringList found;
        for (ACards->First(); !ACards->Eof(); ACards->Next())
            for (TField* field : ACards->Fields()) {
                const QString text = field->AsString();
                if (text.contains(clearNumber) || text.contains(QStringLiteral("5500000000000004"))
                    || text == clearCode)
                    found.append(field->FieldName());
            }
        return found;
    };
    TdmPayments* m = Open();
    TMWClientQuery* cards = m->CreditCards();
    ASSERT_EQ(cards->RecordCount(), 2);
    EXPECT_EQ(clearTextsIn(cards), QStringList());
    // The scan above has left the cursor behind the last row.
    ASSERT_TRUE(cards->Locate(QStringLiteral("CREDIT_CARD_ID"), QStringLiteral("K1")));
    EXPECT_EQ(cards->FieldByName(QStringLiteral("ENCRYPTED_DISPLAY"))->AsString(),
              QStringLiteral("VISA 4111xxxxxxxx1111"));

    // With "-1" the dialog shows the masked text and locks it, with "0" it shows the number and
    // lets it be edited. The cases must stay in this order, because the stored code is gone after
    // the first save.
    const struct
    {
        const char* OCD;
        const char* Shown; // the number field of the dialog
        bool ReadOnly;
        const char* Notes; // the stored security text, deciphered; the first save clears it
    } cases[] = {{"-1", "VISA 4111xxxxxxxx1111", true, "737"}, {"0", "4111111111111111", false, ""}};
    for (const auto& c : cases) {
        Setting(QStringLiteral("OCD"), QString::fromLatin1(c.OCD));
        // EditCreditCard works on the current row, which the scan in the previous round has moved.
        ASSERT_TRUE(cards->Locate(QStringLiteral("CREDIT_CARD_ID"), QStringLiteral("K1")));
        QStringList whileOpen;
        // The script captures by reference, so the fields it finds are still there after the
        // dialog has closed. It is used just within this round, while those locals exist.
        m_dialogs.OnForm = [&](TForm& AForm) {
            auto* card = qobject_cast<TfrmViewCreditCard*>(&AForm);
            if (!card)
                return mrCancel;
            EXPECT_EQ(card->edCardNumber->text(), QString::fromLatin1(c.Shown)) << c.OCD;
            EXPECT_EQ(card->edCardNumber->isReadOnly(), c.ReadOnly) << c.OCD;
            EXPECT_EQ(card->mmNotes->toPlainText(), QString::fromLatin1(c.Notes)) << c.OCD;
            // In the masked case the displayed text is no valid number, so a valid result proves
            // that the dialog checks the number it has deciphered.
            card->pbValidateCard->click();
            EXPECT_EQ(card->lblValidation->text(), QStringLiteral("Card is valid"))
                << "checked with the clear number, not the masked one";
            // The dialog's own row, in edit, holds no clear text either.
            for (TField* field : cards->Fields())
                if (field->AsString().contains(clearNumber) || field->AsString() == clearCode)
                    whileOpen.append(field->FieldName());
            // The text is typed into the security field, and the final check expects that column
            // to be empty, so it must be dropped and not enciphered.
            card->mmNotes->setPlainText(QStringLiteral("NOTE"));
            card->btnOK->click();
            return mrNone;
        };
        ASSERT_TRUE(m->EditCreditCard()) << c.OCD << " " << m_shown.join(u'|').toStdString();
        EXPECT_EQ(whileOpen, QStringList()) << c.OCD;
        EXPECT_EQ(clearTextsIn(cards), QStringList()) << c.OCD;
        // Sends the edit to the server. The checks that follow read the table and would see the
        // old row without it.
        m->ApplyUpdates();
        const QString stored = Sql(QStringLiteral("SELECT CARD_NUMBER FROM CREDIT_CARD WHERE CREDIT_CARD_ID = 'K1'"));
        // Saving in the masked case must leave the real number in place. If the shown text were
        // stored, it would decipher to "VISA 4111xxxxxxxx1111" instead.
        EXPECT_EQ(TCreditCardManager::GetInstance()->DecryptCardField(stored), clearNumber) << c.OCD;
        EXPECT_EQ(
            Sql(QStringLiteral("SELECT coalesce(security_code, '') FROM CREDIT_CARD WHERE CREDIT_CARD_ID = 'K1'")),
            QString());
    }
}

TEST_P(PaymentsWindowTest, AnotherSiteIsAskedAboutAndTheBookingsReceiptsAddUp)
{
    TdmPayments other(nullptr, QStringLiteral("NTH"));
    // Replaces the message handler, so it has to record the text itself. Answering No must stop
    // the work on the booking.
    m_dialogs.OnMessage = [this](const TMessageRequest& ARequest) {
        m_shown.append(ARequest.Text);
        return mrNo;
    };
    EXPECT_FALSE(other.CheckInvoiceSite());
    EXPECT_EQ(m_shown, QStringList{QStringLiteral(
                           "The Logged in Site (HQ), does not match the Invoice Site (NTH) of this booking. \r\n"
                           " Do you wish to continue?")});
    m_shown.clear();
    TdmPayments same(nullptr, QStringLiteral("HQ"));
    // The same site needs no question. The handler would still answer No, so a true result also
    // shows that it was not asked.
    EXPECT_TRUE(same.CheckInvoiceSite());
    EXPECT_TRUE(m_shown.isEmpty());
    // The demonstration booking DB1001: 50.00 paid and a held deposit of 100.00.
    m_app->Server().SeedDemoFleet();
    // Payments and held deposits are added together: 50 + 100 = 150.
    EXPECT_EQ(same.GetTotalReceived(QStringLiteral("DB1001")), Currency(150));
    // The amounts owed are read from the booking, so the test keeps working if the demonstration
    // prices change.
    const Currency gross(
        Sql("SELECT '' || \"Gross Total\" FROM \"Booking\" WHERE \"Booking No\" = 'DB1001'").toDouble());
    const Currency deposit(
        Sql("SELECT '' || COALESCE(\"Required Deposit\", 0) FROM \"Booking\" WHERE \"Booking No\" = 'DB1001'")
            .toDouble());
    EXPECT_EQ(same.GetOutstandingBalance(QStringLiteral("DB1001")), gross + deposit - Currency(150));
    // Paid to within a fraction of a penny, as the booking window reads it: nothing is owed.
    Sql(QStringLiteral(
        "UPDATE \"Booking\" SET \"Gross Total\" = 150.004, \"Required Deposit\" = 0 WHERE \"Booking No\" = 'DB1001'"));
    // With 150.004 owed and 150 received, 0.004 remains, which is less than a penny and counts as
    // nothing.
    EXPECT_EQ(same.GetOutstandingBalance(QStringLiteral("DB1001")), Currency());
}

TEST_P(PaymentsWindowTest, InsuranceRowOnlineFlagAndTheReadOnlyCardList)
{
    Setting(QStringLiteral("PAYMENT_SPLIT_INSURANCE_PAYMENTS"), QStringLiteral("-1"));
    Setting(QStringLiteral("PAYMENT_INSURANCE_ITEM_CATEGORY_ID"), QStringLiteral("INS"));
    // One insurance payment and one ordinary payment. The category in the setting tells them
    // apart.
    Seed("R1", "TB1", "Payment", "", 30, "CASH", QString(), "INS");
    Seed("R2", "TB1", "Payment", "", 70);
    m_module = std::make_unique<TdmPayments>(nullptr, QStringLiteral("HQ"));
    // The third argument is the insurance amount due. Open passes zero there, so the module is
    // opened by hand.
    m_module->OpenForOwner(QStringLiteral("HQ"), QStringLiteral("TB1"), Currency(45), QStringLiteral("TB1"), false,
                           Currency(), Currency(255), QStringLiteral("C1"), QString());
    m_window = std::make_unique<TfrmPayments>(m_module.get());
    // The window is never shown in this test, so isVisible would be false in any case. isHidden
    // tells whether the button itself was hidden.
    EXPECT_FALSE(m_window->btnNewInsurancePayment->isHidden());
    EXPECT_EQ(m_window->lblTotals[0][1]->text(), QStringLiteral("\u00A3100.00"))
        << "insurance payments count as rental";
    // Row 2 is the insurance: 30.00 of the 45.00 due is paid and 15.00 remains. The same 30.00 is
    // part of the 100.00 in the rental row.
    EXPECT_EQ(m_window->lblTotals[2][1]->text(), QStringLiteral("\u00A330.00"));
    EXPECT_EQ(m_window->lblTotals[2][2]->text(), QStringLiteral("\u00A315.00"));

    // Changing away from ONLINE clears the online flag.
    m_module->NewPayment();
    m_module->SetMethodOfPayment(QStringLiteral("ONLINE"), QString());
    EXPECT_EQ(m_module->Payment()->FieldByName(QStringLiteral("ONLINE_PAYMENT"))->AsInteger(), -1);
    // Without clearing the flag, a payment first marked as online would be stored as an online
    // CASH payment.
    m_module->SetMethodOfPayment(QStringLiteral("CASH"), QString());
    EXPECT_EQ(m_module->Payment()->FieldByName(QStringLiteral("ONLINE_PAYMENT"))->AsInteger(), 0);
    m_module->CancelPayment();

    // Over another card list, without a payments module, the cards are only shown.
    QString stored;
    TCreditCardManager::GetInstance()->EncryptCardField(QStringLiteral("4111111111111111"), stored);
    Sql(QStringLiteral("INSERT INTO CREDIT_CARD (CREDIT_CARD_ID, BOOKING_NO, CARD_TYPE, CARD_NUMBER) VALUES ('K1', "
                       "'TB1', 'VISA', '%1')")
            .arg(stored));
    // The module is what carries out adding and editing, so a null module leaves those buttons
    // disabled. The second list differs just in having one.
    TfrmListCreditCards shown(QStringLiteral("TB1"), m_module->CreditCards(), nullptr);
    EXPECT_FALSE(shown.btnNew->isEnabled());
    EXPECT_FALSE(shown.btnEdit->isEnabled());
    TfrmListCreditCards editable(QStringLiteral("TB1"), m_module->CreditCards(), m_module.get());
    EXPECT_TRUE(editable.btnEdit->isEnabled());
}

TEST_P(PaymentsWindowTest, TheBillingAddressComesFromItsPostcode)
{
    // The organisation records' lookup, answering for one postcode only.
    struct TPostcodes : IBillingPostcodes
    {
        int LookupPostcode(const QString& APostcode, QString& ALine1, QString& ALine2, QString& ATown, QString& ACounty,
                           QString& AFound) override
        {
            // A result other than zero means not found, and the output texts are then left
            // untouched.
            if (APostcode != QLatin1String("AB1 2CD"))
                return 3;
            ALine1 = QStringLiteral("1 HIGH STREET");
            ALine2 = QString();
            ATown = QStringLiteral("ANYTOWN");
            ACounty = QStringLiteral("SHIRE");
            AFound = QStringLiteral("AB1 2CD");
            return 0;
        }
    } postcodes;
    // The registration is declared after the lookup it hands out and is therefore destroyed first,
    // so it does not outlive the object on the stack.
    const TRegistration billingPostcodesRegistration =
        TUIManagerRegistry::Register<IBillingPostcodes>([&postcodes] { return &postcodes; });
    TdmPayments* m = Open();
    QStringList towns;
    m_dialogs.OnForm = [&towns](TForm& AForm) {
        auto* card = qobject_cast<TfrmViewCreditCard*>(&AForm);
        // The dialog is cancelled if the postcode button is hidden. The list of towns then stays
        // empty and the last check fails.
        if (!card || card->pbPostCode->isHidden())
            return mrCancel;
        // The unknown postcode comes first, while the town is still empty. In the other order the
        // town from the first lookup would stay and hide the difference.
        for (const char* postcode : {"ZZ9 9ZZ", "AB1 2CD"}) {
            card->edPostcode->setText(QString::fromLatin1(postcode));
            card->pbPostCode->click();
            towns.append(card->edTown->text());
        }
        EXPECT_EQ(card->edAddress1->text(), QStringLiteral("1 HIGH STREET"));
        // Cancelling ends the dialog without a complete card, since the test is about the address
        // fields and stores nothing.
        return mrCancel;
    };
    m->NewCreditCard(QStringLiteral("VISA"));
    EXPECT_EQ(towns, (QStringList{QString(), QStringLiteral("ANYTOWN")})) << "an unknown postcode changes nothing";
}

// The window tests inherit a fixture with a backend parameter and therefore need an instantiation
// of their own. One backend is enough here, as the storage itself is tested on both above.
INSTANTIATE_TEST_SUITE_P(SQLite, PaymentsWindowTest, testing::Values(TSqlBackend::SQLite),
                         [](const testing::TestParamInfo<TSqlBackend>&) { return std::string("SQLite"); });

} // namespace
