/*
 * Saves and loads memory tables as a compact binary stream or as CSV. The binary form is a header,
 * optional column and index definitions, then rows, counted once up front or in blocks closed by a
 * zero count; the decoder takes both. WriteStored and ReadStored define how a value looks for both
 * binary writers and the decoder, so they must change together. TkbmStreamReader gathers pieces
 * and changes the table only in Finish. TkbmStreamWriter needs no table: one Put call per column,
 * EndRow, Take between rows, Finish last. CSV loading appends and posts row by row instead.
 */
#include "vcl/ScopeExit.h"
#include "memtable/kbmStreamFormat.h"

#include "memtable/CsvWriter.h"
#include "memtable/FieldValue.h"
#include "memtable/RecordStore.h"
#include "memtable/StreamData.h"
#include "memtable/kbmMemTable.h"
#include "vcl/Exceptions.h"
#include "vcl/Variants.h"

#include <QtEndian>
#include <cstring>
#include <type_traits>

namespace {

constexpr char kMagic[4] = {'Q', 'V', 'M', 'T'};

// These numbers are written into streams as the first byte of a variant, and they follow from the
// position in the list: vtString is 8, vtUInt64 is 17. Inserting or reordering entries would
// change the meaning of streams already saved, so a new tag belongs at the end, with a case in
// both WriteVariant and ReadVariant.
enum VariantTag : quint8 {
    vtEmpty = 0,
    vtNull,
    vtBool,
    vtInt,
    vtInt64,
    vtDouble,
    vtCurrency,
    vtDateTime,
    vtString,
    vtBytes,
    vtList,
    vtSmallint,
    vtWord,
    vtUInt,
    vtByte,
    vtShortInt,
    vtSingle,
    vtUInt64,
};

[[noreturn]] void BadStream()
{
    throw EDatabaseError(QStringLiteral("Invalid memory table stream"));
}

// Little-endian fixed-width numbers, texts as a 32-bit length of UTF-16 units and the
// units, byte arrays as a 32-bit length and the bytes. The bytes go into room kept ahead of
// them, so that a value of a few bytes costs a copy and no call into the byte array.
class Writer
{
public:
    template <typename T>
    void Put(T v)
    {
        // A floating-point number goes out as the integer of the same width with the same bits, so
        // the byte order is handled in one place and no precision is lost.
        if constexpr (std::is_floating_point_v<T>) {
            using I = std::conditional_t<sizeof(T) == 8, quint64, quint32>;
            I bits;
            memcpy(&bits, &v, sizeof v);
            Put(bits);
        } else {
            const T le = qToLittleEndian(v);
            memcpy(Grow(sizeof le), &le, sizeof le);
        }
    }
    void Str(const QString& s)
    {
        // The length counts UTF-16 units, not bytes: a text of 3 units takes 4 + 6 bytes.
        Put(qint32(s.size()));
        if constexpr (Q_BYTE_ORDER == Q_LITTLE_ENDIAN) {
            Append(s.utf16(), s.size() * 2);
        } else {
            for (QChar c : s)
                Put(quint16(c.unicode()));
        }
    }
    void Bytes(const QByteArray& b)
    {
        Put(qint32(b.size()));
        Append(b.constData(), b.size());
    }
    void Append(const void* data, qsizetype n)
    {
        // An empty value may come with a null pointer, which memcpy must not be given even for
        // zero bytes.
        if (n > 0)
            memcpy(Grow(n), data, size_t(n));
    }
    // Room for n more bytes, counted as written.
    char* Grow(qsizetype n)
    {
        // The pointer returned is good only until the next call that may enlarge the room, since
        // resizing can move the bytes. Callers fill it before they write anything else.
        if (m_room.size() - m_size < n)
            Reserve(m_size + n);
        char* p = m_room.data() + m_size;
        m_size += n;
        return p;
    }
    void Reserve(qsizetype total)
    {
        // Doubling keeps the number of reallocations low when many small values are written. From
        // an empty room without a hint, a request for 4 bytes gives 256; when those run out the
        // room becomes 768. After a Take the hint brings back the earlier size in one step.
        if (total > m_room.size())
            m_room.resize(qMax(total, qMax(m_hint, m_room.size() * 2 + 256)));
    }
    // Drops what was written after size.
    void Truncate(qsizetype size) { m_size = size; }
    qsizetype Size() const { return m_size; }
    char* Data() { return m_room.data(); }
    // The bytes written so far; the writer starts again with room as large as it had.
    QByteArray Take()
    {
        // The size is remembered before the buffer is handed over, because the exchange leaves
        // m_room empty. The result is then cut to m_size, as the room usually has unwritten bytes
        // at its end.
        m_hint = qMax(m_hint, m_room.size());
        QByteArray out = std::exchange(m_room, QByteArray());
        out.resize(m_size);
        m_size = 0;
        return out;
    }

private:
    QByteArray m_room;
    qsizetype m_size = 0;
    qsizetype m_hint = 0;
};

// Raised by a reader of a stream that arrives in pieces when the piece ends inside a value.
struct NeedMore
{};

// Reads values from a range of bytes it does not own, so the buffer must stay alive and unchanged
// while the reader is in use. Each read checks the remaining length through Need before it touches
// memory or allocates. With partial set, running out of bytes raises NeedMore, so the caller can
// try again with more; otherwise it means a malformed stream.
class Reader
{
public:
    explicit Reader(const QByteArray& data) : p(data.constData()), end(data.constData() + data.size()) {}
    Reader(const char* begin, const char* stop, bool partial) : p(begin), end(stop), partial(partial) {}
    void Need(qint64 n) const
    {
        // Lengths come from the stream as signed numbers. A negative one can never be satisfied by
        // more data, so it is malformed even when reading in pieces.
        if (n < 0)
            BadStream();
        if (end - p < n) {
            if (partial)
                throw NeedMore{};
            BadStream();
        }
    }
    template <typename T>
    T Get()
    {
        if constexpr (std::is_floating_point_v<T>) {
            using I = std::conditional_t<sizeof(T) == 8, quint64, quint32>;
            const I bits = Get<I>();
            T v;
            memcpy(&v, &bits, sizeof v);
            return v;
        } else {
            Need(sizeof(T));
            T v;
            // The bytes are copied out because the position in the stream need not be aligned for
            // T.
            memcpy(&v, p, sizeof v);
            p += sizeof v;
            return qFromLittleEndian(v);
        }
    }
    QString Str()
    {
        const qint32 n = Get<qint32>();
        // The product is formed in 64 bits, since twice a large 32-bit length would overflow.
        // Checking before the string is created keeps a false length from causing a huge
        // allocation.
        Need(qint64(n) * 2);
        QString s(n, Qt::Uninitialized);
        if constexpr (Q_BYTE_ORDER == Q_LITTLE_ENDIAN) {
            memcpy(s.data(), p, size_t(n) * 2);
            p += qint64(n) * 2;
        } else {
            for (qint32 i = 0; i < n; ++i)
                s[i] = QChar(Get<quint16>());
        }
        return s;
    }
    QByteArray Bytes()
    {
        const qint32 n = Get<qint32>();
        Need(n);
        QByteArray b(p, n);
        p += n;
        return b;
    }
    bool AtEnd() const { return p == end; }
    const char* Pos() const { return p; }

private:
    const char* p;
    const char* end;
    bool partial = false;
};

// Writes a tag byte and then the value, keeping the exact numeric type, so a qint16 comes back as
// a qint16 and not as an int. Lists write their element count and call this method for each
// element, so they may be nested and mixed.
void WriteVariant(Writer& w, const QVariant& v)
{
    if (!v.isValid()) {
        w.Put(quint8(vtEmpty));
        return;
    }
    // Currency and TDateTime are not built-in Qt types and have no constant that a case label
    // could name, so they are compared by meta type before the switch.
    if (v.metaType() == QMetaType::fromType<Currency>()) {
        w.Put(quint8(vtCurrency));
        w.Put(qint64(v.value<Currency>().Raw()));
        return;
    }
    if (v.metaType() == QMetaType::fromType<TDateTime>()) {
        w.Put(quint8(vtDateTime));
        w.Put(v.value<TDateTime>().Value());
        return;
    }
    switch (v.typeId()) {
    case QMetaType::Nullptr: w.Put(quint8(vtNull)); return;
    case QMetaType::Bool:
        w.Put(quint8(vtBool));
        w.Put(quint8(v.toBool()));
        return;
    case QMetaType::Int:
        w.Put(quint8(vtInt));
        w.Put(qint32(v.toInt()));
        return;
    case QMetaType::UInt:
        w.Put(quint8(vtUInt));
        w.Put(quint32(v.toUInt()));
        return;
    case QMetaType::LongLong:
        w.Put(quint8(vtInt64));
        w.Put(qint64(v.toLongLong()));
        return;
    case QMetaType::ULongLong:
        w.Put(quint8(vtUInt64));
        w.Put(quint64(v.toULongLong()));
        return;
    case QMetaType::Short:
        w.Put(quint8(vtSmallint));
        w.Put(v.value<qint16>());
        return;
    case QMetaType::UShort:
        w.Put(quint8(vtWord));
        w.Put(v.value<quint16>());
        return;
    case QMetaType::UChar:
        w.Put(quint8(vtByte));
        w.Put(v.value<quint8>());
        return;
    case QMetaType::SChar:
    case QMetaType::Char:
        w.Put(quint8(vtShortInt));
        w.Put(qint8(v.value<qint8>()));
        return;
    case QMetaType::Float:
        w.Put(quint8(vtSingle));
        w.Put(v.toFloat());
        return;
    case QMetaType::Double:
        w.Put(quint8(vtDouble));
        w.Put(v.toDouble());
        return;
    case QMetaType::QString:
        w.Put(quint8(vtString));
        w.Str(v.toString());
        return;
    case QMetaType::QByteArray:
        w.Put(quint8(vtBytes));
        w.Bytes(v.toByteArray());
        return;
    case QMetaType::QVariantList: {
        const QVariantList list = v.toList();
        w.Put(quint8(vtList));
        w.Put(qint32(list.size()));
        for (const QVariant& e : list)
            WriteVariant(w, e);
        return;
    }
    default:
        // Refusing an unknown type here makes the save fail, where writing a substitute would lose
        // the value unnoticed.
        throw EDatabaseError(QStringLiteral("A value of type %1 cannot be stored in a memory table stream")
                                 .arg(QString::fromLatin1(v.typeName())));
    }
}

// Counterpart of WriteVariant: the tag decides which type is built. The depth grows by one for
// each list inside a list, and a value nested more than 64 levels down is refused, which keeps a
// crafted or damaged stream from exhausting the call stack.
QVariant ReadVariant(Reader& r, int depth = 0)
{
    if (depth > 64)
        BadStream();
    switch (r.Get<quint8>()) {
    case vtEmpty: return QVariant();
    case vtNull: return Null();
    case vtBool: return bool(r.Get<quint8>());
    case vtInt: return int(r.Get<qint32>());
    case vtUInt: return uint(r.Get<quint32>());
    case vtInt64: return qlonglong(r.Get<qint64>());
    case vtUInt64: return qulonglong(r.Get<quint64>());
    case vtSmallint: return QVariant::fromValue(r.Get<qint16>());
    case vtWord: return QVariant::fromValue(r.Get<quint16>());
    case vtByte: return QVariant::fromValue(r.Get<quint8>());
    case vtShortInt: return QVariant::fromValue(r.Get<qint8>());
    case vtSingle: return r.Get<float>();
    case vtDouble: return r.Get<double>();
    case vtCurrency: return QVariant::fromValue(Currency::FromRaw(r.Get<qint64>()));
    case vtDateTime: return QVariant::fromValue(TDateTime(r.Get<double>()));
    case vtString: return r.Str();
    case vtBytes: return r.Bytes();
    case vtList: {
        const qint32 n = r.Get<qint32>();
        // This runs before reserve, so a count of a million with ten bytes left allocates nothing:
        // it ends as NeedMore or as a malformed stream, depending on the reader's mode.
        r.Need(n); // at least one byte per element
        QVariantList list;
        list.reserve(n);
        for (qint32 i = 0; i < n; ++i)
            list << ReadVariant(r, depth + 1);
        return list;
    }
    default: BadStream();
    }
}

// A stored value of a typed column: a presence byte and the value in its own form.
void WriteStored(Writer& w, const QVariant& v, int kind)
{
    // Kind is the storage class that StorageClassOf gives for the column. Class 10 holds variants,
    // whose own tag already tells empty from filled, so no presence byte is written.
    if (kind == 10) {
        WriteVariant(w, v);
        return;
    }
    if (!v.isValid()) {
        w.Put(quint8(0));
        return;
    }
    w.Put(quint8(1));
    // The casts read the variant's memory directly, without conversion. The value must therefore
    // hold exactly the C++ type of its class, for example qint16 for class 2; an int there would
    // be misread. Values from outside go through ToStoredValue first, as PutValue does.
    switch (kind) {
    case 1: w.Str(*static_cast<const QString*>(v.constData())); break;
    case 2: w.Put(*static_cast<const qint16*>(v.constData())); break;
    case 3: w.Put(*static_cast<const quint16*>(v.constData())); break;
    case 4: w.Put(qint32(*static_cast<const int*>(v.constData()))); break;
    case 5: w.Put(qint64(*static_cast<const qlonglong*>(v.constData()))); break;
    case 6: w.Put(quint8(*static_cast<const bool*>(v.constData()))); break;
    case 7: w.Put(*static_cast<const double*>(v.constData())); break;
    case 8: w.Put(qint64(static_cast<const Currency*>(v.constData())->Raw())); break;
    case 9: w.Put(static_cast<const TDateTime*>(v.constData())->Value()); break;
    default: w.Bytes(*static_cast<const QByteArray*>(v.constData())); break;
    }
}

// Mirrors WriteStored case by case. An invalid QVariant stands for a missing value. Because the
// bytes carry no type for classes other than 10, the kind must be the one the row was written
// with, or every later value is read from the wrong place.
QVariant ReadStored(Reader& r, int kind)
{
    if (kind == 10)
        return ReadVariant(r);
    const quint8 present = r.Get<quint8>();
    if (present == 0)
        return QVariant();
    // Only 0 and 1 are ever written here, so another number shows that reading has lost its place
    // or the data is damaged.
    if (present != 1)
        BadStream();
    switch (kind) {
    case 1: return r.Str();
    case 2: return QVariant::fromValue(r.Get<qint16>());
    case 3: return QVariant::fromValue(r.Get<quint16>());
    case 4: return int(r.Get<qint32>());
    case 5: return qlonglong(r.Get<qint64>());
    case 6: return bool(r.Get<quint8>());
    case 7: return r.Get<double>();
    case 8: return QVariant::fromValue(Currency::FromRaw(r.Get<qint64>()));
    case 9: return QVariant::fromValue(TDateTime(r.Get<double>()));
    default: return r.Bytes();
    }
}

} // namespace

