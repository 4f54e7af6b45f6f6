/*
 * Loads chargeable items by named query and answers questions about them: whether an item counts
 * as rental, which tax code it has and how a fuel charge is worded. The public load methods pass
 * through one private Load, which turns failures into EDescItem. The manager's tax code lookup
 * uses a short-lived item of its own, so it doesn't disturb an item the caller has open.
 */
#include "Source/tariffs/uDescItems.h"

#include "Common/qmUtils.h"
#include "Common/uBookingConfigGroup.h"
#include "Common/uCurrencyConfigGroup.h"
#include "Common/uQuorvelConfigManager.h"
#include "Common/uQuorvelDataProvider.h"
#include "Pricing/uMoneyRounding.h"
#include "memtable/DataSet.h"
#include "memtable/Field.h"
#include "vcl/Currency.h"

void TDescItem::Load(const QString& AQueryName, const QVariantList& AParams, bool AOpen)
{
    try {
        TQuorvelDataProvider* p = GetDataProvider();
        TDataSet* ds = p->SelectDataset(AQueryName, QString(), false);
        // With AOpen false the query is still selected as the current dataset but no data is
        // fetched.
        if (AOpen)
            p->OpenWithParams(ds, AParams);
    } catch (const Exception& e) {
        throw EDescItem(QStringLiteral("Unable to load Desc Item: %1").arg(e.Message()));
    }
}

void TDescItem::LoadAllDescItems(bool AOpen)
{
    Load(QStringLiteral("TDescItem.LoadAllDescItems"), {}, AOpen);
}

void TDescItem::LoadDescItemByDescItemID(const QString& AItemRef)
{
    Load(QStringLiteral("TDescItem.LoadDescItemByDescItemID"), {AItemRef});
}

void TDescItem::LoadDescItemsByTariffRate(const QString& ARate)
{
    Load(QStringLiteral("TDescItem.LoadDescItemsByTariffRate"), {ARate});
}

void TDescItem::LoadEmptyDescItem()
{
    Load(QStringLiteral("TDescItem.LoadEmptyDescItem"), {});
}

// Only -1 counts as true: null, 0 and even 1 give false. IsDefaultTemplateItem is looser and
// accepts any value but 0.
bool TDescItem::IsDBTrue(const QString& AField)
{
    const QVariant v = GetFieldValue(AField);
    return !v.isNull() && v.isValid() && v.toInt() == -1;
}

TDescItemManager::TDescItemManager(TComponent* AOwner)
    : TqmBusinessComponentManager(AOwner, staticMetaObject, [](const QString&) {
          throw EDescItemManager(QStringLiteral("Singleton violation for TDescItemManager"));
      })
{}

TDescItemManager* TDescItemManager::GetInstance()
{
    return TQmComponentManager::GetInstance<TDescItemManager>();
}

std::unique_ptr<TDescItem> TDescItemManager::NewDescItem()
{
    return std::unique_ptr<TDescItem>(static_cast<TDescItem*>(CreateBusinessComponent()));
}

bool TDescItemManager::IsRentalItem(const QString& AItemRef, bool AIncludeDiscounts)
{
    if (AItemRef == QLatin1String("RENT") || AItemRef == QLatin1String("RENTCINS"))
        return true;
    return AIncludeDiscounts && (AItemRef == QLatin1String("RENTDISC") || AItemRef == QLatin1String("VOUCHER"));
}

QString TDescItemManager::GetDescItemTaxCode(const QString& AItemRef)
{
    std::unique_ptr<TDescItem> item = NewDescItem();
    item->LoadDescItemByDescItemID(AItemRef);
    // The fallback covers a missing item only; an item that exists with a blank tax code returns
    // that blank.
    return item->IsEmpty() ? QStringLiteral("T0") : item->GetTaxCode();
}

// APricePerLitre is taken as net or gross according to the booking setting, and the text shows the
// net price in both cases.
QString TDescItemManager::GetFuelChargeDescription(Currency ALitres, Currency APricePerLitre, Currency AVatRate)
{
    const QString fuel = QStringLiteral("Fuel");
    if (APricePerLitre == Currency(0) || ALitres == Currency(0))
        return fuel;
    Currency price = APricePerLitre;
    // AVatRate is a percentage. A gross 1.25 at 20 gives 1.25 * 100 / 120 = 1.0416..., so 1.04.
    // With a zero rate net and gross are equal and the division is skipped.
    if (!QuorvelConfigManager()->BookingConfigGroup()->GetBookingFuelRateIsNet() && AVatRate != Currency(0))
        // The net price per litre, to the penny on the exact quotient.
        price = QuotientToPennies(price * Currency(100), Currency(100) + AVatRate);
    // Four decimals are shown although a price converted from gross has been rounded to pennies,
    // so 1.04 appears as 1.0400.
    const QString text =
        FormatCurrencyAmount(price, 4, QuorvelConfigManager()->CurrencyConfigGroup()->GetOverrideCurrencyString());
    return fuel + QStringLiteral(" (") + ALitres.ToString() + QStringLiteral(" Litres @ ") + text
           + QStringLiteral(" per Litre)");
}
