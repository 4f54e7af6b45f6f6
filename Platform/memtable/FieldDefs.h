#pragma once

#include "memtable/DBTypes.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <memory>
#include <vector>

class TFieldDefs;

// The definition of one stored column: name, type, size (characters of a string field,
// decimals of a BCD field), required flag.
class TFieldDef
{
public:
    TFieldDef(TFieldDefs* owner, const QString& name, TFieldType dataType, int size, bool required);

    const QString& Name() const { return m_name; }
    void SetName(const QString& value);
    TFieldType DataType() const { return m_dataType; }
    void SetDataType(TFieldType value);
    int Size() const { return m_size; }
    void SetSize(int value);
    bool Required() const { return m_required; }
    void SetRequired(bool value);
    // The field of a definition made from an internal-calculated field is stored with the
    // rows like a data field.
    bool InternalCalcField() const { return m_internalCalc; }
    void SetInternalCalcField(bool value);
    int Index() const; // position in the owning list
    TFieldDefs* Collection() const { return m_owner; }

private:
    friend class TFieldDefs;
    TFieldDefs* m_owner;
    QString m_name;
    TFieldType m_dataType;
    int m_size;
    bool m_required;
    bool m_internalCalc = false;
};

// The ordered list of field definitions of a dataset. Names are unique ignoring case; a
// second definition of a name raises EDatabaseError "Duplicate field name '%s'". The
// list may only change while its dataset is closed.
class TFieldDefs
{
public:
    explicit TFieldDefs(TDataSet* dataSet = nullptr);
    ~TFieldDefs();
    TFieldDefs(const TFieldDefs&) = delete;
    TFieldDefs& operator=(const TFieldDefs&) = delete;

    TDataSet* DataSet() const { return m_dataSet; }
    int Count() const { return int(m_items.size()); }
    TFieldDef* Items(int index) const; // EListError out of range
    TFieldDef* operator[](int index) const { return Items(index); }

    // The size is kept for the string, BCD and byte types only (0 for the others).
    TFieldDef* Add(const QString& name, TFieldType dataType, int size = 0, bool required = false);
    TFieldDef* AddFieldDef(); // an unnamed ftUnknown definition to fill in
    void Delete(int index);
    void Clear();
    void Assign(const TFieldDefs& source);

    int IndexOf(const QString& name) const;     // ignoring case, -1 when absent
    TFieldDef* Find(const QString& name) const; // EDatabaseError "Field '%s' not found"
    bool Contains(const QString& name) const { return IndexOf(name) >= 0; }
    QStringList Names() const;

    // Bumped on every change, so a dataset can tell its definitions changed.
    quint64 Revision() const { return m_revision; }

private:
    friend class TFieldDef;
    void Changed();
    void CheckInactive() const;
    void CheckUnique(const QString& name, const TFieldDef* except) const;

    TDataSet* m_dataSet;
    std::vector<std::unique_ptr<TFieldDef>> m_items;
    quint64 m_revision = 0;
};

// One named index: its fields ("A;B") and options. Descending and case-insensitive may be
// given per field with DescFields / CaseInsFields (subsets of Fields).
struct TIndexDef
{
    QString Name;
    QString Fields;
    TIndexOptions Options;
    QString DescFields;
    QString CaseInsFields;
};
