/*
 * Runs the Delphi-style string routines over tables of inputs and expected results: trimming,
 * 1-based positions, case mapping, replacing, quoting, number and boolean conversion, and path
 * splitting. A typical test declares a local struct, fills an array of cases and loops over it,
 * usually streaming the input so that a failing row can be told from its neighbours. The
 * expectations are non-fatal, so one bad row does not hide the rows after it. The tests share no
 * state and can run in any order.
 */
#include "vcl/Exceptions.h"
#include "vcl/StrUtils.h"

#include "QtPrinters.h"

#include <gtest/gtest.h>

namespace {
// Decodes as UTF-8, so the accented literals need this file to be compiled with a UTF-8 character
// set. The C string ends at its first NUL, which is why the trim cases append QChar(0) separately.
QString Q(const char* s)
{
    return QString::fromUtf8(s);
}
} // namespace

TEST(StrUtilsTest, TrimRemovesEveryCharBelowOrAtSpace)
{
    struct Case
    {
        QString in, both, left, right;
    };
    // In the fourth row the x after \x01 is not a hex digit, so the escape ends there and the
    // letter stands alone. Trimming on the left removes tab, CR, LF and #1; trimming on the right
    // removes #31 and #0.
    const Case cases[] = {
        {Q(""), Q(""), Q(""), Q("")},
        {Q("  "), Q(""), Q(""), Q("")},
        {Q(" a b "), Q("a b"), Q("a b "), Q(" a b")},
        {Q("\t\r\n\x01x\x1f") + QChar(0), Q("x"), Q("x\x1f") + QChar(0), Q("\t\r\n\x01x")},
        // A no-break space and an ideographic space are above #32: kept, as Delphi does.
        {Q("\u00a0x\u3000"), Q("\u00a0x\u3000"), Q("\u00a0x\u3000"), Q("\u00a0x\u3000")},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Trim(c.in), c.both);
        EXPECT_EQ(TrimLeft(c.in), c.left);
        EXPECT_EQ(TrimRight(c.in), c.right);
    }
}

