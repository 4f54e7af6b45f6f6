/*
 * Checks the functions that read a named field of a data set's current row as text, integer,
 * currency, date or bool, along with the stricter flag test. ReadAll makes the five typed reads of
 * one field, and ExpectEmpty holds the result against each type's empty value. The remaining tests
 * fill small memory tables and compare single reads. Reads follow the current row, so the tests
 * place the cursor, leave a row in insertion or switch a filter on beforehand.
 */
#include "MemTableFixture.h"

#include "memtable/FieldAccess.h"

namespace {

struct TRead
{
    QString Text;
    int Int;
    Currency Money;
    TDateTime Date;
    bool Flag;
};

// The results fill TRead by position, so the order of these calls has to match the order of its
// members.
TRead ReadAll(const TDataSet* ADataSet, const QString& AField)
{
    return {FieldText(ADataSet, AField), FieldInt(ADataSet, AField), FieldCurrency(ADataSet, AField),
            FieldDate(ADataSet, AField), FieldBool(ADataSet, AField)};
}

void ExpectEmpty(const TRead& ARead)
{
    EXPECT_EQ(ARead.Text, QString());
    EXPECT_EQ(ARead.Int, 0);
    EXPECT_EQ(ARead.Money, Currency());
    EXPECT_EQ(ARead.Date.Value(), 0.0);
    EXPECT_FALSE(ARead.Flag);
}

} // namespace

TEST(FieldAccessTest, EveryEmptyCaseReadsAsTheTypesEmptyValue)
{
    auto people = MakePeople();
    // NAME is defined here but the table is never opened, so the closed state is what the case
    // exercises, not a missing field.
    TkbmMemTable closed;
    closed.FieldDefs().Add("NAME", ftString, 20);
    TkbmMemTable noRows;
    noRows.FieldDefs().Add("NAME", ftString, 20);
    noRows.Open();
    const struct
    {
        const char* Case;
        const TDataSet* DataSet;
        const char* Field;
    } cases[] = {
        {"no data set", nullptr, "NAME"},
        {"a closed data set", &closed, "NAME"},
        {"a data set without rows", &noRows, "NAME"},
        {"a missing field", people.get(), "NO SUCH FIELD"},
        {"a Null", people.get(), "CITY"},
    };
    // MakePeople leaves the cursor on the first row, whose city is Leeds; without this move the
    // Null case would read a value.
    people->Last(); // Brown, whose city is Null
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Case);
        ExpectEmpty(ReadAll(c.DataSet, QString::fromLatin1(c.Field)));
    }
}

TEST(FieldAccessTest, ValuesReadExactlyInTheirType)
{
    auto people = MakePeople();
    people->First(); // 1, smith, Leeds, 1980-05-01, 100.5
    EXPECT_EQ(FieldText(people.get(), QStringLiteral("NAME")), QStringLiteral("smith"));
    EXPECT_EQ(FieldInt(people.get(), QStringLiteral("ID")), 1);
    // The raw form counts ten-thousandths: 100.5 * 10000 = 1005000, which compares exactly with no
    // floating point involved.
    EXPECT_EQ(FieldCurrency(people.get(), QStringLiteral("SALARY")), Currency::FromRaw(1005000));
    EXPECT_EQ(FieldDate(people.get(), QStringLiteral("BORN")), EncodeDate(1980, 5, 1));
    EXPECT_TRUE(FieldBool(people.get(), QStringLiteral("ID")));
    EXPECT_EQ(FieldText(people.get(), QStringLiteral("name")), QStringLiteral("smith")) << "field names ignore case";

    TkbmMemTable flags;
    flags.FieldDefs().Add("FLAG", ftInteger);
    flags.Open();
    // FieldBool takes a nonzero integer as true, so 1 reads as true here, although FieldFlagSet
    // rejects it.
    for (const int value : {-1, 0, 1}) {
        flags.Append();
        flags.FieldByName(QStringLiteral("FLAG"))->SetAsInteger(value);
        flags.Post();
    }
    QList<bool> read;
    for (flags.First(); !flags.Eof(); flags.Next())
        read << FieldBool(&flags, QStringLiteral("FLAG"));
    EXPECT_EQ(read, (QList<bool>{true, false, true}));

    // A boolean column (the mobile portal's job flags) reads as itself.
    TkbmMemTable booleans;
    booleans.FieldDefs().Add("FLAG", ftBoolean);
    booleans.Open();
    // The invalid QVariant stores a Null, which must read as false just like the stored false
    // before it.
    for (const QVariant& value : {QVariant(true), QVariant(false), QVariant()}) {
        booleans.Append();
        booleans.FieldByName(QStringLiteral("FLAG"))->SetValue(value);
        booleans.Post();
    }
    read.clear();
    for (booleans.First(); !booleans.Eof(); booleans.Next())
        read << FieldBool(&booleans, QStringLiteral("FLAG"));
    EXPECT_EQ(read, (QList<bool>{true, false, false}));
}

