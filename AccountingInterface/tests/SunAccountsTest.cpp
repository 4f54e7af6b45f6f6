#include "TestApplication.h"
#include "PostingFixture.h"

#include "AccountingInterface/uAccountingPeriod.h"
#include "AccountingInterface/uSunAccounts.h"
#include "AccountingInterface/uSunAccountsDaySheetExport.h"
#include "Common/uEmailConfigGroup.h"
#include "Common/uQuorvelApplication.h"
#include "Common/uQuorvelConfigManager.h"
#include "Common/uSunAccountsConfigGroup.h"
#include "Source/billing/UdmDaySheets.h"
#include "Source/billing/UfrmDaySheets.h"
#include "Source/uimanagers/uQuorvelUIManager.h"
#include "vcl/CodePage1252.h"
#include "vcl/DateTime.h"

#include <QCoreApplication>
#include <QDateEdit>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QPushButton>

namespace {

// The export on a fixed clock: 15/12/2026 10:00, in period 2026012.
class TClockedSunAccounts : public TSunAccounts
{
protected:
    // The time reaches the output in two places: as 20261215 in the journal lines and as
    // 20261215100000 in the error file's name.
    TDateTime NowTime() const override { return EncodeDateTime(2026, 12, 15, 10, 0, 0, 0); }
};

// leftJustified pads but doesn't cut, so an expected text wider than its field would lengthen the
// line and the comparison would fail. "SIDP" in a field of 5 gets one blank.
QString F(const QString& AText, int AWidth)
{
    return AText.leftJustified(AWidth, u' ');
}
QString R(const QString& AText, int AWidth)
{
    return AText.rightJustified(AWidth, u' ');
}

struct TExpected
{
    // The cases below fill these by position, so a new member in the middle would shift the values
    // after it into the wrong fields.
    QString Account, Date, Number, Amount, Journal, Reference, Description, Dept, Party, Rental, Booking, Reg, Tax,
        Other;
};

// A journal line as the package reads it, written out field by field.
QString Golden(const TExpected& A)
{
    // The widths add up to 1025 characters. Counting from 0, they put the line number at 40, the
    // amount with its side at 47, the journal at 67, the reference at 77, the description at 107,
    // Rental, Booking and Reg at 356, 371 and 386, and Other at 416. The tests below cut lines at
    // these offsets, so a changed width here means changing them too.
    return F(A.Account, 15) + QStringLiteral("2026012") + A.Date + F(QString(), 2) + u'L' + F(QString(), 7)
           + R(A.Number, 7) + R(A.Amount, 19) + u' ' + F(A.Journal, 5) + F(QStringLiteral("QVL"), 5)
           + F(A.Reference, 30) + F(A.Description, 50) + QStringLiteral("20261215") + QStringLiteral("2026012")
           + F(QString(), 109) + F(A.Dept, 15) + F(QString(), 45) + F(A.Party, 15) + F(A.Rental, 15)
           + F(A.Booking, 15) + F(A.Reg, 15) + F(A.Tax, 15) + F(A.Other, 15) + F(QString(), 594);
}

class SunAccountsTest : public PostingBackendTest
{
protected:
    void SetUp() override
    {
        PostingBackendTest::SetUp();
        if (IsSkipped())
            return;
        m_folder = Folder(QStringLiteral("sun"));
        // Site 01 with its accounts, one day sheet of two invoices and three payments.
        Sql(QStringLiteral("INSERT INTO \"Site Details\" (\"Site ID\", \"Site Name\", HQ, \"DeptCode\", VATNomCode, "
                           "CASH_CHEQUE_CONTROL_ACCOUNT, CREDIT_CARD_CONTROL_ACCOUNT, DEPOSIT_CONTROL_ACCOUNT, "
                           "CASH_INVOICE_CREDIT_CONTROL_ACC, \"Modem No\") VALUES ('01', 'Test Site', 0, 7, 'V2200', "
                           "'B1200', 'C1210', 'D2300', 'I1100', 'GB 999')"));
        // The two items differ in which tax column is expected in the file: RENT, with VAT on its
        // line, comes out as 05 from VAT_TAX_CODE_SALES 5, padded to two digits, and FUEL, without
        // VAT, as 123 from TAX_CODE_CASH. The purchase account 5000 is the same for both.
        for (const auto& [ref, item, nom, cash, vat] :
             QList<std::tuple<QString, QString, QString, int, int>>{{QStringLiteral("t-rent"), QStringLiteral("RENT"),
                                                                     QStringLiteral("4000"), 0, 5},
                                                                    {QStringLiteral("t-fuel"), QStringLiteral("FUEL"),
                                                                     QStringLiteral("4100"), 123, 1}})
            Sql(QStringLiteral("INSERT INTO ITEM_NOMCODES (NomCode_Ref, Site_ID, Item_Ref, NOM_CODE, NOM_CODE_PURCHASE, "
                               "TAX_CODE_CASH, TAX_CODE_PURCHASE, VAT_TAX_CODE_SALES, VAT_TAX_CODE_PURCHASE) "
                               "VALUES (?, '01', ?, ?, '5000', ?, 0, ?, 1)"),
                {ref, item, nom, cash, vat});
        Sql(QStringLiteral("INSERT INTO \"Client\" (\"Client No\", \"Client Type\", \"Name\", \"Account No\") "
                           "VALUES ('#T1', 'C', 'TEST LTD', 'ACC1')"));
        // Dates are stored as days since 30 December 1899 with the time as a fraction, so 46369.7
        // is late afternoon on 13 December 2026. Three flags at 0 mark the sheet as still to be
        // exported.
        Sql(QStringLiteral("INSERT INTO \"Banking Header\" (\"Banking Sheet Ref\", \"Date\", \"Site ID\", "
                           "\"Cash Cust Invs Posted\", \"Acc Cust Invs Posted\", payments_posted) "
                           "VALUES ('T100', 46369.7, '01', 0, 0, 0)"));
        // 110 net plus 20 VAT make the gross of 130, and the two item lines below add up to the
        // same net, so the journal balances.
        Invoice(QStringLiteral("#TI1"), QStringLiteral("T/1"), 3, Currency(130), Currency(20));
        Line(QStringLiteral("#TI1"), QStringLiteral("1"), QStringLiteral("RENT"), Currency(100), Currency(20));
        Line(QStringLiteral("#TI1"), QStringLiteral("2"), QStringLiteral("FUEL"), Currency(10), Currency());
        Payment(QStringLiteral("#TP1"), QStringLiteral("Payment"), QStringLiteral("CASH"), Currency(50));
        Payment(QStringLiteral("#TP2"), QStringLiteral("Deposit"), QStringLiteral("VISA"), Currency(25));
        QuorvelConfigManager()->EmailConfigGroup()->DefaultFromEmailAddressSetting.Set(QStringLiteral("desk@hire.example"));
        // The next number after 16 is 17, which is where 01_17.txt gets its name.
        Sql(QStringLiteral("INSERT INTO unique_sequence (sequence_name, last_value) VALUES ('SEQUENCE_SUNEXPORT_NO', 16)"));
    }

