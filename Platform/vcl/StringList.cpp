/*
 * Keeps an ordered list of text lines, each with an untyped pointer, and converts it to and from
 * delimited text, line-broken text and UTF-8 files. The base class builds its operations on a few
 * virtual storage calls, which the list class answers from one array of items. Parsers clear the
 * list and then add line by line, so a sorted list places each line and applies its duplicate
 * rule. Look-ups and sorting share one virtual comparison, which must agree with the stored order
 * while the list is sorted. Bulk edits run inside a nested update count that holds back the change
 * event until the outermost one ends.
 */
#include "vcl/ScopeExit.h"
#include "vcl/StringList.h"

#include "vcl/Exceptions.h"
#include "vcl/StrUtils.h"

#include <QFile>
#include <algorithm>
#include <numeric>

namespace {

// Leaves out #0 on purpose: SetDelimitedText reads #0 past the end of its text, so its
// blank-skipping loops stop there.
bool IsBlank(QChar c)
{
    return c.unicode() >= 1 && c.unicode() <= 32;
}

} // namespace

// ---- TStrings ----

void TStrings::IndexError(int Index)
{
    throw EStringListError(QStringLiteral("List index out of bounds (%1)").arg(Index));
}

int TStrings::Add(const QString& S)
{
    return AddObject(S, nullptr);
}

int TStrings::AddObject(const QString& S, void* AObject)
{
    const int index = Count();
    InsertObject(index, S, AObject);
    return index;
}

void TStrings::AddStrings(const TStrings& Source)
{
    BeginUpdate();
    // The guard also runs when AddObject throws, for example on a refused duplicate, so the update
    // count cannot stay raised.
    const auto cleanup = ScopeExit([&] { EndUpdate(); });
    for (int i = 0; i < Source.Count(); ++i)
        AddObject(Source.Strings(i), Source.Objects(i));
}

void TStrings::Assign(const TStrings& Source)
{
    // Without this test, Clear would empty the source before its lines were copied.
    if (&Source == this)
        return;
    BeginUpdate();
    const auto cleanup = ScopeExit([&] { EndUpdate(); });
    Clear();
    m_delimiter = Source.m_delimiter;
    m_quoteChar = Source.m_quoteChar;
    m_nameValueSeparator = Source.m_nameValueSeparator;
    m_strictDelimiter = Source.m_strictDelimiter;
    m_lineBreak = Source.m_lineBreak;
    // The target keeps its own sorted state and duplicate rule, so a sorted target may reorder or
    // drop the copied lines.
    AddStrings(Source);
}

void TStrings::Exchange(int Index1, int Index2)
{
    BeginUpdate();
    const auto cleanup = ScopeExit([&] { EndUpdate(); });
    const QString s = Strings(Index1);
    void* o = Objects(Index1);
    SetString(Index1, Strings(Index2));
    SetObject(Index1, Objects(Index2));
    SetString(Index2, s);
    SetObject(Index2, o);
}

void TStrings::Move(int CurIndex, int NewIndex)
{
    if (CurIndex == NewIndex)
        return;
    // Checked before anything is removed, because a bad index found only at the insert would lose
    // the line.
    if (NewIndex < 0 || NewIndex >= Count())
        IndexError(NewIndex);
    BeginUpdate();
    const auto cleanup = ScopeExit([&] { EndUpdate(); });
    const QString s = Strings(CurIndex);
    void* o = Objects(CurIndex);
    Delete(CurIndex);
    // NewIndex counts positions after the removal: moving 0 to 2 in A B C D leaves B C D, then
    // gives B C A D.
    InsertObject(NewIndex, s, o);
}

int TStrings::IndexOf(const QString& S) const
{
    for (int i = 0; i < Count(); ++i) {
        if (CompareStrings(Strings(i), S) == 0)
            return i;
    }
    return -1;
}

int TStrings::IndexOfObject(const void* AObject) const
{
    for (int i = 0; i < Count(); ++i) {
        if (Objects(i) == AObject)
            return i;
    }
    return -1;
}

int TStrings::IndexOfName(const QString& Name) const
{
    for (int i = 0; i < Count(); ++i) {
        const QString s = Strings(i);
        const qsizetype p = s.indexOf(m_nameValueSeparator);
        // A line starting with the separator has an empty name and can match "", while a line
        // without one is passed over.
        if (p >= 0 && CompareStrings(s.left(p), Name) == 0)
            return i;
    }
    return -1;
}