TEST(FieldAccessTest, AStoredFlagIsSetOnlyByMinusOne)
{
    TkbmMemTable flags;
    flags.FieldDefs().Add("FLAG", ftInteger);
    flags.Open();
    // Row i of the table holds cases[i].Stored, because the rows are appended in this order and no
    // sort or filter is set; the checking loop relies on that when it indexes by i.
    const struct
    {
        QVariant Stored;
        bool Set;
    } cases[] = {{-1, true}, {0, false}, {1, false}, {2, false}, {QVariant(), false}};
    for (const auto& c : cases) {
        flags.Append();
        flags.FieldByName(QStringLiteral("FLAG"))->SetValue(c.Stored);
        flags.Post();
    }
    int i = 0;
    for (flags.First(); !flags.Eof(); flags.Next(), ++i) {
        SCOPED_TRACE(cases[i].Stored.toString().toStdString());
        EXPECT_EQ(FieldFlagSet(&flags, QStringLiteral("FLAG")), cases[i].Set);
    }
    EXPECT_FALSE(FieldFlagSet(&flags, QStringLiteral("NO SUCH FIELD")));
    EXPECT_FALSE(FieldFlagSet(nullptr, QStringLiteral("FLAG")));
}

TEST(FieldAccessTest, TheRowBeingInsertedOrFilteredIsCurrent)
{
    TkbmMemTable table;
    table.FieldDefs().Add("NAME", ftString, 20);
    table.Open();
    table.Append();
    table.FieldByName(QStringLiteral("NAME"))->SetAsString(QStringLiteral("first"));
    // The row is not posted yet, so the value has to come from the record being inserted.
    EXPECT_EQ(FieldText(&table, QStringLiteral("NAME")), QStringLiteral("first"))
        << "the first row of an empty data set";
    table.Post();
    table.Append();
    table.FieldByName(QStringLiteral("NAME"))->SetAsString(QStringLiteral("second"));
    table.Post();

    // The cursor stands on "second" when the filter is switched on. If FieldText read the cursor's
    // row instead of the one being filtered, "first" would not turn up in seen and both rows would
    // be accepted, giving a count of 2.
    QStringList seen;
    table.SetOnFilterRecord([&seen](TDataSet* ADataSet, bool& AAccept) {
        seen << FieldText(ADataSet, QStringLiteral("NAME"));
        AAccept = FieldText(ADataSet, QStringLiteral("NAME")) == QLatin1String("second");
    });
    table.SetFiltered(true);
    EXPECT_TRUE(seen.contains(QStringLiteral("first")) && seen.contains(QStringLiteral("second")))
        << seen.join(u',').toStdString();
    EXPECT_EQ(table.RecordCount(), 1);
    EXPECT_EQ(FieldText(&table, QStringLiteral("NAME")), QStringLiteral("second"));
}
