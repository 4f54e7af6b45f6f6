#include "memtable/kbmStreamFormat.h"

#include "memtable/FieldValue.h"
#include "memtable/RecordStore.h"
#include "memtable/StreamData.h"
#include "memtable/kbmMemTable.h"
#include "vcl/Exceptions.h"
#include "vcl/Variants.h"

#include <QDataStream>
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

void WriteVariant(QDataStream& s, const QVariant& v)
{
    if (!v.isValid()) { s << quint8(vtEmpty); return; }
    if (v.metaType() == QMetaType::fromType<Currency>()) { s << quint8(vtCurrency) << qint64(v.value<Currency>().Raw()); return; }
    if (v.metaType() == QMetaType::fromType<TDateTime>()) { s << quint8(vtDateTime) << v.value<TDateTime>().Value(); return; }
    switch (v.typeId()) {
    case QMetaType::Nullptr: s << quint8(vtNull); return;
    case QMetaType::Bool: s << quint8(vtBool) << v.toBool(); return;
    case QMetaType::Int: s << quint8(vtInt) << qint32(v.toInt()); return;
    case QMetaType::UInt: s << quint8(vtUInt) << quint32(v.toUInt()); return;
    case QMetaType::LongLong: s << quint8(vtInt64) << qint64(v.toLongLong()); return;
    case QMetaType::ULongLong: s << quint8(vtUInt64) << quint64(v.toULongLong()); return;
    case QMetaType::Short: s << quint8(vtSmallint) << v.value<qint16>(); return;
    case QMetaType::UShort: s << quint8(vtWord) << v.value<quint16>(); return;
    case QMetaType::UChar: s << quint8(vtByte) << v.value<quint8>(); return;
    case QMetaType::SChar: case QMetaType::Char: s << quint8(vtShortInt) << qint8(v.value<qint8>()); return;
    case QMetaType::Float: s << quint8(vtSingle) << v.toFloat(); return;
    case QMetaType::Double: s << quint8(vtDouble) << v.toDouble(); return;
    case QMetaType::QString: s << quint8(vtString) << v.toString(); return;
    case QMetaType::QByteArray: s << quint8(vtBytes) << v.toByteArray(); return;
    case QMetaType::QVariantList: {
        const QVariantList list = v.toList();
        s << quint8(vtList) << qint32(list.size());
        for (const QVariant& e : list) WriteVariant(s, e);
        return;
    }
    default:
        throw EDatabaseError(QStringLiteral("A value of type %1 cannot be stored in a memory table stream")
                                 .arg(QString::fromLatin1(v.typeName())));
    }
}

QVariant ReadVariant(QDataStream& s, int depth = 0)
{
    if (depth > 64) BadStream();
    quint8 tag = 0;
    s >> tag;
    switch (tag) {
    case vtEmpty: return QVariant();
    case vtNull: return Null();
    case vtBool: { bool b; s >> b; return b; }
    case vtInt: { qint32 i; s >> i; return int(i); }
    case vtUInt: { quint32 i; s >> i; return uint(i); }
    case vtInt64: { qint64 i; s >> i; return qlonglong(i); }
    case vtUInt64: { quint64 i; s >> i; return qulonglong(i); }
    case vtSmallint: { qint16 i; s >> i; return QVariant::fromValue(i); }
    case vtWord: { quint16 i; s >> i; return QVariant::fromValue(i); }
    case vtByte: { quint8 i; s >> i; return QVariant::fromValue(i); }
    case vtShortInt: { qint8 i; s >> i; return QVariant::fromValue(i); }
    case vtSingle: { float f; s >> f; return f; }
    case vtDouble: { double d; s >> d; return d; }
    case vtCurrency: { qint64 raw; s >> raw; return QVariant::fromValue(Currency::FromRaw(raw)); }
    case vtDateTime: { double d; s >> d; return QVariant::fromValue(TDateTime(d)); }
    case vtString: { QString str; s >> str; return str; }
    case vtBytes: { QByteArray b; s >> b; return b; }
    case vtList: {
        qint32 n = 0;
        s >> n;
        if (n < 0 || s.status() != QDataStream::Ok) BadStream();
        QVariantList list;
        for (qint32 i = 0; i < n && s.status() == QDataStream::Ok; ++i) list << ReadVariant(s, depth + 1);
        return list;
    }
    default:
        BadStream();
    }
}