QString TStrings::Names(int Index) const
{
    const QString s = Strings(Index);
    const qsizetype p = s.indexOf(m_nameValueSeparator);
    return p >= 0 ? s.left(p) : QString();
}

// An absent name and a name with an empty value both give "", so use IndexOfName to tell them
// apart.
QString TStrings::Values(const QString& Name) const
{
    const int i = IndexOfName(Name);
    return i >= 0 ? ValueFromIndex(i) : QString();
}

void TStrings::SetValue(const QString& Name, const QString& Value)
{
    int i = IndexOfName(Name);
    if (!Value.isEmpty()) {
        if (i < 0)
            i = Add(QString());
        SetString(i, Name + m_nameValueSeparator + Value);
    } else if (i >= 0) {
        Delete(i);
    }
}

QString TStrings::ValueFromIndex(int Index) const
{
    // A negative index gives "", so a failed IndexOfName result can be passed in; an index past
    // the end still raises.
    if (Index < 0)
        return QString();
    const QString s = Strings(Index);
    const qsizetype p = s.indexOf(m_nameValueSeparator);
    // Only the first separator splits the line: "a=b=c" has the value "b=c".
    return p >= 0 ? s.mid(p + 1) : QString();
}

void TStrings::SetValueFromIndex(int Index, const QString& Value)
{
    if (!Value.isEmpty()) {
        if (Index < 0)
            Index = Add(QString());
        SetString(Index, Names(Index) + m_nameValueSeparator + Value);
    } else if (Index >= 0) {
        Delete(Index);
    }
}

QString TStrings::DelimitedText() const
{
    const int n = Count();
    // A single empty line is written as two quotes, since plain "" would read back as a list with
    // no lines.
    if (n == 1 && Strings(0).isEmpty())
        return QString(m_quoteChar) + m_quoteChar;
    QString result;
    for (int i = 0; i < n; ++i) {
        QString s = Strings(i);
        // Scanning stops at a #0 as it would in a null-terminated buffer.
        for (QChar c : s) {
            if (c.unicode() == 0)
                break;
            if (c == m_quoteChar || c == m_delimiter || (!m_strictDelimiter && IsBlank(c))) {
                s = AnsiQuotedStr(s, m_quoteChar);
                // The loop has to end here, as s has just been replaced and the iteration still
                // refers to its old text.
                break;
            }
        }
        if (i > 0)
            result += m_delimiter;
        result += s;
    }
    return result;
}

void TStrings::SetDelimitedText(const QString& Value)
{
    // The text ends at its first #0, as Delphi's null-terminated scan does.
    const qsizetype nul = Value.indexOf(QChar(0));
    const QString v = nul >= 0 ? Value.left(nul) : Value;
    const qsizetype n = v.size();
    // Gives #0 past the end, so the loops can look at p without a bounds test; v itself holds no
    // #0.
    auto at = [&](qsizetype i) { return i < n ? v[i] : QChar(0); };

    BeginUpdate();
    const auto cleanup = ScopeExit([&] { EndUpdate(); });
    Clear();
    qsizetype p = 0;
    if (!m_strictDelimiter)
        while (IsBlank(at(p)))
            ++p;
    // Each pass reads one item and at most one delimiter. Without StrictDelimiter, a "b c",,d
    // gives four lines: a, then b c, then an empty one, then d.
    while (p < n) {
        QString s;
        if (at(p) == m_quoteChar) {
            s = AnsiExtractQuotedStr(v, p, m_quoteChar);
        } else {
            const qsizetype start = p;
            while (p < n && (m_strictDelimiter || at(p).unicode() > 32) && at(p) != m_delimiter)
                ++p;
            s = v.mid(start, p - start);
        }
        Add(s);
        if (!m_strictDelimiter)
            while (IsBlank(at(p)))
                ++p;
        if (p < n && at(p) == m_delimiter) {
            // A delimiter as the very last character stands before one more, empty item: "a,"
            // gives "a" and "". The outer loop would end without adding it.
            if (p + 1 >= n)
                Add(QString());
            do
                ++p;
            while (!m_strictDelimiter && IsBlank(at(p)));
        }
    }
}

QString TStrings::CommaText() const
{
    // DelimitedText takes its settings from the members, so they are switched for the call and
    // then put back. StrictDelimiter stays as the caller set it.
    TStrings* self = const_cast<TStrings*>(this);
    const QChar delimiter = m_delimiter, quote = m_quoteChar;
    self->m_delimiter = u',';
    self->m_quoteChar = u'"';
    const QString r = DelimitedText();
    self->m_delimiter = delimiter;
    self->m_quoteChar = quote;
    return r;
}

