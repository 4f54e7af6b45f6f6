#include "vcl/ScopeExit.h"
#include "memtable/kbmStreamFormat.h"

#include "memtable/FieldValue.h"
#include "memtable/RecordStore.h"
#include "memtable/StreamData.h"
#include "memtable/kbmMemTable.h"
#include "vcl/Exceptions.h"
#include "vcl/Variants.h"

#include <QtEndian>
#include <cstring>
#include <type_traits>
#include <QStringDecoder>
#include <QStringEncoder>

namespace {

constexpr char kMagic[4] = {'Q', 'V', 'M', 'T'};

enum VariantTag : quint8 {
    vtEmpty = 0, vtNull, vtBool, vtInt, vtInt64, vtDouble, vtCurrency, vtDateTime, vtString,
    vtBytes, vtList, vtSmallint, vtWord, vtUInt, vtByte, vtShortInt, vtSingle, vtUInt64,
};

[[noreturn]] void BadStream()
{
    throw EDatabaseError(QStringLiteral("Invalid memory table stream"));
}

// Little-endian fixed-width numbers, texts as a 32-bit length of UTF-16 units and the
// units, byte arrays as a 32-bit length and the bytes.
class Writer
{
public:
    template <typename T> void Put(T v)
    {
        if constexpr (std::is_floating_point_v<T>) {
            using I = std::conditional_t<sizeof(T) == 8, quint64, quint32>;
            I bits;
            memcpy(&bits, &v, sizeof v);
            Put(bits);
        } else {
            const T le = qToLittleEndian(v);
            buf.append(reinterpret_cast<const char*>(&le), sizeof le);
        }
    }
    void Str(const QString& s)
    {
        Put(qint32(s.size()));
        if constexpr (Q_BYTE_ORDER == Q_LITTLE_ENDIAN) {
            buf.append(reinterpret_cast<const char*>(s.utf16()), s.size() * 2);
        } else {
            for (QChar c : s) Put(quint16(c.unicode()));
        }
    }
    void Bytes(const QByteArray& b)
    {
        Put(qint32(b.size()));
        buf.append(b);
    }
    QByteArray buf;
};

class Reader
{
public:
    explicit Reader(const QByteArray& data) : p(data.constData()), end(data.constData() + data.size()) {}
    void Need(qint64 n) const { if (n < 0 || end - p < n) BadStream(); }
    template <typename T> T Get()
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
            memcpy(&v, p, sizeof v);
            p += sizeof v;
            return qFromLittleEndian(v);
        }
    }
    QString Str()
    {
        const qint32 n = Get<qint32>();
        Need(qint64(n) * 2);
        QString s(n, Qt::Uninitialized);
        if constexpr (Q_BYTE_ORDER == Q_LITTLE_ENDIAN) {
            memcpy(s.data(), p, size_t(n) * 2);
            p += qint64(n) * 2;
        } else {
            for (qint32 i = 0; i < n; ++i) s[i] = QChar(Get<quint16>());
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

private:
    const char* p;
    const char* end;
};

void WriteVariant(Writer& w, const QVariant& v)
{
    if (!v.isValid()) { w.Put(quint8(vtEmpty)); return; }
    if (v.metaType() == QMetaType::fromType<Currency>()) { w.Put(quint8(vtCurrency)); w.Put(qint64(v.value<Currency>().Raw())); return; }
    if (v.metaType() == QMetaType::fromType<TDateTime>()) { w.Put(quint8(vtDateTime)); w.Put(v.value<TDateTime>().Value()); return; }
    switch (v.typeId()) {
    case QMetaType::Nullptr: w.Put(quint8(vtNull)); return;
    case QMetaType::Bool: w.Put(quint8(vtBool)); w.Put(quint8(v.toBool())); return;
    case QMetaType::Int: w.Put(quint8(vtInt)); w.Put(qint32(v.toInt())); return;
    case QMetaType::UInt: w.Put(quint8(vtUInt)); w.Put(quint32(v.toUInt())); return;
    case QMetaType::LongLong: w.Put(quint8(vtInt64)); w.Put(qint64(v.toLongLong())); return;
    case QMetaType::ULongLong: w.Put(quint8(vtUInt64)); w.Put(quint64(v.toULongLong())); return;
    case QMetaType::Short: w.Put(quint8(vtSmallint)); w.Put(v.value<qint16>()); return;
    case QMetaType::UShort: w.Put(quint8(vtWord)); w.Put(v.value<quint16>()); return;
    case QMetaType::UChar: w.Put(quint8(vtByte)); w.Put(v.value<quint8>()); return;
    case QMetaType::SChar: case QMetaType::Char: w.Put(quint8(vtShortInt)); w.Put(qint8(v.value<qint8>())); return;
    case QMetaType::Float: w.Put(quint8(vtSingle)); w.Put(v.toFloat()); return;
    case QMetaType::Double: w.Put(quint8(vtDouble)); w.Put(v.toDouble()); return;
    case QMetaType::QString: w.Put(quint8(vtString)); w.Str(v.toString()); return;
    case QMetaType::QByteArray: w.Put(quint8(vtBytes)); w.Bytes(v.toByteArray()); return;
    case QMetaType::QVariantList: {
        const QVariantList list = v.toList();
        w.Put(quint8(vtList));
        w.Put(qint32(list.size()));
        for (const QVariant& e : list) WriteVariant(w, e);
        return;
    }
    default:
        throw EDatabaseError(QStringLiteral("A value of type %1 cannot be stored in a memory table stream")
                                 .arg(QString::fromLatin1(v.typeName())));
    }
}

QVariant ReadVariant(Reader& r, int depth = 0)
{
    if (depth > 64) BadStream();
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
        r.Need(n);   // at least one byte per element
        QVariantList list;
        list.reserve(n);
        for (qint32 i = 0; i < n; ++i) list << ReadVariant(r, depth + 1);
        return list;
    }
    default:
        BadStream();
    }
}

