/*
 * Exercises a string list as an editable sequence, a sorted set of lines, a table of name=value
 * pairs, and a reader and writer of delimited or line-broken text and files. Two helpers carry
 * most tests: one replaces the contents of a list, the other copies its lines out so that the
 * whole contents compare in one expectation. Each test builds its own lists. Delimiter and
 * strictness must be set before text is read in, because the text is split during that call.
 */
#include "vcl/Exceptions.h"
#include "vcl/StringList.h"

#include "QtPrinters.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// The unnamed namespace keeps this helper apart from the one with the same name in the string
// routine tests, should both be linked into one program.
QString Q(const char* s)
{
    return QString::fromUtf8(s);
}

// Copies strings only; tests that care about attached objects have to check Objects themselves.
QStringList Lines(const TStrings& list)
{
    QStringList r;
    for (int i = 0; i < list.Count(); ++i)
        r.append(list.Strings(i));
    return r;
}

// Clears first, so old lines do not mix with new ones. Settings survive: the name and value test
// changes the separator before calling this and relies on it afterwards.
void Fill(TStrings& list, const QStringList& lines)
{
    list.Clear();
    for (const QString& s : lines)
        list.Add(s);
}

} // namespace

TEST(TStringListTest, EditingAndIndexErrors)
{
    TStringList list;
    list.Add(Q("b"));
    list.Insert(0, Q("a"));
    // Index 2 equals the count at this point, which is allowed and appends.
    list.Insert(2, Q("c"));
    EXPECT_EQ(Lines(list), (QStringList{Q("a"), Q("b"), Q("c")}));
    // The line is taken out first and then placed at index 2 of the result: a,b,c becomes b,c,a.
    list.Move(0, 2);
    EXPECT_EQ(Lines(list), (QStringList{Q("b"), Q("c"), Q("a")}));
    list.Exchange(0, 1);
    list.Delete(2);
    EXPECT_EQ(Lines(list), (QStringList{Q("c"), Q("b")}));

    struct Case
    {
        const char* what;
        std::function<void()> call;
        int index;
    };
    // The list holds two lines here, so 0 and 1 are valid. Insert also accepts 2, so its failing
    // case uses 3. Move has a valid source and a bad target, and the message must name the target.
    const Case cases[] = {
        {"get", [&] { list.Strings(2); }, 2},
        {"get negative", [&] { list.Strings(-1); }, -1},
        {"put", [&] { list.SetString(5, Q("x")); }, 5},
        {"object", [&] { list.Objects(2); }, 2},
        {"insert past end", [&] { list.Insert(3, Q("x")); }, 3},
        {"delete", [&] { list.Delete(2); }, 2},
        {"move", [&] { list.Move(0, 2); }, 2},
        {"names", [&] { list.Names(7); }, 7},
    };
    for (const Case& c : cases) {
        try {
            c.call();
            // Reached only when the call did not raise, which is itself the failure.
            ADD_FAILURE() << c.what;
        } catch (const EStringListError& e) {
            EXPECT_EQ(e.Message(), QStringLiteral("List index out of bounds (%1)").arg(c.index)) << c.what;
        }
    }
    // The refused calls must have left no trace in the list.
    EXPECT_EQ(Lines(list), (QStringList{Q("c"), Q("b")}));
}

TEST(TStringListTest, IndexOfFollowsCaseSensitive)
{
    TStringList list;
    Fill(list, {Q("Alpha"), Q("beta"), Q("ALPHA")});
    // Case is ignored by default and the first match wins, so "alpha" finds index 0 and not
    // "ALPHA" at 2. Once case counts, the search passes over "Alpha" and reaches index 2.
    EXPECT_EQ(list.IndexOf(Q("alpha")), 0);
    EXPECT_EQ(list.IndexOf(Q("BETA")), 1);
    EXPECT_EQ(list.IndexOf(Q("gamma")), -1);
    list.SetCaseSensitive(true);
    EXPECT_EQ(list.IndexOf(Q("alpha")), -1);
    EXPECT_EQ(list.IndexOf(Q("ALPHA")), 2);
}