void TkbmBinaryStreamFormat::SaveToStream(TkbmCustomMemTable& table, QIODevice& stream) const
{
    // The table must be open and not in the middle of an edit, so the records saved are whole
    // ones.
    table.CheckActive();
    table.CheckBrowseMode();
    const TRecordStore& store = *table.Store();
    Writer w;
    w.Append(kMagic, 4);
    w.Put(quint16(Version));
    // The reader learns from these flags which parts follow, so each optional part below must be
    // written under the same flag under which Parse reads it.
    w.Put(quint32(int(m_flags)));
    w.Put(quint32(store.columns.size()));
    if (m_flags & sfSaveFieldDefs)
        for (const TColumn& c : store.columns) {
            w.Str(c.name);
            w.Put(qint32(c.type));
            w.Put(qint32(c.size));
            w.Put(quint8(c.required));
            w.Put(quint8(c.internalCalc));
        }
    if (m_flags & sfSaveIndexDefs) {
        w.Put(qint32(table.IndexDefs().size()));
        for (const TIndexDef& d : table.IndexDefs()) {
            w.Str(d.Name);
            w.Str(d.Fields);
            w.Put(qint32(int(d.Options)));
            w.Str(d.DescFields);
            w.Str(d.CaseInsFields);
        }
    }
    const bool deltas = m_flags & sfSaveDeltas;
    // Deleted records are kept only together with deltas, because without the status byte a loaded
    // row could not be told from a live one.
    const bool withDeleted = deltas && (m_flags & sfSaveDeleted);
    std::vector<const TRecord*> rows;
    // The filtered form takes the rows of the table's current view, in view order. The other form
    // walks the whole store and leaves out deleted records unless they were asked for.
    if (m_flags & sfSaveFiltered) {
        for (const TRecord* r : table.m_view->rows)
            rows.push_back(r);
    } else {
        rows.reserve(store.records.size());
        for (const TRecord* r : store.records)
            if (!r->deleted || withDeleted)
                rows.push_back(r);
    }
    w.Put(quint32(rows.size()));
    const size_t n = store.columns.size();
    std::vector<int> kinds(n);
    for (size_t i = 0; i < n; ++i)
        kinds[i] = StorageClassOf(store.columns[i].type);
    // Eight bytes a value is only a first guess to avoid early regrowth: 1000 rows of 5 columns
    // reserve 40000 bytes beyond the header. Longer values simply make Grow enlarge the room.
    w.Reserve(w.Size() + qsizetype(rows.size() * n * 8));
    for (const TRecord* r : rows) {
        if (deltas)
            w.Put(quint8(r->status));
        for (size_t i = 0; i < n; ++i)
            WriteStored(w, store.Value(r, int(i)), kinds[i]);
        if (deltas) {
            const TRecord* old = store.Original(r);
            // Only a modified or deleted row carries its former values. An inserted or unchanged
            // row gets a 0 byte here, and the reader then expects the next row at once.
            const bool original = old && (r->status == usModified || r->status == usDeleted);
            w.Put(quint8(original ? 1 : 0));
            if (original)
                for (size_t i = 0; i < n; ++i)
                    WriteStored(w, store.Value(old, int(i)), kinds[i]);
        }
    }
    // The whole stream is built in memory first, so a value that cannot be stored throws before a
    // single byte reaches the device.
    const QByteArray bytes = w.Take();
    if (stream.write(bytes) != bytes.size())
        throw EDatabaseError(QStringLiteral("Cannot write the memory table stream"));
}

