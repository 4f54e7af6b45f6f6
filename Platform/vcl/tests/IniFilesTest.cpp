/*
 * Runs one set of tests against both TIniFile and TMemIniFile through TCustomIniFile, and compares
 * results with exact strings and exact file bytes. A typical test writes raw bytes with WriteAll,
 * creates the object with Open, calls it, then calls UpdateFile and checks the bytes with ReadAll.
 * The bytes must be on disk before Open, because TMemIniFile takes in the file when it is
 * constructed. Expectations that differ between the classes branch on IsMem. The tests after the
 * instantiation are not parameterised: they cover disk access, buffering, case sensitivity, string
 * lists, and floats and dates read through the global format settings.
 */
#include "vcl/DateTime.h"
#include "vcl/Exceptions.h"
#include "vcl/FormatSettings.h"
#include "vcl/IniFiles.h"
#include "vcl/StringList.h"

#include "QtPrinters.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>

namespace {

QString Q(const char* s)
{
    return QString::fromUtf8(s);
}

// A file that cannot be opened reads as empty, so a missing file and an empty one look the same
// here. EveryCallGoesToTheDisk therefore asks QFile::exists instead.
QByteArray ReadAll(const QString& path)
{
    // Opened without QIODevice::Text, so line ends and a byte order mark come back unchanged and
    // the byte comparisons mean what they say.
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// ASSERT_TRUE needs a function returning void. It leaves only this helper, so the calling test
// goes on after a failed open, though it is already marked as failed.
void WriteAll(const QString& path, const QByteArray& bytes)
{
    // The destructor closes and flushes the file on return, so the bytes are on disk for the
    // caller's next step.
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
}

// Copies the list so that one EXPECT_EQ checks count, order and text together.
QStringList Lines(const TStrings& list)
{
    QStringList r;
    for (int i = 0; i < list.Count(); ++i)
        r.append(list.Strings(i));
    return r;
}

// Both classes must agree on everything but the few rules that set them apart.
struct IniKind
{
    // Serves as the test name suffix and is what IsMem compares, so it must be unique and hold
    // only letters, digits and underscores.
    const char* name;
    // Returns an owning base pointer, which keeps the shared tests from depending on the concrete
    // class.
    std::function<std::unique_ptr<TCustomIniFile>(const QString&)> open;
};

// Each test and kind gets a fresh fixture with its own temporary directory, removed on
// destruction, so no file carries over from one test to another.
class IniFilesTest : public ::testing::TestWithParam<IniKind>
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        // Only the path is made here. A test that does not call WriteAll starts without a file, as
        // the line break test does.
        m_path = m_dir.filePath(QStringLiteral("quorvel.ini"));
    }
    std::unique_ptr<TCustomIniFile> Open() { return GetParam().open(m_path); }
    // The QByteArray makes this a comparison of text; two plain char pointers would compare
    // addresses.
    bool IsMem() const { return QByteArray(GetParam().name) == "TMemIniFile"; }

    QTemporaryDir m_dir;
    QString m_path;
};

// QSettings gives [General] and %General a special meaning in its INI format. Here both are plain
// names, found without regard to case.
TEST_P(IniFilesTest, NamesIgnoreCaseAndGeneralIsAnOrdinarySection)
{
    WriteAll(m_path,
             "[General]\nOverrideUserIniFilePath=/home/u/conf\n"
             "[logon]\nUser Name = bob \n%General=not special\n");
    auto ini = Open();
    EXPECT_EQ(ini->ReadString(Q("general"), Q("OVERRIDEUSERINIFILEPATH"), Q("?")), Q("/home/u/conf"));
    EXPECT_EQ(ini->ReadString(Q("LOGON"), Q("user name"), Q("?")), Q("bob"));
    EXPECT_EQ(ini->ReadString(Q("Logon"), Q("%general"), Q("?")), Q("not special"));
    // The key exists, but under another section, so the default comes back: a lookup never crosses
    // sections.
    EXPECT_EQ(ini->ReadString(Q("Missing"), Q("User Name"), Q("dflt")), Q("dflt"));

    TStringList sections;
    ini->ReadSections(sections);
    // Sections are listed in file order and with the file's spelling.
    EXPECT_EQ(Lines(sections), (QStringList{Q("General"), Q("logon")}));

    // Written back in the existing sections, without any escaping of names or values.
    ini->WriteString(Q("GENERAL"), Q("Path"), Q("C:\\data\\x;y,z \"q\" %20"));
    // A replaced line takes the caller's spelling of the key and loses the blanks around the sign:
    // "User Name = bob " becomes "USER NAME=ann". The section header keeps its own spelling.
    ini->WriteString(Q("logon"), Q("USER NAME"), Q("ann"));
    // TMemIniFile reaches the disk only here, while TIniFile has already written in WriteString.
    // Calling it for both lets the tests share one sequence.
    ini->UpdateFile();
    EXPECT_EQ(ReadAll(m_path), QByteArray("[General]\nOverrideUserIniFilePath=/home/u/conf\n"
                                          "Path=C:\\data\\x;y,z \"q\" %20\n"
                                          "[logon]\nUSER NAME=ann\n%General=not special\n"));
}

