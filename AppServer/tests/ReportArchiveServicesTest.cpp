#include "ServerFixture.h"
#include "ServerStatements.h"

#include "memtable/Field.h"
#include "middleware/mwClientQuery.h"

namespace {

class ReportArchiveServicesTest : public ServerTest
{
protected:
    void SetUp() override
    {
        ServerTest::SetUp();
        if (IsSkipped())
            return;
        m_client = NewClient();
        Exec(
            QStringLiteral("insert into \"Invoice Header\" (INVOICE_ID, \"InvoiceNo\", \"Type\", \"ClientNo\", "
                           "\"Site_ID\", \"InvoiceDate\", "
                           "\"NetTotal\", \"VATAmount\", \"GrossTotal\") values ('I(1)', 'INV9', 3, 'C1', 'HQ', 45000, "
                           "100, 20, 120)"));
        Exec(
            QStringLiteral("insert into \"Invoice Item\" (\"InvoiceItem\", \"InvoiceNo\", \"Item_Ref\", "
                           "\"Description\", \"NoOfItems\", "
                           "\"NetTotal\", \"VatAmount\", \"GrossTotal\") values ('L1', 'I(1)', 'RENT', 'Rental (3 "
                           "days)', 1, 100, 20, 120)"));
    }
    void Exec(const QString& sql) { ExecOnServer(m_client->Client, sql); }
    QString Value(const QString& sql) { return ValueOnServer(m_client->Client, sql); }
    QVariant Call(const QString& service, const QVariantList& args)
    {
        return m_client->Client.Request(service, QString(), QString(), args);
    }
    QVariantList Generate(const char* AKeyField, const char* AId, const char* AReport)
    {
        return Call(QStringLiteral("TQuorvelReportGenerationService"),
                    {QLatin1String(AKeyField), QLatin1String(AId), QLatin1String(AReport), true, false,
                     QStringLiteral("ExportFile.pdf")})
            .toList();
    }
    QString Stored(const char* AWhere = "1 = 1")
    {
        return Value(QStringLiteral("select count(*) from REPORT_ARCHIVE where %1").arg(QLatin1String(AWhere)));
    }

    std::unique_ptr<TTestClient> m_client;
};

TEST_P(ReportArchiveServicesTest, AnInvoiceIsRenderedAndStoredOncePerReport)
{
    const struct
    {
        const char* Case;
        const char* KeyField;
        const char* Id;
        const char* Report;
        const char* Message; // empty: rendered
        const char* Stored;  // copies stored afterwards
    } cases[] = {
        {"first copy", "RELATED_ITEM_ID", "I(1)", "invoice\\original.fr3", "", "1"},
        {"made again, it replaces the old", "RELATED_ITEM_ID", "I(1)", "invoice\\original.fr3", "", "1"},
        {"another report of the invoice", "RELATED_ITEM_ID", "I(1)", "invoice\\copy.fr3", "", "2"},
        {"no such invoice", "RELATED_ITEM_ID", "NOSUCH", "invoice\\original.fr3", "Unable to find invoice \"NOSUCH\"",
         "2"},
        {"another key field", "BOOKING_NO", "I(1)", "invoice\\original.fr3", "Unknown report key \"BOOKING_NO\"", "2"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Case);
        const QVariantList reply = Generate(c.KeyField, c.Id, c.Report);
        ASSERT_EQ(reply.size(), 2);
        EXPECT_EQ(reply[0].toString(), QLatin1String(c.Message));
        const QByteArray pdf = reply[1].toByteArray();
        if (*c.Message == 0) {
            EXPECT_TRUE(pdf.startsWith("%PDF-1.4")) << pdf.left(20).constData();
            EXPECT_TRUE(pdf.trimmed().endsWith("%%EOF"));
            EXPECT_TRUE(pdf.contains("(Invoice INV9)"));
            EXPECT_TRUE(pdf.contains("Rental \\(3 days\\)")) << "brackets of the text are escaped";
            EXPECT_TRUE(pdf.contains("120.00"));
        } else {
            EXPECT_TRUE(pdf.isEmpty());
        }
        EXPECT_EQ(Stored(), QLatin1String(c.Stored));
    }
    EXPECT_EQ(Value(QStringLiteral("select FILE_NAME from REPORT_ARCHIVE where REPORT_TYPE = 'invoice\\original.fr3'")),
              QStringLiteral("ExportFile.pdf"));
}

TEST_P(ReportArchiveServicesTest, DeletingRemovesTheNamedCopiesOnlyAndRefusesMalformedPairs)
{
    Generate("RELATED_ITEM_ID", "I(1)", "invoice\\original.fr3");
    Generate("RELATED_ITEM_ID", "I(1)", "invoice\\copy.fr3");
    Generate("RELATED_ITEM_ID", "I(1)", "invoice\\other.fr3");
    const QString deleteService = QStringLiteral("DELETE_REPORT_BY_RELATED_ITEM_ID_AND_TYPE_SERVICE");
    const QVariantList malformed{
        QVariant(QVariantList{QStringLiteral("I(1)"), QStringLiteral("invoice\\original.fr3")}),
        QVariant(QVariantList{QStringLiteral("I(1)")})};
    EXPECT_EQ(Call(deleteService, {QVariant(malformed)}).toInt(), 1);
    EXPECT_EQ(Stored(), QStringLiteral("3")) << "a refused list deletes nothing";
    const QVariantList pairs{QVariant(QVariantList{QStringLiteral("I(1)"), QStringLiteral("invoice\\original.fr3")}),
                             QVariant(QVariantList{QStringLiteral("I(1)"), QStringLiteral("invoice\\copy.fr3")}),
                             QVariant(QVariantList{QStringLiteral("I(2)"), QStringLiteral("invoice\\other.fr3")})};
    EXPECT_EQ(Call(deleteService, {QVariant(pairs)}).toInt(), 0);
    EXPECT_EQ(Stored(), QStringLiteral("1"));
    EXPECT_EQ(Stored("REPORT_TYPE = 'invoice\\other.fr3'"), QStringLiteral("1"));
}

INSTANTIATE_TEST_SUITE_P(Backends, ReportArchiveServicesTest,
                         testing::Values(TSqlBackend::SQLite, TSqlBackend::PostgreSQL), BackendName);

} // namespace
