#pragma once

#include "memtable/DBTypes.h"
#include "vcl/Exceptions.h"

#include <QString>

#include <vector>

class TDataSet;
class TFieldDef;
class TkbmMemTable;

VCL_DECLARE_EXCEPTION(EMemTableManager, Exception)

// One field of a fixed memory-table layout.
struct TMemTableField
{
    const char* Name;
    TFieldType DataType;
};

// The field layout of an in-memory table. DefineFields adds the layout's definitions to a
// dataset in their fixed order.
class TMemTableDefinition
{
public:
    virtual ~TMemTableDefinition() = default;
    virtual void DefineFields(TDataSet* ADataSet) = 0;
};

// The layout of one kind number, taken from the table of kinds.
class TKindMemTableDefinition : public TMemTableDefinition
{
public:
    // EMemTableManager "No memory table definition for kind %d" for a kind without one.
    explicit TKindMemTableDefinition(int AKind);
    void DefineFields(TDataSet* ADataSet) override;
    // The layout's own name, as the program's other units call it.
    QString DefinitionName() const;

private:
    int m_kind;
};

// Makes in-memory tables by kind number, each with its kind's fixed fields (every string
// of size 255). Stateless; one instance per process.
class TMemTableManager
{
public:
    // A new open, empty table owned by the caller. An exception while the fields are
    // defined or the table opens reaches the caller; the table is freed first.
    TkbmMemTable* CreateMemTable(quint8 AKind);
    // A new closed table without fields, owned by the caller; with AUseStreamFormat it
    // streams all its data and by default in the data layer's binary format.
    TkbmMemTable* NewMemTable(bool AUseStreamFormat);
    // Appends a definition, not required; the size applies to the string type only.
    TFieldDef* AddFieldDef(TDataSet* ADataSet, const QString& AFieldName, int ASize, TFieldType AFieldType);

    // The kinds that have a layout, in ascending order.
    static std::vector<int> DefinedKinds();
};

TMemTableManager* MemTableManager();