TEST(TStringListTest, SortedDuplicates)
{
    struct Case
    {
        TDuplicates dup;
        QStringList expected;
        bool raises;
    };
    // The order ignores case. With dupAccept the new "BANANA" goes in front of the equal "Banana";
    // with dupIgnore and dupError the list keeps its three lines.
    const Case cases[] = {
        {dupIgnore, {Q("apple"), Q("Banana"), Q("cherry")}, false},
        {dupAccept, {Q("apple"), Q("BANANA"), Q("Banana"), Q("cherry")}, false},
        {dupError, {Q("apple"), Q("Banana"), Q("cherry")}, true},
    };
    for (const Case& c : cases) {
        TStringList list;
        // Sorting and the duplicate policy are set before the first Add, so both apply to all the
        // lines. These arrive in reverse order to show that Add chooses the place.
        list.SetSorted(true);
        list.SetDuplicates(c.dup);
        list.Add(Q("cherry"));
        list.Add(Q("Banana"));
        list.Add(Q("apple"));
        if (c.raises) {
            try {
                list.Add(Q("BANANA"));
                ADD_FAILURE() << "dupError";
            } catch (const EStringListError& e) {
                EXPECT_EQ(e.Message(), Q("Duplicates not allowed"));
            }
        } else {
            const int index = list.Add(Q("BANANA"));
            EXPECT_EQ(index, 1) << c.dup; // the place of the line already there
        }
        EXPECT_EQ(Lines(list), c.expected) << c.dup;
        EXPECT_EQ(list.IndexOf(Q("banana")), 1);
        int at = -1;
        // On a miss, Find still reports where the line would go: "b" sorts after "apple" and
        // before "Banana", so 1; "zebra" sorts after them all, so Count.
        EXPECT_FALSE(list.Find(Q("b"), at));
        EXPECT_EQ(at, 1);
        EXPECT_FALSE(list.Find(Q("zebra"), at));
        EXPECT_EQ(at, list.Count());
    }
}

TEST(TStringListTest, SortedListRefusesPositionalEdits)
{
    TStringList list;
    Fill(list, {Q("b"), Q("a")});
    list.SetSorted(true);
    EXPECT_EQ(Lines(list), (QStringList{Q("a"), Q("b")}));
    // A place or text chosen by the caller could break the sort order, so these calls raise and
    // change nothing.
    EXPECT_THROW(list.Insert(0, Q("c")), EStringListError);
    EXPECT_THROW(list.SetString(0, Q("c")), EStringListError);
    EXPECT_THROW(list.Move(0, 1), EStringListError);
    EXPECT_EQ(Lines(list), (QStringList{Q("a"), Q("b")}));
    // Switching sorting off keeps the present order and lifts the ban on positional edits.
    list.SetSorted(false);
    list.Insert(0, Q("c"));
    EXPECT_EQ(Lines(list), (QStringList{Q("c"), Q("a"), Q("b")}));
}

TEST(TStringListTest, SortKeepsObjectsWithTheirLines)
{
    TStringList list;
    // The test compares addresses only, so pointers to local integers are enough as tags.
    int one = 1, two = 2, three = 3;
    list.AddObject(Q("zulu"), &three);
    list.AddObject(Q("Alpha"), &one);
    list.AddObject(Q("mike"), &two);
    list.Sort();
    EXPECT_EQ(Lines(list), (QStringList{Q("Alpha"), Q("mike"), Q("zulu")}));
    EXPECT_EQ(list.Objects(0), &one);
    EXPECT_EQ(list.Objects(2), &three);
    EXPECT_EQ(list.IndexOfObject(&two), 1);

    // CustomSort: by length, longest first; equal lengths keep their order.
    Fill(list, {Q("bb"), Q("a"), Q("ccc"), Q("dd")});
    // The comparer receives two indexes, not strings, and a negative result puts the first in
    // front. Length of b minus length of a sorts downwards: for "bb" against "ccc" it is 3 - 2 =
    // 1, so "ccc" moves ahead. "bb" and "dd" give 0 and must keep their order, which needs a
    // stable sort.
    list.CustomSort([](TStringList* l, int a, int b) { return int(l->Strings(b).size() - l->Strings(a).size()); });
    EXPECT_EQ(Lines(list), (QStringList{Q("ccc"), Q("bb"), Q("dd"), Q("a")}));
}