    // Net is worked out as gross less VAT, so the three totals agree. AAccount -1 is the stored
    // form of true and makes the customer an account customer; 0 makes it a cash customer.
    void Invoice(const QString& AID, const QString& ANo, int AType, Currency AGross, Currency AVat,
                 int AAccount = -1)
    {
        Sql(QStringLiteral("INSERT INTO \"Invoice Header\" (INVOICE_ID, \"InvoiceNo\", \"Type\", \"ClientNo\", "
                           "\"Site_ID\", \"InvoiceDate\", \"NetTotal\", \"VATAmount\", \"GrossTotal\", \"Invs Posted\", "
                           "\"Cust is an Account\", \"Cash Sheet Id\", REGISTRATION_NO, ORDER_NUMBER) "
                           "VALUES (?, ?, ?, '#T1', '01', 46369.4, ?, ?, ?, 0, ?, 'T100', 'QV21 ABC', 'PO-1')"),
            {AID, ANo, AType, (AGross - AVat).ToDouble(), AVat.ToDouble(), AGross.ToDouble(), AAccount});
    }
    void Line(const QString& AInvoiceID, const QString& AKey, const QString& AItem, Currency ANet, Currency AVat)
    {
        Sql(QStringLiteral("INSERT INTO \"Invoice Item\" (\"InvoiceItem\", \"InvoiceNo\", \"Item_Ref\", \"NetTotal\", "
                           "\"VatAmount\", \"GrossTotal\") VALUES (?, ?, ?, ?, ?, ?)"),
            {AInvoiceID + AKey, AInvoiceID, AItem, ANet.ToDouble(), AVat.ToDouble(), (ANet + AVat).ToDouble()});
    }
    void Payment(const QString& AReceipt, const QString& AType, const QString& AMethod, Currency AAmount)
    {
        Sql(QStringLiteral("INSERT INTO \"Payment\" (\"Receipt No\", \"Type\", \"Client No\", \"Method of Payment\", "
                           "\"Payment\", \"Paid On\", \"Taken at Site\", \"Banking Sheet Ref\", \"Posted_to_Accounts\") "
                           "VALUES (?, ?, '#T1', ?, ?, 46369.5, '01', 'T100', 0)"),
            {AReceipt, AType, AMethod, AAmount.ToDouble()});
    }
    void SetMarkAsPosted(bool AValue)
    {
        // Deleting first leaves exactly one row, whether or not the setting was there already.
        Sql(QStringLiteral("DELETE FROM configuration WHERE configuration_name = 'SUN_ACCOUNTS_MARK_AS_POSTED'"));
        Sql(QStringLiteral("INSERT INTO configuration (configuration_name, configuration_value) VALUES "
                           "('SUN_ACCOUNTS_MARK_AS_POSTED', ?)"),
            {AValue ? QStringLiteral("True") : QStringLiteral("False")});
    }
    // A missing file comes back as one marker line, an empty one as no lines. The code page has
    // one byte per character, so line sizes here equal byte counts in the file.
    QStringList ReadLines(const QString& AFile)
    {
        QFile file(AFile);
        if (!file.open(QIODevice::ReadOnly))
            return {QStringLiteral("<missing>")};
        const QString text = FromCodePage1252(file.readAll());
        QStringList lines = text.split(QStringLiteral("\r\n"));
        // The line end after the last record leaves an empty piece behind, which would make the
        // line count one too high.
        if (!lines.isEmpty() && lines.last().isEmpty())
            lines.removeLast();
        return lines;
    }
    // The iterator promises no order, so callers count the mails or look at a single one.
    QStringList Mails()
    {
        QStringList mails;
        for (QDirIterator it(Folder(QStringLiteral("outbox")), {QStringLiteral("*.eml")}); it.hasNext();) {
            QFile file(it.next());
            if (file.open(QIODevice::ReadOnly))
                mails.append(QString::fromUtf8(file.readAll()));
        }
        return mails;
    }
    // The site list is passed as quoted SQL text. The file name is read after the export, which
    // has drawn its sequence number by then.
    QString Export(TClockedSunAccounts& AAccounts)
    {
        AAccounts.ExportDaySheets(QStringLiteral("'01'"), m_folder);
        return AAccounts.ExportFileName();
    }

