/*
 * Packs a record's values into one memory block behind its TRecord header: fixed-width slots,
 * has-value bits, then a tail for texts. Build sets the offsets and must come before records are
 * made; records of one build must not be read under a different one. Create sizes and fills a
 * block, Assign changes it in place, Value, Text and the compares read it, and Destroy frees it
 * with what it owns. Texts are shared through a per-column table, kept in the tail or put on the
 * heap, and boxed values hang on a pointer, so a block cannot be duplicated byte by byte.
 */
#include "memtable/RowLayout.h"

#include "memtable/FieldValue.h"
#include "memtable/RecordStore.h"
#include "vcl/Currency.h"
#include "vcl/DateTime.h"

#include <QVarLengthArray>

#include <algorithm>
#include <cstring>
#include <new>

namespace {

// Texts kept per column for sharing: enough for codes, cities and states, small beside the
// rows when a column's values are all different.
constexpr size_t kSharedTextsPerColumn = 256;
// A block's tail is addressed with 16 bits; a longer text lives on the heap.
constexpr size_t kMaxBlock = 0xFFFF;

// Text slots: the low two bits tell where the text is.
constexpr quint64 kHeap = 0, kShared = 1, kUtf16 = 2, kLatin1 = 3;

// From the low end: tag in bits 0 and 1, offset from bit 16, length from 32, capacity from 48.
// Length counts code units but capacity counts bytes: three UTF-16 units give length 3 and
// capacity 6.
quint64 InlineSlot(quint64 tag, size_t offset, size_t length, size_t capacity)
{
    return tag | (quint64(offset) << 16) | (quint64(length) << 32) | (quint64(capacity) << 48);
}
size_t SlotOffset(quint64 v)
{
    return size_t((v >> 16) & 0xFFFF);
}
size_t SlotLength(quint64 v)
{
    return size_t((v >> 32) & 0xFFFF);
}
size_t SlotCapacity(quint64 v)
{
    return size_t(v >> 48);
}

template <typename T>
int Cmp(const T& a, const T& b)
{
    return a < b ? -1 : (b < a ? 1 : 0);
}

template <typename T>
T Load(const unsigned char* p)
{
    T v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

template <typename T>
void Save(unsigned char* p, T v)
{
    std::memcpy(p, &v, sizeof v);
}

unsigned char* Bytes(TRecord* rec)
{
    return reinterpret_cast<unsigned char*>(rec);
}
const unsigned char* Bytes(const TRecord* rec)
{
    return reinterpret_cast<const unsigned char*>(rec);
}

// An lvalue for absent boxed values: with a temporary QVariant in its place, the conditional
// expressions in the compares would copy the boxed value.
const QVariant kEmpty;

} // namespace

// --- text view

int TTextView::Compare(const TTextView& other, Qt::CaseSensitivity cs) const
{
    return Visit([&](auto a) { return other.Visit([&](auto b) { return a.compare(b, cs); }); });
}

bool TTextView::StartsWith(const QString& key, Qt::CaseSensitivity cs) const
{
    return Visit([&](auto a) { return a.startsWith(key, cs); });
}

// --- layout

void TRowLayout::Build(const std::vector<TColumn>& columns)
{
    m_cols.assign(columns.size(), {});
    m_shared.assign(columns.size(), {});
    auto widthOf = [](Kind k) -> size_t {
        switch (k) {
        case Kind::Bool: return 1;
        case Kind::Int16:
        case Kind::UInt16: return 2;
        case Kind::Int32: return 4;
        default: return 8;
        }
    };
    for (size_t i = 0; i < columns.size(); ++i) {
        Col& c = m_cols[i];
        c.type = columns[i].type;
        switch (c.type) {
        case ftSmallint: c.kind = Kind::Int16; break;
        case ftWord: c.kind = Kind::UInt16; break;
        case ftInteger:
        case ftAutoInc: c.kind = Kind::Int32; break;
        case ftLargeint: c.kind = Kind::Int64; break;
        case ftBoolean: c.kind = Kind::Bool; break;
        case ftFloat:
        case ftFMTBcd: c.kind = Kind::Double; break;
        case ftCurrency:
        case ftBCD: c.kind = Kind::Currency; break;
        case ftDate:
        case ftTime:
        case ftDateTime:
        case ftTimeStamp:
        case ftOraTimeStamp: c.kind = Kind::DateTime; break;
        default: c.kind = IsStringFieldType(c.type) ? Kind::Text : Kind::Boxed; break;
        }
    }
    // widest first, so that every value stands aligned
    size_t offset = sizeof(TRecord);
    // Offsets need not follow column order: after a header of 24 bytes, an Int32, a Text and a
    // Bool column get 32, 24 and 36, the bit byte is 37 and the tail starts at 38.
    for (size_t width : {8, 4, 2, 1})
        for (Col& c : m_cols)
            if (widthOf(c.kind) == width) {
                c.offset = quint16(offset);
                offset += width;
            }
    m_bitsOffset = quint16(offset);
    offset += (columns.size() + 7) / 8;
    m_fixedEnd = quint16((offset + 1) & ~size_t(1)); // UTF-16 tails stay aligned
    m_built = true;
}

// No record with a shared slot may be read after this, as its index would point at nothing or,
// once the table refills, at another text.
void TRowLayout::ClearSharedTexts()
{
    for (Shared& s : m_shared) {
        s.texts.clear();
        s.index.clear();
    }
}

quint64 TRowLayout::Slot(const TRecord* rec, int col) const
{
    return Load<quint64>(Bytes(rec) + m_cols[size_t(col)].offset);
}

void TRowLayout::SetSlot(TRecord* rec, int col, quint64 v) const
{
    Save(Bytes(rec) + m_cols[size_t(col)].offset, v);
}

// A boxed value shows its presence by its pointer; for the other kinds a bit tells, column 10
// having bit 2 of byte 1.
bool TRowLayout::HasValue(const TRecord* rec, int col) const
{
    if (m_cols[size_t(col)].kind == Kind::Boxed)
        return Slot(rec, col) != 0;
    return (Bytes(rec)[m_bitsOffset + col / 8] >> (col % 8)) & 1;
}

void TRowLayout::SetHas(TRecord* rec, int col, bool has) const
{
    unsigned char& b = Bytes(rec)[m_bitsOffset + col / 8];
    const unsigned char bit = static_cast<unsigned char>(1u << (col % 8));
    b = has ? (b | bit) : (b & ~bit);
}

// One-byte storage is limited to units below 0x80, so a single U+00E9 already sends the whole text
// to UTF-16.
bool TRowLayout::IsAscii(const QString& text)
{
    const char16_t* p = reinterpret_cast<const char16_t*>(text.utf16());
    for (qsizetype i = 0, n = text.size(); i < n; ++i)
        if (p[i] >= 0x80)
            return false;
    return true;
}

// Gives the text's index in the column's table, adding it while there is room, or -1 when the
// table is full. The first 256 different texts win, and entries stay until ClearSharedTexts, so
// indexes held in records keep their meaning.
qint64 TRowLayout::SharedIndex(int col, const QString& text)
{
    Shared& s = m_shared[size_t(col)];
    const auto it = s.index.constFind(text);
    if (it != s.index.cend())
        return qint64(*it);
    if (s.texts.size() >= kSharedTextsPerColumn)
        return -1;
    s.texts.push_back(text);
    s.index.insert(text, quint32(s.texts.size() - 1));
    return qint64(s.texts.size() - 1);
}

// Frees what the slot owns but leaves the has-value bit to the caller; shared and tail texts have
// nothing of their own to free.
void TRowLayout::Release(TRecord* rec, int col) const
{
    const Col& c = m_cols[size_t(col)];
    if (c.kind == Kind::Boxed) {
        delete reinterpret_cast<QVariant*>(Slot(rec, col));
        SetSlot(rec, col, 0);
    } else if (c.kind == Kind::Text && HasValue(rec, col)) {
        const quint64 v = Slot(rec, col);
        if ((v & 3) == kHeap) {
            delete reinterpret_cast<QString*>(v);
            // An empty inline slot replaces the freed pointer, so a second Release frees nothing
            // and Assign sees a tail of capacity 0.
            SetSlot(rec, col, InlineSlot(kUtf16, 0, 0, 0));
        }
    }
}

// Writes the value only; the caller sets the has-value bit. Currency goes in as its raw 64-bit
// integer and TDateTime as a double, which Value turns back.
void TRowLayout::StoreFixed(TRecord* rec, int col, const QVariant& v) const
{
    const Col& c = m_cols[size_t(col)];
    unsigned char* p = Bytes(rec) + c.offset;
    switch (c.kind) {
    case Kind::Bool: *p = v.toBool() ? 1 : 0; break;
    case Kind::Int16: Save(p, v.value<qint16>()); break;
    case Kind::UInt16: Save(p, v.value<quint16>()); break;
    case Kind::Int32: Save(p, v.toInt()); break;
    case Kind::Int64: Save(p, v.toLongLong()); break;
    case Kind::Double: Save(p, v.toDouble()); break;
    case Kind::Currency: Save(p, v.value<Currency>().Raw()); break;
    case Kind::DateTime: Save(p, v.value<TDateTime>().Value()); break;
    case Kind::Text:
    case Kind::Boxed: break;
    }
}

// The caller has made sure that the text fits: capacity is not checked here, just recorded for
// later Assign calls.
void TRowLayout::WriteText(TRecord* rec, int col, const QString& text, char* tail, size_t capacity) const
{
    const size_t n = size_t(text.size());
    const size_t offset = size_t(tail - reinterpret_cast<char*>(rec));
    if (IsAscii(text)) {
        const char16_t* in = reinterpret_cast<const char16_t*>(text.utf16());
        for (size_t i = 0; i < n; ++i)
            tail[i] = char(in[i]);
        SetSlot(rec, col, InlineSlot(kLatin1, offset, n, capacity));
    } else {
        std::memcpy(tail, text.utf16(), n * 2);
        SetSlot(rec, col, InlineSlot(kUtf16, offset, n, capacity));
    }
}

// The block cannot grow later, so a first pass places each text and adds up the tail, and after
// one allocation a second pass writes the values in the same order.
TRecord* TRowLayout::Create(const QVariant* values)
{
    // Where each text goes: shared, in the tail (its byte count) or on the heap.
    constexpr size_t kToHeap = size_t(-1);
    size_t tail = 0;
    const size_t n = m_cols.size();
    QVarLengthArray<qint64, 32> shared(qsizetype(n), -1);
    QVarLengthArray<size_t, 32> bytes(qsizetype(n), 0);
    // A stored text is a QString variant: read in place, not copied.
    QString converted;
    auto textOf = [&converted](const QVariant& v) -> const QString& {
        if (v.metaType().id() == QMetaType::QString)
            return *static_cast<const QString*>(v.constData());
        converted = v.toString();
        return converted;
    };
    for (size_t i = 0; i < n; ++i) {
        if (m_cols[i].kind != Kind::Text || !values[i].isValid())
            continue;
        const QString& text = textOf(values[i]);
        shared[qsizetype(i)] = SharedIndex(int(i), text);
        if (shared[qsizetype(i)] >= 0)
            continue;
        const size_t need = IsAscii(text) ? size_t(text.size()) : size_t(text.size()) * 2;
        // Offset, length and capacity have 16 bits each in a slot, so need must stay within
        // 0xFFFF; the extra 1 covers the padding byte of an odd length.
        if (need > 0xFFFF || m_fixedEnd + tail + need + 1 > kMaxBlock) {
            bytes[qsizetype(i)] = kToHeap;
            continue;
        }
        // Rounded up to even so that a UTF-16 text after an odd ASCII one stays aligned: 5 bytes
        // take 6, while the recorded capacity stays 5.
        tail += (need + 1) & ~size_t(1);
        bytes[qsizetype(i)] = need;
    }
    const size_t size = m_fixedEnd + tail;
    void* mem = ::operator new(size);
    // Zero stands for no value: has-value bits clear and boxed pointers null, so invalid values
    // can simply be skipped below.
    std::memset(mem, 0, size);
    auto* rec = new (mem) TRecord;
    char* next = reinterpret_cast<char*>(rec) + m_fixedEnd;
    for (size_t i = 0; i < n; ++i) {
        const int col = int(i);
        const QVariant& v = values[i];
        switch (m_cols[i].kind) {
        case Kind::Boxed:
            if (v.isValid())
                SetSlot(rec, col, reinterpret_cast<quint64>(new QVariant(v)));
            break;
        case Kind::Text:
            if (!v.isValid())
                break;
            SetHas(rec, col, true);
            if (shared[qsizetype(i)] >= 0) {
                // Index 5 becomes 5 * 4 + 1 = 21, and v >> 2 gives the 5 back.
                SetSlot(rec, col, kShared | (quint64(shared[qsizetype(i)]) << 2));
            } else if (bytes[qsizetype(i)] == kToHeap) {
                // An allocated QString is aligned to at least 4 bytes, so the low two bits of its
                // address are 0, which is the kHeap tag.
                SetSlot(rec, col, reinterpret_cast<quint64>(new QString(textOf(v))));
            } else {
                WriteText(rec, col, textOf(v), next, bytes[qsizetype(i)]);
                // Must step exactly as the first pass counted, or later texts would run past the
                // block.
                next += (bytes[qsizetype(i)] + 1) & ~size_t(1);
            }
            break;
        default:
            if (!v.isValid())
                break;
            SetHas(rec, col, true);
            StoreFixed(rec, col, v);
            break;
        }
    }
    return rec;
}

// Goes through values rather than bytes, so the copy gets heap texts and boxed values of its own
// and each record can be destroyed alone. The id is copied too, without registering the copy
// anywhere.
TRecord* TRowLayout::Copy(const TRecord* rec)
{
    std::vector<QVariant> values(m_cols.size());
    for (size_t i = 0; i < m_cols.size(); ++i)
        values[i] = Value(rec, int(i));
    TRecord* copy = Create(values.data());
    copy->ordinal = rec->ordinal;
    copy->id = rec->id;
    copy->status = rec->status;
    copy->deleted = rec->deleted;
    return copy;
}

// Undoes Create: owned values first, then the destructor and operator delete, as the block came
// from operator new and not from a plain new TRecord. Null is accepted.
void TRowLayout::Destroy(TRecord* rec) const
{
    if (!rec)
        return;
    for (size_t i = 0; i < m_cols.size(); ++i)
        Release(rec, int(i));
    rec->~TRecord();
    ::operator delete(rec);
}

void TRowLayout::Assign(TRecord* rec, int col, const QVariant& value)
{
    const Col& c = m_cols[size_t(col)];
    if (c.kind == Kind::Boxed) {
        Release(rec, col);
        if (value.isValid())
            SetSlot(rec, col, reinterpret_cast<quint64>(new QVariant(value)));
        return;
    }
    if (c.kind != Kind::Text) {
        SetHas(rec, col, value.isValid());
        if (value.isValid())
            StoreFixed(rec, col, value);
        return;
    }
    // A text keeps the tail room it was created with, so the record never moves.
    Release(rec, col);
    // Read only after Release, which may have rewritten the slot: a former heap text now shows as
    // a tail of capacity 0.
    const quint64 old = Slot(rec, col);
    const bool hadTail = HasValue(rec, col) && ((old & 3) == kUtf16 || (old & 3) == kLatin1);
    const size_t capacity = hadTail ? SlotCapacity(old) : 0;
    const size_t offset = hadTail ? SlotOffset(old) : 0;
    if (!value.isValid()) {
        SetHas(rec, col, false);
        SetSlot(rec, col, hadTail ? InlineSlot(kLatin1, offset, 0, capacity) : 0);
        return;
    }
    const QString text = value.toString();
    SetHas(rec, col, true);
    const qint64 shared = SharedIndex(col, text);
    if (shared >= 0) {
        // the tail room is given up: a later text that needs it goes to the heap
        SetSlot(rec, col, kShared | (quint64(shared) << 2));
        return;
    }
    const size_t need = IsAscii(text) ? size_t(text.size()) : size_t(text.size()) * 2;
    // With capacity 3, a two-letter ASCII text is rewritten in place, while two units beyond ASCII
    // need 4 bytes and go to the heap.
    if (hadTail && need <= capacity) {
        WriteText(rec, col, text, reinterpret_cast<char*>(rec) + offset, capacity);
        return;
    }
    SetSlot(rec, col, reinterpret_cast<quint64>(new QString(text)));
}

// Needs a column that has a value: an absent text may have slot 0, which would read as a null heap
// pointer. The view points into the record, the heap text or the shared table, and lasts only
// until that text is changed or freed.
TTextView TRowLayout::Text(const TRecord* rec, int col) const
{
    const quint64 v = Slot(rec, col);
    switch (v & 3) {
    case kHeap: {
        const QString* s = reinterpret_cast<const QString*>(v);
        return {s->utf16(), s->size(), false};
    }
    case kShared: {
        const QString& s = m_shared[size_t(col)].texts[size_t(v >> 2)];
        return {s.utf16(), s.size(), false};
    }
    case kUtf16: return {Bytes(rec) + SlotOffset(v), qsizetype(SlotLength(v)), false};
    default: return {Bytes(rec) + SlotOffset(v), qsizetype(SlotLength(v)), true};
    }
}

QVariant TRowLayout::Value(const TRecord* rec, int col) const
{
    const Col& c = m_cols[size_t(col)];
    if (c.kind == Kind::Boxed) {
        const auto* p = reinterpret_cast<const QVariant*>(Slot(rec, col));
        return p ? *p : QVariant();
    }
    if (!HasValue(rec, col))
        return QVariant();
    const unsigned char* p = Bytes(rec) + c.offset;
    switch (c.kind) {
    case Kind::Bool: return QVariant(*p != 0);
    case Kind::Int16: return QVariant::fromValue(Load<qint16>(p));
    case Kind::UInt16: return QVariant::fromValue(Load<quint16>(p));
    case Kind::Int32: return QVariant(Load<int>(p));
    case Kind::Int64: return QVariant(qlonglong(Load<qint64>(p)));
    case Kind::Double: return QVariant(Load<double>(p));
    case Kind::Currency: return QVariant::fromValue(Currency::FromRaw(Load<qint64>(p)));
    case Kind::DateTime: return QVariant::fromValue(TDateTime(Load<double>(p)));
    case Kind::Text: {
        const quint64 v = Slot(rec, col);
        // Heap and shared texts hand out a QString that shares their data, while a tail text has
        // to be built anew.
        if ((v & 3) == kHeap)
            return *reinterpret_cast<const QString*>(v);
        if ((v & 3) == kShared)
            return m_shared[size_t(col)].texts[size_t(v >> 2)];
        return Text(rec, col).ToString();
    }
    case Kind::Boxed: break;
    }
    return QVariant();
}

int TRowLayout::Compare(const TRecord* a, const TRecord* b, int col, bool caseInsensitive) const
{
    const Col& c = m_cols[size_t(col)];
    if (c.kind == Kind::Boxed) {
        const auto* pa = reinterpret_cast<const QVariant*>(Slot(a, col));
        const auto* pb = reinterpret_cast<const QVariant*>(Slot(b, col));
        return CompareStoredValues(pa ? *pa : kEmpty, pb ? *pb : kEmpty, c.type, caseInsensitive);
    }
    const bool ha = HasValue(a, col), hb = HasValue(b, col);
    // An absent value sorts before a present one and two absent ones are equal, so the loads below
    // see real values only.
    if (!ha || !hb)
        return ha == hb ? 0 : (ha ? 1 : -1);
    const unsigned char* pa = Bytes(a) + c.offset;
    const unsigned char* pb = Bytes(b) + c.offset;
    switch (c.kind) {
    case Kind::Bool: return Cmp(int(*pa), int(*pb));
    case Kind::Int16: return Cmp(Load<qint16>(pa), Load<qint16>(pb));
    case Kind::UInt16: return Cmp(Load<quint16>(pa), Load<quint16>(pb));
    case Kind::Int32: return Cmp(Load<int>(pa), Load<int>(pb));
    case Kind::Int64:
    case Kind::Currency: return Cmp(Load<qint64>(pa), Load<qint64>(pb));
    case Kind::Double:
    case Kind::DateTime: return Cmp(Load<double>(pa), Load<double>(pb));
    case Kind::Text: {
        const quint64 va = Slot(a, col), vb = Slot(b, col);
        // The same index in one column means the same text, so no characters are read. Different
        // indexes still need the compare, as "Paris" and "PARIS" are separate entries that are
        // equal when case is ignored.
        if ((va & 3) == kShared && va == vb)
            return 0;
        return Text(a, col).Compare(Text(b, col), caseInsensitive ? Qt::CaseInsensitive : Qt::CaseSensitive);
    }
    case Kind::Boxed: break;
    }
    return 0;
}

int TRowLayout::CompareWith(const TRecord* rec, int col, const QVariant& stored, bool caseInsensitive) const
{
    const Col& c = m_cols[size_t(col)];
    if (c.kind == Kind::Boxed) {
        const auto* p = reinterpret_cast<const QVariant*>(Slot(rec, col));
        return CompareStoredValues(p ? *p : kEmpty, stored, c.type, caseInsensitive);
    }
    const bool ha = HasValue(rec, col), hb = stored.isValid();
    if (!ha || !hb)
        return ha == hb ? 0 : (ha ? 1 : -1);
    if (c.kind == Kind::Text) {
        // The stored value must hold a QString here, as the cast does not check it; Create and
        // Assign convert other types instead.
        const QString& s = *static_cast<const QString*>(stored.constData());
        return Text(rec, col).Compare(TTextView{s.utf16(), s.size(), false},
                                      caseInsensitive ? Qt::CaseInsensitive : Qt::CaseSensitive);
    }
    return CompareStoredValues(Value(rec, col), stored, c.type, caseInsensitive);
}