TEST(TStringListTest, NamesAndValuesFirstLineWins)
{
    TStringList list;
    // Names match in any case and end at the first separator, so "Path=a=b" has the value "a=b".
    // "Port=" and "noseparator" both read as an empty value; IndexOfName tells them apart with 3
    // and -1.
    Fill(list, {Q("Host=one"), Q("noseparator"), Q("HOST=two"), Q("Port="), Q("Path=a=b")});

    EXPECT_EQ(list.IndexOfName(Q("host")), 0);
    EXPECT_EQ(list.Values(Q("HOST")), Q("one"));
    EXPECT_EQ(list.Values(Q("Path")), Q("a=b"));
    EXPECT_EQ(list.Values(Q("Port")), Q(""));
    EXPECT_EQ(list.IndexOfName(Q("Port")), 3);
    EXPECT_EQ(list.Values(Q("noseparator")), Q(""));
    EXPECT_EQ(list.IndexOfName(Q("noseparator")), -1);
    EXPECT_EQ(list.Names(1), Q(""));
    EXPECT_EQ(list.Names(2), Q("HOST"));
    EXPECT_EQ(list.ValueFromIndex(1), Q(""));
    EXPECT_EQ(list.ValueFromIndex(4), Q("a=b"));

    list.SetValue(Q("host"), Q("three")); // rewrites the first line, in the caller's case
    EXPECT_EQ(list.Strings(0), Q("host=three"));
    EXPECT_EQ(list.Strings(2), Q("HOST=two"));
    // With the first line gone, the second one, "HOST=two", becomes visible under the same name.
    list.SetValue(Q("host"), Q("")); // an empty value deletes the line
    EXPECT_EQ(list.Values(Q("host")), Q("two"));
    list.SetValue(Q("New"), Q("1"));
    EXPECT_EQ(list.Strings(list.Count() - 1), Q("New=1"));
    list.SetValue(Q("Absent"), Q(""));
    // Index 0 is now "noseparator", since the host line in front of it was deleted.
    list.SetValueFromIndex(0, Q("x"));
    EXPECT_EQ(list.Strings(0), Q("=x")); // "noseparator" had no name

    list.SetNameValueSeparator(u':');
    Fill(list, {Q("a:1"), Q("b=2")});
    // Once the separator is a colon, "=" is ordinary text, so "b=2" has no name and "b" finds
    // nothing.
    EXPECT_EQ(list.Values(Q("a")), Q("1"));
    EXPECT_EQ(list.Values(Q("b")), Q(""));
}

// Writing: lines -> text.
TEST(TStringListTest, DelimitedTextWriting)
{
    struct Case
    {
        QStringList lines;
        QChar delimiter;
        bool strict;
        const char* text;
    };
    // An empty list and a list of one empty line must differ, so the latter is written as a quoted
    // empty string. With two or more lines the delimiters already show the empty ones. A line is
    // quoted for the delimiter in force, so "c,d" stays bare under a semicolon.
    const Case cases[] = {
        {{}, u',', false, ""},
        {{Q("")}, u',', false, "\"\""},
        {{Q("a"), Q(""), Q("b")}, u',', false, "a,,b"},
        {{Q("a b"), Q("c")}, u',', false, "\"a b\",c"},
        {{Q("a,b"), Q("say \"hi\"")}, u',', false, "\"a,b\",\"say \"\"hi\"\"\""},
        {{Q("tab\there")}, u',', false, "\"tab\there\""},
        {{Q("a b"), Q("c;d")}, u';', false, "\"a b\";\"c;d\""},
        {{Q("a b"), Q("c,d")}, u';', false, "\"a b\";c,d"},
        // Strict: blanks no longer make a line quoted; delimiter and quote still do.
        {{Q("a b"), Q("c")}, u',', true, "a b,c"},
        {{Q("a,b"), Q("\"q\"")}, u',', true, "\"a,b\",\"\"\"q\"\"\""},
        {{Q(""), Q("")}, u',', true, ","},
    };
    for (const Case& c : cases) {
        TStringList list;
        Fill(list, c.lines);
        list.SetDelimiter(c.delimiter);
        list.SetStrictDelimiter(c.strict);
        EXPECT_EQ(list.DelimitedText(), Q(c.text)) << c.text;
        // CommaText has a fixed comma but still follows the strict setting, so both properties
        // must agree in these rows.
        if (c.delimiter == u',') {
            EXPECT_EQ(list.CommaText(), Q(c.text)) << c.text;
        }
    }
}