void TkbmBinaryStreamFormat::LoadFromStream(TkbmCustomMemTable& table, QIODevice& stream) const
{
    // A complete stream is handled as one big piece. The table gets the rows only in Finish, so
    // data that fails to decode leaves its rows as they were.
    const QByteArray data = stream.readAll();
    TkbmStreamReader reader(table);
    reader.Feed(data);
    reader.Finish();
}

// --- reading in pieces

struct TkbmStreamReader::TState
{
    // Header comes first and once. RowCount and Rows alternate when the stream is in blocks and
    // follow each other once when it is not. Done accepts no more bytes.
    enum Phase { Header, RowCount, Rows, Done };
    Phase phase = Header;
    QByteArray pending; // bytes not yet decoded (at most a row and a piece)
    TkbmBinaryStreamFormat::TStreamFlags flags;
    bool deltas = false;
    bool blocks = false;
    quint32 rowsLeft = 0; // in the stream (count form) or in the current block
    std::vector<int> kinds;
    std::vector<QVariant> values, old; // the row being read, and its values at the check point
    TDecodedStream decoded;
};

TkbmStreamReader::TkbmStreamReader(TkbmCustomMemTable& table) : m_table(table), m_state(std::make_unique<TState>()) {}

TkbmStreamReader::~TkbmStreamReader() = default;