TEST(StrUtilsTest, PositionsAreOneBasedAtBothEnds)
{
    const QString s = Q("abcab");
    struct PosCase
    {
        QString sub;
        int offset;
        int expected;
    };
    // Searching "ab" from offset 2 skips the match at 1 and finds the one at 4. Offset 6 lies past
    // the five characters, and offsets below 1 give 0 instead of being raised to 1. An empty
    // search string gives 0 as well.
    const PosCase posCases[] = {
        {Q("a"), 1, 1}, {Q("b"), 1, 2},  {Q("ab"), 2, 4}, {Q("b"), 5, 5}, {Q("b"), 6, 0},
        {Q("a"), 0, 0}, {Q("a"), -1, 0}, {Q(""), 1, 0},   {Q("x"), 1, 0}, {Q("abcabc"), 1, 0},
    };
    for (const PosCase& c : posCases)
        EXPECT_EQ(PosEx(c.sub, s, c.offset), c.expected) << c.sub.toStdString() << " @" << c.offset;
    EXPECT_EQ(Pos(Q("cab"), s), 3);

    struct CopyCase
    {
        int index, count;
        QString expected;
    };
    // An index below 1 is raised to 1 without shortening the count, so (-5, 2) still gives "ab". A
    // count past the end is cut; INT_MAX at index 3 checks that index plus count does not
    // overflow.
    const CopyCase copyCases[] = {
        {1, 1, Q("a")},   {5, 1, Q("b")}, {5, 10, Q("b")}, {6, 1, Q("")},   {0, 2, Q("ab")},
        {-5, 2, Q("ab")}, {2, 0, Q("")},  {2, -1, Q("")},  {1, INT_MAX, s}, {3, INT_MAX, Q("cab")},
    };
    for (const CopyCase& c : copyCases)
        EXPECT_EQ(Copy(s, c.index, c.count), c.expected) << c.index << "," << c.count;
    EXPECT_EQ(Copy(s, 4), Q("ab"));

    struct DeleteCase
    {
        int index, count;
        QString expected;
    };
    // Unlike Copy, Delete does not raise an index below 1: (0, 2) leaves the string whole. (4, 99)
    // removes everything from position 4 and leaves "abc".
    const DeleteCase deleteCases[] = {
        {1, 1, Q("bcab")}, {5, 1, Q("abca")}, {4, 99, Q("abc")}, {6, 1, s}, {0, 2, s}, {2, 0, s}, {2, -3, s},
    };
    for (const DeleteCase& c : deleteCases) {
        // Delete and Insert change their argument in place, so each row needs a fresh copy of s.
        QString t = s;
        Delete(t, c.index, c.count);
        EXPECT_EQ(t, c.expected) << c.index << "," << c.count;
    }

    struct InsertCase
    {
        int index;
        QString expected;
    };
    // The index is clamped at both ends: below 1 inserts in front, while 6, one past the last
    // character, and 60 both append.
    const InsertCase insertCases[] = {
        {1, Q("XYabcab")}, {0, Q("XYabcab")}, {-3, Q("XYabcab")}, {2, Q("aXYbcab")},
        {5, Q("abcaXYb")}, {6, Q("abcabXY")}, {60, Q("abcabXY")},
    };
    for (const InsertCase& c : insertCases) {
        QString t = s;
        Insert(Q("XY"), t, c.index);
        EXPECT_EQ(t, c.expected) << c.index;
    }

    struct SideCase
    {
        int count;
        QString left, right;
    };
    // Negative counts act as 0, and counts beyond the length give the whole string.
    const SideCase sideCases[] = {
        {0, Q(""), Q("")}, {-1, Q(""), Q("")}, {1, Q("a"), Q("b")}, {5, s, s}, {9, s, s},
    };
    for (const SideCase& c : sideCases) {
        EXPECT_EQ(LeftStr(s, c.count), c.left) << c.count;
        EXPECT_EQ(RightStr(s, c.count), c.right) << c.count;
    }
    EXPECT_EQ(MidStr(s, 2, 3), Q("bca"));

    // The first argument is a set of characters, not a substring. In "a/b.c" the dot at 4 wins
    // over the slash at 2, and 0 means none was found.
    EXPECT_EQ(LastDelimiter(Q("/."), Q("a/b.c")), 4);
    EXPECT_EQ(LastDelimiter(Q("/"), Q("abc")), 0);
    EXPECT_TRUE(IsDelimiter(Q(",;"), Q("a;b"), 2));
    // Positions outside 1..3 answer false rather than raise.
    EXPECT_FALSE(IsDelimiter(Q(",;"), Q("a;b"), 0));
    EXPECT_FALSE(IsDelimiter(Q(",;"), Q("a;b"), 4));
}

TEST(StrUtilsTest, CaseRoutinesAsciiAgainstUnicode)
{
    // The plain routines map ASCII letters only, so ä and é pass through; the Ansi routines map
    // them too. The same split separates SameText from AnsiSameText.
    EXPECT_EQ(UpperCase(Q("abcäé")), Q("ABCäé"));
    EXPECT_EQ(LowerCase(Q("ABCÄÉ")), Q("abcÄÉ"));
    EXPECT_EQ(AnsiUpperCase(Q("abcäé")), Q("ABCÄÉ"));
    EXPECT_EQ(AnsiLowerCase(Q("ABCÄÉ")), Q("abcäé"));

    EXPECT_TRUE(SameText(Q("Hire"), Q("hIRE")));
    EXPECT_FALSE(SameText(Q("Äpfel"), Q("äpfel")));
    EXPECT_TRUE(AnsiSameText(Q("Äpfel"), Q("äpfel")));
    // Exactly -1 and 1 are expected here, not just the sign. With equal beginnings the longer
    // string is the greater one.
    EXPECT_EQ(CompareText(Q("abc"), Q("ABD")), -1);
    EXPECT_EQ(CompareText(Q("abc"), Q("AB")), 1);
    EXPECT_EQ(CompareStr(Q("B"), Q("a")), -1);     // ordinal: capitals first
    EXPECT_EQ(AnsiCompareStr(Q("a"), Q("B")), -1); // collation: letters first
    // Where only the case differs, collation puts the small letter first; AnsiCompareText drops
    // even that difference.
    EXPECT_EQ(AnsiCompareStr(Q("a"), Q("A")), -1);
    EXPECT_EQ(AnsiCompareStr(Q("A"), Q("a")), 1);
    EXPECT_EQ(AnsiCompareText(Q("a"), Q("A")), 0);
}