// Reading: text -> lines.
TEST(TStringListTest, DelimitedTextReading)
{
    struct Case
    {
        const char* text;
        QChar delimiter;
        bool strict;
        QStringList lines;
    };
    // Unless strict, blanks, tabs and line breaks separate items and are dropped around them.
    // Strict reading splits at the delimiter alone and keeps the blanks. A trailing delimiter adds
    // an empty last item in both modes.
    const Case cases[] = {
        {"", u',', false, {}},
        {"   ", u',', false, {}},
        {"a,b,c", u',', false, {Q("a"), Q("b"), Q("c")}},
        {"a b  c", u',', false, {Q("a"), Q("b"), Q("c")}}, // blanks split too
        {" a , b ", u',', false, {Q("a"), Q("b")}},
        {"a,,b", u',', false, {Q("a"), Q(""), Q("b")}},
        {",a", u',', false, {Q(""), Q("a")}},
        {"a,", u',', false, {Q("a"), Q("")}},
        {"a, ", u',', false, {Q("a")}}, // blanks after the last comma are skipped
        {"\"\"", u',', false, {Q("")}},
        {"\"a b\",c", u',', false, {Q("a b"), Q("c")}},
        {"\"say \"\"hi\"\"\",x", u',', false, {Q("say \"hi\""), Q("x")}},
        {"\"ab\"cd,e", u',', false, {Q("ab"), Q("cd"), Q("e")}}, // text after a closing quote is an item
        {"\"open", u',', false, {Q("open")}},                    // unterminated: to the end
        {"a\tb\nc", u',', false, {Q("a"), Q("b"), Q("c")}},
        {"a;b c", u';', false, {Q("a"), Q("b"), Q("c")}},
        {"a b,c d", u',', true, {Q("a b"), Q("c d")}},
        {" a , b ", u',', true, {Q(" a "), Q(" b ")}},
        {"a,,", u',', true, {Q("a"), Q(""), Q("")}},
        {"\"x,y\",z", u',', true, {Q("x,y"), Q("z")}},
        {"a;b c", u';', true, {Q("a"), Q("b c")}},
    };
    for (const Case& c : cases) {
        TStringList list;
        list.SetDelimiter(c.delimiter);
        list.SetStrictDelimiter(c.strict);
        list.SetDelimitedText(Q(c.text));
        EXPECT_EQ(Lines(list), c.lines) << c.text << (c.strict ? " strict" : "");
        if (c.delimiter == u',') {
            // The list is already filled at this point, so this also shows that setting the text
            // replaces the lines instead of adding to them.
            list.SetCommaText(Q(c.text));
            EXPECT_EQ(Lines(list), c.lines) << c.text << (c.strict ? " strict" : "");
        }
    }
}

TEST(TStringListTest, CommaTextLeavesDelimiterAndQuoteAlone)
{
    TStringList list;
    list.SetDelimiter(u'|');
    list.SetQuoteChar(u'\'');
    // Comma text uses the double quote whatever QuoteChar says, so the apostrophes around c stay
    // part of the line.
    list.SetCommaText(Q("\"a|b\",'c'"));
    EXPECT_EQ(Lines(list), (QStringList{Q("a|b"), Q("'c'")}));
    // Here the apostrophe is the quote: "a|b" needs it because of the delimiter, and the two
    // apostrophes of 'c' are doubled inside a new pair.
    EXPECT_EQ(list.DelimitedText(), Q("'a|b'|'''c'''"));
    EXPECT_EQ(list.CommaText(), Q("a|b,'c'"));
    EXPECT_EQ(list.Delimiter(), u'|');
    EXPECT_EQ(list.QuoteChar(), u'\'');
}