// A stored value of a typed column: a presence byte and the value in its own form.
void WriteStored(Writer& w, const QVariant& v, int kind)
{
    if (kind == 10) { WriteVariant(w, v); return; }
    if (!v.isValid()) { w.Put(quint8(0)); return; }
    w.Put(quint8(1));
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

QVariant ReadStored(Reader& r, int kind)
{
    if (kind == 10) return ReadVariant(r);
    const quint8 present = r.Get<quint8>();
    if (present == 0) return QVariant();
    if (present != 1) BadStream();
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
    table.CheckActive();
    table.CheckBrowseMode();
    const TRecordStore& store = *table.Store();
    Writer w;
    w.buf.append(kMagic, 4);
    w.Put(quint16(Version));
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
    const bool withDeleted = deltas && (m_flags & sfSaveDeleted);
    std::vector<const TRecord*> rows;
    if (m_flags & sfSaveFiltered) {
        for (const TRecord* r : table.m_view->rows) rows.push_back(r);
    } else {
        rows.reserve(store.records.size());
        for (const TRecord* r : store.records)
            if (!r->deleted || withDeleted) rows.push_back(r);
    }
    w.Put(quint32(rows.size()));
    const size_t n = store.columns.size();
    std::vector<int> kinds(n);
    for (size_t i = 0; i < n; ++i) kinds[i] = StorageClassOf(store.columns[i].type);
    w.buf.reserve(w.buf.size() + qsizetype(rows.size() * n * 8));
    for (const TRecord* r : rows) {
        if (deltas) w.Put(quint8(r->status));
        for (size_t i = 0; i < n; ++i) WriteStored(w, r->values[i], kinds[i]);
        if (deltas) {
            const bool original = r->original && (r->status == usModified || r->status == usDeleted);
            w.Put(quint8(original ? 1 : 0));
            if (original)
                for (size_t i = 0; i < n; ++i) WriteStored(w, r->original[i], kinds[i]);
        }
    }
    if (stream.write(w.buf) != w.buf.size())
        throw EDatabaseError(QStringLiteral("Cannot write the memory table stream"));
}

void TkbmBinaryStreamFormat::LoadFromStream(TkbmCustomMemTable& table, QIODevice& stream) const
{
    const QByteArray data = stream.readAll();
    Reader r(data);
    r.Need(4);
    if (memcmp(data.constData(), kMagic, 4) != 0) BadStream();
    r.Get<quint32>();
    const quint16 version = r.Get<quint16>();
    if (version > Version)
        throw EDatabaseError(QStringLiteral("Unsupported memory table stream version %1").arg(version));
    const TStreamFlags flags(static_cast<int>(r.Get<quint32>()));
    TDecodedStream decoded;
    const quint32 columnCount = r.Get<quint32>();
    if (columnCount > 65535) BadStream();
    decoded.hasDefs = flags & sfSaveFieldDefs;
    if (decoded.hasDefs) {
        for (quint32 i = 0; i < columnCount; ++i) {
            TColumn c;
            c.name = r.Str();
            const qint32 type = r.Get<qint32>();
            c.size = r.Get<qint32>();
            c.required = r.Get<quint8>() != 0;
            c.internalCalc = r.Get<quint8>() != 0;
            if (!IsSupportedFieldType(TFieldType(type))) BadStream();
            c.type = TFieldType(type);
            decoded.columns.push_back(c);
        }
    } else {
        // without definitions the columns are the table's own, in order
        for (quint32 i = 0; i < columnCount; ++i) {
            TColumn c;
            if (table.Store() && int(i) < table.Store()->ColumnCount()) c = table.Store()->columns[i];
            else if (int(i) < table.FieldDefs().Count()) {
                const TFieldDef* d = table.FieldDefs()[int(i)];
                c = {d->Name(), d->DataType(), d->Size(), d->Required(), d->InternalCalcField()};
            } else BadStream();
            decoded.columns.push_back(c);
        }
    }
    if (flags & sfSaveIndexDefs) {
        const qint32 n = r.Get<qint32>();
        if (n < 0) BadStream();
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
    const quint32 rowCount = r.Get<quint32>();
    const bool deltas = flags & sfSaveDeltas;
    const size_t n = decoded.columns.size();
    std::vector<int> kinds(n);
    for (size_t i = 0; i < n; ++i) kinds[i] = StorageClassOf(decoded.columns[i].type);
    r.Need(qint64(rowCount) * qint64(n));   // every value takes at least one byte
    decoded.rows.reserve(rowCount);
    for (quint32 row = 0; row < rowCount; ++row) {
        auto rec = std::make_unique<TRecord>();
        rec->values.reset(new QVariant[n]);
        if (deltas) {
            const quint8 status = r.Get<quint8>();
            if (status > usDeleted) BadStream();
            rec->status = TUpdateStatus(status);
            rec->deleted = rec->status == usDeleted;
        }
        for (size_t i = 0; i < n; ++i) rec->values[i] = ReadStored(r, kinds[i]);
        if (deltas) {
            const quint8 original = r.Get<quint8>();
            if (original == 1) {
                rec->original.reset(new QVariant[n]);
                for (size_t i = 0; i < n; ++i) rec->original[i] = ReadStored(r, kinds[i]);
            } else if (original != 0) {
                BadStream();
            }
        }
        decoded.rows.push_back(std::move(rec));
    }
    table.ApplyDecoded(decoded);
}

// --- CSV

namespace {

QString Quoted(const QString& text, QChar quote)
{
    QString out;
    out.reserve(text.size() + 2);
    out += quote;
    for (QChar c : text) {
        if (c == quote) out += quote;
        out += c;
    }
    out += quote;
    return out;
}

// Splits CSV text into lines of values; quoted values may hold separators, quotes
// (doubled) and line breaks.
QList<QStringList> ParseCsv(const QString& text, QChar sep, QChar quote)
{
    QList<QStringList> lines;
    QStringList current;
    QString value;
    bool inQuotes = false, any = false;
    for (int i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (inQuotes) {
            if (c == quote) {
                if (i + 1 < text.size() && text[i + 1] == quote) { value += quote; ++i; }
                else inQuotes = false;
            } else {
                value += c;
            }
            continue;
        }
        if (c == quote) { inQuotes = true; any = true; }
        else if (c == sep) { current << value; value.clear(); any = true; }
        else if (c == u'\r' || c == u'\n') {
            if (c == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n') ++i;
            if (any || !value.isEmpty()) { current << value; lines << current; }
            current.clear(); value.clear(); any = false;
        } else { value += c; any = true; }
    }
    if (any || !value.isEmpty()) { current << value; lines << current; }
    return lines;
}

} // namespace

void TkbmCSVStreamFormat::SaveToStream(TkbmCustomMemTable& table, QIODevice& stream) const
{
    table.CheckActive();
    table.CheckBrowseMode();
    QList<TField*> fields;
    for (TField* f : table.Fields())
        if (f->Visible() && f->FieldKind() == fkData) fields << f;
    QString out;
    const QString eol = QStringLiteral("\r\n");
    if (m_header) {
        QStringList names;
        for (TField* f : fields) names << Quoted(f->FieldName(), m_quote);
        out += names.join(m_separator) + eol;
    }
    const int rows = table.RecordCount();
    for (int r = 0; r < rows; ++r) {
        QStringList values;
        for (TField* f : fields) values << Quoted(f->ValueToString(table.RowValue(r, f)), m_quote);
        out += values.join(m_separator) + eol;
    }
    QStringEncoder encoder(QStringEncoder::Latin1);
    const QByteArray bytes = encoder.encode(out);
    if (stream.write(bytes) != bytes.size())
        throw EInOutError(QStringLiteral("Cannot write the CSV data"));
}

void TkbmCSVStreamFormat::LoadFromStream(TkbmCustomMemTable& table, QIODevice& stream) const
{
    QStringDecoder decoder(QStringDecoder::Latin1);
    const QString text = decoder.decode(stream.readAll());
    QList<QStringList> lines = ParseCsv(text, m_separator, m_quote);
    if (!table.Active()) table.Open();
    table.CheckBrowseMode();
    QList<TField*> columns;
    if (m_header) {
        if (lines.isEmpty()) return;
        for (const QString& name : lines.takeFirst()) {
            TField* f = table.FindField(name.trimmed());
            columns << ((f && f->IsStored()) ? f : nullptr);
        }
    } else {
        for (TField* f : table.Fields())
            if (f->Visible() && f->FieldKind() == fkData) columns << f;
    }
    table.DisableControls();
    const auto enable = ScopeExit([&] { table.EnableControls(); });
    auto undo = ScopeExit([&] { if (table.State() == dsInsert) table.Cancel(); });
    for (const QStringList& line : lines) {
        table.Append();
        for (int i = 0; i < line.size() && i < columns.size(); ++i) {
            TField* f = columns[i];
            if (!f) continue;
            const QString& v = line[i];
            if (v.isEmpty() && !IsStringFieldType(f->DataType())) continue;
            table.m_editBuffer[size_t(f->m_slot)] = ToStoredValue(v, f->DataType(), f->Size(), f->FieldName());
        }
        table.m_modified = true;
        table.Post();
    }
    undo.Dismiss();
}