TEST(StrUtilsTest, StringReplaceFlags)
{
    struct Case
    {
        const char* s;
        const char* from;
        const char* to;
        TReplaceFlags flags;
        const char* expected;
    };
    // Without rfReplaceAll just the first match changes. In "aaa" the first two letters become "a"
    // and the third is left over, giving "aa". An empty search string leaves the text unchanged.
    const Case cases[] = {
        {"a-b-c", "-", "+", 0, "a+b-c"},
        {"a-b-c", "-", "+", rfReplaceAll, "a+b+c"},
        {"Ab ab AB", "ab", "x", rfReplaceAll, "Ab x AB"},
        {"Ab ab AB", "ab", "x", rfIgnoreCase, "x ab AB"},
        {"Ab ab AB", "ab", "x", rfReplaceAll | rfIgnoreCase, "x x x"},
        {"aaa", "aa", "a", rfReplaceAll, "aa"}, // no rescan of the replacement
        {"abc", "", "x", rfReplaceAll, "abc"},
        {"abc", "b", "", rfReplaceAll, "ac"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(StringReplace(Q(c.s), Q(c.from), Q(c.to), c.flags), Q(c.expected)) << c.s << " " << c.from;
}

TEST(StrUtilsTest, Quoting)
{
    // A quote inside the text is doubled, so the closing quote stays recognisable and
    // AnsiDequotedStr can undo it.
    EXPECT_EQ(QuotedStr(Q("it's")), Q("'it''s'"));
    EXPECT_EQ(QuotedStr(Q("")), Q("''"));
    EXPECT_EQ(AnsiQuotedStr(Q("say \"hi\""), u'"'), Q("\"say \"\"hi\"\"\""));

    struct Case
    {
        const char* in;
        const char* out;
    };
    // A quoted empty string and an empty input both give an empty result, so the caller cannot
    // tell them apart afterwards.
    const Case cases[] = {
        {"'it''s'", "it's"},
        {"''", ""},
        {"abc", "abc"},   // not quoted
        {"'abc", "'abc"}, // unterminated: left as it is
        {"'ab'cd", "ab"}, // text after the closing quote is dropped
        {"", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(AnsiDequotedStr(Q(c.in), u'\''), Q(c.out)) << c.in;
}

TEST(StrUtilsTest, IntegerConversions)
{
    struct Case
    {
        const char* s;
        bool ok;
        qint64 value;
    };
    // Leading spaces are accepted, but a tab or a trailing space is not. A sign may stand before
    // the hex prefix, so "-$10" is -16. Hex digits fill a 32-bit pattern, which makes "$FFFFFFFF"
    // -1, while decimal 2147483648 is out of range and fails.
    const Case cases[] = {
        {"0", true, 0},
        {"-12", true, -12},
        {"+7", true, 7},
        {"  42", true, 42},
        {"$FF", true, 255},
        {"$ff", true, 255},
        {"0xFF", true, 255},
        {"0X1f", true, 31},
        {"xA", true, 10},
        {"-$10", true, -16},
        {"2147483647", true, 2147483647},
        {"-2147483648", true, -2147483648LL},
        {"$FFFFFFFF", true, -1},
        {"$7FFFFFFF", true, 2147483647},
        {"2147483648", false, 0},
        {"$100000000", false, 0},
        {"42 ", false, 0},
        {"\t42", false, 0},
        {"", false, 0},
        {" ", false, 0},
        {"-", false, 0},
        {"$", false, 0},
        {"0x", false, 0},
        {"12a", false, 0},
        {"1.0", false, 0},
        {"1e3", false, 0},
        {"--1", false, 0},
        {"$G", false, 0},
    };
    for (const Case& c : cases) {
        // The 99 is a marker: a failed conversion must leave v untouched. The default of -99
        // appears nowhere in the table, so it cannot be mistaken for a converted value.
        int v = 99;
        EXPECT_EQ(TryStrToInt(Q(c.s), v), c.ok) << c.s;
        EXPECT_EQ(v, c.ok ? c.value : 99) << c.s;
        EXPECT_EQ(StrToIntDef(Q(c.s), -99), c.ok ? int(c.value) : -99) << c.s;
    }
    try {
        StrToInt(Q("12a"));
        ADD_FAILURE();
    } catch (const EConvertError& e) {
        EXPECT_EQ(e.Message(), Q("'12a' is not a valid integer value"));
    }

    EXPECT_EQ(StrToInt64(Q("9223372036854775807")), std::numeric_limits<qint64>::max());
    EXPECT_EQ(StrToInt64(Q("-9223372036854775808")), std::numeric_limits<qint64>::min());
    // The digits that give -1 in 32 bits stay positive here; it takes sixteen F digits to fill 64
    // bits and reach -1.
    EXPECT_EQ(StrToInt64(Q("$FFFFFFFF")), 4294967295LL);
    EXPECT_EQ(StrToInt64(Q("$FFFFFFFFFFFFFFFF")), -1);
    EXPECT_THROW(StrToInt64(Q("9223372036854775808")), EConvertError);
    EXPECT_EQ(StrToInt64Def(Q("x"), 5), 5);

    EXPECT_EQ(IntToStr(-5), Q("-5"));
    // The cast comes before the shift because shifting a 32-bit 1 by 40 is undefined.
    EXPECT_EQ(IntToStr(qint64(1) << 40), Q("1099511627776"));
    // Passing size() directly also checks that its integer type selects an overload without
    // ambiguity.
    EXPECT_EQ(IntToStr(Q("abc").size()), Q("3"));
    EXPECT_EQ(IntToHex(255, 4), Q("00FF"));
    // The digit count is a minimum, so five digits are not cut to two. Negative values show the
    // full width of their type: 8 digits for int, 16 for qint64.
    EXPECT_EQ(IntToHex(0x12345, 2), Q("12345"));
    EXPECT_EQ(IntToHex(-1, 2), Q("FFFFFFFF"));
    EXPECT_EQ(IntToHex(qint64(-1), 1), Q("FFFFFFFFFFFFFFFF"));
}

TEST(StrUtilsTest, BooleanConversions)
{
    EXPECT_EQ(BoolToStr(true), Q("-1"));
    EXPECT_EQ(BoolToStr(false), Q("0"));
    EXPECT_EQ(BoolToStr(true, true), Q("True"));
    EXPECT_EQ(BoolToStr(false, true), Q("False"));

    struct Case
    {
        const char* s;
        bool ok;
        bool value;
    };
    // Words match in any case; other text is read as a number, and any value but zero is true.
    // Unlike the integer conversion, this one accepts a trailing space.
    const Case cases[] = {
        {"True", true, true},  {"TRUE", true, true}, {"false", true, false}, {"-1", true, true},
        {"0", true, false},    {"2", true, true},    {"0.0", true, false},   {" 1 ", true, true},
        {"yes", false, false}, {"", false, false},   {"T", false, false},
    };
    for (const Case& c : cases) {
        bool v = false;
        EXPECT_EQ(TryStrToBool(Q(c.s), v), c.ok) << c.s;
        // A rejected text has no value to check, so the last column of those rows carries no
        // meaning.
        if (c.ok) {
            EXPECT_EQ(v, c.value) << c.s;
        }
    }
    try {
        StrToBool(Q("yes"));
        ADD_FAILURE();
    } catch (const EConvertError& e) {
        EXPECT_EQ(e.Message(), Q("'yes' is not a valid boolean value"));
    }
}

TEST(StrUtilsTest, ContainsStartsEnds)
{
    // ContainsText and ContainsStr take the searched text first, while the Starts and Ends
    // routines take the part first. An empty part counts as a start but not as contained.
    EXPECT_TRUE(ContainsText(Q("Vehicle Hire"), Q("HIRE")));
    EXPECT_FALSE(ContainsStr(Q("Vehicle Hire"), Q("HIRE")));
    EXPECT_FALSE(ContainsText(Q("abc"), Q("")));
    EXPECT_TRUE(StartsText(Q("veh"), Q("Vehicle")));
    EXPECT_FALSE(StartsStr(Q("veh"), Q("Vehicle")));
    EXPECT_TRUE(StartsText(Q(""), Q("Vehicle")));
    EXPECT_TRUE(EndsText(Q("CLE"), Q("Vehicle")));
    EXPECT_FALSE(EndsText(Q("Vehicles"), Q("ehicle")));
    EXPECT_EQ(DupeString(Q("ab"), 3), Q("ababab"));
    EXPECT_EQ(DupeString(Q("ab"), 0), Q(""));
    EXPECT_EQ(StringOfChar(u'-', 3), Q("---"));
    EXPECT_EQ(StringOfChar(u'-', -1), Q(""));
}

TEST(StrUtilsTest, FileNames)
{
    struct Case
    {
        const char* path;
        const char* name;
        const char* dir;
        const char* filePath;
        const char* ext;
        const char* changed;
    };
    // Directory and name joined give back the path, since ExtractFilePath keeps the slash.
    // ExtractFileDir drops it except for the root. The dot in "u.d" belongs to a directory, so
    // "file" has no extension and ChangeFileExt appends one. In "a.tar.gz" only ".gz" is replaced.
    const Case cases[] = {
        {"/home/u/quorvel.ini", "quorvel.ini", "/home/u", "/home/u/", ".ini", "/home/u/quorvel.cfg"},
        {"quorvel.ini", "quorvel.ini", "", "", ".ini", "quorvel.cfg"},
        {"/home/u.d/file", "file", "/home/u.d", "/home/u.d/", "", "/home/u.d/file.cfg"},
        {"/home/u/", "", "/home/u", "/home/u/", "", "/home/u/.cfg"},
        {"/a", "a", "/", "/", "", "/a.cfg"},
        {"a.tar.gz", "a.tar.gz", "", "", ".gz", "a.tar.cfg"},
        {"", "", "", "", "", ".cfg"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ExtractFileName(Q(c.path)), Q(c.name)) << c.path;
        EXPECT_EQ(ExtractFileDir(Q(c.path)), Q(c.dir)) << c.path;
        EXPECT_EQ(ExtractFilePath(Q(c.path)), Q(c.filePath)) << c.path;
        EXPECT_EQ(ExtractFileExt(Q(c.path)), Q(c.ext)) << c.path;
        EXPECT_EQ(ChangeFileExt(Q(c.path), Q(".cfg")), Q(c.changed)) << c.path;
    }
    EXPECT_EQ(IncludeTrailingPathDelimiter(Q("/tmp")), Q("/tmp/"));
    EXPECT_EQ(IncludeTrailingPathDelimiter(Q("/tmp/")), Q("/tmp/"));
    // An empty path becomes the root, so a caller that means the current directory has to test for
    // empty first. In the other direction, excluding the delimiter turns the root into an empty
    // string.
    EXPECT_EQ(IncludeTrailingPathDelimiter(Q("")), Q("/"));
    EXPECT_EQ(ExcludeTrailingPathDelimiter(Q("/tmp/")), Q("/tmp"));
    EXPECT_EQ(ExcludeTrailingPathDelimiter(Q("/tmp")), Q("/tmp"));
    EXPECT_EQ(ExcludeTrailingPathDelimiter(Q("/")), Q(""));
}