void TkbmStreamReader::Feed(const char* data, qsizetype length)
{
    TState& st = *m_state;
    // An empty piece after the end is harmless, but any byte past the end marker makes the stream
    // invalid.
    if (st.phase == TState::Done) {
        if (length > 0)
            BadStream();
        return;
    }
    st.pending.append(data, length);
    Parse();
}

// Decodes as many whole units as the pending bytes hold, a unit being the header, a row count or a
// row. Each pass starts a fresh Reader at the last committed position. If the bytes run out inside
// a unit, NeedMore ends the loop, and that unit is read again from its start later: of a 20-byte
// row arriving as 12 and 8 bytes, the first 12 stay pending and the second call reads all 20.
void TkbmStreamReader::Parse()
{
    using F = TkbmBinaryStreamFormat;
    TState& st = *m_state;
    // These pointers go into st.pending, so it must not be changed until the loop is over.
    const char* begin = st.pending.constData();
    const char* end = begin + st.pending.size();
    const char* committed = begin; // end of the last whole unit decoded
    try {
        for (;;) {
            Reader r(committed, end, true);
            switch (st.phase) {
            case TState::Header: {
                // The signature is compared as soon as four bytes are there, so foreign data is
                // refused without waiting for a full header. The Get that follows only steps over
                // those four bytes.
                r.Need(4);
                if (memcmp(committed, kMagic, 4) != 0)
                    BadStream();
                r.Get<quint32>();
                const quint16 version = r.Get<quint16>();
                if (version > F::BlockVersion)
                    throw EDatabaseError(QStringLiteral("Unsupported memory table stream version %1").arg(version));
                const F::TStreamFlags flags(static_cast<int>(r.Get<quint32>()));
                // a header cut short is read again from its start with the next piece
                TDecodedStream& decoded = st.decoded;
                decoded.columns.clear();
                decoded.indexDefs.clear();
                decoded.hasIndexDefs = false;
                const quint32 columnCount = r.Get<quint32>();
                // Limits the count before the loops below use it to build columns.
                if (columnCount > 65535)
                    BadStream();
                decoded.hasDefs = flags & F::sfSaveFieldDefs;
                if (decoded.hasDefs) {
                    for (quint32 i = 0; i < columnCount; ++i) {
                        TColumn c;
                        c.name = r.Str();
                        const qint32 type = r.Get<qint32>();
                        c.size = r.Get<qint32>();
                        c.required = r.Get<quint8>() != 0;
                        c.internalCalc = r.Get<quint8>() != 0;
                        // The number is tested before it is kept as a column type, as the layout
                        // and the storage classes are derived from it.
                        if (!IsSupportedFieldType(TFieldType(type)))
                            BadStream();
                        c.type = TFieldType(type);
                        decoded.columns.push_back(c);
                    }
                } else {
                    // without definitions the columns are the table's own, in order
                    for (quint32 i = 0; i < columnCount; ++i) {
                        TColumn c;
                        // The open store is asked first and the field definitions only for a
                        // position the store does not have. A stream with more columns than both
                        // can name is refused, since the width of its values would be unknown.
                        if (m_table.Store() && int(i) < m_table.Store()->ColumnCount())
                            c = m_table.Store()->columns[i];
                        else if (int(i) < m_table.FieldDefs().Count()) {
                            const TFieldDef* d = m_table.FieldDefs()[int(i)];
                            c = {d->Name(), d->DataType(), d->Size(), d->Required(), d->InternalCalcField()};
                        } else
                            BadStream();
                        decoded.columns.push_back(c);
                    }
                }
                if (flags & F::sfSaveIndexDefs) {
                    const qint32 n = r.Get<qint32>();
                    if (n < 0)
                        BadStream();
                    decoded.hasIndexDefs = true;
                    for (qint32 i = 0; i < n; ++i) {
                        TIndexDef d;
                        d.Name = r.Str();
                        d.Fields = r.Str();
                        d.Options = TIndexOptions(r.Get<qint32>());
                        d.DescFields = r.Str();
                        d.CaseInsFields = r.Str();
                        decoded.indexDefs << d;
                    }
                }
                // The layout has to be built from the final column list before the first row,
                // because Create uses it to make records.
                decoded.layout.Build(decoded.columns);
                st.flags = flags;
                st.deltas = flags & F::sfSaveDeltas;
                st.blocks = flags & F::sfRowBlocks;
                st.kinds.resize(st.decoded.columns.size());
                for (size_t i = 0; i < st.kinds.size(); ++i)
                    st.kinds[i] = StorageClassOf(st.decoded.columns[i].type);
                // Both rows get their full size once here. The row loop then only assigns by index
                // and reuses them for every row.
                st.values.assign(st.kinds.size(), QVariant());
                st.old.assign(st.kinds.size(), QVariant());
                // The phase moves on only after the last read of the header. A NeedMore thrown
                // earlier leaves it at Header, so the whole header is read anew.
                st.phase = TState::RowCount;
                break;
            }
            // In the count form this number covers the entire stream, and 0 means an empty table.
            // In the block form it covers one block, and 0 ends the stream: counts of 3, 2 and 0
            // give five rows. Memory is reserved only if the bytes at hand could hold the rows:
            // 1000 rows of 4 columns need at least 4000 bytes left.
            case TState::RowCount: {
                const quint32 count = r.Get<quint32>();
                if (!st.blocks) {
                    // every value takes at least one byte: a count the rest cannot hold is false
                    if (st.kinds.size() > 0 && end - r.Pos() >= qint64(count) * qint64(st.kinds.size()))
                        st.decoded.rows.reserve(count);
                    st.rowsLeft = count;
                    st.phase = count == 0 ? TState::Done : TState::Rows;
                } else if (count == 0) {
                    st.phase = TState::Done;
                } else {
                    st.rowsLeft = count;
                    st.phase = TState::Rows;
                }
                break;
            }
            case TState::Rows: {
                const size_t n = st.kinds.size();
                TUpdateStatus status = usUnmodified;
                if (st.deltas) {
                    const quint8 code = r.Get<quint8>();
                    // Relies on usDeleted being the highest status; a status added after it would
                    // be refused here.
                    if (code > usDeleted)
                        BadStream();
                    status = TUpdateStatus(code);
                }
                // the whole row is read before its records are made, so a row cut short leaves none
                for (size_t i = 0; i < n; ++i)
                    st.values[i] = ReadStored(r, st.kinds[i]);
                bool hasOriginal = false;
                if (st.deltas) {
                    const quint8 original = r.Get<quint8>();
                    if (original == 1) {
                        for (size_t i = 0; i < n; ++i)
                            st.old[i] = ReadStored(r, st.kinds[i]);
                        hasOriginal = true;
                    } else if (original != 0) {
                        BadStream();
                    }
                }
                TDecodedStream& decoded = st.decoded;
                // the places first: a record made is owned by the decoded stream at once
                decoded.rows.push_back(nullptr);
                // Rows and originals grow together, so the same index belongs to the same row. A
                // row without former values keeps a null entry.
                decoded.originals.push_back(nullptr);
                TRecord* rec = decoded.rows.back() = decoded.layout.Create(st.values.data());
                rec->status = status;
                // The stream has no separate mark for deletion; it follows from the status.
                // Without deltas the status stays usUnmodified and the row is live.
                rec->deleted = status == usDeleted;
                if (hasOriginal)
                    decoded.originals.back() = decoded.layout.Create(st.old.data());
                // After the last row of a block another count must follow, while in the count form
                // the stream is complete.
                if (--st.rowsLeft == 0)
                    st.phase = st.blocks ? TState::RowCount : TState::Done;
                break;
            }
            case TState::Done:
                if (r.Pos() != end)
                    BadStream();
                break;
            }
            committed = r.Pos();
            // The end must fall on the last byte received; anything behind it in the same piece is
            // an error.
            if (st.phase == TState::Done) {
                if (committed != end)
                    BadStream();
                break;
            }
        }
    } catch (const NeedMore&) {}
    // Drops only what was decoded. This line is reached both after a clean end and after NeedMore,
    // and the rest waits for the next piece.
    st.pending.remove(0, committed - begin);
}