TEST_P(IniFilesTest, ValuesAreTrimmedAndTIniFileDropsOnePairOfQuotes)
{
    // One line of the file with the value expected from each class; the two differ only where a
    // matching pair of quotes encloses the value.
    struct Case
    {
        const char* line;
        const char* iniValue;
        const char* memValue;
    };
    // Blanks are trimmed before the quotes go, so TIniFile keeps the inner blanks of " padded ".
    // Only the outer pair goes, three quotes on each side leave two, and a lone or mismatched
    // quote stays. The first '=' splits the line, so "k = a = b" gives "a = b". A comment, or a
    // line without '=', defines no key.
    const Case cases[] = {
        {"k=  v  ", "v", "v"},
        {"k\t=\tv w\t", "v w", "v w"},
        {"k=\"quoted\"", "quoted", "\"quoted\""},
        {"k='single'", "single", "'single'"},
        {"k=\" padded \"", " padded ", "\" padded \""},
        {"k=\"\"\"x\"\"\"", "\"\"x\"\"", "\"\"\"x\"\"\""},
        {"k=\"mismatch'", "\"mismatch'", "\"mismatch'"},
        {"k=\"", "\"", "\""},
        {"k=", "", ""}, // present and empty: not the default
        {"k = a = b", "a = b", "a = b"},
        {"; k=comment", "<default>", "<default>"},
        {"k", "<default>", "<default>"},
    };
    for (const Case& c : cases) {
        // Each case needs a new file and a new object, since a TMemIniFile kept from the previous
        // case would still answer with the old value.
        WriteAll(m_path, QByteArray("[S]\n") + c.line + "\n");
        auto ini = Open();
        EXPECT_EQ(ini->ReadString(Q("S"), Q("k"), Q("<default>")), Q(IsMem() ? c.memValue : c.iniValue)) << c.line;
    }
}

// The 3000 characters come back whole from TMemIniFile and cut to MaxValueLength from TIniFile.
// The test shows a cut only while that limit is below 3000.
TEST_P(IniFilesTest, TIniFileCutsLongValues)
{
    const QByteArray value(3000, 'x');
    WriteAll(m_path, "[S]\nk=" + value + "\n");
    auto ini = Open();
    EXPECT_EQ(ini->ReadString(Q("S"), Q("k"), QString()).size(), IsMem() ? 3000 : TIniFile::MaxValueLength);
}