int StorageKind(TFieldType t)
{
    if (IsStringFieldType(t)) return 1;
    switch (t) {
    case ftSmallint: return 2;
    case ftWord: return 3;
    case ftInteger: case ftAutoInc: return 4;
    case ftLargeint: return 5;
    case ftBoolean: return 6;
    case ftFloat: case ftFMTBcd: return 7;
    case ftCurrency: case ftBCD: return 8;
    case ftDate: case ftTime: case ftDateTime: case ftTimeStamp: case ftOraTimeStamp: return 9;
    case ftVariant: return 10;
    default: return 11;
    }
}

// A stored value of a typed column: a presence byte and the value in its own form.
void WriteStored(QDataStream& s, const QVariant& v, TFieldType type)
{
    const int kind = StorageKind(type);
    if (kind == 10) { WriteVariant(s, v); return; }
    if (!v.isValid()) { s << quint8(0); return; }
    s << quint8(1);
    switch (kind) {
    case 1: s << *static_cast<const QString*>(v.constData()); break;
    case 2: s << *static_cast<const qint16*>(v.constData()); break;
    case 3: s << *static_cast<const quint16*>(v.constData()); break;
    case 4: s << qint32(*static_cast<const int*>(v.constData())); break;
    case 5: s << qint64(*static_cast<const qlonglong*>(v.constData())); break;
    case 6: s << *static_cast<const bool*>(v.constData()); break;
    case 7: s << *static_cast<const double*>(v.constData()); break;
    case 8: s << qint64(static_cast<const Currency*>(v.constData())->Raw()); break;
    case 9: s << static_cast<const TDateTime*>(v.constData())->Value(); break;
    default: s << *static_cast<const QByteArray*>(v.constData()); break;
    }
}

QVariant ReadStored(QDataStream& s, TFieldType type)
{
    const int kind = StorageKind(type);
    if (kind == 10) return ReadVariant(s);
    quint8 present = 0;
    s >> present;
    if (present == 0) return QVariant();
    if (present != 1) BadStream();
    switch (kind) {
    case 1: { QString v; s >> v; return v; }
    case 2: { qint16 v; s >> v; return QVariant::fromValue(v); }
    case 3: { quint16 v; s >> v; return QVariant::fromValue(v); }
    case 4: { qint32 v; s >> v; return int(v); }
    case 5: { qint64 v; s >> v; return qlonglong(v); }
    case 6: { bool v; s >> v; return v; }
    case 7: { double v; s >> v; return v; }
    case 8: { qint64 v; s >> v; return QVariant::fromValue(Currency::FromRaw(v)); }
    case 9: { double v; s >> v; return QVariant::fromValue(TDateTime(v)); }
    default: { QByteArray v; s >> v; return v; }
    }
}

} // namespace

void TkbmBinaryStreamFormat::SaveToStream(TkbmCustomMemTable& table, QIODevice& stream) const
{
    table.CheckActive();
    table.CheckBrowseMode();
    const TRecordStore& store = *table.Store();
    QDataStream s(&stream);
    s.setVersion(QDataStream::Qt_6_4);
    s.writeRawData(kMagic, 4);
    s << quint16(Version) << quint32(int(m_flags));
    s << quint32(store.columns.size());
    if (m_flags & sfSaveFieldDefs)
        for (const TColumn& c : store.columns)
            s << c.name << qint32(c.type) << qint32(c.size) << c.required << c.internalCalc;
    if (m_flags & sfSaveIndexDefs) {
        s << qint32(table.IndexDefs().size());
        for (const TIndexDef& d : table.IndexDefs())
            s << d.Name << d.Fields << qint32(int(d.Options)) << d.DescFields << d.CaseInsFields;
    }
    const bool deltas = m_flags & sfSaveDeltas;
    const bool withDeleted = deltas && (m_flags & sfSaveDeleted);
    std::vector<const TRecord*> rows;
    if (m_flags & sfSaveFiltered) {
        for (const TRecord* r : table.m_view->rows) rows.push_back(r);
    } else {
        for (const TRecord* r : store.records)
            if (!r->deleted || withDeleted) rows.push_back(r);
    }
    s << quint32(rows.size());
    const size_t n = store.columns.size();
    for (const TRecord* r : rows) {
        if (deltas) s << quint8(r->status);
        for (size_t i = 0; i < n; ++i) WriteStored(s, r->values[i], store.columns[i].type);
        if (deltas) {
            const bool original = r->original && (r->status == usModified || r->status == usDeleted);
            s << quint8(original ? 1 : 0);
            if (original)
                for (size_t i = 0; i < n; ++i) WriteStored(s, r->original[i], store.columns[i].type);
        }
    }
    if (s.status() != QDataStream::Ok)
        throw EDatabaseError(QStringLiteral("Cannot write the memory table stream"));
}

