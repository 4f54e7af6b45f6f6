#pragma once

#include "memtable/CsvWriter.h"
#include "memtable/DBTypes.h"

#include <QByteArray>
#include <QFlags>
#include <QIODevice>
#include <QList>
#include <QString>

#include <memory>

class TkbmCustomMemTable;
struct TDecodedStream;

// How a memory table is written to and read from a stream. A table names one format for
// all its data (AllDataFormat, used by SaveToVariant / LoadFromVariant and the all-data
// stream calls) and one default format (DefaultFormat, used by SaveToStream /
// LoadFromStream); without one it uses the built-in binary format.
class TkbmCustomStreamFormat
{
public:
    virtual ~TkbmCustomStreamFormat();
    virtual void SaveToStream(TkbmCustomMemTable& table, QIODevice& stream) const = 0;
    // Replaces the table's rows (and, when the stream carries definitions and the table
    // has no fields created by code, its field definitions) with the stream's.
    virtual void LoadFromStream(TkbmCustomMemTable& table, QIODevice& stream) const = 0;
};

// The binary all-data format of the memory tables (the form datasets travel in between
// client and server). Versioned; a stream holds, in order: the magic "QVMT", the format
// version, the flags it was written with, the field definitions, the index definitions,
// the rows with their change state and, for changed and deleted rows, their values at the
// last check point. Values keep their types: Null and Unassigned stay apart, Currency and
// TDateTime keep theirs.
class TkbmBinaryStreamFormat : public TkbmCustomStreamFormat
{
public:
    enum TStreamFlag : int {
        sfSaveFieldDefs = 0x01, // definitions (loading replaces the table's structure)
        sfSaveDeltas = 0x02,    // change state and original values
        sfSaveDeleted = 0x04,   // rows deleted since the last check point
        sfSaveIndexDefs = 0x08, // named indexes
        sfSaveFiltered = 0x10,  // only the rows visible through the current filter
        sfRowBlocks = 0x20,     // rows in counted blocks ended by an empty one (written by
                                // TkbmStreamWriter, whose row count is not known up front)
    };
    Q_DECLARE_FLAGS(TStreamFlags, TStreamFlag)

    static constexpr quint16 Version = 1;
    // Streams in row blocks carry this version, so a reader that predates them refuses them.
    static constexpr quint16 BlockVersion = 2;
    static constexpr TStreamFlags DefaultFlags =
        TStreamFlags(int(sfSaveFieldDefs) | int(sfSaveDeltas) | int(sfSaveDeleted) | int(sfSaveIndexDefs));

    explicit TkbmBinaryStreamFormat(TStreamFlags flags = DefaultFlags) : m_flags(flags) {}
    TStreamFlags Flags() const { return m_flags; }
    void SetFlags(TStreamFlags flags) { m_flags = flags; }

    void SaveToStream(TkbmCustomMemTable& table, QIODevice& stream) const override;
    // EDatabaseError "Invalid memory table stream" for a stream of another kind,
    // "Unsupported memory table stream version %d" for a newer version.
    void LoadFromStream(TkbmCustomMemTable& table, QIODevice& stream) const override;

private:
    TStreamFlags m_flags;
};
Q_DECLARE_OPERATORS_FOR_FLAGS(TkbmBinaryStreamFormat::TStreamFlags)

// Writes the binary format from rows that are not in a table (a database cursor), one value
// at a time in column order, in the stored form of each column's type. The bytes can be
// taken in pieces at any row boundary; the pieces in order form one stream.
class TkbmStreamWriter
{
public:
    struct TColumnDef
    {
        QString Name;
        TFieldType Type = ftString;
        int Size = 0;
        bool Required = false;
    };

    TkbmStreamWriter(const QList<TColumnDef>& columns, bool withDefs);
    ~TkbmStreamWriter();
    TkbmStreamWriter(const TkbmStreamWriter&) = delete;
    TkbmStreamWriter& operator=(const TkbmStreamWriter&) = delete;

    const QList<TColumnDef>& Columns() const { return m_columns; }

