/*
 * Declares data objects that each wrap a dataset: typed getters and setters read and write the
 * current row by column name, and protected overrides hook into append, post, delete and save. The
 * objects are tied together by keys, not pointers: an item holds its card's TARIFF_RATE_CARD_PKEY,
 * a price holds its item's TARIFF_ITEM_PKEY, and a price or an assignment can point to a shared
 * specific period. A load comes before the accessors, since it chooses the dataset they work on.
 */
#pragma once

#include "Common/qmExceptions.h"
#include "Common/uQuorvelBusinessObject.h"
#include "vcl/DateTime.h"

#include <QPointer>

#include <memory>
#include <vector>

class Currency;
class TMWClientQuery;

// The broker network's rate cards: the card, its items, their prices, the shared specific
// periods, the network rates, the card's group items and specific-period assignments.
// Loaders raise EqmBusinessComponentManager "Unable to load …: <cause>".

class TKTNTariff : public TQuorvelBusinessObject
{
    Q_OBJECT
public:
    using TQuorvelBusinessObject::TQuorvelBusinessObject;
    // Frees the statements still queued when the object goes without a save; the removals they
    // stand for are then never run.
    ~TKTNTariff() override;

    QString GetKeyFieldName() override { return QStringLiteral("TARIFF_RATE_CARD_PKEY"); }
    // AKey becomes parameter 0 of the query; with AOpen false the query gets the key but is not
    // opened.
    void LoadKTNTariffsByTariffID(const QString& AKey, bool AOpen);

    QString GetName() { return GetFieldAsString(QStringLiteral("NAME")); }
    void SetName(const QString& AValue) { SetFieldAsString(QStringLiteral("NAME"), AValue); }
    // Refers to a TKTNTariffRate, whose DoDelete refuses while a card uses it.
    QString GetTariffRatePkey() { return GetFieldAsString(QStringLiteral("TARIFF_RATE_PKEY")); }
    void SetTariffRatePkey(const QString& AValue)
    {
        SetFieldAsString(QStringLiteral("TARIFF_RATE_PKEY"), AValue, nullptr, true);
    }
    QString GetRegionID() { return GetFieldAsString(QStringLiteral("REGION_ID")); }
    void SetRegionID(const QString& AValue) { SetFieldAsString(QStringLiteral("REGION_ID"), AValue, nullptr, true); }
    TDateTime GetStartDate() { return GetFieldAsDateTime(QStringLiteral("START_DATE")); }
    // The date part only.
    void SetStartDate(TDateTime AValue);
    // Flags are stored as -1 for true and 0 for false, and only -1 reads as true: a column holding
    // 1 would give false. The same holds for the other flags of these classes.
    bool GetGrossTariff() { return GetFieldAsInteger(QStringLiteral("GROSS_TARIFF")) == -1; }
    void SetGrossTariff(bool AValue) { SetFieldValue(QStringLiteral("GROSS_TARIFF"), AValue ? -1 : 0); }
    bool GetTariffPublished() { return GetFieldAsInteger(QStringLiteral("TARIFF_PUBLISHED")) == -1; }
    void SetTariffPublished(bool AValue) { SetFieldValue(QStringLiteral("TARIFF_PUBLISHED"), AValue ? -1 : 0); }
    // An empty column reads as 0, so a caller cannot tell an unset amount from a real zero here.
    Currency GetInsXsNoCdw();
    void SetInsXsNoCdw(Currency AValue);
    Currency GetInsXsWithCdw();
    void SetInsXsWithCdw(Currency AValue);

protected:
    // Deletes the row and queues "TKTNTariff.InternalDelete" for the same save, so that the
    // card's items and prices go only when the card's deletion is stored.
    void DoDelete() override;
    // The card's changes and the queued removals in one transaction; then the cache revision.
    void DoApplyUpdates() override;
    // A new card gets a fresh key, the gross flag, today as its start date and the state "not
    // published".
    void DoAfterAppend() override;

private:
    // Removals waiting for the next DoApplyUpdates, owned by this object. A QPointer turns null if
    // its query is destroyed elsewhere, so the save skips it and nothing is deleted twice.
    std::vector<QPointer<TMWClientQuery>> m_pendingDeletes;
};

class TKTNTariffItem : public TQuorvelBusinessObject
{
    Q_OBJECT
public:
    using TQuorvelBusinessObject::TQuorvelBusinessObject;

    QString GetKeyFieldName() override { return QStringLiteral("TARIFF_ITEM_PKEY"); }
    // Switches off an active filter before loading with AKey as parameter 0.
    void LoadTariffItemByTarrifID(const QString& AKey, bool AOpen);
    void ClearFilter();