void TkbmStreamReader::Finish()
{
    TState& st = *m_state;
    // Parse treats missing bytes as not yet arrived, so a truncated stream is noticed only here.
    // The table is changed after this check, never with part of the rows.
    if (st.phase != TState::Done || !st.pending.isEmpty())
        BadStream();
    m_table.ApplyDecoded(st.decoded);
}

// --- writing without a table

struct TkbmStreamWriter::TState
{
    Writer w;
    std::vector<int> kinds;
    // Index of the column the next value belongs to; 0 also means that no row is half written.
    int column = 0;
    qsizetype blockStart = -1; // offset of the current block's count, -1: none open
    quint32 blockRows = 0;
    qsizetype rowStart = 0; // offset where the current row began
    bool finished = false;
};

TkbmStreamWriter::TkbmStreamWriter(const QList<TColumnDef>& columns, bool withDefs)
    : m_columns(columns), m_state(std::make_unique<TState>())
{
    using F = TkbmBinaryStreamFormat;
    Writer& w = m_state->w;
    // The header is written at once, so the first Take returns it even if no row was added. Rows
    // go out in blocks because their total is not known at this point.
    w.Append(kMagic, 4);
    w.Put(quint16(F::BlockVersion));
    w.Put(quint32(int(withDefs ? F::sfSaveFieldDefs | F::sfRowBlocks : F::TStreamFlags(F::sfRowBlocks))));
    w.Put(quint32(columns.size()));
    for (const TColumnDef& c : columns) {
        // Types are checked even when the definitions are left out, since every value is encoded
        // by its column's storage class.
        if (!IsSupportedFieldType(c.Type))
            throw EDatabaseError(QStringLiteral("Field %1 has a type a memory table cannot hold").arg(c.Name));
        if (withDefs) {
            w.Str(c.Name);
            w.Put(qint32(c.Type));
            w.Put(qint32(c.Size));
            w.Put(quint8(c.Required));
            // Stands for internalCalc, which a TColumnDef is not asked for here; the reader
            // expects the byte in this place.
            w.Put(quint8(0));
        }
        m_state->kinds.push_back(StorageClassOf(c.Type));
    }
    m_state->rowStart = w.Size();
}

TkbmStreamWriter::~TkbmStreamWriter() = default;

namespace {

[[noreturn]] void WrongKind(const QString& field)
{
    throw EDatabaseError(QStringLiteral("A value of the wrong kind for field %1").arg(field));
}

void RangeChecked(qint64 value, qint64 low, qint64 high, const QString& field)
{
    // Both limits belong to the allowed range. PutInteger calls this before it writes the presence
    // byte, so a refused number leaves none of its own bytes in the row.
    if (value < low || value > high)
        throw EDatabaseError(QStringLiteral("%1 is not a valid value for field '%2'. The allowed range is %3 to %4")
                                 .arg(value)
                                 .arg(field)
                                 .arg(low)
                                 .arg(high));
}

} // namespace

