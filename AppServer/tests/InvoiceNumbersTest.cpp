/*
 * Checks how the server hands out invoice and rental numbers per site, on SQLite and on
 * PostgreSQL. Numbers are drawn in three ways: by asking for the next one, by finalising a
 * booking, and by a save whose statements include the numbering step. Each draw moves the series
 * on, so the expected numbers depend on the order of calls within a test. Helpers that write
 * through m_server store rows behind the series' back, to show that it passes over them and that
 * the unique index guards them.
 */
#include "InvoiceServerFixture.h"
#include "ServerStatements.h"

#include "middleware/mwExceptions.h"
#include "vcl/Exceptions.h"

#include <QMutex>
#include <QMutexLocker>
#include <QScopeGuard>
#include <QSqlError>
#include <QSqlQuery>

namespace {

// Global because Qt takes a plain function as message handler, which can capture nothing.
QStringList g_warnings;
// Qt calls the handler on whichever thread logs, so appending is done under this lock.
QMutex g_warningsMutex;

// While installed it replaces the usual output: warnings are collected, and other messages are
// dropped without being printed.
void keepWarning(QtMsgType AType, const QMessageLogContext&, const QString& AText)
{
    if (AType != QtWarningMsg)
        return;
    QMutexLocker lock(&g_warningsMutex);
    g_warnings << AText;
}

class InvoiceNumbersTest : public InvoiceServerTest
{
protected:
    // Each call uses up a number of the site's series, so a test cannot call it merely to look.
    QString Next(const QString& site, const QString& function = QStringLiteral("GET_NEXT_INVOICE_NUMBER"))
    {
        return m_client->Client.Request(QStringLiteral("BOOKINGSERVICE"), QString(), function, {site}).toString();
    }
    // Writes the header directly, with the number given, so the series learns of it only by
    // looking at the stored rows. A refused insert throws and ends the test.
    void AddInvoice(const QString& id, const QString& number, int type, const QString& site)
    {
        RunOnServer(*m_server,
                    QStringLiteral("insert into \"Invoice Header\" (INVOICE_ID, \"InvoiceNo\", \"Type\", \"Site_ID\") "
                                   "values (?, ?, ?, ?)"),
                    {id, number, type, site});
    }
    // A statement that cannot be prepared (PostgreSQL prepares no DDL), run as it stands.
    void Ddl(const QString& sql)
    {
        const QString name = NewConnectionName();
        // Declared before db and q, so it runs after both are destroyed; Qt wants no handle or
        // query left on a connection that is being removed.
        const auto close = qScopeGuard([&name] { TServerDatabase::Close(name); });
        QSqlDatabase db = m_server->Database().Open(name);
        QSqlQuery q(db);
        // A failed ASSERT returns from Ddl alone; the calling test is marked as failed but carries
        // on.
        ASSERT_TRUE(q.exec(sql)) << qPrintable(q.lastError().text());
    }
    // Any standard exception counts as a refusal, whatever its reason, so the caller has to pass a
    // statement that can fail in one way only.
    bool Refused(const QString& sql, const QVariantList& values)
    {
        try {
            RunOnServer(*m_server, sql, values);
        } catch (const std::exception&) {
            return true;
        }
        return false;
    }
};

// The demonstration invoices of HQ carry 1001, 1002 and 2001 (and 2001/1, 2001/2).
TEST_P(InvoiceNumbersTest, ASeriesStartsAboveTheSitesHighestNumberAndPassesOverNumbersItHas)
{
    // The highest plain number of HQ is 2001, so its first draw gives 2002.
    EXPECT_EQ(Next(QStringLiteral("HQ")), QStringLiteral("2002"));
    // Stored meanwhile, by hand or by an older server: passed over.
    AddInvoice(QStringLiteral("#M1"), QStringLiteral("2003"), 10, QStringLiteral("HQ"));
    AddInvoice(QStringLiteral("#M2"), QStringLiteral("2004"), 11, QStringLiteral("HQ"));
    // The series would go on with 2003, but 2003 and 2004 are stored by now, under two different
    // types. Both are passed over, whatever their type.
    EXPECT_EQ(Next(QStringLiteral("HQ")), QStringLiteral("2005"));

    struct TCase
    {
        const char* Site;
        QStringList Stored; // numbers stored before the site's first draw
        const char* First;
    };
    // STH shows that numbers are compared by value: 17 is above 9 and gives 18, where a comparison
    // as text would put 9 first and give 10. For WEB only 3 consists of digits alone, so 40/2, X99
    // and -5 are ignored and the draw gives 4.
    const TCase cases[] = {
        {"NTH", {}, "1"}, // HQ's numbers are HQ's
        {"STH", {QStringLiteral("17"), QStringLiteral("9")}, "18"},
        {"WEB",
         {QStringLiteral("40/2"), QStringLiteral("X99"), QStringLiteral("-5"), QStringLiteral("3")},
         "4"}, // numbers alone count
    };
    // Runs on across the cases, so that each stored invoice gets an id of its own.
    int n = 0;
    for (const TCase& c : cases) {
        for (const QString& number : c.Stored)
            AddInvoice(QStringLiteral("#S%1").arg(++n), number, 3, QString::fromLatin1(c.Site));
        EXPECT_EQ(Next(QString::fromLatin1(c.Site)), QString::fromLatin1(c.First)) << c.Site;
    }
}

// A final invoice whose save fails gives its number back: the next one takes it, no gap.
TEST_P(InvoiceNumbersTest, ARefusedSaveGivesItsNumberBack)
{
    // InvoiceSite selects the series, and the empty FINAL_INVOICE_NO leaves the booking still to
    // be numbered. The charge line added next gives the invoice a line to write.
    Exec(QStringLiteral(
        "insert into \"Booking\" (\"Booking No\", \"Status\", \"Client No\", \"InvoiceSite\", FINAL_INVOICE_NO) "
        "values ('B1', 'FINALISED', 'C1', 'HQ', '')"));
    Exec(
        QStringLiteral("insert into CHRGLINE (Charge_Line_Rec_ID, Booking_No, Line_No, Item_Ref, Net, VAT) values "
                       "('L1', 'B1', 1, 'RENT', 100, 20)"));
    // Of the reply the test reads item 0, whether it worked, and item 2, the invoice number.
    const auto finalise = [&] {
        return m_client->Client
            .Request(QStringLiteral("SVC_BKINVMAN"), QString(), QStringLiteral("CreateFinalBookingInvoice"),
                     {QStringLiteral("B1"), QString()})
            .toList();
    };
    // The invoice's lines cannot be written: the save is refused after the number was drawn.
    Ddl(QStringLiteral("ALTER TABLE \"Invoice Item\" RENAME TO invoice_item_away"));
    EXPECT_THROW(finalise(), EMWServerError);
    // The table must have its name back before the second attempt. The count of 0 that follows
    // shows that the failed attempt left no header either.
    Ddl(QStringLiteral("ALTER TABLE invoice_item_away RENAME TO \"Invoice Item\""));
    EXPECT_EQ(Value(QStringLiteral("select count(*) from \"Invoice Header\" where \"BookingNo\" = 'B1'")),
              QStringLiteral("0"));

    // The same call now succeeds with 2002, the number drawn and returned by the failed one. The
    // next draw gives 2003, so this time the number stays used.
    const QVariantList reply = finalise();
    EXPECT_TRUE(reply.value(0).toBool());
    EXPECT_EQ(reply.value(2).toString(), QStringLiteral("2002"));
    EXPECT_EQ(Next(QStringLiteral("HQ")), QStringLiteral("2003"));
}

// A site's rental agreements: the series starts above the highest "Rental No" of the
// bookings it invoices and passes over one stored meanwhile.
TEST_P(InvoiceNumbersTest, TheRentalSeriesStartsAboveTheSitesStoredAgreementsAndPassesOverThem)
{
    // Goes through the same Next helper, with another function name.
    const QString ra = QStringLiteral("GET_NEXT_RA_NUMBER");
    int n = 0;
    // Numbers the bookings RB1, RB2 and so on; both values are spliced in as literals and must
    // hold no quote.
    auto addBooking = [&](const char* ARentalNo, const char* ASite) {
        Exec(QStringLiteral(
                 "insert into \"Booking\" (\"Booking No\", \"Rental No\", \"InvoiceSite\") values ('RB%1', '%2', '%3')")
                 .arg(++n)
                 .arg(QLatin1String(ARentalNo), QLatin1String(ASite)));
    };
    addBooking("1001", "HQ");
    addBooking("2001", "HQ");
    addBooking("RA9999", "HQ"); // numbers alone count
    addBooking("7000", "NTH");  // another site's
    // HQ has 1001 and 2001 as plain numbers, so the series starts at 2002. The 2003 stored after
    // that draw is then passed over, and the next one is 2004.
    EXPECT_EQ(Next(QStringLiteral("HQ"), ra), QStringLiteral("2002"));
    addBooking("2003", "HQ");
    EXPECT_EQ(Next(QStringLiteral("HQ"), ra), QStringLiteral("2004"));
    // STH has no agreement stored and starts at 1, while NTH goes on from its own 7000.
    EXPECT_EQ(Next(QStringLiteral("STH"), ra), QStringLiteral("1"));
    EXPECT_EQ(Next(QStringLiteral("NTH"), ra), QStringLiteral("7001"));
}

// A save that stores an invoice without a number draws it inside its own transaction, with
// the booking's final invoice number; a save refused after the draw gives the number back.
TEST_P(InvoiceNumbersTest, TheSaveOfAnInvoiceDrawsItsNumberAndARefusedSaveLeavesNoGap)
{
    // The bookings differ in what they hold as final number: B1 and B4 an empty text, B2 a null
    // and B3 the number F9. Empty and null both count as not yet numbered.
    Exec(
        QStringLiteral("insert into \"Booking\" (\"Booking No\", \"InvoiceSite\", FINAL_INVOICE_NO) values "
                       "('B1', 'HQ', ''), ('B2', 'HQ', NULL), ('B3', 'HQ', 'F9'), ('B4', 'HQ', '')"));
    // Packs one statement of a save. Names and values are parallel lists, so the first value
    // belongs to the first name.
    auto statement = [](const QString& sql, const QVariantList& names, const QVariantList& values) {
        return QVariant(QVariantList{1, sql, QVariant(names), QVariant(values)});
    };
    // An empty number makes a header that still has to be numbered by the statement after it.
    auto header = [&](const QString& id, const QString& number, const QString& booking) {
        return statement(
            QStringLiteral(
                "insert into \"Invoice Header\" (INVOICE_ID, \"InvoiceNo\", \"Type\", \"Site_ID\", \"BookingNo\") "
                "values (:id, :no, 3, 'HQ', :b)"),
            {QStringLiteral("id"), QStringLiteral("no"), QStringLiteral("b")}, {id, number, booking});
    };
    // Has to follow the header in the same save, because it looks the invoice up by its id. The
    // source letter selects the series: S the invoices, R the rentals, and X draws nothing. SQLite
    // has no stored procedures, so there the server has to carry this statement out itself.
    auto numbering = [&](const QString& id, const QString& source, const QString& booking) {
        return statement(QStringLiteral("EXECUTE PROCEDURE assign_invoice_number(:id, :source, :booking)"),
                         {QStringLiteral("id"), QStringLiteral("source"), QStringLiteral("booking")},
                         {id, source, booking});
    };
    // Sends all items in one request, which the server applies as a whole or not at all. The
    // result is the refusal's text, or empty when the save went through.
    auto save = [&](const QVariantList& items) {
        return Refusal([&] {
            m_client->Client.Request(QStringLiteral("KBMMW_QUERY"), QStringLiteral("kbmMW_1.0"),
                                     QStringLiteral("RESOLVE"), items);
        });
    };
    auto number = [&](const QString& id) {
        return Value(QStringLiteral("select \"InvoiceNo\" from \"Invoice Header\" where INVOICE_ID = '%1'").arg(id));
    };
    auto finalOf = [&](const QString& booking) {
        return Value(
            QStringLiteral("select FINAL_INVOICE_NO from \"Booking\" where \"Booking No\" = '%1'").arg(booking));
    };

    // The header goes in without a number; the numbering gives 2002 to it and to its booking B1.
    EXPECT_EQ(save({header(QStringLiteral("#N1"), QString(), QStringLiteral("B1")),
                    numbering(QStringLiteral("#N1"), QStringLiteral("S"), QStringLiteral("B1"))}),
              QString());
    EXPECT_EQ(number(QStringLiteral("#N1")), QStringLiteral("2002"));
    EXPECT_EQ(finalOf(QStringLiteral("B1")), QStringLiteral("2002"));

    // The line does not fit its column: the whole save is refused after the number was drawn.
    const QVariant badLine = statement(
        QStringLiteral(
            "insert into \"Invoice Item\" (\"InvoiceItem\", \"InvoiceNo\", \"Item_Ref\") values (:k, :i, :r)"),
        {QStringLiteral("k"), QStringLiteral("i"), QStringLiteral("r")},
        {QStringLiteral("L1"), QStringLiteral("#N2"), QStringLiteral("AN ITEM REF TOO LONG TO FIT")});
    // The bad line comes last, so header and numbering have already run when it fails. The message
    // must name the column on both databases, though SQLite does not enforce declared text lengths
    // by itself.
    EXPECT_TRUE(save({header(QStringLiteral("#N2"), QString(), QStringLiteral("B2")),
                      numbering(QStringLiteral("#N2"), QStringLiteral("S"), QStringLiteral("B2")), badLine})
                    .contains(QStringLiteral("Item_Ref")));
    EXPECT_EQ(number(QStringLiteral("#N2")), QStringLiteral("<none>"));
    EXPECT_EQ(finalOf(QStringLiteral("B2")), QStringLiteral("<null>"));
    // A new invoice for the same booking gets 2003, the number drawn for #N2.
    EXPECT_EQ(save({header(QStringLiteral("#N3"), QString(), QStringLiteral("B2")),
                    numbering(QStringLiteral("#N3"), QStringLiteral("S"), QStringLiteral("B2"))}),
              QString());
    EXPECT_EQ(number(QStringLiteral("#N3")), QStringLiteral("2003")) << "the refused save's number came back";
    EXPECT_EQ(finalOf(QStringLiteral("B2")), QStringLiteral("2003"));

    struct TCase
    {
        const char* Case;
        const char* Id;
        const char* Stored; // the number the header is saved with
        const char* Source;
        const char* Booking;
        const char* Number; // stored afterwards
        // Null where the case has no booking to look at.
        const char* Final;  // the booking's FINAL_INVOICE_NO afterwards
    };
    // The order counts, since the cases share the series of HQ, which stands at 2003. K7 is taken
    // over without a draw, so the second case gets 2004. The rental series is separate and starts
    // at 1, and the letter X leaves the number empty.
    const TCase cases[] = {
        {"a numbered invoice keeps its number, which the booking takes", "#N4", "K7", "S", "B4", "K7", "K7"},
        {"a booking with a final invoice number keeps it", "#N5", "", "S", "B3", "2004", "F9"},
        {"the rental series", "#N6", "", "R", "", "1", nullptr},
        {"another letter draws none", "#N7", "", "X", "", "", nullptr},
    };
    for (const TCase& c : cases) {
        const QString id = QLatin1String(c.Id);
        const QString booking = QLatin1String(c.Booking);
        EXPECT_EQ(save({header(id, QLatin1String(c.Stored), booking), numbering(id, QLatin1String(c.Source), booking)}),
                  QString())
            << c.Case;
        EXPECT_EQ(number(id), QLatin1String(c.Number)) << c.Case;
        if (c.Final)
            EXPECT_EQ(finalOf(booking), QLatin1String(c.Final)) << c.Case;
    }
    // Numbering an invoice that is not stored is refused with its id in the message. The last
    // number drawn was 2004, so the 2005 that follows proves that this attempt used none up.
    EXPECT_TRUE(
        save({numbering(QStringLiteral("#GONE"), QStringLiteral("S"), QString())}).contains(QStringLiteral("#GONE")));
    EXPECT_EQ(Next(QStringLiteral("HQ")), QStringLiteral("2005")) << "nothing drawn for the invoice that is not there";
}

TEST_P(InvoiceNumbersTest, AnInvoiceNumberIsStoredOncePerSiteAndType)
{
    const QString insert = QStringLiteral(
        "insert into \"Invoice Header\" (INVOICE_ID, \"InvoiceNo\", \"Type\", \"Site_ID\") values (?, ?, ?, ?)");
    AddInvoice(QStringLiteral("#A"), QStringLiteral("777"), 3, QStringLiteral("HQ"));
    struct TCase
    {
        const char* Number;
        int Type;
        const char* Site;
        bool Refused;
    };
    // The first case repeats site, type and number of #A and is refused. Changing the type or the
    // site alone makes it acceptable, and the two rows with an empty number show that unnumbered
    // invoices may repeat.
    const TCase cases[] = {
        {"777", 3, "HQ", true}, {"777", 11, "HQ", false}, {"777", 3, "NTH", false},
        {"", 3, "HQ", false},   {"", 3, "HQ", false},
    };
    int n = 0;
    // Each row gets a fresh id, so a refusal comes from the number and not from a repeated
    // INVOICE_ID.
    for (const TCase& c : cases)
        EXPECT_EQ(Refused(insert, {QStringLiteral("#B%1").arg(++n), QString::fromLatin1(c.Number), c.Type,
                                   QString::fromLatin1(c.Site)}),
                  c.Refused)
            << c.Number << " " << c.Type << " " << c.Site;
}

// An older database that holds a number twice upgrades: the rows are named and kept, and
// the index is made once they are settled.
TEST_P(InvoiceNumbersTest, AnUpgradeNamesStoredDuplicatesAndKeepsThem)
{
    // With the index in place the second 777 below could not be stored.
    Ddl(QStringLiteral("DROP INDEX invoice_header_number"));
    ForgetSchemaFingerprint(*m_server);
    AddInvoice(QStringLiteral("#D1"), QStringLiteral("777"), 3, QStringLiteral("HQ"));
    AddInvoice(QStringLiteral("#D2"), QStringLiteral("777"), 3, QStringLiteral("HQ"));
    const QString insert = QStringLiteral(
        "insert into \"Invoice Header\" (INVOICE_ID, \"InvoiceNo\", \"Type\", \"Site_ID\") values (?, ?, ?, ?)");
    // Same site, type and number as the stored pair, kept for the end to find out whether the
    // index is there again.
    const QVariantList third{QStringLiteral("#D3"), QStringLiteral("777"), 3, QStringLiteral("HQ")};

    // The list is global and would otherwise still hold what an earlier run collected.
    g_warnings.clear();
    const QtMessageHandler previous = qInstallMessageHandler(keepWarning);
    std::unique_ptr<TAppServer> upgraded = NewServer();
    // EXPECT_NO_THROW catches what Init throws, so the previous handler is put back even when the
    // upgrade fails.
    EXPECT_NO_THROW(upgraded->Init());
    qInstallMessageHandler(previous);
    const QStringList named = g_warnings.filter(QStringLiteral("invoice_header_number"));
    // An ASSERT, because the next check reads named[0]. Other warnings are tolerated; exactly one
    // may mention the index.
    ASSERT_EQ(named.size(), 1) << qPrintable(g_warnings.join(u'\n'));
    // The warning gives site, type and number, then how many rows share them.
    EXPECT_TRUE(named[0].contains(QStringLiteral("HQ, 3, 777 (2 rows)"))) << qPrintable(named[0]);
    EXPECT_EQ(Value(QStringLiteral("select count(*) from \"Invoice Header\" where \"InvoiceNo\" = '777'")),
              QStringLiteral("2"));

    // Removing #D2 leaves one 777. The next server's Init can then make the index, and the third
    // row is refused.
    RunOnServer(*m_server, QStringLiteral("delete from \"Invoice Header\" where INVOICE_ID = '#D2'"));
    upgraded = NewServer();
    upgraded->Init();
    EXPECT_TRUE(Refused(insert, third)) << "settled, the index holds";
}

} // namespace

INSTANTIATE_TEST_SUITE_P(Backends, InvoiceNumbersTest, testing::Values(TSqlBackend::SQLite, TSqlBackend::PostgreSQL),
                         BackendName);
