/*
 * Checks the description-item classes: which codes count as rental, how a fuel charge is worded,
 * what a loaded item reports, and that each manager exists once. The rental and singleton tests
 * call the managers directly, while the other two use the TariffObjectsTest fixture for
 * configuration and stored rows. One TDescItem is loaded several times in a row, and each load
 * replaces the rows of the one before.
 */
#include "TariffObjectsFixture.h"

#include "Common/uBookingConfigGroup.h"
#include "Common/uQuorvelConfigManager.h"
#include "Source/tariffs/uDescItemAssociation.h"
#include "Source/tariffs/uDescItems.h"
#include "vcl/Currency.h"
#include "vcl/Exceptions.h"

TEST(DescItemManager, RentalItemsAreExactAndDiscountsCountOnlyWhenAsked)
{
    // RENTDISC and VOUCHER count only when the second argument is true. Lower-case "rent" fails
    // both ways, so the match depends on case.
    const struct
    {
        const char* Ref;
        bool Plain, WithDiscounts;
    } cases[] = {{"RENT", true, true},   {"RENTCINS", true, true}, {"RENTDISC", false, true}, {"VOUCHER", false, true},
                 {"rent", false, false}, {"FUEL", false, false},   {"", false, false}};
    for (const auto& c : cases) {
        EXPECT_EQ(TDescItemManager::IsRentalItem(QString::fromLatin1(c.Ref), false), c.Plain) << c.Ref;
        EXPECT_EQ(TDescItemManager::IsRentalItem(QString::fromLatin1(c.Ref), true), c.WithDiscounts) << c.Ref;
    }
}

TEST_F(TariffObjectsTest, FuelChargeDescriptions)
{
    // A gross price has VAT taken out: 1.50 at 20% gives 1.25, and 1.23 gives 1.025, shown as
    // 1.0300 because the result is rounded to two places first. A net price, or a VAT rate of 0,
    // keeps all four places of 1.2345.
    const struct
    {
        double Litres, Price, Vat;
        bool Net;
        const char* Shown; // the price text's end, or the whole text when it is "Fuel"
    } cases[] = {
        {0, 1.25, 20, false, "Fuel"},
        {40, 0, 20, false, "Fuel"},
        {40, 1.50, 20, false, "1.2500 per Litre)"},
        {40, 1.23, 20, false, "1.0300 per Litre)"},
        {40, 1.2345, 20, true, "1.2345 per Litre)"},
        {40, 1.2345, 0, false, "1.2345 per Litre)"},
    };
    TDescItemManager* manager = TDescItemManager::GetInstance();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Shown);
        // The net flag is a configuration setting and not an argument, so it has to be set before
        // each call.
        QuorvelConfigManager()->BookingConfigGroup()->SetBookingFuelRateIsNet(c.Net);
        const QString text = manager->GetFuelChargeDescription(c.Litres, Currency(c.Price), Currency(c.Vat));
        if (QLatin1String(c.Shown) == QLatin1String("Fuel")) {
            EXPECT_EQ(text, QStringLiteral("Fuel"));
        } else {
            EXPECT_TRUE(text.startsWith(QStringLiteral("Fuel (40 Litres @ "))) << text.toStdString();
            EXPECT_TRUE(text.endsWith(QString::fromLatin1(c.Shown))) << text.toStdString();
        }
    }
}

TEST_F(TariffObjectsTest, ItemLoadsAndTaxCodes)
{
    TDescItemManager* manager = TDescItemManager::GetInstance();
    EXPECT_EQ(manager->GetDescItemTaxCode(QStringLiteral("FUEL")), QStringLiteral("T1"));
    // An unknown item gets the code T0 and raises no error.
    EXPECT_EQ(manager->GetDescItemTaxCode(QStringLiteral("NOSUCH")), QStringLiteral("T0"));

    std::unique_ptr<TDescItem> item = manager->NewDescItem();
    item->LoadDescItemByDescItemID(QStringLiteral("CDW"));
    ASSERT_FALSE(item->IsEmpty());
    EXPECT_EQ(item->GetKeyValue().toString(), QStringLiteral("CDW"));
    EXPECT_EQ(item->GetDescription(), QStringLiteral("Collision damage waiver"));
    EXPECT_TRUE(item->IsDefaultTemplateItem());
    EXPECT_TRUE(item->GetKtnItem());
    EXPECT_TRUE(item->GetKtnByGroup());
    EXPECT_FALSE(item->GetKtnDefaultItem());

    // A broker flag of 1 is not the database's true value.
    Sql(QStringLiteral("UPDATE DESCITEM SET KTN_DEFAULT_ITEM = 1 WHERE Item_Ref = 'CDW'"));
    // The update went straight to the table, so the item must be loaded again to see it.
    item->LoadDescItemByDescItemID(QStringLiteral("CDW"));
    EXPECT_FALSE(item->GetKtnDefaultItem());

    item->LoadDescItemsByTariffRate(QStringLiteral("STD"));
    QStringList refs;
    for (item->First(); !item->Eof(); item->Next())
        refs << item->GetPkey();
    EXPECT_EQ(refs, (QStringList{"ADDRV", "CDW", "RENT"}));
    // An empty load still defines the fields, so FieldExists works with no row present.
    item->LoadEmptyDescItem();
    EXPECT_TRUE(item->IsEmpty());
    EXPECT_TRUE(item->FieldExists(QStringLiteral("TAX_CODE")));
}

TEST_F(TariffObjectsTest, ItemManagersAreSingletonsWithTheirOwnMessages)
{
    // Both instances must exist first, because it is the second construction that throws.
    TDescItemManager::GetInstance();
    TDescItemAssociationManager::GetInstance();
    try {
        TDescItemManager second;
        FAIL();
    } catch (const EDescItemManager& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Singleton violation for TDescItemManager"));
    }
    try {
        TDescItemAssociationManager second;
        FAIL();
    } catch (const EDescItemAssociationManager& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Singleton violation for Desc Item Association Manager"));
    }
    EXPECT_NE(TDescItemAssociationManager::GetInstance()->NewDescItemAssociation(), nullptr);
}