// Must come first in each method that writes a value. It refuses values past the last column or
// after Finish, and at the first value of a block it writes a row count of 0 that Take later
// overwrites. The block is opened this late because a block of no rows would read as the end of
// the stream. With 50 bytes written so far, blockStart becomes 50 and the row starts at 54. It
// expands to several statements, so it cannot be the body of an if without braces.
#define QV_WRITER_BEGIN_VALUE(st)                                                        \
    if ((st).finished || (st).column >= int((st).kinds.size()))                          \
        throw EDatabaseError(QStringLiteral("Too many values for a row of the stream")); \
    if ((st).column == 0 && (st).blockStart < 0) {                                       \
        (st).blockStart = (st).w.Size();                                                 \
        (st).w.Put(quint32(0));                                                          \
        (st).rowStart = (st).w.Size();                                                   \
    }

void TkbmStreamWriter::PutNull()
{
    // In a variant column this stores an explicit null, which differs from the empty variant that
    // PutValue can write. In other columns a 0 presence byte is the entire value.
    TState& st = *m_state;
    QV_WRITER_BEGIN_VALUE(st)
    if (st.kinds[size_t(st.column)] == 10)
        st.w.Put(quint8(vtNull));
    else
        st.w.Put(quint8(0));
    ++st.column;
}

void TkbmStreamWriter::PutString(const QChar* text, qsizetype length)
{
    TState& st = *m_state;
    QV_WRITER_BEGIN_VALUE(st)
    const int kind = st.kinds[size_t(st.column)];
    // The first byte is a tag in a variant column and a presence byte in a string column; the
    // length and text after it are the same in both. A wrong column kind throws before anything of
    // the value is written.
    if (kind == 10)
        st.w.Put(quint8(vtString));
    else if (kind == 1)
        st.w.Put(quint8(1));
    else
        WrongKind(m_columns[st.column].Name);
    st.w.Put(qint32(length));
    if constexpr (Q_BYTE_ORDER == Q_LITTLE_ENDIAN) {
        st.w.Append(text, length * 2);
    } else {
        for (qsizetype i = 0; i < length; ++i)
            st.w.Put(quint16(text[i].unicode()));
    }
    ++st.column;
}

void TkbmStreamWriter::PutUtf8(const char* text, qsizetype bytes)
{
    TState& st = *m_state;
    QV_WRITER_BEGIN_VALUE(st)
    const int kind = st.kinds[size_t(st.column)];
    if (kind == 10)
        st.w.Put(quint8(vtString));
    else if (kind == 1)
        st.w.Put(quint8(1));
    else
        WrongKind(m_columns[st.column].Name);
    // Widened straight into the stream while the text is ASCII; the rest of a text with other
    // letters is decoded on its own. UTF-8 never has more UTF-16 units than bytes.
    const qsizetype at = st.w.Size();
    // Takes room for the worst case, a length and two bytes for each input byte, and points behind
    // the length, which is not known yet. Nothing may be written through st.w until out has been
    // used for the last time, or the pointer could dangle.
    unsigned char* out = reinterpret_cast<unsigned char*>(st.w.Grow(4 + bytes * 2)) + 4;
    const unsigned char* in = reinterpret_cast<const unsigned char*>(text);
    qsizetype ascii = 0;
    for (; ascii < bytes && in[ascii] < 0x80; ++ascii) {
        out[2 * ascii] = in[ascii];
        out[2 * ascii + 1] = 0;
    }
    qsizetype units = ascii;
    if (ascii < bytes) {
        // Decoding can start at this byte because only whole ASCII characters come before it, so
        // no character is split.
        const QString rest = QString::fromUtf8(text + ascii, bytes - ascii);
        for (QChar c : rest) {
            qToLittleEndian<quint16>(c.unicode(), out + 2 * units);
            ++units;
        }
    }
    // Fills in the length left open and gives back unused room. For "aé", 3 bytes of UTF-8, Grow
    // takes 10 bytes; one unit comes from the ASCII loop and one from the decoder, so the length
    // is 2 and the value ends after 8 bytes.
    qToLittleEndian<qint32>(qint32(units), out - 4);
    st.w.Truncate(at + 4 + units * 2);
    ++st.column;
}

void TkbmStreamWriter::PutInteger(qint64 value)
{
    TState& st = *m_state;
    QV_WRITER_BEGIN_VALUE(st)
    const TColumnDef& c = m_columns[st.column];
    // The column, not the caller, decides the width, so the value is range-checked before it is
    // narrowed: 70000 in a class 3 column throws instead of becoming 4464. Classes 5 and 10 hold
    // the full 64 bits and need no check.
    switch (st.kinds[size_t(st.column)]) {
    case 2:
        RangeChecked(value, -32768, 32767, c.Name);
        st.w.Put(quint8(1));
        st.w.Put(qint16(value));
        break;
    case 3:
        RangeChecked(value, 0, 65535, c.Name);
        st.w.Put(quint8(1));
        st.w.Put(quint16(value));
        break;
    case 4:
        RangeChecked(value, INT_MIN, INT_MAX, c.Name);
        st.w.Put(quint8(1));
        st.w.Put(qint32(value));
        break;
    case 5:
        st.w.Put(quint8(1));
        st.w.Put(qint64(value));
        break;
    case 10:
        st.w.Put(quint8(vtInt64));
        st.w.Put(qint64(value));
        break;
    default: WrongKind(c.Name);
    }
    ++st.column;
}

void TkbmStreamWriter::PutBoolean(bool value)
{
    TState& st = *m_state;
    QV_WRITER_BEGIN_VALUE(st)
    const int kind = st.kinds[size_t(st.column)];
    if (kind == 10)
        st.w.Put(quint8(vtBool));
    else if (kind == 6)
        st.w.Put(quint8(1));
    else
        WrongKind(m_columns[st.column].Name);
    st.w.Put(quint8(value));
    ++st.column;
}

