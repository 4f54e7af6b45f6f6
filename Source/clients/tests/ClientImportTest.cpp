/*
 * Tests the import of clients from a CSV file, from parsing the text to the rows written in the
 * client and source tables. A test describes its rows as column and value pairs, the fixture turns
 * them into a file, and the importer loads, validates and then imports it. Validation reports into
 * a memo and writes no client, and one test goes through the import window to show that an invalid
 * file stops there. The queries leave out the fixture's own clients by their number or pick the
 * new ones by name or reference.
 */
#include "ClientTestSupport.h"

#include "Source/clients/UdmClientImport.h"
#include "Source/clients/UfrmClientImport.h"
#include "memtable/kbmMemTable.h"

#include <QFile>
#include <QPlainTextEdit>

// Kept in the global namespace beside QString, where GoogleTest's argument-dependent lookup finds
// it, so failures show the text itself.
inline void PrintTo(const QString& AText, std::ostream* AOut)
{
    *AOut << AText.toStdString();
}

namespace {

class ClientImportTest : public ClientFixture
{
protected:
    // A file of the header and one line per row of column=value pairs.
    QString CsvFile(const QList<QMap<QString, QString>>& ARows)
    {
        // The header and the cells below both follow ColumnNames, so a value always lands under
        // its own column whatever order the test names them in.
        QStringList lines{TdmClientImport::ColumnNames().join(u',')};
        for (const auto& row : ARows) {
            QStringList cells;
            for (const QString& column : TdmClientImport::ColumnNames()) {
                // A column the row does not mention gives an empty cell. The copy is needed
                // because replace changes the string in place; it doubles inner quotes, so A "B"
                // is written as "A ""B""".
                QString value = row.value(column);
                cells.append(u'"' + value.replace(u'"', QStringLiteral("\"\"")) + u'"');
            }
            lines.append(cells.join(u','));
        }
        const QString path = m_dir.filePath(QStringLiteral("clients.csv"));
        QFile f(path);
        // Truncation matters because the path is the same for each file of a test, and a shorter
        // second file would otherwise keep the tail of the first.
        f.open(QIODevice::WriteOnly | QIODevice::Truncate);
        f.write((lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n")).toLocal8Bit());
        // The file object is destroyed on return, which closes and flushes it before the caller
        // lets an importer open the path.
        return path;
    }
    using TRow = QMap<QString, QString>;
};

TEST_F(ClientImportTest, TheTemplateHoldsThe48ColumnsAndQuotedCellsReadBack)
{
    ASSERT_EQ(TdmClientImport::ColumnNames().size(), 48);
    const QString path = m_dir.filePath(QStringLiteral("empty.csv"));
    TdmClientImport::WriteTemplate(path);
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // The template is the header line alone, unquoted and ended by a carriage return and line
    // feed.
    EXPECT_EQ(QString::fromLocal8Bit(f.readAll()), TdmClientImport::ColumnNames().join(u',') + QStringLiteral("\r\n"));
    // The first line has four cells: a, then a quoted one whose comma and doubled quotes belong to
    // the text, then two empty ones. The line break inside quotes stays in its cell, both kinds of
    // line end close a row, and the final one does not open a third.
    const QList<QStringList> lines = TdmClientImport::ParseCsv(QStringLiteral("a,\"b, \"\"c\"\"\",,\r\n\"x\ny\",z\n"));
    ASSERT_EQ(lines.size(), 2);
    EXPECT_EQ(lines[0], (QStringList{QStringLiteral("a"), QStringLiteral("b, \"c\""), QString(), QString()}));
    EXPECT_EQ(lines[1], (QStringList{QStringLiteral("x\ny"), QStringLiteral("z")}));
}

TEST_F(ClientImportTest, RowsWithOneReferenceUpdateOneClientAndSourcesAreShared)
{
    // Rows one and two share a reference that differs only in case, row three has none, and row
    // four names a source that already exists. Four rows should therefore leave three clients.
    const QList<TRow> rows = {
        {{"client_ref", "EXT1"},
         {"client_status", "1"},
         {"client_type", "p"},
         {"client_name", "SMITH"},
         {"source_of_client", "FAIR"},
         {"client_forename", "JOHN"},
         {"sex", "m"},
         {"date_of_birth", "01/02/1980"},
         {"licence_no", "SMITH801020J99AB"},
         {"contact_address_town", "Northam"},
         {"licence_or_ho_address_town", "Southam"}},
        {{"client_ref", "ext1"},
         {"client_status", "0"},
         {"client_type", "P"},
         {"client_name", "SMITH-JONES"},
         {"source_of_client", "fair"},
         {"def_field_15", "from the second row"}},
        {{"client_status", "yes"}, {"client_type", "C"}, {"client_name", "ACME LTD"}, {"client_forename", "IGNORED"}},
        {{"client_ref", "EXT2"},
         {"client_status", "-1"},
         {"client_type", "C"},
         {"client_name", "BETA LTD"},
         {"source_of_client", "Web"}},
    };
    TdmClientImport import;
    import.LoadFromFile(CsvFile(rows));
    // Loading does not merge rows with the same reference; that happens when they are imported.
    ASSERT_EQ(import.mtClient()->RecordCount(), 4);
    QPlainTextEdit memo;
    ASSERT_TRUE(import.ValidateClients(nullptr, &memo)) << memo.toPlainText().toStdString();
    import.ImportClients(nullptr, &memo);

    // The second EXT1 row wins: name, status and the spelling of the reference are its own, and
    // its empty cells clear the forename and the towns of the first. A company takes no forename,
    // so IGNORED is not stored, and a row without a source gets IMPORT. Status yes and -1 are both
    // stored as -1.
    EXPECT_EQ(
        Rows(QStringLiteral(
            "select EXTERNAL_REF, \"Client Type\", \"Name\", \"Name2\", \"Sex\", \"ClientStatus\", \"Source Abrev\", "
            "\"Contact Town\", \"Town\", \"Employer Town\", \"DefField_Text_15\" from \"Client\" "
            "where \"Client No\" not like '#C10%' order by \"Name\"")),
        QStringLiteral("|C|ACME LTD|||-1|IMPORT||||;"
                       "EXT2|C|BETA LTD|||-1|src-3||||;"
                       "ext1|P|SMITH-JONES||MALE|0|FAIR||||from the second row"));
    // "FAIR" is new and serves the later "fair"; "Web" finds the existing source by its description.
    EXPECT_EQ(Rows(QStringLiteral(
                  "select \"SourcePKey\", \"Description\" from \"Source\" where \"SourcePKey\" in ('FAIR', 'IMPORT') "
                  "order by 1")),
              QStringLiteral("FAIR|FAIR;IMPORT|IMPORT"));
    // A row without a reference always makes a new client.
    TdmClientImport again;
    again.LoadFromFile(CsvFile({rows[2]}));
    again.ImportClients(nullptr, nullptr);
    EXPECT_EQ(Rows(QStringLiteral("select count(*) from \"Client\" where \"Name\" = 'ACME LTD'")), QStringLiteral("2"));
}

TEST_F(ClientImportTest, ASourceLongerThanItsKeyIsStoredInTheWidthsTheTablesHold)
{
    // The first two sources differ only in case; the third is a different text but agrees with
    // them in its first ten characters, TRADE SHOW.
    const QList<TRow> rows = {
        {{"client_ref", "EXT7"},
         {"client_type", "C"},
         {"client_name", "GAMMA LTD"},
         {"source_of_client", "TRADE SHOW NORTH"}},
        {{"client_ref", "EXT8"},
         {"client_type", "C"},
         {"client_name", "DELTA LTD"},
         {"source_of_client", "trade show north"}},
        {{"client_ref", "EXT9"},
         {"client_type", "C"},
         {"client_name", "OMEGA LTD"},
         {"source_of_client", "TRADE SHOW SOUTH"}},
    };
    TdmClientImport import;
    import.LoadFromFile(CsvFile(rows));
    QPlainTextEdit memo;
    ASSERT_TRUE(import.ValidateClients(nullptr, &memo)) << memo.toPlainText().toStdString();
    import.ImportClients(nullptr, &memo);
    // Both spellings find the one new source; a text that shares its first ten characters shares it too.
    EXPECT_EQ(Rows(QStringLiteral("select \"SourcePKey\", \"Source Abrev\", \"Description\" from \"Source\" "
                                  "where \"SourcePKey\" like 'TRADE%'")),
              QStringLiteral("TRADE SHOW|TRADE|TRADE SHOW NORTH"));
    // The underscore matches a single character, so the two conditions pick out EXT7, EXT8 and
    // EXT9. The clients hold the ten-character source key.
    EXPECT_EQ(Rows(QStringLiteral("select \"Name\", \"Source Abrev\" from \"Client\" where EXTERNAL_REF like 'EXT_' "
                                  "and EXTERNAL_REF > 'EXT6' order by 1")),
              QStringLiteral("DELTA LTD|TRADE SHOW;GAMMA LTD|TRADE SHOW;OMEGA LTD|TRADE SHOW"));
}

TEST_F(ClientImportTest, AnInvalidRowStopsTheImportBeforeAnyWrite)
{
    // The first row is valid on purpose: it must not be stored either when later rows fail.
    const QList<TRow> rows = {
        {{"client_ref", "OK1"}, {"client_type", "C"}, {"client_name", "GOOD LTD"}},
        {{"client_ref", "BAD1"},
         {"client_type", "X"},
         {"client_name", ""},
         {"account_no", "1234567890"},
         {"date_of_birth", "31/02/1980"}},
        {{"client_type", "P"}, {"client_name", QString(51, u'N')}, {"client_forename", QString(31, u'F')}},
    };
    TdmClientImport import;
    TfrmClientImport form(&import);
    form.LoadClients(CsvFile(rows));
    // Loading enables the import without judging the rows; the check comes when Import runs.
    EXPECT_TRUE(form.actImportClients->isEnabled());
    try {
        form.Import();
        // ADD_FAILURE records the failure without throwing, so the catch below cannot hide it.
        ADD_FAILURE() << "an invalid file was imported";
    } catch (const Exception& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("The selected file is invalid, please correct errors before import."));
    }
    // One line for each bad row, its errors joined by slashes, and no line for the good one. A row
    // is labelled by its reference or, lacking one, by its name, which is why the 51 letters N
    // appear in the last line.
    EXPECT_EQ(form.mmoResults->toPlainText(),
              QStringLiteral("Client BAD1 Empty client Name / Invalid Client Type: X / Account No. is too long: 10 / "
                             "Invalid Date of Birth : 31/02/1980\n"
                             "Client ")
                  + QString(51, u'N')
                  + QStringLiteral(" Client Name is too long: 51 / Client Forename is too long: 31"));
    EXPECT_EQ(Rows(QStringLiteral("select count(*) from \"Client\" where \"Client No\" not like '#C10%'")),
              QStringLiteral("0"));
}

TEST_F(ClientImportTest, OnlyAYesKindOfTextPutsAnImportedClientOnStop)
{
    // Stored is the value expected in the table. Letter case and surrounding spaces do not matter,
    // an empty cell counts as no, and other text is an error rather than a no; that includes 2,
    // although it is a number.
    const struct
    {
        const char* Text;
        const char* Stored; // nullptr: a row error
    } cases[] = {{"", "0"},       {"0", "0"},         {"no", "0"},    {"N", "0"},          {"False", "0"},
                 {"yes", "-1"},   {"Y", "-1"},        {"TRUE", "-1"}, {"1", "-1"},         {"-1", "-1"},
                 {" yes ", "-1"}, {"maybe", nullptr}, {"2", nullptr}, {"on stop", nullptr}};
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Text);
        // Each case needs its own reference, since a repeated one would update the client of an
        // earlier case instead of making a new one.
        const QString ref = QStringLiteral("STOP%1").arg(++n);
        TdmClientImport import;
        import.LoadFromFile(CsvFile(
            {{ {"client_ref", ref},
               {"client_status", QString::fromLatin1(c.Text)},
               {"client_type", "C"},
               { "client_name",
                 "STOP LTD" } }}));
        QPlainTextEdit memo;
        // The expected verdict follows from the table: a case with a stored value must validate,
        // one without must not.
        EXPECT_EQ(import.ValidateClients(nullptr, &memo), c.Stored != nullptr) << memo.toPlainText().toStdString();
        if (!c.Stored) {
            EXPECT_TRUE(
                memo.toPlainText().contains(QStringLiteral("Invalid Client Status : ") + QString::fromLatin1(c.Text)));
            // A refused row is not imported, so there is no client to look up.
            continue;
        }
        import.ImportClients(nullptr, nullptr);
        EXPECT_EQ(Rows(QStringLiteral("select \"ClientStatus\" from \"Client\" where EXTERNAL_REF = '%1'").arg(ref)),
                  QString::fromLatin1(c.Stored));
    }
}

} // namespace