    QString GetTariffRateCardPkey() { return GetFieldAsString(QStringLiteral("TARIFF_RATE_CARD_PKEY")); }
    // Appending fills in only the item's own key, so the caller has to set the card it belongs to.
    void SetTariffRateCardPkey(const QString& AValue)
    {
        SetFieldAsString(QStringLiteral("TARIFF_RATE_CARD_PKEY"), AValue);
    }
    QString GetDescItemPkey() { return GetFieldAsString(QStringLiteral("DESC_ITEM_PKEY")); }
    void SetDescItemPkey(const QString& AValue) { SetFieldAsString(QStringLiteral("DESC_ITEM_PKEY"), AValue); }
    QString GetAcrissGroupPkey() { return GetFieldAsString(QStringLiteral("ACRISS_GROUP_PKEY")); }
    void SetAcrissGroupPkey(const QString& AValue)
    {
        SetFieldAsString(QStringLiteral("ACRISS_GROUP_PKEY"), AValue, nullptr, true);
    }
    bool GetDefaultItem() { return GetFieldAsInteger(QStringLiteral("DEFAULT_ITEM")) == -1; }
    void SetDefaultItem(bool AValue) { SetFieldValue(QStringLiteral("DEFAULT_ITEM"), AValue ? -1 : 0); }
    bool GetFiveDayWeek() { return GetFieldAsInteger(QStringLiteral("FIVE_DAY_WEEK")) == -1; }
    void SetFiveDayWeek(bool AValue) { SetFieldValue(QStringLiteral("FIVE_DAY_WEEK"), AValue ? -1 : 0); }

protected:
    void DoAfterAppend() override;
};

class TKTNTariffItemPrice : public TQuorvelBusinessObject
{
    Q_OBJECT
public:
    // The numbers matter because SetFilter takes its mode as a plain int. Whether
    // TARIFF_ITEM_SPECIFIC_PKEY is null decides if a price counts as daily or specific.
    enum TFilterMode { fmAll = 0, fmDaily = 1, fmSpecific = 2 };
    using TQuorvelBusinessObject::TQuorvelBusinessObject;

    QString GetKeyFieldName() override { return QStringLiteral("TARIFF_ITEM_PRICE_PKEY"); }
    void LoadTariffItemPriceByTarrifID(const QString& AKey, bool AOpen);
    // The item's rows of a kind: 0 all, 1 daily bands, 2 specific-period prices; any other
    // mode lets no row through.
    void SetFilter(const QString& AItemKey, int AMode);
    void ClearFilter();

    QString GetTariffItemPkey() { return GetFieldAsString(QStringLiteral("TARIFF_ITEM_PKEY")); }
    void SetTariffItemPkey(const QString& AValue) { SetFieldAsString(QStringLiteral("TARIFF_ITEM_PKEY"), AValue); }
    int GetStartPeriod() { return GetFieldAsInteger(QStringLiteral("START_PERIOD")); }
    void SetStartPeriod(int AValue) { SetFieldValue(QStringLiteral("START_PERIOD"), AValue); }
    // Not read when the manager looks up a daily amount: its bands are built from START_PERIOD,
    // the amount and the fixed flag.
    int GetEndPeriod() { return GetFieldAsInteger(QStringLiteral("END_PERIOD")); }
    void SetEndPeriod(int AValue) { SetFieldValue(QStringLiteral("END_PERIOD"), AValue); }
    // An amount or, for the adjustment item, a percentage: both exact to four places.
    Currency GetAmountPerUnit();
    void SetAmountPerUnit(Currency AValue);
    bool GetAmountFixed() { return GetFieldAsInteger(QStringLiteral("AMOUNT_FIXED")) == -1; }
    void SetAmountFixed(bool AValue) { SetFieldValue(QStringLiteral("AMOUNT_FIXED"), AValue ? -1 : 0); }
    // Null for a daily band, so giving it a value moves the row from mode 1 to mode 2 of
    // SetFilter.
    QString GetTariffItemSpecificPkey() { return GetFieldAsString(QStringLiteral("TARIFF_ITEM_SPECIFIC_PKEY")); }
    void SetTariffItemSpecificPkey(const QString& AValue)
    {
        SetFieldAsString(QStringLiteral("TARIFF_ITEM_SPECIFIC_PKEY"), AValue, nullptr, true);
    }

protected:
    void DoAfterAppend() override;
};

// Periods are shared by rate cards, so saving a changed shape or deleting a row first asks whether
// the period is in use; a refused edit is cancelled and an exception raised.
class TKTNSpecificPeriods : public TQuorvelBusinessObject
{
    Q_OBJECT
public:
    using TQuorvelBusinessObject::TQuorvelBusinessObject;

    QString GetKeyFieldName() override { return QStringLiteral("TARIFF_ITEM_SPECIFIC_PKEY"); }
    void LoadAllSpecificPeriods(bool AOpen);
    // A new row, or no rate card uses the period.
    bool CanEditSpecificPeriod();

