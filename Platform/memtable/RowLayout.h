#pragma once

#include "memtable/DBTypes.h"

#include <QHash>
#include <QLatin1String>
#include <QStringView>
#include <QString>
#include <QVariant>

#include <vector>

struct TColumn;
struct TRecord;

// A text held in a row: ASCII as bytes, any other text as UTF-16. Case-insensitive compares
// of ASCII bytes order as the folded UTF-16 compare does.
struct TTextView
{
    const void* data = nullptr;
    qsizetype size = 0;
    bool latin1 = false;

    QStringView Utf16() const { return QStringView(static_cast<const char16_t*>(data), size); }
    QLatin1String Latin1() const { return QLatin1String(static_cast<const char*>(data), size); }
    template <typename F>
    auto Visit(F&& f) const
    {
        return latin1 ? f(Latin1()) : f(Utf16());
    }
    QString ToString() const { return latin1 ? QString(Latin1()) : Utf16().toString(); }
    int Compare(const TTextView& other, Qt::CaseSensitivity cs) const;
    bool StartsWith(const QString& key, Qt::CaseSensitivity cs) const;
};

// How a row's values lie in one block behind its record header: a bit per column for
// "has a value", fixed-width values inline (widest first, so each is aligned), and for a
// text either a place in the block's tail (Latin-1 when it fits, else UTF-16), an entry of
// the column's shared texts, or a text of its own on the heap when an edit outgrows the
// tail. Variants and byte arrays are boxed on the heap.
class TRowLayout
{
public:
    void Build(const std::vector<TColumn>& columns);
    bool Built(size_t columns) const { return m_cols.size() == columns && m_built; }
    int ColumnCount() const { return int(m_cols.size()); }

    // A new record holding the values (each in its stored form), not yet in a store.
    TRecord* Create(const QVariant* values);
    TRecord* Copy(const TRecord* rec);
    void Destroy(TRecord* rec) const;
    // Writes one stored value in place; the record keeps its address.
    void Assign(TRecord* rec, int col, const QVariant& value);

    bool HasValue(const TRecord* rec, int col) const;
    QVariant Value(const TRecord* rec, int col) const; // the stored form: invalid when empty
    // The text of a text column without a copy; valid while the record is unchanged.
    TTextView Text(const TRecord* rec, int col) const;
    bool IsText(int col) const { return m_cols[size_t(col)].kind == Kind::Text; }

    // Orders the values of a column as CompareStoredValues does.
    int Compare(const TRecord* a, const TRecord* b, int col, bool caseInsensitive) const;
    int CompareWith(const TRecord* rec, int col, const QVariant& stored, bool caseInsensitive) const;

    void ClearSharedTexts();

private:
    enum class Kind : quint8 { Bool, Int16, UInt16, Int32, Int64, Double, Currency, DateTime, Text, Boxed };
    struct Col
    {
        TFieldType type = ftUnknown;
        Kind kind = Kind::Boxed;
        quint16 offset = 0; // from the record's start
    };
    struct Shared
    {
        std::vector<QString> texts;
        QHash<QString, quint32> index;
    };

    quint64 Slot(const TRecord* rec, int col) const;
    void SetSlot(TRecord* rec, int col, quint64 v) const;
    void SetHas(TRecord* rec, int col, bool has) const;
    void Release(TRecord* rec, int col) const;        // frees what a slot owns on the heap
    qint64 SharedIndex(int col, const QString& text); // -1 when not shared
    static bool IsAscii(const QString& text);
    void WriteText(TRecord* rec, int col, const QString& text, char* tail, size_t capacity) const;
    void StoreFixed(TRecord* rec, int col, const QVariant& v) const;

    std::vector<Col> m_cols;
    std::vector<Shared> m_shared;
    quint16 m_bitsOffset = 0;
    quint16 m_fixedEnd = 0; // where the tail starts
    bool m_built = false;
};
