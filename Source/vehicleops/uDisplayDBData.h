#pragma once

#include "vcl/Exceptions.h"

#include <QHash>
#include <QList>
#include <QString>

#include <memory>
#include <vector>

class QVariant;
class TAttributeValue;
class TkbmMemTable;

// A mandatory display-data field left empty.
VCL_DECLARE_EXCEPTION(EDisplayDataList, Exception)

// Where a display-data field's value comes from and goes back to.
enum TDisplayDBDataFieldSourceType { fstNone = 0, fstBookVehicle = 1, fstAttribute = 2, fstVehicle = 3 };

// The kinds of a display-data field, by the codes their memory-table columns are made from.
enum TDisplayDataKind {
    ddkText = 1,
    ddkInteger = 3,
    ddkBoolean = 5,
    ddkCurrency = 7,
    ddkDateTime = 9,
    ddkLongText = 24,
    ddkPickList = 27,
    ddkButton = 38,
};

// One field of a display-data sheet: how it is shown and validated.
class TDisplayData
{
public:
    virtual ~TDisplayData() = default;

    QString FieldID, DisplayName, FieldName, CategoryID, DefaultValue, PickListData;
    int DataType = ddkText;
    int Size = 50;
    bool Read_Only = false;
    bool Mandatory = false;
    bool Visible = true;
    // 2: a fixed list; 0: none.
    int PickListType = 0;
    int DisplayIndex = -1;

    QString FieldValue() const { return m_value; }
    // "null" in any letter case is stored as empty.
    void SetFieldValue(const QString& AValue);

private:
    QString m_value;
};

// A field of a vehicle check: its value read from and written to a pair of source fields,
// the first for the record before the hire, the second for the record after it.
class TDisplayDataVehicleCheck : public TDisplayData
{
public:
    QString FirstCheckFieldName, SecondCheckFieldName;
    TDisplayDBDataFieldSourceType FieldSourceType = fstNone;
};

// The fields of a sheet keyed by field name (ignoring case), owning them.
class TDisplayDataList
{
public:
    virtual ~TDisplayDataList() = default;
    TDisplayData* AddField(std::unique_ptr<TDisplayData> AField);
    // nullptr when there is none.
    TDisplayData* Find(const QString& AFieldName) const;
    TDisplayData* GetItem(int AIndex) const;
    int Count() const { return int(m_items.size()); }
    void Clear() { m_items.clear(); }
    // EDisplayDataList naming, in list order, every mandatory field whose value is empty.
    void Validate() const;

private:
    std::vector<std::unique_ptr<TDisplayData>> m_items;
};

class TDisplayDataVehicleCheckList : public TDisplayDataList
{
public:
    TDisplayDataVehicleCheck* Add();
    TDisplayDataVehicleCheck* Find(const QString& AFieldName) const
    {
        return static_cast<TDisplayDataVehicleCheck*>(TDisplayDataList::Find(AFieldName));
    }
    TDisplayDataVehicleCheck* At(int AIndex) const { return static_cast<TDisplayDataVehicleCheck*>(GetItem(AIndex)); }
};

struct TDisplayDataCategory
{
    QString ID, DisplayName;
    int DisplayOrder = -1;
};

class TDisplayDataCategoryList : public QList<TDisplayDataCategory>
{
public:
    // Highest display order first, then by display name.
    void Sort();
    int IndexOf(const QString& AID) const;
};

// A sheet of display-data fields grouped in categories over one memory table, one record per
// thing shown side by side. Descendants say which table and fields they use.
//
// The operations also go by these names:
//   AddField                         AddDataField
//   SuspendRequired / RestoreRequired TurnOffMandatoryFields / TurnOnMandatoryFields
//   LoadData (of the frame)          TframeDisplayDBData::SetDisplayData
class TDisplayDBData
{
public:
    TDisplayDBData();
    virtual ~TDisplayDBData();
    TDisplayDBData(const TDisplayDBData&) = delete;
    TDisplayDBData& operator=(const TDisplayDBData&) = delete;

    virtual QString GetKeyFieldName() { return QString(); }
    // "Data", made on first use.
    virtual TkbmMemTable* GetDataSet();
    virtual TkbmMemTable* GetQuery() { return GetDataSet(); }
    virtual TDisplayDataVehicleCheckList* GetFieldList();
    virtual void SortCategories() { m_categories.Sort(); }
    virtual void Validate() { GetFieldList()->Validate(); }

    // Nothing for "NONE" or a category already there.
    void AddCategory(const QString& AName, const QString& ADisplayName, int ADisplayOrder);
    // A column of the (closed) memory table named by the field name in lower case.
    void AddDataField(int AKind, const QString& AFieldName, int ASize, bool ARequired, const QString& ALabel);
    TDisplayDataCategoryList& GetCategories() { return m_categories; }
    // Opens the memory table (reopens it empty) with the columns' labels.
    void OpenDataSet();
    // Remember and clear the columns' required marks; set them again on the remembered columns.
    void TurnOffMandatoryFields();
    void TurnOnMandatoryFields();
    // Appends and posts an attribute value with an empty sub type; nothing for a null value.
    static void AddAttributeValue(TAttributeValue* AValues, const QString& ADefinitionID, const QVariant& AValue,
                                  const QString& AEntityID, const QString& AEntityType);

protected:
    void FreeDataSet();

private:
    std::unique_ptr<TkbmMemTable> m_data;
    std::unique_ptr<TDisplayDataVehicleCheckList> m_fields;
    TDisplayDataCategoryList m_categories;
    QList<QString> m_requiredColumns;
    bool m_mandatoryOff = false;
    QHash<QString, QString> m_labels;
};
