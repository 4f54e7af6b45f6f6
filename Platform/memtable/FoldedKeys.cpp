/*
 * Keeps case-folded texts in one shared buffer and numbers them in sorted order, so that callers
 * can compare ranks instead of texts. Add and AddNull append a key and return its index, and Ranks
 * then gives each index its number. Units are stored big-endian, which makes a byte compare agree
 * with a compare of the units. Ranking packs the leading units into two words, radix-sorts by
 * these and turns to finer compares only where the words are equal.
 */
#include "memtable/FoldedKeys.h"

#include <QChar>
#include <QtEndian>

#include <algorithm>
#include <array>
#include <utility>
#include <cstring>

void TFoldedKeys::Reserve(size_t texts, size_t units)
{
    m_spans.reserve(texts);
    m_units.reserve(units);
}

// The index counts from 0 over all texts and nulls added since the last Clear; Compare and Ranks
// use the same numbering.
int TFoldedKeys::Add(QLatin1String ascii)
{
    const size_t n = size_t(ascii.size());
    const char* in = ascii.data();
    const size_t offset = m_units.size();
    m_units.resize(offset + n);
    char16_t* out = m_units.data() + offset;
    for (size_t i = 0; i < n; ++i) {
        // Only A to Z are folded, by adding 32: A (65) becomes a (97). The input must be pure
        // ASCII, since other letters would be stored unfolded.
        const char c = in[i];
        *out++ = qToBigEndian(char16_t(c >= 'A' && c <= 'Z' ? c + 32 : c));
    }
    // Offset and length are 32 bits wide, which bounds the total number of units the buffer may
    // hold.
    m_spans.push_back({quint32(offset), quint32(n)});
    return int(m_spans.size()) - 1;
}

int TFoldedKeys::Add(QStringView text)
{
    // Code point by code point, as the case-insensitive compare folds.
    const qsizetype n = text.size();
    const char16_t* in = reinterpret_cast<const char16_t*>(text.utf16());
    const size_t offset = m_units.size();
    m_units.resize(offset + size_t(n));
    char16_t* out = m_units.data() + offset;
    for (qsizetype i = 0; i < n; ++i) {
        const char32_t u = in[i];
        // A surrogate pair folds as one code point and is written back as two units, so the output
        // has exactly the length reserved above. A lone surrogate is treated as a single unit.
        if (QChar::isHighSurrogate(u) && i + 1 < n && QChar::isLowSurrogate(in[i + 1])) {
            const char32_t folded = QChar::toCaseFolded(QChar::surrogateToUcs4(char16_t(u), in[i + 1]));
            *out++ = qToBigEndian(char16_t(QChar::highSurrogate(folded)));
            *out++ = qToBigEndian(char16_t(QChar::lowSurrogate(folded)));
            ++i;
            continue;
        }
        *out++ = qToBigEndian(char16_t(QChar::toCaseFolded(u)));
    }
    m_spans.push_back({quint32(offset), quint32(n)});
    return int(m_spans.size()) - 1;
}

int TFoldedKeys::AddNull()
{
    // A null takes an index but no units; its length marks it, and its offset has no meaning.
    m_spans.push_back({0, NullLength});
    return int(m_spans.size()) - 1;
}

// Nulls are equal to each other and come before any text. If the shared length is identical the
// shorter text comes first: ab before abc.
int TFoldedKeys::Compare(int a, int b) const
{
    const Span sa = m_spans[size_t(a)];
    const Span sb = m_spans[size_t(b)];
    if (sa.length == NullLength || sb.length == NullLength)
        return sa.length == sb.length ? 0 : (sa.length == NullLength ? -1 : 1);
    const int c = std::memcmp(m_units.data() + sa.offset, m_units.data() + sb.offset,
                              std::min(sa.length, sb.length) * sizeof(char16_t));
    if (c != 0)
        return c < 0 ? -1 : 1;
    return sa.length == sb.length ? 0 : (sa.length < sb.length ? -1 : 1);
}

// The vectors keep their capacity for the next fill, but indexes handed out earlier no longer mean
// anything.
void TFoldedKeys::Clear()
{
    m_spans.clear();
    m_units.clear();
}

// Looks through all units, and a single one of 0x80 or above selects the wider packing for the
// whole set.
bool TFoldedKeys::Ascii() const
{
    return std::all_of(m_units.begin(), m_units.end(), [](char16_t u) { return qFromBigEndian(u) < 0x80; });
}

std::vector<quint32> TFoldedKeys::Ranks() const
{
    std::vector<Entry> entries, scratch;
    std::vector<quint32> ranks;
    Ascii() ? RanksPacked<true>(nullptr, entries, scratch, ranks)
            : RanksPacked<false>(nullptr, entries, scratch, ranks);
    return ranks;
}

// The tieBreak is asked about two indexes only when their texts are equal, and those it tells
// apart get different ranks. It must be a consistent order, because std::sort relies on it.
std::vector<quint32> TFoldedKeys::Ranks(const std::function<int(int, int)>& tieBreak) const
{
    std::vector<Entry> entries, scratch;
    std::vector<quint32> ranks;
    Ascii() ? RanksPacked<true>(&tieBreak, entries, scratch, ranks)
            : RanksPacked<false>(&tieBreak, entries, scratch, ranks);
    return ranks;
}

// Works in member buffers that are kept between calls to save allocations, so two threads must not
// call it on one object at the same time.
void TFoldedKeys::Ranks(const std::function<int(int, int)>& tieBreak, std::vector<quint32>& ranks)
{
    Ascii() ? RanksPacked<true>(&tieBreak, m_entries, m_radixScratch, ranks)
            : RanksPacked<false>(&tieBreak, m_entries, m_radixScratch, ranks);
}

