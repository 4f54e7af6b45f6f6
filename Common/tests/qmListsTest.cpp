/*
 * Covers the lists and the text reader: searching objects by property, which lists free their
 * objects, lookup values kept beside their texts, and reading a file line by line. Object
 * lifetimes are followed with QPointer, so a freed object shows up as null. The file tests write
 * raw bytes, because line endings and encoding are part of what is checked.
 */
#include "Common/qmLookupStringList.h"
#include "Common/qmTextFiler.h"
#include "Common/qmExceptions.h"
#include "Common/uQuorvelList.h"

#include <QDir>
#include <QFile>
#include <QPointer>
#include <QTemporaryDir>
#include <gtest/gtest.h>

// Offers one property for each kind of value the search is tried with, so every case in the table
// has a real property to meet, apart from the missing one.
class TListItem : public QObject
{
    Q_OBJECT
    Q_PROPERTY(int Count MEMBER Count)
    Q_PROPERTY(QString Code MEMBER Code)
    Q_PROPERTY(double Rate MEMBER Rate)
    Q_PROPERTY(TKind Kind MEMBER Kind)
    Q_PROPERTY(bool Active MEMBER Active)
    Q_PROPERTY(QStringList Tags MEMBER Tags)
public:
    enum TKind { kNone, kCar, kVan };
    // Makes the key names known to the meta-object, which allows a search for "kVan" to find the
    // enum value.
    Q_ENUM(TKind)

    TListItem(int count, const QString& code, double rate, TKind kind, bool active)
        : Count(count), Code(code), Rate(rate), Kind(kind), Active(active), Tags{code}
    {}
    int Count;
    QString Code;
    double Rate;
    TKind Kind;
    bool Active;
    QStringList Tags;
};

TEST(TQuorvelListTest, FindByPropertyByKind)
{
    TQuorvelList list;
    list.Add(new TListItem(1, QStringLiteral("Alpha"), 1.5, TListItem::kCar, false));
    list.Add(new TListItem(2, QStringLiteral("beta"), 2.5, TListItem::kVan, true));
    list.Add(new QObject()); // no such properties: never matches
    struct Case
    {
        const char* prop;
        QVariant value;
        bool caseInsensitive;
        // Index of the match, or -1 when nothing matches.
        int expected;
    };
    // The value is compared according to the kind of the property: the text "1" matches the
    // integer 1, "True" matches a bool, and an enum matches by its key name with exact case. The
    // last argument relaxes case, so "ALPHA" finds "Alpha" at index 0.
    const Case cases[] = {
        {"Count", 2, false, 1},
        {"Count", QStringLiteral("1"), false, 0},
        {"Rate", 2.5, false, 1},
        {"Kind", QStringLiteral("kVan"), false, 1},
        {"Kind", QStringLiteral("kvan"), false, -1},
        {"Active", QStringLiteral("True"), false, 1},
        {"Code", QStringLiteral("Alpha"), false, 0},
        {"Code", QStringLiteral("alpha"), false, -1},
        {"Code", QStringLiteral("ALPHA"), true, 0},
        {"Tags", QStringLiteral("Alpha"), false, -1}, // a kind that never matches
        {"Missing", 1, false, -1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(list.FindByProperty(QString::fromLatin1(c.prop), c.value, c.caseInsensitive), c.expected)
            << c.prop << " " << c.value.toString().toStdString();
}

TEST(TQuorvelListTest, OwnershipIsChosenAtConstruction)
{
    // Lives on the stack, so a list that deleted it would be freeing memory it does not own.
    QObject kept;
    QPointer<QObject> owned(new QObject());
    {
        TQuorvelList notOwning(false);
        notOwning.Add(&kept);
        TQuorvelList owning(true);
        owning.Add(owned.data());
    }
    EXPECT_TRUE(owned.isNull());
    // Even index 0 is out of range in an empty list, and this raises an error instead of giving
    // null.
    EXPECT_THROW(TQuorvelList().Items(0), EListError);
}

TEST(TQuorvelStringListTest, ClearAndDestructionFreeTheObjects)
{
    QPointer<QObject> first(new QObject()), second(new QObject());
    {
        TQuorvelStringList list;
        list.AddObject(QStringLiteral("a"), first.data());
        // Clear both empties the list and deletes its objects; the list stays usable, and its
        // destructor frees what was added later.
        list.Clear();
        EXPECT_TRUE(first.isNull());
        EXPECT_EQ(list.Count(), 0);
        list.AddObject(QStringLiteral("b"), second.data());
    }
    EXPECT_TRUE(second.isNull());
}

TEST(TqmLookupStringListTest, ValuesStayWithTheirTexts)
{
    TqmLookupStringList list;
    EXPECT_EQ(list.AddLookup(QStringLiteral("Cars"), QStringLiteral("C")), 0);
    EXPECT_EQ(list.AddLookup(QStringLiteral("Vans"), QStringLiteral("V")), 1);
    // The text is found regardless of case. An unknown text gives an empty string and no error.
    EXPECT_EQ(list.GetLookupValue(QStringLiteral("vans")), QStringLiteral("V"));
    EXPECT_EQ(list.GetLookupValue(QStringLiteral("Bikes")), QString());

    TqmLookupStringList copy;
    copy.Assign(list);
    EXPECT_EQ(copy.Count(), 2);
    EXPECT_EQ(copy.GetLookupValue(QStringLiteral("Cars")), QStringLiteral("C"));

    TStringList plain;
    plain.Add(QStringLiteral("x"));
    copy.Assign(plain); // the values of a plain list are not its business
    EXPECT_EQ(copy.Count(), 1);
    // Assigning a plain list replaces only the texts, so the two values from the earlier copy
    // remain and the counts differ: one text, two values.
    EXPECT_EQ(copy.Values().Count(), 2);
}

TEST(TqmTextFilerTest, ReadsLinesThenEndOfFile)
{
    QTemporaryDir dir;
    const QString name = dir.filePath(QStringLiteral("lines.txt"));
    QFile file(name);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // Mixes both line endings, an empty line, a line in UTF-8 and a last line without a line end.
    // The byte EF before "ve" is not valid UTF-8, so that line must be read as Latin-1, while the
    // line before it is still read as UTF-8.
    file.write("first\r\nsecond\n\ncaf\xc3\xa9\nna\xefve");
    file.close();

    TqmTextFiler filer;
    filer.Open(name);
    const QStringList expected{QStringLiteral("first"), QStringLiteral("second"), QString(), QStringLiteral("café"),
                               QStringLiteral("na\u00efve")};
    for (const QString& line : expected) {
        EXPECT_FALSE(filer.Eof());
        EXPECT_EQ(filer.ReadLine(), line);
    }
    EXPECT_TRUE(filer.Eof());
    // Reading past the end gives this text every time and raises nothing, so only Eof tells the
    // end from a line with the same words.
    EXPECT_EQ(filer.ReadLine(), QStringLiteral("EndOfFile"));
    EXPECT_EQ(filer.ReadLine(), QStringLiteral("EndOfFile"));
    filer.Close();
    // After Close a read is an error and no longer gives the end text.
    EXPECT_THROW(filer.ReadLine(), EInOutError);
}

// The message must carry the full path in quotes, so a user can see which file was wanted.
TEST(TqmTextFilerTest, MissingFileNamesTheFile)
{
    TqmTextFiler filer;
    try {
        filer.Open(QStringLiteral("/no/such/file.csv"));
        FAIL();
    } catch (const EqmFiler& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("File \"/no/such/file.csv\" does not exist"));
    }
}

#include "qmListsTest.moc"
