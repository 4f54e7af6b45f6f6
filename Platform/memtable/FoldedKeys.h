#pragma once

#include <QLatin1String>
#include <QString>
#include <QStringView>
#include <QtGlobal>

#include <functional>
#include <vector>

// Texts folded once into one block of big-endian code units, so that a byte compare orders
// them as QString's case-insensitive compare does. Sorts fold each key once here instead of
// folding in every comparison. A null sorts before every text, empty ones included.
class TFoldedKeys
{
public:
    void Reserve(size_t texts, size_t units);
    void Clear();                 // keeps the memory, for the next sort
    int Add(QStringView text);    // the index of the folded text
    int Add(QLatin1String ascii); // a text of ASCII letters only
    int AddNull();
    int Compare(int a, int b) const; // -1, 0 or 1
    int Count() const { return int(m_spans.size()); }
    // Per text its place in the order of all texts held: nulls 0, equal texts one rank, so
    // that a sort on several keys compares integers instead of texts.
    std::vector<quint32> Ranks() const;
    // The same, with texts that fold alike ordered by tieBreak(a, b) (-1, 0 or 1 for two
    // indexes), so that equal ranks mean equal keys.
    std::vector<quint32> Ranks(const std::function<int(int, int)>& tieBreak) const;
    // Into ranks, reusing its memory and this block's scratch memory.
    void Ranks(const std::function<int(int, int)>& tieBreak, std::vector<quint32>& ranks);

private:
    struct Entry
    {
        quint64 w0;
        quint64 w1;
        quint32 length;
        quint32 index;
    };
    bool Ascii() const;
    // Orders entries by (w0, w1), each an unsigned number; scratch is reused memory.
    static void RadixSortByWords(std::vector<Entry>& entries, std::vector<Entry>& scratch);
    template <bool Ascii>
    void RanksPacked(const std::function<int(int, int)>* tieBreak, std::vector<Entry>& entries,
                     std::vector<Entry>& scratch, std::vector<quint32>& ranks) const;

    static constexpr quint32 NullLength = 0xFFFFFFFFu;
    struct Span
    {
        quint32 offset = 0;
        quint32 length = 0;
    };
    std::vector<Span> m_spans;
    std::vector<char16_t> m_units;
    std::vector<Entry> m_entries;      // scratch of Ranks
    std::vector<Entry> m_radixScratch; // scratch of Ranks' radix sort
};