void TkbmStreamWriter::PutFloat(double value)
{
    TState& st = *m_state;
    QV_WRITER_BEGIN_VALUE(st)
    const int kind = st.kinds[size_t(st.column)];
    // A date-time column (class 9) is stored as a plain double, so it accepts its value here too.
    // In a variant column the number is tagged as a double and comes back as one, not as a
    // TDateTime.
    if (kind == 10)
        st.w.Put(quint8(vtDouble));
    else if (kind == 7 || kind == 9)
        st.w.Put(quint8(1));
    else
        WrongKind(m_columns[st.column].Name);
    st.w.Put(value);
    ++st.column;
}

void TkbmStreamWriter::PutCurrency(qint64 raw)
{
    TState& st = *m_state;
    QV_WRITER_BEGIN_VALUE(st)
    const int kind = st.kinds[size_t(st.column)];
    if (kind == 10)
        st.w.Put(quint8(vtCurrency));
    else if (kind == 8)
        st.w.Put(quint8(1));
    else
        WrongKind(m_columns[st.column].Name);
    // The number is taken as Currency's raw form, the one WriteStored gets from Raw(), and is
    // written without scaling.
    st.w.Put(raw);
    ++st.column;
}

void TkbmStreamWriter::PutBytes(const char* data, qsizetype length)
{
    TState& st = *m_state;
    QV_WRITER_BEGIN_VALUE(st)
    const int kind = st.kinds[size_t(st.column)];
    // Class 11 is the byte array class that WriteStored and ReadStored handle in their default
    // branch.
    if (kind == 10)
        st.w.Put(quint8(vtBytes));
    else if (kind == 11)
        st.w.Put(quint8(1));
    else
        WrongKind(m_columns[st.column].Name);
    st.w.Put(qint32(length));
    st.w.Append(data, length);
    ++st.column;
}

void TkbmStreamWriter::PutValue(const QVariant& value)
{
    TState& st = *m_state;
    // Checked here as well as in the macro, because m_columns is indexed by the column before the
    // macro runs.
    if (st.column >= int(st.kinds.size()))
        throw EDatabaseError(QStringLiteral("Too many values for a row of the stream"));
    const TColumnDef& c = m_columns[st.column];
    // Strings are not cut to the field's size: the stream keeps what the database holds.
    const QVariant v = IsStringFieldType(c.Type) && value.typeId() == QMetaType::QString
                           ? value
                           : ToStoredValue(value, c.Type, 0, c.Name);
    const int kind = st.kinds[size_t(st.column)];
    // A missing value in a typed column becomes a null. A variant column goes on to WriteStored,
    // which keeps an empty variant and a null apart. As the conversion is done before the macro, a
    // value that cannot be converted has written nothing.
    if (kind != 10 && !v.isValid()) {
        PutNull();
        return;
    }
    QV_WRITER_BEGIN_VALUE(st)
    WriteStored(st.w, v, kind);
    ++st.column;
}

#undef QV_WRITER_BEGIN_VALUE

// Closes a row by counting it; no byte marks the end of a row in the stream, so the reader depends
// on each row having exactly one value per column.
void TkbmStreamWriter::EndRow()
{
    TState& st = *m_state;
    if (st.kinds.empty()) {
        // a row of no columns still counts
        if (st.blockStart < 0) {
            st.blockStart = st.w.Size();
            st.w.Put(quint32(0));
        }
    } else if (st.column != int(st.kinds.size())) {
        throw EDatabaseError(QStringLiteral("Too few values for a row of the stream"));
    }
    // The block's count restarts with each Take, while m_rows keeps the total over all blocks.
    st.column = 0;
    ++st.blockRows;
    ++m_rows;
    st.rowStart = st.w.Size();
}

qsizetype TkbmStreamWriter::PendingSize() const
{
    // Includes the header, if not yet taken, and the bytes of an unfinished row, so a caller can
    // use it to decide when to Take after EndRow.
    return m_state->w.Size();
}

// Hands over the bytes gathered since the last call and closes the open block. It works only
// between rows, as the count covers whole rows. Taking after 500 rows yields one block with count
// 500, and the next value opens another. Without new rows the result holds no block.
QByteArray TkbmStreamWriter::Take()
{
    TState& st = *m_state;
    if (st.column != 0)
        throw EDatabaseError(QStringLiteral("The stream cannot be taken inside a row"));
    if (st.blockStart >= 0) {
        // The count must be filled in while the buffer is still in the writer, hence before its
        // Take.
        qToLittleEndian<quint32>(st.blockRows, st.w.Data() + st.blockStart);
        st.blockStart = -1;
        st.blockRows = 0;
    }
    QByteArray out = st.w.Take();
    st.rowStart = 0;
    return out;
}

QByteArray TkbmStreamWriter::Finish()
{
    QByteArray out = Take();
    // A row count of 0 is the end marker the reader waits for. Zero has the same bytes in either
    // byte order, so it needs no conversion.
    const quint32 end = 0;
    out.append(reinterpret_cast<const char*>(&end), sizeof end);
    m_state->finished = true;
    return out;
}

// --- CSV

