#pragma once

#include "vcl/Classes.h"

#include <QList>
#include <QString>
#include <functional>

// Delphi's TStrings and TStringList.
//
// Objects: each line carries one untyped pointer (void*), as Delphi's Objects[] carries a
// TObject that the system often fills with a cast integer. The list never owns or frees it.
//
// Sorting and look-ups compare with AnsiCompareText (AnsiCompareStr when CaseSensitive).
// Text joins the lines with LineBreak after each one ("\n" here, where Delphi on Windows
// writes CR LF) and reads CR LF, LF and a lone CR as line ends alike.
// Index errors raise EStringListError "List index out of bounds (%d)".
// A QObject so that it can be the Sender of a TNotifyEvent; it is never copied.
class TStrings : public QObject
{
    Q_OBJECT
public:
    TStrings() = default;
    ~TStrings() override = default;

    // The storage a descendant provides.
    virtual int Count() const = 0;
    virtual QString Strings(int Index) const = 0;
    virtual void SetString(int Index, const QString& S) = 0;
    virtual void* Objects(int Index) const = 0;
    virtual void SetObject(int Index, void* AObject) = 0;
    virtual void InsertObject(int Index, const QString& S, void* AObject) = 0;
    virtual void Delete(int Index) = 0;
    virtual void Clear() = 0;

    QString operator[](int Index) const { return Strings(Index); }

    virtual int Add(const QString& S);
    virtual int AddObject(const QString& S, void* AObject);
    void Insert(int Index, const QString& S) { InsertObject(Index, S, nullptr); }
    void AddStrings(const TStrings& Source);
    // Copies lines, objects and the delimiter, quote, separator and strictness settings.
    virtual void Assign(const TStrings& Source);
    virtual void Exchange(int Index1, int Index2);
    virtual void Move(int CurIndex, int NewIndex);

    virtual int IndexOf(const QString& S) const;
    int IndexOfObject(const void* AObject) const;
    // First line whose name matches (CompareStrings), -1 when none.
    int IndexOfName(const QString& Name) const;

    // Name=Value lines: the first matching line wins; a line without separator has no name.
    QString Names(int Index) const;
    QString Values(const QString& Name) const;
    // An empty value deletes the line; an absent name appends a line.
    void SetValue(const QString& Name, const QString& Value);
    QString ValueFromIndex(int Index) const;
    void SetValueFromIndex(int Index, const QString& Value);

    QChar Delimiter() const { return m_delimiter; }
    void SetDelimiter(QChar Value) { m_delimiter = Value; }
    QChar QuoteChar() const { return m_quoteChar; }
    void SetQuoteChar(QChar Value) { m_quoteChar = Value; }
    QChar NameValueSeparator() const { return m_nameValueSeparator; }
    void SetNameValueSeparator(QChar Value) { m_nameValueSeparator = Value; }
    bool StrictDelimiter() const { return m_strictDelimiter; }
    void SetStrictDelimiter(bool Value) { m_strictDelimiter = Value; }
    QString LineBreak() const { return m_lineBreak; }
    void SetLineBreak(const QString& Value) { m_lineBreak = Value; }

    // Reading splits on Delimiter and, unless StrictDelimiter, on every char <= ' ';
    // a QuoteChar starts a quoted item with doubled quotes inside. Writing quotes an item
    // holding Delimiter, QuoteChar or (unless StrictDelimiter) a char <= ' '.
    QString DelimitedText() const;
    void SetDelimitedText(const QString& Value);
    // DelimitedText with ',' and '"'.
    QString CommaText() const;
    void SetCommaText(const QString& Value);
    QString Text() const;
    void SetText(const QString& Value);

    // UTF-8 (a BOM is accepted on reading, none is written); EFileStreamError on failure.
    void LoadFromFile(const QString& FileName);
    void SaveToFile(const QString& FileName) const;

    void BeginUpdate();
    void EndUpdate();
    int UpdateCount() const { return m_updateCount; }

    // Case-insensitive here; TStringList follows its CaseSensitive property.
    virtual int CompareStrings(const QString& S1, const QString& S2) const;

protected:
    virtual void SetUpdateState(bool Updating) {}
    [[noreturn]] static void IndexError(int Index);

private:
    QChar m_delimiter = u',';
    QChar m_quoteChar = u'"';
    QChar m_nameValueSeparator = u'=';
    bool m_strictDelimiter = false;
    QString m_lineBreak = QStringLiteral("\n");
    int m_updateCount = 0;
};

enum TDuplicates { dupIgnore, dupAccept, dupError };

class TStringList;
// Negative, zero or positive as the line at Index1 sorts before, with or after Index2.
using TStringListSortCompare = std::function<int(TStringList* List, int Index1, int Index2)>;

class TStringList : public TStrings
{
    Q_OBJECT
public:
    TStringList() = default;
    ~TStringList() override = default;

    int Count() const override { return int(m_items.size()); }
    QString Strings(int Index) const override;
    void SetString(int Index, const QString& S) override; // not on a sorted list
    void* Objects(int Index) const override;
    void SetObject(int Index, void* AObject) override;
    void InsertObject(int Index, const QString& S, void* AObject) override; // not on a sorted list
    void Delete(int Index) override;
    void Clear() override;
    void Exchange(int Index1, int Index2) override;
    void Move(int CurIndex, int NewIndex) override; // not on a sorted list

    // On a sorted list the line goes to its place; a duplicate is dropped (dupIgnore,
    // returning the index of the line already there), added (dupAccept) or refused with
    // EStringListError "Duplicates not allowed" (dupError).
    int AddObject(const QString& S, void* AObject) override;
    int IndexOf(const QString& S) const override;

    // Binary search of a sorted list: true when S is there; Index is its first position or
    // the place it would go.
    bool Find(const QString& S, int& Index) const;
    void Sort();
    void CustomSort(const TStringListSortCompare& Compare);

    bool Sorted() const { return m_sorted; }
    void SetSorted(bool Value);
    TDuplicates Duplicates() const { return m_duplicates; }
    void SetDuplicates(TDuplicates Value) { m_duplicates = Value; }
    bool CaseSensitive() const { return m_caseSensitive; }
    void SetCaseSensitive(bool Value);

    int CompareStrings(const QString& S1, const QString& S2) const override;

    // Fired after every change, once per outermost BeginUpdate/EndUpdate pair.
    TNotifyEvent OnChange;

protected:
    void SetUpdateState(bool Updating) override;

private:
    struct Item
    {
        QString string;
        void* object = nullptr;
    };
    void Changed();
    void CheckIndex(int Index) const;
    void CheckNotSorted() const;

    QList<Item> m_items;
    bool m_sorted = false;
    bool m_caseSensitive = false;
    TDuplicates m_duplicates = dupIgnore;
};
