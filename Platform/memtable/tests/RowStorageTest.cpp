// How rows keep their values through edits, loads and sorts: texts that grow past the room
// they were made with, texts that are not ASCII, texts repeated past the shared ones, and
// fixed-width values that become empty and come back.
#include "MemTableFixture.h"

#include <algorithm>

namespace {

// T is a memo declared without a size, which lets one table hold both one-letter texts and the
// 70000-character one.
std::unique_ptr<TkbmMemTable> MakeTexts()
{
    auto t = std::make_unique<TkbmMemTable>();
    t->FieldDefs().Add("ID", ftInteger);
    t->FieldDefs().Add("T", ftMemo);
    t->Open();
    return t;
}

// A null pointer gives an invalid QVariant, meaning Null, while "" gives a valid empty text; the
// tests treat the two as different values.
QVariant Text(const char* s)
{
    return s ? QVariant(QString::fromUtf8(s)) : QVariant();
}

} // namespace

// Each case puts its first value in the middle row of three and then posts its edits one after
// another. After every post the field must read as the latest edit while OldValue still reads as
// the first value, not as the previous edit.
TEST(RowStorageTest, EditedValuesReadBackAndTheFirstValueStaysTheOldOne)
{
    const QString longText(70000, u'x'); // more than a row's tail can address
    struct Case
    {
        const char* name;
        QVariant first;
        std::vector<QVariant> edits;
    };
    const Case cases[] = {
        {"longer ASCII", Text("ab"), {Text("abcdefgh"), Text("a")}},
        {"shorter then longer again", Text("abcdefgh"), {Text("ab"), Text("abcdefg"), Text("abcdefghij")}},
        {"ASCII to other letters", Text("Zürich?"), {Text("Gdańsk"), Text("Zurich")}},
        {"other letters to ASCII", Text("Łódź"), {Text("Lodz"), Text("Łódźx")}},
        {"empty and back", Text("abc"), {QVariant(), Text("abcd"), Text(""), Text("é")}},
        {"from empty", QVariant(), {Text("new"), Text("newer text")}},
        {"long text", QVariant(longText), {Text("short"), QVariant(longText + u'y')}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto t = MakeTexts();
        // other rows beside it, so that a write outside the row shows in them
        t->AppendRecord({1, Text("before")});
        t->AppendRecord({2, c.first});
        t->AppendRecord({3, Text("after")});
        // OldValue is compared with the first value after each edit, so the baseline has to be
        // taken once the rows are in and before any edit.
        t->CheckPoint();
        t->Locate("ID", 2, {});
        for (const QVariant& v : c.edits) {
            t->Edit();
            t->FieldByName("T")->SetValue(v);
            t->Post();
            const TField* f = t->FieldByName("T");
            EXPECT_EQ(f->IsNull(), !v.isValid());
            if (v.isValid())
                EXPECT_EQ(f->AsString(), v.toString());
            // An empty old value may come back as an invalid or as a null QVariant, and both count
            // as empty.
            EXPECT_EQ(f->OldValue().isValid() && !f->OldValue().isNull(), c.first.isValid());
            if (c.first.isValid())
                EXPECT_EQ(f->OldValue().toString(), c.first.toString());
        }
        // Column moves the cursor, so the neighbours are checked only after the edits, which rely
        // on it staying on ID 2.
        EXPECT_EQ(Column(*t, "T").first(), "before");
        EXPECT_EQ(Column(*t, "T").last(), "after");
        // the edited row travels through a stream as it reads
        TkbmMemTable copy;
        // The copy has no field definitions and was never opened, so the stream has to supply the
        // structure as well as the rows.
        copy.LoadFromByteArray(t->SaveToByteArray());
        copy.Locate("ID", 2, {});
        const QVariant last = c.edits.back();
        EXPECT_EQ(copy.FieldByName("T")->IsNull(), !last.isValid());
        if (last.isValid())
            EXPECT_EQ(copy.FieldByName("T")->AsString(), last.toString());
    }
}

TEST(RowStorageTest, FixedWidthValuesBecomeEmptyAndComeBack)
{
    auto t = MakePeople();
    t->Locate("ID", 3, {});
    t->Edit();
    t->FieldByName("BORN")->Clear();
    t->FieldByName("SALARY")->Clear();
    t->Post();
    EXPECT_TRUE(t->FieldByName("BORN")->IsNull());
    EXPECT_TRUE(t->FieldByName("SALARY")->IsNull());
    // MakePeople ends with a checkpoint, so the salary it stored, 150.25, is still the old value
    // after the field is cleared.
    EXPECT_EQ(t->FieldByName("SALARY")->OldValue().value<Currency>(), Currency(150.25));
    t->Edit();
    t->FieldByName("SALARY")->SetAsCurrency(Currency(-1.5));
    t->FieldByName("BORN")->SetAsDateTime(EncodeDate(2001, 1, 2));
    t->Post();
    EXPECT_EQ(t->FieldByName("SALARY")->AsCurrency(), Currency(-1.5));
    EXPECT_EQ(t->FieldByName("BORN")->AsDateTime(), EncodeDate(2001, 1, 2));
    // NAME was not touched by either edit, so it shows whether rewriting the other fields
    // disturbed the rest of the row.
    EXPECT_EQ(t->FieldByName("NAME")->AsString(), "O'Brien");
}

TEST(RowStorageTest, TextsRepeatedPastTheSharedOnesAndLoadedIntoAnOpenTable)
{
    auto t = MakeTexts();
    t->DisableControls();
    // Rows 0 to 399 bring in 400 different texts, and rows 400 to 599 repeat "text 0" to "text
    // 199".
    for (int i = 0; i < 600; ++i)
        t->AppendRecord({i, QStringLiteral("text %1").arg(i % 400)});
    t->EnableControls();
    QStringList expected;
    for (int i = 0; i < 600; ++i)
        expected << QStringLiteral("text %1").arg(i % 400);
    EXPECT_EQ(Column(*t, "T"), expected);

    // Emptying the table must not leave earlier shared texts behind in a way that lets a new row
    // read as one of them.
    t->EmptyTable();
    t->AppendRecord({1, Text("E")});
    EXPECT_EQ(Column(*t, "T"), QStringList({"E"}));

    // a stream loaded into an open table replaces its rows; rows added later share texts too
    auto open = MakeTexts();
    open->AppendRecord({1, Text("A")});
    open->AppendRecord({2, Text("B")});
    auto other = MakeTexts();
    other->AppendRecord({1, Text("C")});
    other->AppendRecord({2, Text("D")});
    other->AppendRecord({3, Text("C")});
    open->LoadFromByteArray(other->SaveToByteArray());
    // "C" already came in with the stream, whereas "E", "F" and "G" are new, so rows appended
    // after a load meet both kinds.
    for (const char* s : {"E", "F", "G", "C"})
        open->AppendRecord({9, Text(s)});
    EXPECT_EQ(Column(*open, "T"), QStringList({"C", "D", "C", "E", "F", "G", "C"}));
}

TEST(RowStorageTest, SortAndLocateOrderTextsAsQStringDoes)
{
    // ASCII, other letters, case variants, a text edited past its room, empties
    const QStringList texts = {"b", "B",  "a",  "é",  "É", "e", "Straße", "STRASSE", "µ",     "Μ", "z",
                               "",  "ab", "aB", "Ab", "Ω", "ω", "zz",     "naïve",   "naive", "İ", "i"};
    auto t = MakeTexts();
    for (int i = 0; i < texts.size(); ++i)
        t->AppendRecord({i, texts[i]});
    t->AppendRecord({100, QVariant()});
    // IDs were given from the list index, so ID 12 is texts[12]; the same position is changed in
    // the list called all to keep the two in step.
    t->Locate("ID", 12, {}); // "ab" grows past its room
    t->Edit();
    t->FieldByName("T")->SetAsString("abcdefghijklmnopqrstuvwxyz");
    t->Post();
    QStringList all = texts;
    all[12] = "abcdefghijklmnopqrstuvwxyz";

    for (const bool ci : {false, true}) {
        SCOPED_TRACE(ci ? "case-insensitive" : "case-sensitive");
        const Qt::CaseSensitivity cs = ci ? Qt::CaseInsensitive : Qt::CaseSensitive;
        QStringList expected = all;
        // Without case, "b" and "B" tie, and a stable sort leaves them in insertion order. SortOn
        // is therefore expected to keep tied rows in that order too.
        std::stable_sort(expected.begin(), expected.end(),
                         [cs](const QString& a, const QString& b) { return a.compare(b, cs) < 0; });
        // Column gives the Null row as an empty text, so the expected list begins with two
        // empties: this one and the stored "".
        expected.prepend(QString()); // the empty value first
        t->SortOn("T", ci ? TIndexOptions(ixCaseInsensitive) : TIndexOptions());
        EXPECT_EQ(Column(*t, "T"), expected);
        for (const QString& s : all) {
            ASSERT_TRUE(t->Locate("T", s, ci ? TLocateOptions(loCaseInsensitive) : TLocateOptions()))
                << s.toStdString();
            // Without case, a search for "B" may stop at "b", so the text found is compared under
            // the same case rule rather than for exact equality.
            EXPECT_EQ(t->FieldByName("T")->AsString().compare(s, cs), 0) << s.toStdString();
        }
        // Clearing the sort brings back insertion order, which is the order in which passed is
        // built below.
        t->SortOn("");
        // With case, "B" comes before "b" and is left out; without case it equals "b" and passes.
        // The Null row passes in neither mode, so passed is built from the texts alone.
        t->SetFilter(QStringLiteral("T >= 'b'"));
        t->SetFilterOptions(ci ? TFilterOptions(foCaseInsensitive) : TFilterOptions());
        t->SetFiltered(true);
        QStringList passed;
        for (const QString& s : all)
            if (s.compare(QStringLiteral("b"), cs) >= 0)
                passed << s;
        EXPECT_EQ(Column(*t, "T"), passed);
        // The next round sorts and searches the whole table, so the filter must be off by then.
        t->SetFiltered(false);
    }
}