void TFoldedKeys::RadixSortByWords(std::vector<Entry>& entries, std::vector<Entry>& scratch)
{
    // Least significant byte first, w1 before w0; a byte that is the same in every entry
    // (the common prefix of a column's texts, the padding of short ones) costs no pass.
    constexpr int Bytes = 16;
    const size_t n = entries.size();
    if (n < 2)
        return;
    // Bytes 0 to 7 come from w1 and 8 to 15 from w0, so the top byte of w0 is sorted last and
    // weighs most.
    const auto byteOf = [](const Entry& e, int b) {
        return unsigned((b < 8 ? e.w1 >> (8 * b) : e.w0 >> (8 * (b - 8))) & 0xFF);
    };
    // One scan counts all the byte positions. The counts stay right through the passes, which only
    // reorder the entries.
    std::vector<std::array<quint32, 256>> counts(Bytes);
    for (auto& c : counts)
        c.fill(0);
    for (const Entry& e : entries)
        for (int b = 0; b < Bytes; ++b)
            ++counts[size_t(b)][byteOf(e, b)];
    scratch.resize(n);
    Entry* from = entries.data();
    Entry* to = scratch.data();
    for (int b = 0; b < Bytes; ++b) {
        std::array<quint32, 256>& c = counts[size_t(b)];
        // If the first entry's byte value occurs n times, every entry has it and the order cannot
        // change.
        if (c[byteOf(*from, b)] == n)
            continue;
        quint32 at = 0;
        // Turns counts into start positions: 2, 0, 3 becomes 0, 2, 2. Filling forwards from these
        // keeps equal bytes in their former order, without which the earlier passes would be lost.
        for (quint32& k : c)
            at = std::exchange(k, at) + at;
        for (size_t i = 0; i < n; ++i)
            to[c[byteOf(from[i], b)]++] = from[i];
        std::swap(from, to);
    }
    // After an odd number of passes the sorted entries are in scratch and must be copied back.
    if (from != entries.data())
        std::copy(from, from + n, entries.data());
}

// Ascii may be true only if all units are below 0x80, because each is then packed into 8 bits
// instead of 16.
template <bool Ascii>
void TFoldedKeys::RanksPacked(const std::function<int(int, int)>* tieBreak, std::vector<Entry>& entries,
                              std::vector<Entry>& scratch, std::vector<quint32>& ranks) const
{
    // Each text's leading units packed into two words: ASCII blocks pack 16 units, others 8,
    // so that most comparisons are two integer compares.
    constexpr size_t perWord = Ascii ? 8 : 4;
    constexpr unsigned shift = Ascii ? 8 : 16;
    constexpr quint32 packed = quint32(2 * perWord);
    entries.clear();
    entries.reserve(m_spans.size());
    ranks.assign(m_spans.size(), 0);
    // The first unit lands in the highest bits and missing units become zeros: ab packs as
    // 0x6162000000000000 in the ASCII form, below abc.
    const auto word = [](const char16_t* u, size_t length) {
        quint64 w = 0;
        for (size_t k = 0; k < perWord; ++k)
            w = (w << shift) | (k < length ? quint64(qFromBigEndian(u[k])) : 0);
        return w;
    };
    for (size_t i = 0; i < m_spans.size(); ++i) {
        const Span s = m_spans[i];
        // Nulls stay out of the sort and keep the rank 0 assigned above.
        if (s.length == NullLength)
            continue;
        const char16_t* u = m_units.data() + s.offset;
        const quint64 w0 = word(u, s.length);
        const quint64 w1 = s.length > perWord ? word(u + perWord, s.length - perWord) : 0;
        entries.push_back({w0, w1, s.length, quint32(i)});
    }
    auto compare = [&](const Entry& a, const Entry& b) {
        if (a.w0 != b.w0)
            return a.w0 < b.w0 ? -1 : 1;
        if (a.w1 != b.w1)
            return a.w1 < b.w1 ? -1 : 1;
        int c = 0;
        // Both texts fit into the words completely, so equal words leave only the length to
        // differ, as when one text ends in a U+0000 that looks like padding.
        if (a.length <= packed && b.length <= packed)
            c = a.length == b.length ? 0 : (a.length < b.length ? -1 : 1);
        else
            c = Compare(int(a.index), int(b.index));
        if (c == 0 && tieBreak)
            c = (*tieBreak)(int(a.index), int(b.index));
        return c;
    };
    // The packed words order the entries by a radix sort; only runs of equal words need the
    // full compare, which most texts never reach.
    RadixSortByWords(entries, scratch);
    const auto less = [&](const Entry& a, const Entry& b) { return compare(a, b) < 0; };
    for (size_t first = 0; first < entries.size();) {
        size_t last = first + 1;
        while (last < entries.size() && entries[last].w0 == entries[first].w0 && entries[last].w1 == entries[first].w1)
            ++last;
        if (last - first > 1)
            std::sort(entries.begin() + std::ptrdiff_t(first), entries.begin() + std::ptrdiff_t(last), less);
        first = last;
    }
    quint32 rank = 0;
    for (size_t i = 0; i < entries.size(); ++i) {
        // Equal entries are neighbours after the sort, so a difference from the one before starts
        // a new rank. The keys b, null, A, b get 2, 0, 1, 2.
        if (i == 0 || compare(entries[i - 1], entries[i]) != 0)
            ++rank;
        ranks[entries[i].index] = rank;
    }
}