void TStrings::SetCommaText(const QString& Value)
{
    const QChar delimiter = m_delimiter, quote = m_quoteChar;
    m_delimiter = u',';
    m_quoteChar = u'"';
    // Restores the caller's characters even when adding a line raises.
    const auto cleanup = ScopeExit([&] {
        m_delimiter = delimiter;
        m_quoteChar = quote;
    });
    SetDelimitedText(Value);
}

QString TStrings::Text() const
{
    QString r;
    for (int i = 0; i < Count(); ++i) {
        r += Strings(i);
        // The break also follows the last line, so an empty list gives "" while one empty line
        // gives a single break.
        r += m_lineBreak;
    }
    return r;
}

void TStrings::SetText(const QString& Value)
{
    BeginUpdate();
    const auto cleanup = ScopeExit([&] { EndUpdate(); });
    Clear();
    const qsizetype n = Value.size();
    qsizetype p = 0;
    while (p < n) {
        const qsizetype start = p;
        while (p < n && Value[p] != u'\n' && Value[p] != u'\r')
            ++p;
        Add(Value.mid(start, p - start));
        // Testing CR before LF takes a CR LF pair as one line end. "a\r\n\nb\n" gives "a", "" and
        // "b"; the final break adds no extra line.
        if (p < n && Value[p] == u'\r')
            ++p;
        if (p < n && Value[p] == u'\n')
            ++p;
    }
}

void TStrings::LoadFromFile(const QString& FileName)
{
    QFile file(FileName);
    // Raised before SetText clears the list, so a file that cannot be opened leaves the lines as
    // they were.
    if (!file.open(QIODevice::ReadOnly))
        throw EFileStreamError(QStringLiteral("Cannot open file \"%1\". %2").arg(FileName, file.errorString()));
    QByteArray bytes = file.readAll();
    if (bytes.startsWith("\xEF\xBB\xBF"))
        bytes.remove(0, 3);
    SetText(QString::fromUtf8(bytes));
}

void TStrings::SaveToFile(const QString& FileName) const
{
    QFile file(FileName);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        throw EFileStreamError(QStringLiteral("Cannot create file \"%1\". %2").arg(FileName, file.errorString()));
    const QByteArray bytes = Text().toUtf8();
    // QFile buffers what is written, so the flush is needed for a late failure, such as a full
    // disk, to be reported here.
    if (file.write(bytes) != bytes.size() || !file.flush())
        throw EFileStreamError(QStringLiteral("Cannot write to file \"%1\". %2").arg(FileName, file.errorString()));
}

void TStrings::BeginUpdate()
{
    if (m_updateCount == 0)
        SetUpdateState(true);
    ++m_updateCount;
}

void TStrings::EndUpdate()
{
    // A surplus call is ignored, which keeps the count from going negative.
    if (m_updateCount <= 0)
        return;
    // The count drops before the call, because Changed fires only when it finds the count at zero.
    if (--m_updateCount == 0)
        SetUpdateState(false);
}

int TStrings::CompareStrings(const QString& S1, const QString& S2) const
{
    return AnsiCompareText(S1, S2);
}

// ---- TStringList ----

void TStringList::CheckIndex(int Index) const
{
    if (Index < 0 || Index >= m_items.size())
        IndexError(Index);
}

// Guards the calls that put a given text at a given position, which could break the order Find
// relies on.
void TStringList::CheckNotSorted() const
{
    if (m_sorted)
        throw EStringListError(QStringLiteral("Operation not allowed on sorted list"));
}

void TStringList::Changed()
{
    if (UpdateCount() == 0 && OnChange)
        OnChange(this);
}

void TStringList::SetUpdateState(bool Updating)
{
    // Fires at the end of the outermost update even if no line was changed in between.
    if (!Updating)
        Changed();
}

QString TStringList::Strings(int Index) const
{
    CheckIndex(Index);
    return m_items[Index].string;
}

void TStringList::SetString(int Index, const QString& S)
{
    CheckNotSorted();
    CheckIndex(Index);
    m_items[Index].string = S;
    Changed();
}

void* TStringList::Objects(int Index) const
{
    CheckIndex(Index);
    return m_items[Index].object;
}

void TStringList::SetObject(int Index, void* AObject)
{
    // Allowed on a sorted list, since the pointers play no part in the order.
    CheckIndex(Index);
    m_items[Index].object = AObject;
    Changed();
}

