/*
 * Checks the ranks TFoldedKeys gives to a list of texts and nulls against a reference made by an
 * ordinary sort. FoldedRanks adds the entries in index order and supplies the exact comparison for
 * ties, while ExpectedRanks uses QString::compare for everything. The tests compare both results
 * on seeded random lists and on texts with a long common start.
 */
#include "memtable/FoldedKeys.h"

#include <QRandomGenerator>
#include <QStringList>
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>

namespace {

using TText = std::optional<QString>;

// The ranks as a plain sort makes them: nulls 0, then the case-insensitive order, texts
// that fold alike apart by their exact text.
std::vector<quint32> ExpectedRanks(const std::vector<TText>& texts)
{
    const auto compare = [](const TText& a, const TText& b) {
        if (!a || !b)
            return a ? 1 : (b ? -1 : 0);
        if (const int c = QString::compare(*a, *b, Qt::CaseInsensitive); c != 0)
            return c;
        return QString::compare(*a, *b);
    };
    std::vector<int> order(texts.size());
    for (size_t i = 0; i < order.size(); ++i)
        order[i] = int(i);
    std::sort(order.begin(), order.end(),
              [&](int a, int b) { return compare(texts[size_t(a)], texts[size_t(b)]) < 0; });
    std::vector<quint32> ranks(texts.size(), 0);
    quint32 rank = 0;
    for (size_t i = 0; i < order.size(); ++i) {
        const TText& t = texts[size_t(order[i])];
        if (!t)
            continue;
        // Equal texts share a rank and each new text takes the next one: {"b", null, "B", "b"}
        // sorts as null, "B", "b", "b" and gives {2, 0, 1, 2}. Testing rank == 0 first also keeps
        // order[i - 1] from being read at i = 0.
        if (rank == 0 || compare(texts[size_t(order[i - 1])], t) != 0)
            ++rank;
        ranks[size_t(order[i])] = rank;
    }
    return ranks;
}

// Ranks refers to entries by the position in which they were added, so every text needs exactly
// one Add or AddNull, in order; skipping a null would shift the indexes the callback uses. The
// callback dereferences both texts, so it depends on being asked only about entries that are not
// null.
std::vector<quint32> FoldedRanks(const std::vector<TText>& texts)
{
    TFoldedKeys keys;
    for (const TText& t : texts)
        t ? keys.Add(QStringView(*t)) : keys.AddNull();
    std::vector<quint32> ranks;
    keys.Ranks(
        [&](int a, int b) {
            const int c = QString::compare(*texts[size_t(a)], *texts[size_t(b)]);
            return c < 0 ? -1 : (c > 0 ? 1 : 0);
        },
        ranks);
    return ranks;
}

// Texts built from the pieces at random: shared prefixes longer than the packed words,
// letters of both cases, accents, letters outside the BMP, NUL characters and duplicates.
std::vector<TText> RandomTexts(const QStringList& pieces, int count, quint32 seed)
{
    // The seed is fixed by the caller, so a failing list comes out the same on every run.
    QRandomGenerator random(seed);
    std::vector<TText> texts;
    for (int i = 0; i < count; ++i) {
        if (random.bounded(20) == 0) {
            texts.push_back(std::nullopt);
            continue;
        }
        if (!texts.empty() && random.bounded(10) == 0) {
            // The copied entry may itself be a null.
            texts.push_back(texts[random.bounded(int(texts.size()))]);
            continue;
        }
        QString t;
        // Zero to four pieces, so empty texts occur as well.
        const int parts = random.bounded(5);
        for (int p = 0; p < parts; ++p)
            t += pieces[random.bounded(int(pieces.size()))];
        texts.push_back(t);
    }
    return texts;
}

} // namespace

TEST(FoldedKeysTest, RanksMatchACaseInsensitiveSortWithTheExactTextBreakingTies)
{
    struct TCase
    {
        const char* Name;
        QStringList Pieces;
    };
    const QList<TCase> cases = {
        {"ascii",
         {QStringLiteral("a"), QStringLiteral("B"), QStringLiteral("Name "), QStringLiteral("name "),
          QStringLiteral("1"), QStringLiteral("12"), QStringLiteral("Z"), QStringLiteral("_")}},
        {"long shared prefixes",
         {QStringLiteral("Leeds Bradford Airport "), QStringLiteral("LEEDS BRADFORD AIRPORT "), QStringLiteral("x"),
          QStringLiteral("X"), QStringLiteral("y")}},
        {"accents and other scripts",
         {QStringLiteral("é"), QStringLiteral("É"), QStringLiteral("e"), QStringLiteral("ß"), QStringLiteral("Σ"),
          QStringLiteral("σ"), QStringLiteral("ς"), QStringLiteral("straße ")}},
        {"outside the BMP and NUL",
         {QStringLiteral("\U0001F697"), QStringLiteral("\U00010428"), QStringLiteral("\U00010400"), QString(QChar(0)),
          QStringLiteral("a"), QStringLiteral("\uFFFF")}},
    };
    for (const TCase& c : cases) {
        for (const int count : {0, 1, 2, 17, 3000}) {
            const std::vector<TText> texts = RandomTexts(c.Pieces, count, quint32(count) * 31 + 7);
            EXPECT_EQ(FoldedRanks(texts), ExpectedRanks(texts)) << c.Name << ", " << count << " texts";
        }
    }
}

TEST(FoldedKeysTest, RanksOfTextsThatAllShareTheirPackedWords)
{
    // Every text the same for its first sixteen units: the order comes from the rest alone.
    std::vector<TText> texts;
    // 7919 and 500 have no common factor, so the suffixes run through 0 to 499 once each in
    // scattered order: 0, 419, 338 and so on.
    for (int i = 0; i < 500; ++i)
        texts.push_back(QStringLiteral("ABCDEFGHIJKLMNOP") + QString::number((i * 7919) % 500));
    // These two fold alike and have no suffix, so they sort ahead of the others, and only the
    // exact text separates them: the upper-case one ranks 1 and the lower-case one 2, though added
    // in the opposite order.
    texts.push_back(QStringLiteral("abcdefghijklmnop"));
    texts.push_back(QStringLiteral("ABCDEFGHIJKLMNOP"));
    EXPECT_EQ(FoldedRanks(texts), ExpectedRanks(texts));
}