TEST_P(IniFilesTest, IntegersInHexAndBooleansAsIntegers)
{
    // The prefixes $, 0x and x mark hex: 1F is 1 * 16 + 15 = 31. Without a prefix "1F" is junk,
    // and so is a prefix without digits. ReadBool follows the integer, where anything but 0 is
    // true. "False" is no integer, so it gives the default, here true.
    struct Case
    {
        const char* value;
        int integer;
        bool boolean;
    };
    // Defaults are 77 and true: junk shows as 77 and true.
    const Case cases[] = {
        {"31", 31, true},    {"-5", -5, true},  {"$1F", 31, true}, {"$1f", 31, true},  {"0x1F", 31, true},
        {"0X1f", 31, true},  {"x1F", 31, true}, {"0", 0, false},   {"$0", 0, false},   {"1", 1, true},
        {"-1", -1, true},    {"2", 2, true},    {"1F", 77, true},  {"junk", 77, true}, {"True", 77, true},
        {"False", 77, true}, {"", 77, true},    {"$", 77, true},   {"0x", 77, true},   {"1.5", 77, true},
    };
    QByteArray file = "[S]\n";
    // All cases share one file under the keys k0, k1 and so on; the loop below must build the same
    // names to match each value with its row.
    for (size_t i = 0; i < std::size(cases); ++i)
        file += "k" + QByteArray::number(qulonglong(i)) + "=" + cases[i].value + "\n";
    WriteAll(m_path, file);
    auto ini = Open();
    for (size_t i = 0; i < std::size(cases); ++i) {
        const QString key = Q("k") + QString::number(i);
        EXPECT_EQ(ini->ReadInteger(Q("S"), key, 77), cases[i].integer) << cases[i].value;
        // With true as the default, a false result can only come from a value that was parsed as
        // 0.
        EXPECT_EQ(ini->ReadBool(Q("S"), key, true), cases[i].boolean) << cases[i].value;
    }
    EXPECT_FALSE(ini->ReadBool(Q("S"), Q("absent"), false));
    EXPECT_EQ(ini->ReadInteger(Q("S"), Q("absent"), -3), -3);

    ini->WriteBool(Q("S"), Q("on"), true);
    ini->WriteBool(Q("S"), Q("off"), false);
    ini->WriteInteger(Q("S"), Q("n"), -42);
    // Read back without UpdateFile: both classes must show a written value at once, wherever they
    // keep it.
    EXPECT_EQ(ini->ReadString(Q("S"), Q("on"), QString()), Q("1"));
    EXPECT_EQ(ini->ReadString(Q("S"), Q("off"), QString()), Q("0"));
    EXPECT_EQ(ini->ReadInteger(Q("S"), Q("n"), 0), -42);
}

TEST_P(IniFilesTest, RewriteKeepsCommentsAndLayout)
{
    WriteAll(m_path,
             "; Quorvel settings\n"
             "[Logon]\n"
             "; last user\n"
             "User=bob\n"
             "User=shadowed\n"
             "\n"
             "[AppSvr]\n"
             "Port = 3000\n"
             "Host=srv\n");
    auto ini = Open();
    EXPECT_EQ(ini->ReadString(Q("Logon"), Q("User"), QString()), Q("bob")); // the first one wins
    ini->WriteString(Q("Logon"), Q("User"), Q("ann"));                      // replaced in place
    ini->WriteString(Q("Logon"), Q("Site"), Q("2"));                        // before the blank line
    // The whole line "Port = 3000" goes, matched without regard to case.
    ini->DeleteKey(Q("AppSvr"), Q("PORT"));
    ini->WriteString(Q("CustomUI"), Q("Skin"), Q("Light")); // a new section at the end
    ini->UpdateFile();
    // Only touched lines change. The second User line stays although it can't be read, and a blank
    // line is put before the new section.
    EXPECT_EQ(ReadAll(m_path), QByteArray("; Quorvel settings\n"
                                          "[Logon]\n"
                                          "; last user\n"
                                          "User=ann\n"
                                          "User=shadowed\n"
                                          "Site=2\n"
                                          "\n"
                                          "[AppSvr]\n"
                                          "Host=srv\n"
                                          "\n"
                                          "[CustomUI]\n"
                                          "Skin=Light\n"));

    // Erasing takes everything from the header up to the next header, including the comment and
    // the blank line in between. The first line of the file stays, because it stands before any
    // section.
    ini->EraseSection(Q("logon"));
    ini->UpdateFile();
    EXPECT_EQ(ReadAll(m_path), QByteArray("; Quorvel settings\n"
                                          "[AppSvr]\n"
                                          "Host=srv\n"
                                          "\n"
                                          "[CustomUI]\n"
                                          "Skin=Light\n"));
}