void TStringList::InsertObject(int Index, const QString& S, void* AObject)
{
    CheckNotSorted();
    if (Index < 0 || Index > m_items.size())
        IndexError(Index);
    m_items.insert(Index, Item{S, AObject});
    Changed();
}

int TStringList::AddObject(const QString& S, void* AObject)
{
    int index = Count();
    // An unsorted list skips Find and appends at Count(), without looking at the duplicate rule.
    // On a sorted one, Find sets index to the insertion place, so an accepted duplicate goes
    // before the equal lines.
    if (m_sorted && Find(S, index)) {
        if (m_duplicates == dupIgnore)
            return index;
        if (m_duplicates == dupError)
            throw EStringListError(QStringLiteral("Duplicates not allowed"));
    }
    // Writes to the array directly because InsertObject refuses a sorted list.
    m_items.insert(index, Item{S, AObject});
    Changed();
    return index;
}

void TStringList::Delete(int Index)
{
    CheckIndex(Index);
    m_items.removeAt(Index);
    Changed();
}

void TStringList::Clear()
{
    if (m_items.isEmpty())
        return;
    m_items.clear();
    Changed();
}

void TStringList::Exchange(int Index1, int Index2)
{
    CheckIndex(Index1);
    CheckIndex(Index2);
    m_items.swapItemsAt(Index1, Index2);
    Changed();
}

void TStringList::Move(int CurIndex, int NewIndex)
{
    CheckNotSorted();
    // Checked here because the inherited method returns early for equal indices, even when they
    // are out of range.
    CheckIndex(CurIndex);
    TStrings::Move(CurIndex, NewIndex);
}

int TStringList::IndexOf(const QString& S) const
{
    if (!m_sorted)
        return TStrings::IndexOf(S);
    int index = 0;
    return Find(S, index) ? index : -1;
}

// The list must already be ordered by CompareStrings; this is not checked. In a, c, c, e a search
// for "c" narrows hi to 2, then 1, and ends at index 1 with true; "d" ends at 3 with false.
bool TStringList::Find(const QString& S, int& Index) const
{
    int lo = 0, hi = Count();
    while (lo < hi) {
        const int mid = lo + (hi - lo) / 2;
        if (CompareStrings(m_items[mid].string, S) < 0)
            lo = mid + 1;
        else
            hi = mid;
    }
    Index = lo;
    return lo < Count() && CompareStrings(m_items[lo].string, S) == 0;
}

void TStringList::Sort()
{
    CustomSort([](TStringList* list, int a, int b) {
        return list->CompareStrings(list->m_items[a].string, list->m_items[b].string);
    });
}

void TStringList::CustomSort(const TStringListSortCompare& Compare)
{
    // As Delphi: a list already kept sorted is left alone.
    if (m_sorted || m_items.size() < 2)
        return;
    // The comparer sees the list unchanged (indices are the original positions);
    // the order found is applied at the end, keeping equal lines in their order.
    std::vector<int> order(size_t(m_items.size()));
    std::iota(order.begin(), order.end(), 0);
    // Sorts positions, not items: for the lines b, a the order becomes 1, 0. Compare must be a
    // consistent ordering and must not alter the list while this runs.
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) { return Compare(this, a, b) < 0; });
    QList<Item> sorted;
    sorted.reserve(m_items.size());
    for (int i : order)
        sorted.append(m_items[i]);
    m_items = std::move(sorted);
    Changed();
}

void TStringList::SetSorted(bool Value)
{
    if (m_sorted == Value)
        return;
    // Has to come before the flag is set, as CustomSort does nothing on a sorted list. Duplicates
    // already present are kept.
    if (Value)
        Sort();
    m_sorted = Value;
}

void TStringList::SetCaseSensitive(bool Value)
{
    if (m_caseSensitive == Value)
        return;
    m_caseSensitive = Value;
    if (m_sorted) {
        // The flag is lowered for the same reason. Sorting again is needed because the comparison
        // has changed: "B", "b" may stand in that order as equals, but must become "b", "B" once
        // case counts.
        m_sorted = false;
        Sort();
        m_sorted = true;
    }
}

// The inherited look-ups, Find and Sort all come through here, so "a" and "A" count as duplicates
// unless CaseSensitive is set.
int TStringList::CompareStrings(const QString& S1, const QString& S2) const
{
    return m_caseSensitive ? AnsiCompareStr(S1, S2) : AnsiCompareText(S1, S2);
}