    QString GetTitle() { return GetFieldAsString(QStringLiteral("TITLE")); }
    void SetTitle(const QString& AValue) { SetFieldAsString(QStringLiteral("TITLE"), AValue); }
    // Day and time bounds pass as variants so that null survives: the manager's period search
    // turns null into an unset bound, while 0 stays a real value.
    QVariant GetStartDow() { return GetFieldValue(QStringLiteral("START_DOW")); }
    void SetStartDow(const QVariant& AValue) { SetFieldValue(QStringLiteral("START_DOW"), AValue); }
    QVariant GetEndDow() { return GetFieldValue(QStringLiteral("END_DOW")); }
    void SetEndDow(const QVariant& AValue) { SetFieldValue(QStringLiteral("END_DOW"), AValue); }
    QVariant GetStartTime() { return GetFieldValue(QStringLiteral("START_TIME")); }
    void SetStartTime(const QVariant& AValue) { SetFieldValue(QStringLiteral("START_TIME"), AValue); }
    QVariant GetEndTime() { return GetFieldValue(QStringLiteral("END_TIME")); }
    void SetEndTime(const QVariant& AValue) { SetFieldValue(QStringLiteral("END_TIME"), AValue); }
    int GetMinsTolerance() { return GetFieldAsInteger(QStringLiteral("MINS_TOLERANCE")); }
    void SetMinsTolerance(int AValue) { SetFieldValue(QStringLiteral("MINS_TOLERANCE"), AValue); }
    bool GetArchived() { return GetFieldAsInteger(QStringLiteral("ARCHIVED")) == -1; }
    void SetArchived(bool AValue) { SetFieldValue(QStringLiteral("ARCHIVED"), AValue ? -1 : 0); }

protected:
    // A period in use keeps its shape: only ARCHIVED may change.
    void DoPost() override;
    // Refuses while a card uses the period, before the row is touched.
    void DoDelete() override;
    // New periods start with a fresh key, a tolerance of 0 minutes and not archived.
    void DoAfterAppend() override;

private:
    // Compares old and new values of the locked fields; going from null to a value, or back,
    // counts as a difference.
    bool KeyFieldsUnchanged();
};

class TKTNTariffRate : public TQuorvelBusinessObject
{
    Q_OBJECT
public:
    using TQuorvelBusinessObject::TQuorvelBusinessObject;

    QString GetKeyFieldName() override { return QStringLiteral("TARIFF_RATE_PKEY"); }
    void LoadAllKTNTariffRates(bool AOpen);
    // No rate card uses the current rate. EqmBusinessComponentManager "KTNTariffRate dataset
    // not initialised" without an open dataset.
    bool CanDelete();

    QString GetName() { return GetFieldAsString(QStringLiteral("NAME")); }
    void SetName(const QString& AValue) { SetFieldAsString(QStringLiteral("NAME"), AValue); }

protected:
    // Raises an exception naming the rate when CanDelete answers false, and the row stays.
    void DoDelete() override;
    void DoAfterAppend() override;
};

// Unlike the classes above, this one names no key field and generates no key on append, so the
// caller supplies both the card and the item.
class TKTNTariffGroupItems : public TQuorvelBusinessObject
{
    Q_OBJECT
public:
    using TQuorvelBusinessObject::TQuorvelBusinessObject;

    void LoadKTNTariffGroupItemsForTariffID(const QString& AKey, bool AOpen);

    QString GetTariffRateCardPkey() { return GetFieldAsString(QStringLiteral("TARIFF_RATE_CARD_PKEY")); }
    void SetTariffRateCardPkey(const QString& AValue)
    {
        SetFieldAsString(QStringLiteral("TARIFF_RATE_CARD_PKEY"), AValue);
    }
    QString GetDescItemID() { return GetFieldAsString(QStringLiteral("DESC_ITEM_ID")); }
    void SetDescItemID(const QString& AValue) { SetFieldAsString(QStringLiteral("DESC_ITEM_ID"), AValue); }
    // Filled from the item's GetKtnByGroup when TKTNTariffManager::InitGroupItems builds the rows
    // for a card.
    bool GetGrouped() { return GetFieldAsInteger(QStringLiteral("GROUPED")) == -1; }
    void SetGrouped(bool AValue) { SetFieldValue(QStringLiteral("GROUPED"), AValue ? -1 : 0); }
};

// Links a card to a specific period by their two keys; appending fills in neither.
class TKTNTariffSpecificPeriods : public TQuorvelBusinessObject
{
    Q_OBJECT
public:
    using TQuorvelBusinessObject::TQuorvelBusinessObject;

    void LoadTariffSpecificPeriodsForTariffID(const QString& AKey, bool AOpen);

    QString GetTariffRateCardPkey() { return GetFieldAsString(QStringLiteral("TARIFF_RATE_CARD_PKEY")); }
    void SetTariffRateCardPkey(const QString& AValue)
    {
        SetFieldAsString(QStringLiteral("TARIFF_RATE_CARD_PKEY"), AValue);
    }
    QString GetTariffItemSpecificPkey() { return GetFieldAsString(QStringLiteral("TARIFF_ITEM_SPECIFIC_PKEY")); }
    void SetTariffItemSpecificPkey(const QString& AValue)
    {
        SetFieldAsString(QStringLiteral("TARIFF_ITEM_SPECIFIC_PKEY"), AValue);
    }
};