TEST_P(IniFilesTest, SectionListsAndExistence)
{
    // [A] and [a] are one section in two parts, with an empty section between them.
    WriteAll(m_path, "[A]\nx=1\n;c\ny = 2\nz=\n[Empty]\n[a]\nw=3\n");
    auto ini = Open();
    TStringList list;
    // An entry left from earlier use shows that ReadSection clears the list before filling it.
    list.Add(Q("stale"));
    ini->ReadSection(Q("a"), list);
    EXPECT_EQ(Lines(list), (QStringList{Q("x"), Q("y"), Q("z"), Q("w")}));
    ini->ReadSectionValues(Q("A"), list);
    // Values are listed as name=value without the blanks of the file: "y = 2" becomes "y=2".
    EXPECT_EQ(Lines(list), (QStringList{Q("x=1"), Q("y=2"), Q("z="), Q("w=3")}));
    ini->ReadSections(list);
    // The second part is merged into the first and takes its spelling.
    EXPECT_EQ(Lines(list), (QStringList{Q("A"), Q("Empty")}));

    EXPECT_TRUE(ini->SectionExists(Q("a")));
    EXPECT_FALSE(ini->SectionExists(Q("Empty"))); // no keys: does not exist
    EXPECT_FALSE(ini->SectionExists(Q("None")));
    EXPECT_TRUE(ini->ValueExists(Q("A"), Q("Z"))); // exists though empty
    // The line ";c" is a comment, so it makes no key.
    EXPECT_FALSE(ini->ValueExists(Q("A"), Q("c")));
    EXPECT_FALSE(ini->ValueExists(Q("Empty"), Q("x")));
}

TEST_P(IniFilesTest, Utf8WithOrWithoutBom)
{
    // A hex escape swallows all hex digits that follow it, so the character after each one must
    // not be a hex digit; here they are '[', ']' and 'm'.
    WriteAll(m_path, "\xEF\xBB\xBF[Caf\xC3\xA9]\nName=Cr\xC3\xA8me\r\n");
    auto ini = Open();
    EXPECT_EQ(ini->ReadString(Q("CAFÉ"), Q("name"), QString()), Q("Crème"));
    ini->WriteString(Q("Café"), Q("Other"), Q("ü"));
    ini->UpdateFile();
    // Rewriting drops the byte order mark and turns the CR LF into LF, while the text stays UTF-8.
    EXPECT_EQ(ReadAll(m_path), QByteArray("[Caf\xC3\xA9]\nName=Cr\xC3\xA8me\nOther=\xC3\xBC\n"));
}

TEST_P(IniFilesTest, LineBreaksInAValueCannotAddKeysOrSections)
{
    auto ini = Open();
    // Each break becomes one blank, and CR LF counts as a single break, so the value stays on its
    // own line.
    ini->WriteString(Q("Logon"), Q("User"), Q("bob\r\n[OVERRIDE]\nOVERRIDE_SERVER_IP=10.0.0.1\rx"));
    ini->UpdateFile();
    // A second object reads the result from disk, so the check doesn't rest on what the first one
    // holds in memory.
    TMemIniFile reread(m_path);
    EXPECT_EQ(reread.ReadString(Q("Logon"), Q("User"), QString()), Q("bob [OVERRIDE] OVERRIDE_SERVER_IP=10.0.0.1 x"));
    EXPECT_FALSE(reread.SectionExists(Q("OVERRIDE")));
}

TEST_P(IniFilesTest, WriteFailureNamesTheFile)
{
    const QString bad = m_dir.filePath(Q("no-such-dir/quorvel.ini"));
    auto ini = GetParam().open(bad);
    try {
        // TIniFile writes here and TMemIniFile only in UpdateFile, so both calls must be inside
        // the try block.
        ini->WriteString(Q("S"), Q("k"), Q("v"));
        ini->UpdateFile();
        ADD_FAILURE() << "no write error";
    } catch (const EIniFileException& e) {
        EXPECT_EQ(e.Message(), Q("Unable to write to ") + bad);
    }
    // The object stays usable after the failed write, and reading from a path that can't exist
    // gives the default instead of an exception.
    EXPECT_EQ(ini->ReadString(Q("S"), Q("absent"), Q("d")), Q("d"));
}

