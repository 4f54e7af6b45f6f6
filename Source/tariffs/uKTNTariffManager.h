#pragma once

#include "Common/qmExceptions.h"
#include "Common/uQuorvelBusinessObject.h"
#include "vcl/DateTime.h"

#include <memory>

#include <QStringList>
class TDescItem;
class TKTNSpecificPeriods;
class TKTNTariff;
class TKTNTariffGroupItems;
class TKTNTariffItem;
class TKTNTariffItemPrice;
class TKTNTariffRate;
class TKTNTariffSpecificPeriods;

VCL_DECLARE_EXCEPTION(EKTNTariffManager, EQuorvelBusinessObjectManager)

// The rate cards' factory and the rules that read their business objects: hire days, the
// specific period of a hire, the daily band of a day count, the start-date check, the
// initial group items and the KTN_TARIFF_CACHE revision.
class TKTNTariffManager : public TQuorvelBusinessObjectManager
{
    Q_OBJECT
public:
    explicit TKTNTariffManager(TComponent* AOwner = nullptr);
    static TKTNTariffManager* GetInstance();

    TQuorvelBusinessObject* CreateBusinessObject() override;
    std::unique_ptr<TKTNTariff> NewTariff();
    std::unique_ptr<TKTNTariffItem> NewTariffItem();
    std::unique_ptr<TKTNTariffItemPrice> NewTariffItemPrice();
    std::unique_ptr<TKTNTariffRate> NewTariffRate();
    std::unique_ptr<TKTNTariffGroupItems> NewTariffGroupItems();
    std::unique_ptr<TKTNTariffSpecificPeriods> NewTariffSpecificPeriods();
    std::unique_ptr<TKTNSpecificPeriods> NewSpecificPeriods();

    static int CalculateDays(int AGraceMinutes, TDateTime AStart, TDateTime AEnd);
    // Leaves APeriods on the matched row; AAllowedKeys may be null (every period).
    bool FindSpecificPeriod(TKTNSpecificPeriods* APeriods, const QStringList* AAllowedKeys, TDateTime AStart,
                            TDateTime AEnd, QString& AKey);
    // The amount text of the item's band for ADays, empty for none; the prices' filter is
    // cleared afterwards, also on an error.
    bool GetDailyAmount(const QString& AItemKey, int ADays, QString& AAmount, TKTNTariffItemPrice* APrices);
    bool VerifyTariffStartDate(const QString& ARateKey, const QString& ARegionKey, TDateTime AStartDate);
    // A group item per chargeable item flagged for the network, GROUPED as its KTN_BY_GROUP.
    void InitGroupItems(const QString& ARateCardKey, TKTNTariffGroupItems* AGroupItems, TDescItem* ADescItems);
    void MarkTariffCacheChanged();
    // Runs a check query that answers a count first: true for no row or 0.
    static bool CountIsZero(const QString& AQuery, const QVariantList& AParams);
};
