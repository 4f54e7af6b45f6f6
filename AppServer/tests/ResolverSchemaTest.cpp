/*
 * Saves rows from a client dataset through the resolver and checks that the database's own rules
 * decide what is stored. The catalogue is read into column lists, which tell the first test which
 * fields of each table a new row has to set and which defaults to look for afterwards. Each save
 * goes the same way: a query without rows is opened, a row is appended and posted in the client's
 * dataset, and only the resolver's call sends it to the server. Refusals are compared with whole
 * sentences, first through a running server and then by feeding raw backend texts to the function
 * that words them.
 */
#include "ServerFixture.h"

#include "AppServer/ConstraintMessage.h"
#include "AppServer/ServerDatabase.h"
#include "middleware/mwClientQuery.h"
#include "middleware/mwExceptions.h"

#include <QMap>
#include <QRegularExpression>

namespace {

// One column in terms that both backends can supply, so the tests need not ask which database they
// run on. RowId is the exception: only the SQLite branch of tablesOf sets it.
struct TColumn
{
    QString Name;
    QString Type;          // as the database declares it, lower case
    bool Required = false; // NOT NULL without a default
    bool HasDefault = false;
    bool Key = false;
    // A column declared with a default of NULL counts as having a default, yet it stays empty
    // after an insert, so the test must not expect a value in it.
    bool DefaultIsNull = false;
    bool RowId = false; // SQLite's INTEGER key, numbered by the database
    // Stays -1 when no width is known, and fill then uses its text uncut.
    int Length = -1;    // of a text column, when declared
};

// Every table of the database with its columns, read from the database's own catalogue.
QMap<QString, QList<TColumn>> tablesOf(TAppServer& server, TSqlBackend backend)
{
    QMap<QString, QList<TColumn>> tables;
    if (backend == TSqlBackend::SQLite) {
        const TResultSet rs = RunOnServer(
            server, QStringLiteral("select m.name, p.name, lower(p.type), p.\"notnull\", p.dflt_value, p.pk "
                                   "from sqlite_master m, pragma_table_info(m.name) p "
                                   "where m.type = 'table' and m.name not like 'sqlite%' order by m.name, p.cid"));
        for (const QVariantList& r : rs.Rows) {
            TColumn c;
            c.Name = r[1].toString();
            c.Type = r[2].toString();
            c.HasDefault = !r[4].isNull();
            // SQLite hands over a default as the text of its expression. A declared "default null"
            // therefore arrives as the text NULL and not as a null value, which makes both
            // HasDefault and DefaultIsNull true.
            c.DefaultIsNull = r[4].toString().compare(QLatin1String("NULL"), Qt::CaseInsensitive) == 0;
            c.Key = r[5].toInt() > 0;
            c.Required = r[3].toInt() != 0 && !c.HasDefault;
            // SQLite keeps the declared width in the type only ("varchar(2)").
            static const QRegularExpression width(QStringLiteral("char\\s*\\(\\s*(\\d+)"));
            // "varchar(38)" gives 38, and blanks around the bracket do not matter. "integer" or
            // "numeric(10,2)" does not match and leaves the length at -1.
            const QRegularExpressionMatch m = width.match(c.Type);
            if (m.hasMatch())
                c.Length = m.captured(1).toInt();
            tables[r[0].toString()].append(c);
        }
        // A key of one INTEGER column is the row id: SQLite numbers it.
        for (QList<TColumn>& columns : tables) {
            // The pointers lead into the list being walked, so nothing may be added to it while
            // they are in use.
            QList<TColumn*> keys;
            for (TColumn& c : columns)
                if (c.Key)
                    keys.append(&c);
            // Only a single key column declared exactly INTEGER is an alias of the row id. A key
            // of two integer columns, or one declared "int", gets no number from SQLite and has to
            // be filled by the test.
            if (keys.size() == 1 && keys[0]->Type == QLatin1String("integer")) {
                keys[0]->RowId = true;
                keys[0]->Required = false;
            }
        }
        return tables;
    }
    // The join to the tables' view is needed because information_schema.columns lists the columns
    // of views as well. Key columns are matched by schema and table besides the constraint's name,
    // since PostgreSQL lets two tables use the same constraint name.
    const TResultSet rs = RunOnServer(
        server,
        QStringLiteral("select c.table_name, c.column_name, lower(c.data_type), c.is_nullable, c.column_default, "
                       "coalesce(c.character_maximum_length, -1), "
                       "exists (select 1 from information_schema.table_constraints tc "
                       "        join information_schema.key_column_usage k on k.constraint_name = tc.constraint_name "
                       "         and k.table_schema = tc.table_schema and k.table_name = tc.table_name "
                       "        where tc.constraint_type = 'PRIMARY KEY' and tc.table_schema = c.table_schema "
                       "          and tc.table_name = c.table_name and k.column_name = c.column_name) "
                       "from information_schema.columns c join information_schema.tables t "
                       "  on t.table_schema = c.table_schema and t.table_name = c.table_name "
                       "where c.table_schema = current_schema() and t.table_type = 'BASE TABLE' "
                       "order by c.table_name, c.ordinal_position"));
    for (const QVariantList& r : rs.Rows) {
        TColumn c;
        c.Name = r[1].toString();
        c.Type = r[2].toString();
        c.HasDefault = !r[4].isNull();
        // PostgreSQL reports such a default with its cast, for instance NULL::character varying,
        // so only the beginning is compared.
        c.DefaultIsNull = r[4].toString().startsWith(QLatin1String("NULL"), Qt::CaseInsensitive);
        c.Required = r[3].toString() == QLatin1String("NO") && !c.HasDefault;
        c.Length = r[5].toInt();
        c.Key = r[6].toBool();
        tables[r[0].toString()].append(c);
    }
    return tables;
}

// A value of the field's own type, as a clerk's entry would set it, unlike any seeded key;
// texts fit the column.
void fill(TField& f, const TColumn& c, int row)
{
    // Row 12 gives "Z12". A column of two characters takes the right end, "12", so the part that
    // differs from row to row survives the cut.
    const QString text = QStringLiteral("Z%1").arg(row);
    switch (f.DataType()) {
    case ftBoolean: f.SetAsBoolean(true); break;
    case ftCurrency:
    case ftBCD: f.SetAsCurrency(Currency(1)); break;
    case ftFloat:
    case ftFMTBcd: f.SetAsFloat(1.0); break;
    case ftDate:
    case ftTime:
    case ftDateTime:
    // The whole part is the day and .5 is noon, so the one value serves date, time and combined
    // fields alike.
    case ftTimeStamp: f.SetAsDateTime(TDateTime(45000.5)); break;
    case ftBlob:
    case ftBytes:
    case ftVarBytes:
    case ftGraphic:
    case ftTypedBinary: f.SetAsBytes("x"); break;
    default:
        if (IsStringFieldType(f.DataType()))
            f.SetAsString(c.Length > 0 ? text.right(c.Length) : text);
        else
            f.SetAsInteger(9000 + row); // fits a SMALLINT
    }
}

// The false condition brings the field definitions without a row, which is all that Append needs.
// Table name and key fields (several are parted by semicolons) must be set for the resolver. The
// query is given the address of the client's connection, so the client has to outlive it.
std::unique_ptr<TMWClientQuery> emptyQueryOf(TTestClient& c, const QString& table, const QString& keys)
{
    auto q = std::make_unique<TMWClientQuery>();
    q->SetClient(&c.Client);
    q->SetSQL(QStringLiteral("select * from \"%1\" where 1 = 2").arg(table));
    q->SetTableName(table);
    q->SetKeyFields(keys);
    return q;
}

// A suite name of its own lets these tests be instantiated for the backends separately from the
// other tests that use the fixture.
class ResolverSchemaTest : public ServerTest
{};

// A new row that sets only what the schema requires reaches every table through the
// resolver as the client sends it (every other stored field Null), and every column with a
// default holds a value afterwards: the database's defaults apply, not the client's Nulls.
TEST_P(ResolverSchemaTest, ARowWithOnlyItsRequiredColumnsIsStoredInEveryTable)
{
    auto c = NewClient();
    const QMap<QString, QList<TColumn>> tables = tablesOf(*m_server, GetParam());
    // An empty or misread catalogue would let the loop below pass without trying a table. Both
    // spellings count because PostgreSQL folds unquoted names to lower case.
    ASSERT_TRUE(tables.contains(QStringLiteral("CHRGLINE")) || tables.contains(QStringLiteral("chrgline")));
    int row = 0;
    QStringList tried;
    for (auto t = tables.cbegin(); t != tables.cend(); ++t) {
        const QString& table = t.key();
        // The server's own tables are never resolved by a client, nor are those the write
        // catalogue leaves to the server's services; the rights model is kept through the
        // rights editor's right, tested with it.
        if (TServerDatabase::IsServerTable(table) || TServerDatabase::IsReadOnlyTable(table)
            || !m_server->WriteCatalogue().Find(table))
            continue;
        SCOPED_TRACE(table.toStdString());
        QStringList keys;
        for (const TColumn& col : t.value())
            if (col.Key)
                keys.append(col.Name);
        // The query needs key fields even where the table declares no key, so the first column
        // takes that part.
        if (keys.isEmpty())
            keys.append(t.value().first().Name);
        // Columns whose default is a value: the new row must not leave them NULL.
        QStringList defaulted;
        for (const TColumn& col : t.value())
            if (col.HasDefault && !col.DefaultIsNull)
                defaulted.append(col.Name);
        auto nullsIn = [&](const QString& column) {
            return RunOnServer(*m_server,
                               QStringLiteral("select count(*) from \"%1\" where \"%2\" is null").arg(table, column))
                .Rows.value(0)
                .value(0)
                .toInt();
        };
        // The table may already hold rows with NULL in these columns, so only a comparison with
        // the count before the insert tells what the new row did.
        QList<int> before;
        for (const QString& column : defaulted)
            before.append(nullsIn(column));

        auto q = emptyQueryOf(*c, table, keys.join(u';'));
        ASSERT_NO_THROW(q->Open());
        ++row;
        q->Append();
        // Required alone would miss some keys: SQLite allows NULL in a key column that is not the
        // row id unless NOT NULL is declared. Such keys are filled here, except where a default or
        // the row id supplies the value.
        for (const TColumn& col : t.value())
            if (col.Required || (col.Key && !col.HasDefault && !col.RowId))
                fill(*q->FieldByName(col.Name), col, row);
        q->Post();
        TMWClientTransactionResolver resolver(&c->Client);
        // A refusal is noted and the loop goes on to the next table, so one run can report several
        // failing tables.
        try {
            EXPECT_TRUE(resolver.Resolve({q.get()}));
        } catch (const Exception& e) {
            ADD_FAILURE() << "refused: " << e.Message().toStdString();
            continue;
        }
        tried.append(table);
        // An unchanged count means that the new row holds a value in the column. One more means
        // that the client's Null was stored in place of the default.
        for (int i = 0; i < defaulted.size(); ++i)
            EXPECT_EQ(nullsIn(defaulted[i]), before[i]) << defaulted[i].toStdString() << " kept no default";
    }
    // Shows that the loop really reached this table and did not skip everything.
    EXPECT_TRUE(tried.contains(QStringLiteral("CHRGLINE"), Qt::CaseInsensitive)) << tried.join(u' ').toStdString();
}

// The clerk's dataset is told which field and which rule a refusal broke, on both backends.
TEST_P(ResolverSchemaTest, ARefusedRowNamesItsFieldAndRule)
{
    auto c = NewClient();
    auto q = emptyQueryOf(*c, QStringLiteral("CHRGLINE"), QStringLiteral("Charge_Line_Rec_ID"));
    q->Open();
    q->Append();
    q->FieldByName(QStringLiteral("Charge_Line_Rec_ID"))->SetAsString(QStringLiteral("C1"));
    q->Post();
    try {
        TMWClientTransactionResolver(&c->Client).Resolve({q.get()});
        FAIL() << "a charge line without its booking was stored";
    } catch (const EMWServerError& e) {
        // The field as the clerk's dataset names it (PostgreSQL folds unquoted names).
        EXPECT_EQ(e.Message(), QStringLiteral("The field \"%1\" of \"CHRGLINE\" must have a value.")
                                   .arg(q->FieldByName(QStringLiteral("Booking_No"))->FieldName()));
    }

    // The client's dataset takes both rows with the key C2, so the clash only comes up when the
    // single Resolve call stores the second one.
    auto twice = emptyQueryOf(*c, QStringLiteral("CHRGLINE"), QStringLiteral("Charge_Line_Rec_ID"));
    twice->Open();
    for (int i = 0; i < 2; ++i) {
        twice->Append();
        twice->FieldByName(QStringLiteral("Charge_Line_Rec_ID"))->SetAsString(QStringLiteral("C2"));
        twice->FieldByName(QStringLiteral("Booking_No"))->SetAsString(QStringLiteral("B1"));
        twice->Post();
    }
    try {
        TMWClientTransactionResolver(&c->Client).Resolve({twice.get()});
        FAIL() << "two charge lines with one key were stored";
    } catch (const EMWServerError& e) {
        EXPECT_EQ(
            e.Message(),
            QStringLiteral("The field \"%1\" of \"CHRGLINE\" must be unique: another record already has this value.")
                .arg(twice->FieldByName(QStringLiteral("Charge_Line_Rec_ID"))->FieldName()));
    }

    {
        // SQLite does not enforce a declared width by itself, yet the same sentence is expected
        // from both backends.
        auto longer = emptyQueryOf(*c, QStringLiteral("CHRGLINE"), QStringLiteral("Charge_Line_Rec_ID"));
        longer->Open();
        longer->Append();
        longer->FieldByName(QStringLiteral("Charge_Line_Rec_ID"))->SetAsString(QStringLiteral("C3"));
        longer->FieldByName(QStringLiteral("Booking_No"))->SetAsString(QStringLiteral("B1"));
        longer->FieldByName(QStringLiteral("CO_Time"))->SetAsString(QStringLiteral("10:00:00"));
        longer->Post();
        try {
            TMWClientTransactionResolver(&c->Client).Resolve({longer.get()});
            FAIL() << "a text longer than its column was stored";
        } catch (const EMWServerError& e) {
            EXPECT_EQ(e.Message(),
                      QStringLiteral("The value \"10:00:00\" of the field \"%1\" of \"CHRGLINE\" cannot be stored: "
                                     "it holds 8 characters; at most 5 fit.")
                          .arg(longer->FieldByName(QStringLiteral("CO_Time"))->FieldName()));
        }
    }
    // None of the refused saves may leave anything behind, not even the first of the two rows with
    // the key C2: one Resolve call is stored whole or not at all.
    EXPECT_EQ(RunOnServer(*m_server, QStringLiteral("select count(*) from CHRGLINE")).Rows[0][0].toInt(), 0);
}

INSTANTIATE_TEST_SUITE_P(Backends, ResolverSchemaTest, testing::Values(TSqlBackend::SQLite, TSqlBackend::PostgreSQL),
                         BackendName);

// The sentences made of each backend's own refusal texts.
TEST(ConstraintFailureText, NamesTheFieldAndTheRuleOfEachBackendsRefusal)
{
    // The lists run in parallel: index 2 is CO_Time, at most 5 characters wide, with a value of 8.
    // PostgreSQL's text about a value that is too long names no column, so only widths and values
    // together lead to the field.
    const TConstraintRow row{
        QStringLiteral("CHRGLINE"),
        {QStringLiteral("Booking_No"), QStringLiteral("PeriodIsAltered"), QStringLiteral("CO_Time")},
        {10, -1, 5},
        {QStringLiteral("B1"), QVariant(), QStringLiteral("10:00:00")}};
    // PostgreSQL's texts carry folded names, and the sentence has to restore the row's own
    // spelling: "periodisaltered" becomes "PeriodIsAltered". SQLite's foreign key text names no
    // column at all, so its sentence stays general.
    const struct
    {
        const char* raw;
        const char* sentence;
    } cases[] = {
        {"NOT NULL constraint failed: CHRGLINE.PeriodIsAltered",
         "The field \"PeriodIsAltered\" of \"CHRGLINE\" must have a value."},
        {"ERROR:  null value in column \"periodisaltered\" of relation \"chrgline\" violates not-null constraint\n"
         "DETAIL:  Failing row contains (C1, null, B1).\n(23502)",
         "The field \"PeriodIsAltered\" of \"CHRGLINE\" must have a value."},
        {"UNIQUE constraint failed: CHRGLINE.Booking_No, CHRGLINE.CO_Time",
         "The fields \"Booking_No\" and \"CO_Time\" of \"CHRGLINE\" must be unique together: another record already "
         "has these values."},
        {"ERROR:  duplicate key value violates unique constraint \"chrgline_pkey\"\nDETAIL:  Key (booking_no)=(B1) "
         "already exists.\n(23505)",
         "The field \"Booking_No\" of \"CHRGLINE\" must be unique: another record already has this value."},
        {"CHECK constraint failed: positive_items", "A value of \"CHRGLINE\" breaks the rule \"positive_items\"."},
        {"ERROR:  new row for relation \"chrgline\" violates check constraint \"positive_items\"\n(23514)",
         "A value of \"CHRGLINE\" breaks the rule \"positive_items\"."},
        {"FOREIGN KEY constraint failed", "A field of \"CHRGLINE\" refers to a record that does not exist."},
        {"ERROR:  insert or update on table \"chrgline\" violates foreign key constraint \"fk_booking\"\n"
         "DETAIL:  Key (booking_no)=(B1) is not present in table \"booking\".\n(23503)",
         "The field \"Booking_No\" of \"CHRGLINE\" refers to a record of \"booking\" that does not exist."},
        {"ERROR:  value too long for type character varying(5)\n(22001)",
         "The field \"CO_Time\" of \"CHRGLINE\" holds 8 characters; at most 5 fit."},
        // Anything else keeps only the reason's first line: never the statement.
        {"ERROR:  permission denied for table chrgline\nLINE 1: INSERT INTO chrgline (a) VALUES ($1)\n(42501)",
         "The record of \"CHRGLINE\" could not be stored: permission denied for table chrgline"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ConstraintFailureText(QString::fromUtf8(c.raw), row), QString::fromUtf8(c.sentence)) << c.raw;
}

} // namespace