void TkbmBinaryStreamFormat::LoadFromStream(TkbmCustomMemTable& table, QIODevice& stream) const
{
    QDataStream s(&stream);
    s.setVersion(QDataStream::Qt_6_4);
    char magic[4] = {};
    if (s.readRawData(magic, 4) != 4 || memcmp(magic, kMagic, 4) != 0) BadStream();
    quint16 version = 0;
    quint32 flagBits = 0;
    s >> version >> flagBits;
    if (s.status() != QDataStream::Ok) BadStream();
    if (version > Version)
        throw EDatabaseError(QStringLiteral("Unsupported memory table stream version %1").arg(version));
    const TStreamFlags flags(static_cast<int>(flagBits));
    TDecodedStream decoded;
    quint32 columnCount = 0;
    s >> columnCount;
    if (s.status() != QDataStream::Ok || columnCount > 65535) BadStream();
    decoded.hasDefs = flags & sfSaveFieldDefs;
    if (decoded.hasDefs) {
        for (quint32 i = 0; i < columnCount; ++i) {
            TColumn c;
            qint32 type = 0, size = 0;
            s >> c.name >> type >> size >> c.required >> c.internalCalc;
            if (s.status() != QDataStream::Ok || !IsSupportedFieldType(TFieldType(type))) BadStream();
            c.type = TFieldType(type);
            c.size = size;
            decoded.columns.push_back(c);
        }
    } else {
        // without definitions the columns are the table's own, in order
        if (!table.Store() && table.FieldDefs().Count() == 0) BadStream();
        const QStringList names = table.StoredFieldNames();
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
        qint32 n = 0;
        s >> n;
        if (n < 0 || s.status() != QDataStream::Ok) BadStream();
        decoded.hasIndexDefs = true;
        for (qint32 i = 0; i < n; ++i) {
            TIndexDef d;
            qint32 options = 0;
            s >> d.Name >> d.Fields >> options >> d.DescFields >> d.CaseInsFields;
            d.Options = TIndexOptions(options);
            decoded.indexDefs << d;
        }
    }
    quint32 rowCount = 0;
    s >> rowCount;
    if (s.status() != QDataStream::Ok) BadStream();
    const bool deltas = flags & sfSaveDeltas;
    const size_t n = decoded.columns.size();
    for (quint32 r = 0; r < rowCount; ++r) {
        auto rec = std::make_unique<TRecord>();
        rec->values.reset(new QVariant[n]);
        if (deltas) {
            quint8 status = 0;
            s >> status;
            if (status > usDeleted) BadStream();
            rec->status = TUpdateStatus(status);
            rec->deleted = rec->status == usDeleted;
        }
        for (size_t i = 0; i < n; ++i) rec->values[i] = ReadStored(s, decoded.columns[i].type);
        if (deltas) {
            quint8 original = 0;
            s >> original;
            if (original == 1) {
                rec->original.reset(new QVariant[n]);
                for (size_t i = 0; i < n; ++i) rec->original[i] = ReadStored(s, decoded.columns[i].type);
            } else if (original != 0) {
                BadStream();
            }
        }
        if (s.status() != QDataStream::Ok) BadStream();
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
    try {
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
    } catch (...) {
        if (table.State() == dsInsert) table.Cancel();
        table.EnableControls();
        throw;
    }
    table.EnableControls();
}