TEST(TStringListTest, TextLineBreaks)
{
    struct Case
    {
        const char* text;
        QStringList lines;
    };
    // CR LF, LF and CR each end a line, and a break at the very end does not open another one. LF
    // followed by CR counts as two breaks, hence the empty second line.
    const Case cases[] = {
        {"", {}},
        {"a", {Q("a")}},
        {"a\r\nb\r\n", {Q("a"), Q("b")}},
        {"a\nb", {Q("a"), Q("b")}},
        {"a\rb\r", {Q("a"), Q("b")}},
        {"a\n\nb", {Q("a"), Q(""), Q("b")}},
        {"\n", {Q("")}},
        {"a\n\r", {Q("a"), Q("")}},
    };
    TStringList list;
    for (const Case& c : cases) {
        list.SetText(Q(c.text));
        EXPECT_EQ(Lines(list), c.lines) << c.text;
    }
    Fill(list, {Q("a"), Q(""), Q("b")});
    // Text ends each line with LF, the last one included.
    EXPECT_EQ(list.Text(), Q("a\n\nb\n"));
}

TEST(TStringListTest, FilesAreUtf8)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath(Q("lines.txt"));
    {
        // The inner block closes the file, so its contents are flushed before the list opens it.
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // The literal is split after the byte order mark because c, a and f are hex digits and
        // would otherwise be read as part of the \xBF escape.
        f.write(
            "\xEF\xBB\xBF"
            "caf\xC3\xA9\r\nsecond\r\n");
    }
    TStringList list;
    list.LoadFromFile(path);
    EXPECT_EQ(Lines(list), (QStringList{Q("café"), Q("second")}));

    list.Add(Q("third"));
    list.SaveToFile(path);
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // Saving writes LF and no byte order mark, although the loaded file had CR LF and a mark.
    EXPECT_EQ(f.readAll(), QByteArray("caf\xC3\xA9\nsecond\nthird\n"));

    EXPECT_THROW(list.LoadFromFile(dir.filePath(Q("missing.txt"))), EFileStreamError);
    EXPECT_THROW(list.SaveToFile(dir.filePath(Q("no/such/dir.txt"))), EFileStreamError);
}

TEST(TStringListTest, OnChangeOncePerUpdate)
{
    TStringList list;
    int changes = 0;
    TObject* sender = nullptr;
    list.OnChange = [&](TObject* s) {
        ++changes;
        sender = s;
    };

    list.Add(Q("a"));
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(sender, &list);
    list.SetCommaText(Q("a,b,c")); // clear + three adds in one update
    EXPECT_EQ(changes, 2);

    // Updates nest: the inner EndUpdate stays silent, and the outer one reports both edits as a
    // single change.
    list.BeginUpdate();
    list.BeginUpdate();
    list.Add(Q("d"));
    list.Delete(0);
    list.EndUpdate();
    EXPECT_EQ(changes, 2);
    list.EndUpdate();
    EXPECT_EQ(changes, 3);
}

TEST(TStringListTest, AssignCopiesLinesObjectsAndSettings)
{
    TStringList source;
    int tag = 0;
    source.SetDelimiter(u';');
    source.SetStrictDelimiter(true);
    source.AddObject(Q("x y"), &tag);
    source.Add(Q("z"));

    TStringList copy;
    // This line must be gone afterwards, as Assign replaces the contents.
    copy.Add(Q("old"));
    copy.Assign(source);
    EXPECT_EQ(Lines(copy), (QStringList{Q("x y"), Q("z")}));
    EXPECT_EQ(copy.Objects(0), &tag);
    // Proves that both settings came along: without strict "x y" would be quoted, and without the
    // delimiter a comma would appear.
    EXPECT_EQ(copy.DelimitedText(), Q("x y;z"));
}