namespace {

// Splits CSV text into lines of values; quoted values may hold separators, quotes
// (doubled) and line breaks.
QList<QStringList> ParseCsv(const QString& text, QChar sep, QChar quote)
{
    QList<QStringList> lines;
    QStringList current;
    QString value;
    // The flag any records that a line has content even if its value is empty. A blank line is
    // skipped, while a line holding only a pair of quotes gives one empty value, and "a,," gives
    // three values, the last two empty.
    bool inQuotes = false, any = false;
    for (int i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (inQuotes) {
            if (c == quote) {
                // Inside quotes, two quote characters stand for one and the second is skipped; a
                // single one ends the quoted part. Thus "a""b" in the file gives a"b.
                if (i + 1 < text.size() && text[i + 1] == quote) {
                    value += quote;
                    ++i;
                } else
                    inQuotes = false;
            } else {
                value += c;
            }
            continue;
        }
        if (c == quote) {
            inQuotes = true;
            any = true;
        } else if (c == sep) {
            current << value;
            value.clear();
            any = true;
        } else if (c == u'\r' || c == u'\n') {
            // CR followed by LF is one line break; CR or LF alone counts as well.
            if (c == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n')
                ++i;
            if (any || !value.isEmpty()) {
                current << value;
                lines << current;
            }
            current.clear();
            value.clear();
            any = false;
        } else {
            value += c;
            any = true;
        }
    }
    // The last line needs no line break at its end. Text whose closing quote is missing is kept up
    // to the end of the input.
    if (any || !value.isEmpty()) {
        current << value;
        lines << current;
    }
    return lines;
}

} // namespace

void TkbmCSVStreamFormat::SaveToStream(TkbmCustomMemTable& table, QIODevice& stream) const
{
    table.CheckActive();
    table.CheckBrowseMode();
    QList<TField*> fields;
    for (TField* f : table.Fields())
        if (f->Visible() && f->FieldKind() == fkData)
            fields << f;
    TCsvWriter::TOptions options;
    options.Separator = m_separator;
    options.Quote = m_quote;
    options.QuoteAll = true;
    options.FormulaGuard = m_formulaGuard;
    options.Encoding = m_encoding;
    TCsvWriter writer(options);
    if (m_header) {
        QStringList names;
        for (TField* f : fields)
            names << f->FieldName();
        writer.AddLine(names);
    }
    QList<bool> text;
    for (TField* f : fields) {
        const TFieldType type = f->DataType();
        // Marks the columns that hold text, in the same order as fields, so that the writer can
        // treat numbers, dates and booleans differently. The header line is added without these
        // marks.
        text << !(IsNumericFieldType(type) || IsDateTimeFieldType(type) || type == ftBoolean);
    }
    const int rows = table.RecordCount();
    for (int r = 0; r < rows; ++r) {
        QStringList values;
        for (TField* f : fields)
            values << f->ValueToString(table.RowValue(r, f));
        writer.AddLine(values, text);
    }
    const QByteArray bytes = writer.Bytes();
    if (stream.write(bytes) != bytes.size())
        throw EInOutError(QStringLiteral("Cannot write the CSV data"));
}

QString TkbmCSVStreamFormat::EscapeText(const QString& AText, QChar AEscape)
{
    QString out;
    out.reserve(AText.size());
    for (const QChar c : AText) {
        // The escape character itself is doubled, so that a backslash followed by the letter n in
        // the text is not taken for a line feed later. With a backslash as escape, a line feed
        // becomes \n and those two literal characters become \\n.
        if (c == AEscape)
            out += QString(2, AEscape);
        else if (c == u'\r')
            out += AEscape + QStringLiteral("r");
        else if (c == u'\n')
            out += AEscape + QStringLiteral("n");
        else if (c.isNull())
            out += AEscape + QStringLiteral("0");
        else
            out += c;
    }
    return out;
}

QString TkbmCSVStreamFormat::UnescapeText(const QString& AText, QChar AEscape)
{
    QString out;
    out.reserve(AText.size());
    for (qsizetype i = 0; i < AText.size(); ++i) {
        const QChar c = AText[i];
        // An escape character at the very end has no partner and is kept as it is.
        if (c != AEscape || i + 1 == AText.size()) {
            out += c;
            continue;
        }
        // Takes the character after the escape and moves past it, so in a doubled escape the
        // second one cannot start a new pair. An unknown pair such as \x is kept with both
        // characters.
        const QChar next = AText[++i];
        if (next == AEscape)
            out += AEscape;
        else if (next == u'r')
            out += u'\r';
        else if (next == u'n')
            out += u'\n';
        else if (next == u'0')
            out += QChar(0);
        else
            out += c + QString(next);
    }
    return out;
}

void TkbmCSVStreamFormat::LoadFromStream(TkbmCustomMemTable& table, QIODevice& stream) const
{
    const QString text = TCsvWriter::DecodeFile(stream.readAll());
    QList<QStringList> lines = ParseCsv(text, m_separator, m_quote);
    if (!table.Active())
        table.Open();
    table.CheckBrowseMode();
    QList<TField*> columns;
    // Taking the header out of lines leaves only data for the loop below. Empty input returns
    // here, with the table already open.
    if (m_header) {
        if (lines.isEmpty())
            return;
        for (const QString& name : lines.takeFirst()) {
            TField* f = table.FindField(name.trimmed());
            // An unknown or unstored column gets a null entry instead of being left out, so the
            // values after it still meet their own fields by position.
            columns << ((f && f->IsStored()) ? f : nullptr);
        }
    } else {
        for (TField* f : table.Fields())
            if (f->Visible() && f->FieldKind() == fkData)
                columns << f;
    }
    // The controls are enabled again on every way out, including an exception. Guards run in
    // reverse order of declaration, so a half-filled row is cancelled first and the controls come
    // back after that.
    table.DisableControls();
    const auto enable = ScopeExit([&] { table.EnableControls(); });
    auto undo = ScopeExit([&] {
        if (table.State() == dsInsert)
            table.Cancel();
    });
    for (const QStringList& line : lines) {
        table.Append();
        // Surplus values in a line are ignored, and a short line leaves its remaining fields as
        // Append set them.
        for (int i = 0; i < line.size() && i < columns.size(); ++i) {
            TField* f = columns[i];
            if (!f)
                continue;
            const QString v = !m_escape.isNull() && IsStringFieldType(f->DataType()) ? UnescapeText(line[i], m_escape)
                                                                                     : line[i];
            // Empty text cannot be converted to a number or a date, so the field keeps what Append
            // gave it. For a string field empty text is a value and is stored.
            if (v.isEmpty() && !IsStringFieldType(f->DataType()))
                continue;
            // The value goes straight into the edit buffer, past the field object, so the
            // conversion to the stored form and the m_modified mark below have to be done here. A
            // value that cannot be converted throws: the current row is cancelled, and rows posted
            // before it stay in the table.
            table.m_editBuffer[size_t(f->m_slot)] = ToStoredValue(v, f->DataType(), f->Size(), f->FieldName());
        }
        table.m_modified = true;
        table.Post();
    }
    undo.Dismiss();
}
