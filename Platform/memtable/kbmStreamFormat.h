#pragma once

#include <QByteArray>
#include <QFlags>
#include <QIODevice>
#include <QString>

class TkbmCustomMemTable;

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
        sfSaveFieldDefs = 0x01,   // definitions (loading replaces the table's structure)
        sfSaveDeltas = 0x02,      // change state and original values
        sfSaveDeleted = 0x04,     // rows deleted since the last check point
        sfSaveIndexDefs = 0x08,   // named indexes
        sfSaveFiltered = 0x10,    // only the rows visible through the current filter
    };
    Q_DECLARE_FLAGS(TStreamFlags, TStreamFlag)

    static constexpr quint16 Version = 1;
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

// Comma-separated text: one line per visible row, every value in double quotes (a quote
// inside doubled), booleans "True"/"False", hidden and calculated/lookup columns left
// out, lines ended by CR LF; with a header, the first line names the columns. Loading
// appends the lines: with a header, columns are matched to fields by name (unknown
// columns skipped), without one, to the visible stored fields in order.
class TkbmCSVStreamFormat : public TkbmCustomStreamFormat
{
public:
    explicit TkbmCSVStreamFormat(bool header = true, QChar separator = u',', QChar quote = u'"')
        : m_header(header), m_separator(separator), m_quote(quote) {}
    bool Header() const { return m_header; }
    void SetHeader(bool value) { m_header = value; }
    QChar Separator() const { return m_separator; }
    void SetSeparator(QChar value) { m_separator = value; }
    QChar Quote() const { return m_quote; }
    void SetQuote(QChar value) { m_quote = value; }

    void SaveToStream(TkbmCustomMemTable& table, QIODevice& stream) const override;
    void LoadFromStream(TkbmCustomMemTable& table, QIODevice& stream) const override;

private:
    bool m_header;
    QChar m_separator;
    QChar m_quote;
};
