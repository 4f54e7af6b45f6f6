/*
 * Checks the vehicle search statement that the server keeps in its queries table. The text is
 * fetched by name, a where clause is put in before its order by, and the result is run through the
 * client on two backends. Set-up stores four vehicles at one site that differ in status and entry
 * date, so each condition picks a known subset. The rows come back as one string, which makes
 * their order part of the comparison.
 */
#include "ServerFixture.h"
#include "ServerStatements.h"

#include "memtable/Field.h"
#include "middleware/mwClientQuery.h"

namespace {

// The booking screens' vehicle search as the server holds it, with the conditions its criteria add.
class VehicleSearchQueryTest : public ServerTest
{
protected:
    void SetUp() override
    {
        ServerTest::SetUp();
        if (IsSkipped())
            return;
        m_client = NewClient();
        // Entry dates are day serials counted from 30 December 1899: 45000 falls in 2023 and 70000
        // in 2091, beyond the 2026 limit used below.
        const struct
        {
            const char* Code;
            const char* Plate;
            const char* Status;
            int EntryDate;
        } vehicles[] = {{"QS1", "QS READY", "READY", 45000},
                        {"QS2", "QS HIRE", "ON HIRE", 45000},
                        {"QS3", "QS OFF", "OFF_FLEET", 45000},
                        {"QS4", "QS LATER", "READY", 70000}};
        for (const auto& v : vehicles) {
            // The "R-" makes the registration differ from the plate, so a search that mixed up the
            // two columns would show. The statistics row below carries the same "R-" value, which
            // ties the status to the vehicle.
            ExecOnServer(m_client->Client,
                         QStringLiteral("insert into \"Vehicle\" (\"Vehicle Stock Code\", \"Registration No\", "
                                        "CURRENT_REG_NO, \"Current Site\", "
                                        "\"Group\", \"Make\", \"Model\", \"Entry Date\") values (:c, :r, :p, 'QSITE', "
                                        "'A', 'Corvan', 'Hatch', :e)"),
                         {QString::fromLatin1(v.Code), QStringLiteral("R-") + QString::fromLatin1(v.Plate),
                          QString::fromLatin1(v.Plate), v.EntryDate});
            ExecOnServer(
                m_client->Client,
                QStringLiteral("insert into \"Vehicle Stats\" (\"Registration No\", \"Status\") values (:r, :s)"),
                {QStringLiteral("R-") + QString::fromLatin1(v.Plate), QString::fromLatin1(v.Status)});
        }
    }
    QString Search(const QString& ACondition)
    {
        TMWClientQuery catalogue;
        catalogue.SetClient(&m_client->Client);
        catalogue.SetSQL(
            QStringLiteral("select query_str from queries where query_name = 'TBookVehicleSearch.VehicleSearch'"));
        catalogue.Open();
        QString sql = catalogue.Fields()[0]->AsString();
        // The last "order by" is taken, so one inside a subquery would not be hit. The match is
        // case-sensitive: the stored text must spell it in lower case.
        const int order = sql.lastIndexOf(QStringLiteral("order by"));
        sql.insert(order, QStringLiteral(" where (\"Current Site\" IN ('QSITE')) AND ") + ACondition + u' ');
        TMWClientQuery q;
        q.SetClient(&m_client->Client);
        q.SetSQL(sql);
        q.Open();
        QStringList rows;
        for (q.First(); !q.Eof(); q.Next())
            rows.append(QStringList{q.FieldByName(QStringLiteral("CURRENT_REG_NO"))->AsString(),
                                    q.FieldByName(QStringLiteral("Registration No"))->AsString(),
                                    q.FieldByName(QStringLiteral("Status"))->AsString(),
                                    q.FieldByName(QStringLiteral("Group"))->AsString()}
                            .join(u'|'));
        return rows.join(u';');
    }
    std::unique_ptr<TTestClient> m_client;
};

TEST_P(VehicleSearchQueryTest, TheStatusListAndTheEntryDateChooseTheVehiclesOfASite)
{
    QV_REQUIRE_DATABASE(*m_db);
    const struct
    {
        const char* Name;
        const char* Condition;
        const char* Rows;
    } cases[] = {
        {"available, entered by now",
         "(\"Status\" IN ('READY', 'RETURNED', 'AVAILABLE')) AND (\"Entry Date\" BETWEEN '12/30/1899 00:00:00' AND "
         "'12/16/2026 23:59:59')",
         "QS READY|R-QS READY|READY|A"},
        {"on fleet",
         "(\"Status\" IN ('READY', 'RETURNED', 'AVAILABLE', 'ON HIRE')) AND (\"Entry Date\" BETWEEN '12/30/1899 "
         "00:00:00' AND '12/16/2026 23:59:59')",
         "QS HIRE|R-QS HIRE|ON HIRE|A;QS READY|R-QS READY|READY|A"},
        {"off fleet, any entry date",
         "(\"Status\" IN ('OFF_FLEET')) AND (\"Entry Date\" BETWEEN '12/30/1899 00:00:00' AND '12/16/2125 23:59:59')",
         "QS OFF|R-QS OFF|OFF_FLEET|A"},
        {"a plate", "(\"CURRENT_REG_NO\" LIKE 'QS L%')", "QS LATER|R-QS LATER|READY|A"},
    };
    // QS LATER is READY but entered in 2091, so the first two conditions leave it out, and the
    // plate condition, which has no date, finds it. QS HIRE comes before QS READY although it was
    // inserted later, so the order is the statement's own.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        EXPECT_EQ(Search(QString::fromLatin1(c.Condition)), QString::fromLatin1(c.Rows));
    }
}

INSTANTIATE_TEST_SUITE_P(Backends, VehicleSearchQueryTest,
                         testing::Values(TSqlBackend::SQLite, TSqlBackend::PostgreSQL), BackendName);

} // namespace