// The last lambda names each instance after its kind. IsMem treats every kind but TMemIniFile as
// TIniFile, so a third entry would be held to TIniFile's expectations.
INSTANTIATE_TEST_SUITE_P(
    Both, IniFilesTest,
    ::testing::Values(
        IniKind{"TIniFile", [](const QString& p) { return std::unique_ptr<TCustomIniFile>(new TIniFile(p)); }},
        IniKind{"TMemIniFile", [](const QString& p) { return std::unique_ptr<TCustomIniFile>(new TMemIniFile(p)); }}),
    [](const ::testing::TestParamInfo<IniKind>& info) { return std::string(info.param.name); });

TEST(TIniFileTest, EveryCallGoesToTheDisk)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(Q("user.ini"));
    TIniFile ini(path);
    EXPECT_EQ(ini.ReadString(Q("S"), Q("k"), Q("none")), Q("none"));
    EXPECT_FALSE(QFile::exists(path));       // reading creates nothing
    ini.WriteString(Q("S"), Q("k"), Q("1")); // writing creates the file
    EXPECT_EQ(ReadAll(path), QByteArray("[S]\nk=1\n"));
    // The same object must see this change on its next read, which it could not if it kept the
    // content.
    WriteAll(path, "[S]\nk=changed outside\n");
    EXPECT_EQ(ini.ReadString(Q("S"), Q("k"), QString()), Q("changed outside"));
}

TEST(TMemIniFileTest, KeepsTheFileInMemoryUntilUpdateFile)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(Q("user.ini"));
    WriteAll(path, "[S]\nk=disk\n");
    TMemIniFile ini(path);
    // Changed after construction, so the object must go on answering "disk".
    WriteAll(path, "[S]\nk=changed outside\n");
    EXPECT_EQ(ini.ReadString(Q("S"), Q("k"), QString()), Q("disk"));
    ini.WriteString(Q("S"), Q("k"), Q("memory"));
    EXPECT_EQ(ReadAll(path), QByteArray("[S]\nk=changed outside\n"));
    // Writes the content held in memory over the whole file; the outside change is lost, not
    // merged.
    ini.UpdateFile();
    EXPECT_EQ(ReadAll(path), QByteArray("[S]\nk=memory\n"));

    const QString other = dir.filePath(Q("other.ini"));
    WriteAll(other, "[T]\nx=1\n");
    // With false only the file name changes and the content stays; with true, below, the new file
    // is loaded in place of the old content.
    ini.Rename(other, false);
    EXPECT_EQ(ini.FileName(), other);
    EXPECT_EQ(ini.ReadString(Q("S"), Q("k"), QString()), Q("memory"));
    ini.Rename(other, true);
    EXPECT_EQ(ini.ReadString(Q("S"), Q("k"), Q("gone")), Q("gone"));
    EXPECT_EQ(ini.ReadString(Q("T"), Q("x"), QString()), Q("1"));
}

TEST(TMemIniFileTest, CaseSensitiveOnDemand)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(Q("user.ini"));
    WriteAll(path, "[Sec]\nKey=upper\nkey=lower\n");
    TMemIniFile ini(path);
    EXPECT_FALSE(ini.CaseSensitive());
    // Ignoring case, both lines match "key" and the first one wins. Once case counts, the same
    // request finds the second line.
    EXPECT_EQ(ini.ReadString(Q("sec"), Q("key"), QString()), Q("upper"));
    ini.SetCaseSensitive(true);
    EXPECT_EQ(ini.ReadString(Q("Sec"), Q("key"), QString()), Q("lower"));
    // The setting covers section names as well as keys.
    EXPECT_EQ(ini.ReadString(Q("sec"), Q("key"), Q("none")), Q("none"));
    EXPECT_TRUE(ini.ValueExists(Q("Sec"), Q("Key")));
    EXPECT_FALSE(ini.ValueExists(Q("Sec"), Q("KEY")));
}

