#pragma once

#include "Common/qmExceptions.h"

#include <QString>
#include <QStringList>

#include <memory>

class TDataSet;
class TkbmMemTable;
class TMWClientQuery;

VCL_DECLARE_EXCEPTION(EInspectableItem, Exception)

// The rows of one level and entity ("TInspectableItem.Load"), deleted rows left out.
class TInspectableItem
{
public:
    TInspectableItem();
    ~TInspectableItem();
    // "Unable to load Inspectable Item" for any failure.
    void Load(const QString& AEntityName, const QString& AEntityID);
    TMWClientQuery* GetDataset() const { return m_query.get(); }
    // Saves the changed rows in one transaction.
    void Save();

private:
    std::unique_ptr<TMWClientQuery> m_query;
};

// The candidates of a level: the server's inspectable fields, then the Yes/No vehicle
// attributes defined for the level's entity (in memory only).
class TInspectableItemSetup
{
public:
    TInspectableItemSetup();
    ~TInspectableItemSetup();
    // "Unable to load Inspectable Item List" for any failure.
    void Load(int ALevel, const QString& AEntityID);
    TkbmMemTable* GetDataset() const { return m_rows.get(); }

private:
    std::unique_ptr<TkbmMemTable> m_rows;
};

// The vehicle's category type and make and model ("TInspectableItem.LoadVehicleCategoryType");
// false when there is no such vehicle.
bool LoadVehicleCategoryType(const QString& ARegistrationNo, QString& ACategoryType, QString& AMakeModel);

// The list of one level as shown: its own rows, or those of the next more general level with
// rows, then every setup item not yet listed; the ticks as loaded are kept beside them.
class TInspectableItemDisplay
{
public:
    virtual ~TInspectableItemDisplay();
    virtual int Level() const = 0;
    virtual QString EntityName() const = 0;

    void LoadFor(const QString& AEntityID);
    // The level's own rows, or the fallback's.
    void LoadLevel(const QString& AEntityID);
    // Writes the level's own rows (see the source); the list is then unmodified.
    void Save();
    // A tick differs from its loaded value.
    bool IsChanged() const;
    void MarkUnmodified();
    // Empties the list (a failed load shows nothing of the previous entity).
    void Clear();

    QString EntityID() const { return m_entityID; }
    TkbmMemTable* GetDataset() const { return m_list.get(); }
    // The category type the make/model level falls back to (from its vehicle).
    QString CategoryType;

protected:
    TInspectableItemDisplay();
    // Fills the list with the level's own rows; false when it has none.
    bool LoadOwn(const QString& AEntityID);
    // When the level has no rows: the more general one's.
    virtual void LoadFallback(const QString&) {}
    void AddMissingSetupItems();
    void CopyFrom(TInspectableItemDisplay& AOther);

    QString m_entityID;
    std::unique_ptr<TkbmMemTable> m_list;
};

class TInspectableItemSystem : public TInspectableItemDisplay
{
public:
    int Level() const override { return 0; }
    QString EntityName() const override { return QStringLiteral("SYSTEM"); }
};

class TInspectableItemVehicleCategoryType : public TInspectableItemDisplay
{
public:
    int Level() const override { return 1; }
    QString EntityName() const override { return QStringLiteral("VEHICLE_CATEGORY_TYPE"); }

protected:
    void LoadFallback(const QString& AEntityID) override;
};

class TInspectableItemModel : public TInspectableItemDisplay
{
public:
    int Level() const override { return 2; }
    QString EntityName() const override { return QStringLiteral("MODEL"); }

protected:
    void LoadFallback(const QString& AEntityID) override;
};

class TInspectableItemVehicle : public TInspectableItemDisplay
{
public:
    int Level() const override { return 3; }
    QString EntityName() const override { return QStringLiteral("VEHICLE"); }

protected:
    void LoadFallback(const QString& AEntityID) override;
};

class TInspectableItemManager
{
public:
    static TInspectableItemManager* GetInstance();
    std::unique_ptr<TInspectableItem> NewInspectableItem() { return std::make_unique<TInspectableItem>(); }
    std::unique_ptr<TInspectableItemSetup> NewInspectableItemSetup() { return std::make_unique<TInspectableItemSetup>(); }
    // The level's list: make/model for 2, vehicle for 3, category type for 1, system otherwise.
    std::unique_ptr<TInspectableItemDisplay> NewDisplay(int ALevel);
};