    // The next value of the current row: Null, or a value of the column's own kind (the
    // caller converts; a value of another kind raises EDatabaseError).
    void PutNull();
    void PutString(const QChar* text, qsizetype length);
    // A text given as UTF-8 bytes (as a database cursor holds it), stored as PutString does.
    void PutUtf8(const char* text, qsizetype bytes);
    void PutInteger(qint64 value); // ftInteger (range checked), ftLargeint, ftSmallint, ftWord
    void PutBoolean(bool value);
    void PutFloat(double value);  // ftFloat, and date-times as day serials
    void PutCurrency(qint64 raw); // Currency's raw four-decimal value
    void PutBytes(const char* data, qsizetype length);
    void PutValue(const QVariant& value); // any value, converted as a table would store it
    void EndRow();

    qint64 RowCount() const { return m_rows; }
    // Bytes written since the last take.
    qsizetype PendingSize() const;
    // The bytes since the last take, up to the end of the last whole row.
    QByteArray Take();
    // The rest of the stream, its end included. Nothing may be written afterwards.
    QByteArray Finish();

private:
    struct TState;
    QList<TColumnDef> m_columns;
    std::unique_ptr<TState> m_state;
    qint64 m_rows = 0;
};

// Reads a binary stream that arrives in pieces: each piece is decoded as far as it goes,
// so only the rows (not the stream's bytes) are held. Finish replaces the table's contents
// as LoadFromStream does; a stream that is cut short or malformed leaves the table as it was.
class TkbmStreamReader
{
public:
    explicit TkbmStreamReader(TkbmCustomMemTable& table);
    ~TkbmStreamReader();
    TkbmStreamReader(const TkbmStreamReader&) = delete;
    TkbmStreamReader& operator=(const TkbmStreamReader&) = delete;

    // EDatabaseError "Invalid memory table stream" as soon as the bytes cannot be a stream.
    void Feed(const char* data, qsizetype length);
    void Feed(const QByteArray& data) { Feed(data.constData(), data.size()); }
    // EDatabaseError "Invalid memory table stream" when the stream is incomplete or has
    // bytes after its end.
    void Finish();

private:
    struct TState;
    void Parse();
    TkbmCustomMemTable& m_table;
    std::unique_ptr<TState> m_state;
};

// Comma-separated text written by TCsvWriter: one line per visible row, every value in
// double quotes (a quote inside doubled), booleans "True"/"False", hidden and
// calculated/lookup columns left out, lines ended by CR LF; with a header, the first line
// names the columns. UTF-8 with a byte-order mark unless set to the old code page; text
// values that a spreadsheet would take as formulas are guarded unless that is switched off
// (for files only the program reads back). Loading reads UTF-8 after a byte-order mark and
// Windows-1252 otherwise, and appends the lines: with a header, columns are matched to fields
// by name (unknown columns skipped), without one, to the visible stored fields in order.
class TkbmCSVStreamFormat : public TkbmCustomStreamFormat
{
public:
    explicit TkbmCSVStreamFormat(bool header = true, QChar separator = u',', QChar quote = u'"')
        : m_header(header), m_separator(separator), m_quote(quote)
    {}
    bool Header() const { return m_header; }
    void SetHeader(bool value) { m_header = value; }
    QChar Separator() const { return m_separator; }
    void SetSeparator(QChar value) { m_separator = value; }
    QChar Quote() const { return m_quote; }
    void SetQuote(QChar value) { m_quote = value; }
    TCsvEncoding Encoding() const { return m_encoding; }
    void SetEncoding(TCsvEncoding value) { m_encoding = value; }
    bool FormulaGuard() const { return m_formulaGuard; }
    void SetFormulaGuard(bool value) { m_formulaGuard = value; }
    // Loading decodes text values after this character (none by default): the character
    // twice is itself, "r" a carriage return, "n" a line feed, "0" a zero character; any other
    // character after it stays as written. EscapeText writes what UnescapeText reads back.
    QChar Escape() const { return m_escape; }
    void SetEscape(QChar value) { m_escape = value; }
    static QString EscapeText(const QString& AText, QChar AEscape);
    static QString UnescapeText(const QString& AText, QChar AEscape);

    void SaveToStream(TkbmCustomMemTable& table, QIODevice& stream) const override;
    void LoadFromStream(TkbmCustomMemTable& table, QIODevice& stream) const override;

private:
    bool m_header;
    QChar m_separator;
    QChar m_quote;
    TCsvEncoding m_encoding = TCsvEncoding::Utf8;
    bool m_formulaGuard = true;
    QChar m_escape;
};