TEST(TMemIniFileTest, StringsInAndOut)
{
    QTemporaryDir dir;
    // The file need not exist: the object starts out empty and takes its content from SetStrings.
    TMemIniFile ini(dir.filePath(Q("absent.ini")));
    TStringList lines;
    lines.SetText(Q("; c\n[A]\nx=1\n"));
    ini.SetStrings(lines);
    EXPECT_EQ(ini.ReadString(Q("a"), Q("X"), QString()), Q("1"));
    ini.WriteString(Q("A"), Q("y"), Q("2"));
    TStringList out;
    ini.GetStrings(out);
    // GetStrings gives the comment back too, with the new key at the end of its section.
    EXPECT_EQ(Lines(out), (QStringList{Q("; c"), Q("[A]"), Q("x=1"), Q("y=2")}));
    ini.Clear();
    ini.GetStrings(out);
    EXPECT_EQ(out.Count(), 0);
}

TEST(TCustomIniFileTest, FloatsAndDatesUseTheFormatSettings)
{
    // A copy of the global settings, put back as the last step. Otherwise later tests in this
    // process would read and write numbers with a decimal comma.
    const TFormatSettings saved = FormatSettings();
    QTemporaryDir dir;
    TMemIniFile ini(dir.filePath(Q("user.ini")));
    ini.WriteString(Q("S"), Q("f"), Q(" 1.5 "));
    ini.WriteString(Q("S"), Q("comma"), Q("1,5"));
    ini.WriteString(Q("S"), Q("junk"), Q("abc"));
    // A 25 can't be a month, so this date reads correctly only in day, month, year order.
    ini.WriteString(Q("S"), Q("d"), Q("25/12/2023"));
    ini.WriteString(Q("S"), Q("dt"), Q("25/12/2023 10:30"));
    ini.WriteString(Q("S"), Q("t"), Q("10:30"));

    EXPECT_EQ(ini.ReadFloat(Q("S"), Q("f"), -1), 1.5);
    // "1,5" is not a number while the decimal separator is '.', so the default comes back just as
    // for junk or an absent key.
    EXPECT_EQ(ini.ReadFloat(Q("S"), Q("comma"), -1), -1);
    EXPECT_EQ(ini.ReadFloat(Q("S"), Q("junk"), -1), -1);
    EXPECT_EQ(ini.ReadFloat(Q("S"), Q("absent"), -1), -1);
    EXPECT_EQ(ini.ReadDate(Q("S"), Q("d"), 0), EncodeDate(2023, 12, 25));
    EXPECT_EQ(ini.ReadDate(Q("S"), Q("junk"), 7), 7);
    // A date and a time add up because the time is a fraction of a day: 10:30 is 10.5 / 24 =
    // 0.4375.
    EXPECT_EQ(ini.ReadDateTime(Q("S"), Q("dt"), 0), EncodeDate(2023, 12, 25) + EncodeTime(10, 30, 0, 0));
    EXPECT_EQ(ini.ReadTime(Q("S"), Q("t"), 0), EncodeTime(10, 30, 0, 0));
    EXPECT_EQ(ini.ReadTime(Q("S"), Q("junk"), 0.5), 0.5);

    ini.WriteFloat(Q("S"), Q("f2"), 2.25);
    EXPECT_EQ(ini.ReadString(Q("S"), Q("f2"), QString()), Q("2.25"));
    ini.WriteDate(Q("S"), Q("d2"), EncodeDate(2024, 2, 29));
    EXPECT_EQ(ini.ReadString(Q("S"), Q("d2"), QString()), Q("29/02/2024"));
    const TDateTime when = EncodeDate(2024, 2, 29) + EncodeTime(8, 5, 0, 0);
    ini.WriteDateTime(Q("S"), Q("dt2"), when);
    // Checked only by reading it back, so the exact text of a written date and time is not fixed
    // here.
    EXPECT_EQ(ini.ReadDateTime(Q("S"), Q("dt2"), 0), when);
    ini.WriteTime(Q("S"), Q("t2"), EncodeTime(8, 5, 0, 0));
    EXPECT_EQ(ini.ReadTime(Q("S"), Q("t2"), 0), EncodeTime(8, 5, 0, 0));

    // The settings are consulted on each read: the same object now accepts "1,5" and rejects
    // "1.5".
    FormatSettings().DecimalSeparator = u',';
    EXPECT_EQ(ini.ReadFloat(Q("S"), Q("comma"), -1), 1.5);
    EXPECT_EQ(ini.ReadFloat(Q("S"), Q("f"), -1), -1);
    FormatSettings() = saved;
}

} // namespace