    QString m_folder;
};

TEST_P(SunAccountsTest, TheDaySheetBecomesBalancedJournalLinesAndIsFlaggedInOneSave)
{
    TClockedSunAccounts accounts;
    const QString file = Export(accounts);
    EXPECT_EQ(file, m_folder + QStringLiteral("/01_17.txt"));
    const QStringList lines = ReadLines(file);
    // One header, four lines for the invoice (account, two items, VAT) and two for each of the two
    // payments.
    ASSERT_EQ(lines.size(), 1 + 4 + 4);
    EXPECT_EQ(lines[0], QStringLiteral("VERSION                         510"));
    const QString date = QStringLiteral("20261213");
    const QString desc = QStringLiteral("Invoice PO-1 QV21 ABC");
    // Debits and credits match: 130 against 100 + 10 + 20, then 50 against 50 and 25 against 25.
    // Invoice lines name the customer's account in Party and Other; a payment line has the client
    // number in Party, and its Other holds the account of the opposite line.
    const QList<TExpected> expected = {
        // The account line, the two item lines (tax codes 05 and 123), the VAT line.
        {"ACC1", date, "1", "130.00D", "SIDP", "T/1", desc, "7", "ACC1", "", "", "", "99", "ACC1"},
        {"4000", date, "2", "100.00C", "SIDP", "T/1", desc, "7", "ACC1", "", "", "QV21 ABC", "05", "ACC1"},
        {"4100", date, "3", "10.00C", "SIDP", "T/1", desc, "7", "ACC1", "", "", "QV21 ABC", "123", "ACC1"},
        {"V2200", date, "4", "20.00C", "SIDP", "T/1", desc, "7", "ACC1", "", "", "", "99", "ACC1"},
        // A cash payment, then a deposit by card.
        {"B1200", date, "5", "50.00D", "CSREB", "", " ", "7", "#T1", "", "", "", "99", "I1100"},
        {"I1100", date, "6", "50.00C", "CSREB", "", " ", "7", "#T1", "", "", "", "99", "B1200"},
        {"C1210", date, "7", "25.00D", "CSDPA", "", " ", "7", "#T1", "", "", "", "99", "D2300"},
        {"D2300", date, "8", "25.00C", "CSDPA", "", " ", "7", "#T1", "", "", "", "99", "C1210"},
    };
    for (int i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(lines[i + 1].size(), 1025) << i;
        EXPECT_EQ(lines[i + 1], Golden(expected[i])) << i;
    }
    EXPECT_FALSE(accounts.ErrorsLogged());
    EXPECT_FALSE(QFile::exists(accounts.ErrorFileName()));

    EXPECT_EQ(Count(QStringLiteral("SELECT count(*) FROM \"Invoice Header\" WHERE INVOICE_ID = '#TI1' AND \"Invs Posted\" = -1 "
                                   "AND EXPORT_FILENAME = '01_17.txt' AND POST_TO_ACCOUNTS_TS IS NOT NULL")),
              1);
    // Invoices and payments keep the bare file name, while the sheet further down keeps the full
    // path.
    EXPECT_EQ(Count(QStringLiteral("SELECT count(*) FROM \"Payment\" WHERE \"Banking Sheet Ref\" = 'T100' "
                                   "AND \"Posted_to_Accounts\" = -1 AND EXPORT_FILENAME = '01_17.txt'")),
              2);
    const auto sheet = SelectRows(QStringLiteral("SELECT \"Cash Cust Invs Posted\", \"Acc Cust Invs Posted\", payments_posted, "
                                                 "EXPORT_FILE_NAME, \"Posted To Acc Date\" FROM \"Banking Header\" "
                                                 "WHERE \"Banking Sheet Ref\" = 'T100'"));
    ASSERT_EQ(sheet.size(), 1);
    EXPECT_EQ(sheet[0][0].toInt(), -1);
    EXPECT_EQ(sheet[0][1].toInt(), -1);
    EXPECT_EQ(sheet[0][2].toInt(), -1);
    EXPECT_EQ(sheet[0][3].toString(), file);
    EXPECT_FALSE(sheet[0][4].isNull());

    // The two runs expect different outcomes from the mailing: a mail in the outbox folder, or one
    // entry in SendFailures. In neither case does it undo the posted flags checked above.
    if (GetParam() == TSqlBackend::SQLite) {
        const QStringList mails = Mails();
        ASSERT_EQ(mails.size(), 1);
        EXPECT_TRUE(mails[0].contains(QStringLiteral("Sun Accounts Export File : ") + file));
        EXPECT_TRUE(mails[0].contains(QStringLiteral("01_17.txt")));
        EXPECT_TRUE(accounts.SendFailures().isEmpty()) << accounts.SendFailures().join(u'\n').toStdString();
    } else {
        // This server has no mail relay: the user is told, and the file stays in the folder.
        ASSERT_EQ(accounts.SendFailures().size(), 1);
        EXPECT_TRUE(accounts.SendFailures()[0].startsWith(file + QStringLiteral(" was not sent: ")));
        EXPECT_TRUE(QFile::exists(file));
    }

    // Exported once: nothing is left to export.
    TClockedSunAccounts again;
    EXPECT_EQ(ReadLines(Export(again)).size(), 1);
}

// The booking the sheet banked a payment for gives the rental and booking numbers to the
// invoice's item lines and to the payment's lines.
TEST_P(SunAccountsTest, TheBookingNumbersGoOnTheItemAndPaymentLines)
{
    // Payment assignment #TA1 joins receipt #TP1 to booking TB1, the booking has rental R77, and
    // its vehicle is QV99 XYZ. The invoice points at the same booking but has its own registration
    // QV21 ABC, which shows whose registration a line takes.
    Sql(QStringLiteral("INSERT INTO \"Booking\" (\"Booking No\", \"Rental No\") VALUES ('TB1', 'R77')"));
    Sql(QStringLiteral("INSERT INTO \"BookVehicle\" (\"BKVeh\", \"BookingNo\", \"RegistrationNo\") VALUES ('TBV1', 'TB1', 'QV99 XYZ')"));
    Sql(QStringLiteral("INSERT INTO \"Payment Assignment\" (\"Payment Assignment No\", \"Receipt No\", \"Booking No\", "
                       "\"Payment\") VALUES ('#TA1', '#TP1', 'TB1', 50)"));
    Sql(QStringLiteral("UPDATE \"Invoice Header\" SET \"BookingNo\" = 'TB1' WHERE INVOICE_ID = '#TI1'"));
    TClockedSunAccounts accounts;
    const QStringList lines = ReadLines(Export(accounts));
    ASSERT_EQ(lines.size(), 9);
    // Cuts out the rental, booking and registration fields at 356, 371 and 386; three empty fields
    // give "//".
    const auto numbers = [](const QString& ALine) {
        return ALine.mid(356, 15).trimmed() + u'/' + ALine.mid(371, 15).trimmed() + u'/' + ALine.mid(386, 15).trimmed();
    };
    EXPECT_EQ(numbers(lines[1]), QStringLiteral("//")) << "the account line";
    EXPECT_EQ(numbers(lines[2]), QStringLiteral("R77/TB1/QV21 ABC"));
    EXPECT_EQ(numbers(lines[4]), QStringLiteral("//")) << "the VAT line";
    EXPECT_EQ(numbers(lines[5]), QStringLiteral("R77/TB1/QV99 XYZ"));
    EXPECT_EQ(lines[5].mid(77, 30).trimmed(), QStringLiteral("TB1"));
    EXPECT_EQ(lines[5].mid(107, 50).trimmed(), QStringLiteral("TB1 QV99 XYZ"));
}

TEST_P(SunAccountsTest, ANegativeInvoiceSwapsItsSidesAPaymentNever)
{
    // The file has no minus signs: a negative invoice amount is written as its absolute value on
    // the other side, so the account line goes from 130.00D to 130.00C. The RENT item and the VAT
    // follow in the same way.
    Sql(QStringLiteral("UPDATE \"Invoice Header\" SET \"GrossTotal\" = -130, \"VATAmount\" = -20 WHERE INVOICE_ID = '#TI1'"));
    Sql(QStringLiteral("UPDATE \"Invoice Item\" SET \"NetTotal\" = -100, \"VatAmount\" = -20 WHERE \"InvoiceItem\" = '#TI11'"));
    Sql(QStringLiteral("UPDATE \"Payment\" SET \"Payment\" = -50 WHERE \"Receipt No\" = '#TP1'"));
    TClockedSunAccounts accounts;
    const QStringList lines = ReadLines(Export(accounts));
    ASSERT_EQ(lines.size(), 9);
    EXPECT_EQ(lines[1].mid(47, 19).trimmed(), QStringLiteral("130.00C"));
    EXPECT_EQ(lines[2].mid(47, 19).trimmed(), QStringLiteral("100.00D"));
    EXPECT_EQ(lines[4].mid(47, 19).trimmed(), QStringLiteral("20.00D"));
    // A payment of -50 also loses its sign but keeps debit first and credit second, as for +50.
    EXPECT_EQ(lines[5].mid(47, 19).trimmed(), QStringLiteral("50.00D"));
    EXPECT_EQ(lines[6].mid(47, 19).trimmed(), QStringLiteral("50.00C"));
}

TEST_P(SunAccountsTest, EachInvoiceTypeHasItsJournalAndSides)
{
    // Without payments the file is down to the header and the invoice's four lines, hence the size
    // of 5 below.
    Sql(QStringLiteral("DELETE FROM \"Payment\" WHERE \"Banking Sheet Ref\" = 'T100'"));
    struct TCase
    {
        int Type, Account;
        QString Journal, AccountSide, ItemSide, Description;
    };
    const QList<TCase> cases = {
        {1, -1, "SIDP", "D", "C", "Invoice"},     {10, 0, "SIF", "D", "C", "Invoice"},
        {11, -1, "SICP", "C", "D", "Credit Note"}, {12, 0, "SIG", "C", "D", "Credit Note"},
        {15, -1, "", "C", "D", "Invoice"},        {16, -1, "", "D", "C", "Invoice"},
    };
    for (const TCase& c : cases) {
        // One invoice row is reused for the cases, so the posted flag set by the previous export
        // has to go back to 0.
        Sql(QStringLiteral("UPDATE \"Invoice Header\" SET \"Type\" = ?, \"Cust is an Account\" = ?, \"Invs Posted\" = 0, "
                           "\"SUPPLIER_ID\" = '#TS1' WHERE INVOICE_ID = '#TI1'"),
            {c.Type, c.Account});
        Sql(QStringLiteral("DELETE FROM SUPPLIER WHERE SUPPLIER_ID = '#TS1'"));
        Sql(QStringLiteral("INSERT INTO SUPPLIER (SUPPLIER_ID, \"Account No\", Name) VALUES ('#TS1', 'SUP1', 'Parts Ltd')"));
        TClockedSunAccounts accounts;
        const QStringList lines = ReadLines(Export(accounts));
        ASSERT_EQ(lines.size(), 5) << c.Type;
        // Types 15 and 16 are the purchases: their account comes from the supplier and their items
        // use NOM_CODE_PURCHASE 5000. For the others the account is the customer's own, ACC1, or
        // the site's I1100 when the customer isn't an account customer.
        const bool purchase = c.Type >= 15;
        const QString account = purchase ? QStringLiteral("SUP1") : (c.Account ? QStringLiteral("ACC1") : QStringLiteral("I1100"));
        EXPECT_EQ(lines[1].left(15).trimmed(), account) << c.Type;
        EXPECT_EQ(lines[1].mid(67, 5).trimmed(), c.Journal) << c.Type;
        EXPECT_EQ(lines[1].mid(47, 19).trimmed(), QStringLiteral("130.00") + c.AccountSide) << c.Type;
        EXPECT_EQ(lines[2].left(15).trimmed(), purchase ? QStringLiteral("5000") : QStringLiteral("4000")) << c.Type;
        EXPECT_EQ(lines[2].mid(47, 19).trimmed(), QStringLiteral("100.00") + c.ItemSide) << c.Type;
        EXPECT_EQ(lines[4].mid(47, 19).trimmed(), QStringLiteral("20.00") + c.ItemSide) << c.Type;
        EXPECT_TRUE(lines[1].mid(107, 50).startsWith(c.Description)) << c.Type;
        // A purchase writes the registration on every line.
        EXPECT_EQ(lines[1].mid(386, 15).trimmed(), purchase ? QStringLiteral("QV21 ABC") : QString()) << c.Type;
        // The line numbers restart with every export.
        EXPECT_EQ(lines[1].mid(40, 7).trimmed(), QStringLiteral("1"));
        // The export flags the sheet too, so its two invoice sides are opened again for the next
        // pass.
        Sql(QStringLiteral("UPDATE \"Banking Header\" SET \"Cash Cust Invs Posted\" = 0, \"Acc Cust Invs Posted\" = 0 "
                           "WHERE \"Banking Sheet Ref\" = 'T100'"));
    }
}

TEST_P(SunAccountsTest, AConsolidatedInvoiceWritesItsComponentsLines)
{
    Sql(QStringLiteral("DELETE FROM \"Payment\" WHERE \"Banking Sheet Ref\" = 'T100'"));
    Sql(QStringLiteral("UPDATE \"Invoice Header\" SET \"Type\" = 14 WHERE INVOICE_ID = '#TI1'"));
    Sql(QStringLiteral("DELETE FROM \"Invoice Item\" WHERE \"InvoiceNo\" = '#TI1'"));
    // Two components, not on the day sheet themselves.
    for (const auto& [id, no, invoiceDate, vat] :
         QList<std::tuple<QString, QString, double, int>>{{"#TC1", "C/1", 46368.0, 10}, {"#TC2", "C/2", 46368.5, 10}}) {
        // RELATED_ITEM_ID ties the components to #TI1, and "Cash Sheet Id" is left out, so the
        // export can reach them through the parent and not through the sheet.
        Sql(QStringLiteral("INSERT INTO \"Invoice Header\" (INVOICE_ID, \"InvoiceNo\", \"Type\", \"ClientNo\", \"Site_ID\", "
                           "\"InvoiceDate\", \"NetTotal\", \"VATAmount\", \"GrossTotal\", \"Invs Posted\", "
                           "\"Cust is an Account\", RELATED_ITEM_ID) VALUES (?, ?, 13, '#T1', '01', ?, 50, ?, ?, 0, -1, '#TI1')"),
            {id, no, invoiceDate, vat, 50 + vat});
        Line(id, QStringLiteral("1"), QStringLiteral("RENT"), Currency(50), Currency(vat));
    }
    TClockedSunAccounts accounts;
    const QStringList lines = ReadLines(Export(accounts));
    ASSERT_EQ(lines.size(), 1 + 1 + 2 * 2);
    const QString date = QStringLiteral("20261213");
    const QString desc = QStringLiteral("Invoice PO-1 QV21 ABC");
    EXPECT_EQ(lines[1], Golden({"ACC1", date, "1", "130.00D", "SIDP", "T/1", desc, "7", "ACC1", "", "", "", "99", "ACC1"}));
    // The component supplies reference C/1 and its description, which is plain "Invoice" for want
    // of an order number and registration. The date stays 13 December although the component is
    // dated 46368, the day before, and the numbering runs on through both components.
    EXPECT_EQ(lines[2], Golden({"4000", date, "2", "50.00C", "SIDP", "C/1", "Invoice", "7", "ACC1", "", "", "", "05", "ACC1"}));
    EXPECT_EQ(lines[3], Golden({"V2200", date, "3", "10.00C", "SIDP", "C/1", "Invoice", "7", "ACC1", "", "", "", "99", "ACC1"}));
    EXPECT_EQ(lines[4], Golden({"4000", date, "4", "50.00C", "SIDP", "C/2", "Invoice", "7", "ACC1", "", "", "", "05", "ACC1"}));
    EXPECT_EQ(lines[5], Golden({"V2200", date, "5", "10.00C", "SIDP", "C/2", "Invoice", "7", "ACC1", "", "", "", "99", "ACC1"}));
}

TEST_P(SunAccountsTest, AnInvoiceThatCannotBeWrittenGoesToTheErrorFileAndStaysUnposted)
{
    // Four failures of different kinds follow: type 2 isn't supported, type 4 has no journal, item
    // MYSTERY has no nominal code, and Gift is no known payment type.
    Invoice(QStringLiteral("#TI2"), QStringLiteral("T/2"), 2, Currency(12), Currency(2), 0);
    Invoice(QStringLiteral("#TI3"), QStringLiteral("T/3"), 4, Currency(12), Currency(2), 0);
    // Fails at its second line, after two lines took their numbers.
    Invoice(QStringLiteral("#TI4"), QStringLiteral("T/4"), 3, Currency(12), Currency(2));
    Line(QStringLiteral("#TI4"), QStringLiteral("1"), QStringLiteral("RENT"), Currency(5), Currency(1));
    Line(QStringLiteral("#TI4"), QStringLiteral("2"), QStringLiteral("MYSTERY"), Currency(5), Currency(1));
    Payment(QStringLiteral("#TP3"), QStringLiteral("Gift"), QStringLiteral("CASH"), Currency(5));
    TClockedSunAccounts accounts;
    const QStringList lines = ReadLines(Export(accounts));
    EXPECT_TRUE(accounts.ErrorsLogged());
    const QStringList errors = ReadLines(accounts.ErrorFileName());
    EXPECT_TRUE(accounts.ErrorFileName().endsWith(QStringLiteral("/01_20261215100000Error.txt")));
    EXPECT_EQ(errors, (QStringList{QStringLiteral("Invoice No T/2, unsupported invoice type itContractHire"),
                                   QStringLiteral("Invoice No T/3, no journal for invoice type 4"),
                                   QStringLiteral("T/4 Cannot find nominal code for site 01, item_ref MYSTERY"),
                                   QStringLiteral("Payment #TP3, unknown payment type \"Gift\"")}));
    // The good invoice and payments only; T/4's two numbers are missing.
    ASSERT_EQ(lines.size(), 9);
    // T/1 took 1 to 4 and T/4 took 5 and 6 before it failed, so the first payment line has 7.
    // Numbers used by a dropped invoice aren't handed out again.
    EXPECT_EQ(lines[5].mid(40, 7).trimmed(), QStringLiteral("7"));
    EXPECT_EQ(Count(QStringLiteral("SELECT count(*) FROM \"Invoice Header\" WHERE \"Cash Sheet Id\" = 'T100' AND \"Invs Posted\" = -1")), 1);
    EXPECT_EQ(Count(QStringLiteral("SELECT count(*) FROM \"Payment\" WHERE \"Receipt No\" = '#TP3' AND \"Posted_to_Accounts\" = 0")), 1);
    // Type 2 is a cash customer's: that side of the sheet is not complete, the account side is.
    const auto sheet = SelectRows(QStringLiteral("SELECT \"Cash Cust Invs Posted\", \"Acc Cust Invs Posted\", payments_posted, "
                                                 "\"Posted To Acc Date\" FROM \"Banking Header\" WHERE \"Banking Sheet Ref\" = 'T100'"));
    ASSERT_EQ(sheet.size(), 1);
    // One failed item keeps its part of the sheet open: T/2 and T/3 hold back the cash flag, T/4
    // the account flag and #TP3 the payments flag. The posting date stays empty too, although T/1
    // and two payments were exported.
    EXPECT_EQ(sheet[0][0].toInt(), 0);
    EXPECT_EQ(sheet[0][1].toInt(), 0) << "T/4 is an account customer's and failed";
    EXPECT_EQ(sheet[0][2].toInt(), 0);
    EXPECT_TRUE(sheet[0][3].isNull());
    if (GetParam() == TSqlBackend::SQLite)
        EXPECT_EQ(Mails().size(), 2) << "the export file and the error file";
}

TEST_P(SunAccountsTest, OverLongValuesAreCutOrRefusedNeverShifted)
{
    // The description has 50 characters: "Invoice " takes 8, so 42 of the 45 letters fit. What
    // would follow, a blank and the registration, is cut away as well.
    Sql(QStringLiteral("UPDATE \"Invoice Header\" SET ORDER_NUMBER = ? WHERE INVOICE_ID = '#TI1'"),
        {QString(45, u'O')});
    Invoice(QStringLiteral("#TI5"), QStringLiteral("T/5"), 3, Currency(12), Currency(2));
    // 16 characters against a field of 15. A registration is refused rather than cut, and the
    // whole invoice goes with it, so the line count stays at the 9 of the fixture's own data.
    Sql(QStringLiteral("UPDATE \"Invoice Header\" SET REGISTRATION_NO = 'ABCDEFGHIJKLMNOP' WHERE INVOICE_ID = '#TI5'"));
    Line(QStringLiteral("#TI5"), QStringLiteral("1"), QStringLiteral("RENT"), Currency(10), Currency(2));
    TClockedSunAccounts accounts;
    const QStringList lines = ReadLines(Export(accounts));
    ASSERT_EQ(lines.size(), 9);
    for (int i = 1; i < lines.size(); ++i)
        EXPECT_EQ(lines[i].size(), 1025) << i;
    EXPECT_EQ(lines[1].mid(107, 50), QStringLiteral("Invoice ") + QString(42, u'O'));
    EXPECT_EQ(lines[1].mid(157, 8), QStringLiteral("20261215"));
    EXPECT_EQ(ReadLines(accounts.ErrorFileName()),
              QStringList{QStringLiteral(
                  "Invoice No T/5, registration \"ABCDEFGHIJKLMNOP\" is longer than its 15 characters")});
    EXPECT_EQ(Count(QStringLiteral("SELECT count(*) FROM \"Invoice Header\" WHERE INVOICE_ID = '#TI5' AND \"Invs Posted\" = 0")), 1);
}

TEST_P(SunAccountsTest, WithoutADaySheetOnlyTheHeaderIsSent)
{
    // With the three flags at -1 the sheet counts as done. The export still writes and mails a
    // file with the header line, and it creates no error file.
    Sql(QStringLiteral("UPDATE \"Banking Header\" SET \"Cash Cust Invs Posted\" = -1, \"Acc Cust Invs Posted\" = -1, "
                       "payments_posted = -1 WHERE \"Banking Sheet Ref\" = 'T100'"));
    TClockedSunAccounts accounts;
    const QString file = Export(accounts);
    EXPECT_EQ(ReadLines(file), QStringList{QStringLiteral("VERSION                         510")});
    EXPECT_FALSE(QFile::exists(accounts.ErrorFileName()));
    if (GetParam() == TSqlBackend::SQLite)
        EXPECT_EQ(Mails().size(), 1);
}

TEST_P(SunAccountsTest, WithMarkingOffNothingIsFlagged)
{
    // The file has as many lines as with marking on; the difference is in the database, where
    // invoice, payments and sheet keep their flags and the sheet gets no file name. A repeated
    // export would therefore find the same items again.
    SetMarkAsPosted(false);
    TClockedSunAccounts accounts;
    EXPECT_EQ(ReadLines(Export(accounts)).size(), 9);
    EXPECT_EQ(Count(QStringLiteral("SELECT count(*) FROM \"Invoice Header\" WHERE \"Cash Sheet Id\" = 'T100' AND \"Invs Posted\" = 0")), 1);
    EXPECT_EQ(Count(QStringLiteral("SELECT count(*) FROM \"Payment\" WHERE \"Banking Sheet Ref\" = 'T100' AND \"Posted_to_Accounts\" = 0")), 2);
    EXPECT_EQ(Count(QStringLiteral("SELECT count(*) FROM \"Banking Header\" WHERE \"Banking Sheet Ref\" = 'T100' "
                                   "AND payments_posted = 0 AND EXPORT_FILE_NAME IS NULL")),
              1);
}

TEST_P(SunAccountsTest, ARefusedSaveLeavesNothingPostedAndSendsNothing)
{
    if (GetParam() != TSqlBackend::SQLite)
        GTEST_SKIP() << "the refusal is a SQLite trigger";
    // The trigger rejects the update of the sheet. The invoice and payments must end up unflagged
    // too, so the updates have to stand or fall together, and mailing has to wait until they are
    // saved.
    Sql(QStringLiteral("CREATE TRIGGER refuse_sheet BEFORE UPDATE ON \"Banking Header\" BEGIN SELECT RAISE(ABORT, 'refused'); END"));
    TClockedSunAccounts accounts;
    EXPECT_THROW(Export(accounts), Exception);
    EXPECT_EQ(Count(QStringLiteral("SELECT count(*) FROM \"Invoice Header\" WHERE \"Cash Sheet Id\" = 'T100' AND \"Invs Posted\" = -1")), 0);
    EXPECT_EQ(Count(QStringLiteral("SELECT count(*) FROM \"Payment\" WHERE \"Banking Sheet Ref\" = 'T100' AND \"Posted_to_Accounts\" = -1")), 0);
    EXPECT_TRUE(Mails().isEmpty());
}

TEST_P(SunAccountsTest, EachPaymentTypeTakesItsAccountsByMethod)
{
    // Flagging the invoice takes it out of the export, which leaves the header and the two lines
    // of one payment.
    Sql(QStringLiteral("UPDATE \"Invoice Header\" SET \"Invs Posted\" = -1 WHERE INVOICE_ID = '#TI1'"));
    struct TCase
    {
        QString Type, Method, Journal, First, Second;
    };
    // Each line as account, side and the other line's account.
    const QList<TCase> cases = {
        {"Payment", "CHEQUE", "CSREB", "B1200 D I1100", "I1100 C B1200"},
        {"Refund", "CASH", "CSREB", "B1200 C I1100", "I1100 D B1200"},
        {"Refund", "AMEX", "CSREA", "C1210 C I1100", "I1100 D C1210"},
        {"Deposit", "CHEQUE", "CSDPB", "B1200 D D2300", "D2300 C B1200"},
        {"RefDep", "CASH", "CSDRB", "D2300 D B1200", "B1200 C D2300"},
        {"RefDep", "VISA", "CSDRA", "D2300 D C1210", "C1210 C D2300"},
    };
    // Takes the account, the last character of the amount, which is its side, and the account in
    // Other at 416. A cheque payment gives "B1200 D I1100": cash and cheque use B1200, cards
    // C1210, and deposits have D2300 in place of I1100.
    const auto summary = [](const QString& ALine) {
        return ALine.left(15).trimmed() + u' ' + ALine.mid(47, 19).trimmed().right(1) + u' ' + ALine.mid(416, 15).trimmed();
    };
    for (const TCase& c : cases) {
        Sql(QStringLiteral("DELETE FROM \"Payment\" WHERE \"Banking Sheet Ref\" = 'T100'"));
        Sql(QStringLiteral("UPDATE \"Banking Header\" SET payments_posted = 0 WHERE \"Banking Sheet Ref\" = 'T100'"));
        Payment(QStringLiteral("#TP9"), c.Type, c.Method, Currency(12.5));
        TClockedSunAccounts accounts;
        const QStringList lines = ReadLines(Export(accounts));
        ASSERT_EQ(lines.size(), 3) << c.Type.toStdString() << ' ' << c.Method.toStdString();
        EXPECT_EQ(lines[1].mid(67, 5).trimmed(), c.Journal) << c.Type.toStdString() << ' ' << c.Method.toStdString();
        EXPECT_EQ(summary(lines[1]), c.First) << c.Type.toStdString() << ' ' << c.Method.toStdString();
        EXPECT_EQ(summary(lines[2]), c.Second) << c.Type.toStdString() << ' ' << c.Method.toStdString();
        EXPECT_EQ(lines[1].mid(47, 19).trimmed().chopped(1), QStringLiteral("12.50"));
    }
}

TEST_P(SunAccountsTest, WithoutAPeriodForTheDateNothingIsWritten)
{
    // No period at all: each item says so and none is written or flagged.
    Sql(QStringLiteral("DELETE FROM ACCOUNTING_PERIOD"));
    {
        TClockedSunAccounts accounts;
        EXPECT_EQ(ReadLines(Export(accounts)).size(), 1);
        EXPECT_EQ(ReadLines(accounts.ErrorFileName()),
                  QStringList(3, QStringLiteral("Cannot find Accounting Period for date 13/12/2026")));
    }
    EXPECT_EQ(Count(QStringLiteral("SELECT count(*) FROM \"Invoice Header\" WHERE INVOICE_ID = '#TI1' AND \"Invs Posted\" = 0")), 1);
    // A period name wider than its field.
    Sql(QStringLiteral("INSERT INTO ACCOUNTING_PERIOD (ACCOUNTING_PERIOD_ID, ACCOUNTING_PERIOD_NAME, ACCOUNTING_PERIOD_STARTS) "
                       "VALUES ('p-long', '20260120', 46357)"));
    TClockedSunAccounts accounts;
    // 46357 is 1 December 2026, so this period covers the 13th, but its name has 8 characters for
    // a field of 7. In the check below value(0) gives an empty string if no error was logged,
    // where an index would run past the end.
    EXPECT_EQ(ReadLines(Export(accounts)).size(), 1);
    EXPECT_EQ(ReadLines(accounts.ErrorFileName()).value(0),
              QStringLiteral("Invoice No T/1, accounting period \"20260120\" is longer than its 7 characters"));
}

TEST_P(SunAccountsTest, TheSiteListNamesTheFiles)
{
    // Quotes go and each site gets a trailing underscore. In '../x' the two dots and the slash
    // become underscores too, so the prefix can't point to another folder.
    EXPECT_EQ(TSunAccounts::FilePrefix(QStringLiteral("'01'")), QStringLiteral("01_"));
    EXPECT_EQ(TSunAccounts::FilePrefix(QStringLiteral("'01','02'")), QStringLiteral("01_02_"));
    EXPECT_EQ(TSunAccounts::FilePrefix(QStringLiteral("'../x'")), QStringLiteral("___x_"));
    EXPECT_EQ(TSunAccounts::AmountWithSide(Currency(1234.5), u'D'), QStringLiteral("1234.50D"));
    // The sign is dropped, leaving the side letter to tell the direction, and the half cent rounds
    // up: 0.005 becomes 0.01.
    EXPECT_EQ(TSunAccounts::AmountWithSide(Currency(-0.005), u'C'), QStringLiteral("0.01C"));
}

TEST_P(SunAccountsTest, OneEventPerVATNumber)
{
    // Puts STH on the same number as site 01 in "Modem No", which is the value the events are
    // grouped by; HQ has a different one and gets its own event.
    Sql(QStringLiteral("UPDATE \"Site Details\" SET \"Modem No\" = 'GB 999' WHERE \"Site ID\" = 'STH'"));
    const int before = Count(QStringLiteral("SELECT count(*) FROM evt_event WHERE event_type = 22000"));
    TSunAccounts::QueueDaySheetExports();
    const auto rows = SelectRows(QStringLiteral("SELECT event_data FROM evt_event WHERE event_type = 22000 ORDER BY event_data"));
    ASSERT_EQ(rows.size() - before, 2);
    QStringList data;
    for (const auto& row : rows)
        data << row[0].toString();
    // The event data is the quoted site list in the form ExportDaySheets takes, one list per
    // event.
    EXPECT_EQ(data, (QStringList{QStringLiteral("'01','STH'"), QStringLiteral("'HQ'")}));
}

INSTANTIATE_TEST_SUITE_P(Backends, SunAccountsTest, testing::Values(TSqlBackend::SQLite, TSqlBackend::PostgreSQL),
                         [](const testing::TestParamInfo<TSqlBackend>& AInfo) {
                             return AInfo.param == TSqlBackend::SQLite ? std::string("SQLite")
                                                                       : std::string("PostgreSQL");
                         });

// The day sheets window offers the export only while the accounts journal is enabled.
class SunAccountsWindowTest : public PostingTest
{
protected:
    const QMetaObject* ApplicationClass() const override
    {
        // The window runs at site HQ, so the sheets it exports are that site's and the file name
        // starts with HQ.
        return TTestApplication::Class({.SiteID = QStringLiteral("HQ")});
    }
};

TEST_F(SunAccountsWindowTest, TheExportButtonFollowsTheSettingAndAsksForAFolder)
{
    TScriptedDialogPresenter presenter;
    TDialogPresenterScope scope(presenter);
    QuorvelConfigManager()->EmailConfigGroup()->DefaultFromEmailAddressSetting.Set(QStringLiteral("desk@hire.example"));
    TSunAccountsDaySheetExport exporter;
    // The registration hands out a plain pointer to the local exporter. Being declared after it,
    // the registration is destroyed first, so the pointer isn't offered once the object is gone.
    const TRegistration registration = TUIManagerRegistry::Register<IDaySheetExport>([&] { return &exporter; });
    for (const bool enabled : {false, true}) {
        Sql(QStringLiteral("DELETE FROM configuration WHERE configuration_name = 'SUN_ACCOUNTS_ENABLED'"));
        Sql(QStringLiteral("INSERT INTO configuration (configuration_name, configuration_value) VALUES ('SUN_ACCOUNTS_ENABLED', ?)"),
            {enabled ? QStringLiteral("True") : QStringLiteral("False")});
        TdmDaySheets daySheets;
        TfrmDaySheets window(&daySheets);
        window.FormShow();
        // isHidden reports the button's own state; isVisible would also depend on the window being
        // shown, which happens further down.
        EXPECT_EQ(!window.btnExportDaySheets->isHidden(), enabled);
        if (!enabled)
            continue;
        window.dtSearchFromDate->setDate(QDate(2026, 12, 1));
        window.btnRefreshClick();
        window.resize(1000, 520);
        window.show();
        QCoreApplication::processEvents();
        window.grab().save(QStringLiteral("/tmp/s25g/day-sheets.png"));
        const QString folder = Folder(QStringLiteral("chosen"));
        QDir().mkpath(folder);
        presenter.OnFile = [&](const TFileDialogRequest& ARequest) {
            EXPECT_TRUE(ARequest.Folder);
            return folder;
        };
        window.btnExportDaySheets->click();
        ASSERT_EQ(presenter.FileRequests.size(), 1);
        EXPECT_EQ(presenter.FileRequests[0].Title, QStringLiteral("Select a directory to save files to ..."));
        ASSERT_FALSE(presenter.Messages.isEmpty());
        EXPECT_EQ(presenter.Messages.last().Text, QStringLiteral("Completed"));
        // The head office's sheets went into the chosen folder.
        EXPECT_EQ(QDir(folder).entryList({QStringLiteral("*.txt")}, QDir::Files), QStringList{QStringLiteral("HQ_1.txt")})
            << "the demonstration sheets export without an error file";
        // Three sheets of the site must be fully flagged, not merely written to the file: both
        // invoice sides, the payments and the posting date.
        EXPECT_EQ(Count(QStringLiteral("SELECT count(*) FROM \"Banking Header\" WHERE \"Site ID\" = 'HQ' AND "
                                       "\"Cash Cust Invs Posted\" = -1 AND \"Acc Cust Invs Posted\" = -1 AND "
                                       "payments_posted = -1 AND \"Posted To Acc Date\" IS NOT NULL")),
                  3);
    }
}

} // namespace
