/*
 * Checks the tables that MemTableManager() makes: each kind number must give an open, empty table
 * whose field names, order and types match a written-out layout. ExpectedLayouts is the shared
 * reference, and TypeCode turns a real field back into the same short notation so that one string
 * comparison covers a whole table. Further tests cover what a layout string cannot show: separate
 * data per table, stream formats, field definition rules, the limit on attached tables and the
 * refusal of undefined kinds. A change to a layout has to be made in the reference as well, in the
 * same field order.
 */
#include "Common/uMemTableDefinition.h"
#include "Common/uQuorvelDataLayer.h"
#include "memtable/Field.h"
#include "memtable/kbmMemTable.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>

namespace {

// The layouts of every kind, "name:type" separated by "|".
const std::map<int, const char*> ExpectedLayouts = {
    {4,
     "Account No:S|Name:S|Address 1:S|Address 2:S|Town:S|County:S|Post Code:S|contact_name:S|Telephone No:S|Fax "
     "No:S|on_hold:I16|Balance:C|credit_limit:C|ExportBalanceAndCreditLimit:B|ExportAllData:B|source_pkey:S|Terms:S|"
     "DirectDebitFlag:B|CustomerClassCode:S|Source Site:S|Email_Address:S"},
    {5,
     "account_no:S|Name:S|Address 1:S|Address 2:S|Town:S|County:S|Post Code:S|contact_name:S|Telephone No:S|Fax "
     "No:S|on_hold:I16|Balance:C|credit_limit:C|ExportBalanceAndCreditLimit:B|ExportAllData:B|Source_pkey:S|Terms:S|"
     "site_details_pkey:S|Email_Address:S"},
    {6, "Booking No:S|extendedfromdt:DT|extendedtodt:DT|notes:S|action:I32|bookvehicle_pkey:S|extension_no:S"},
    {7,
     "Booking No:S|Order Ref:S|Contact Name:S|Contact Telephone No:S|contact_ext_no:S|Required CO Date:DT|Required CI "
     "Date:DT|CResAssignStatus:S|Name:S|AD_NAME:S|AD_NAME2:S|AD_TITLE:S|AD_TEL:S|AD_EXT:S|Account "
     "No:S|Status:S|bkreason:S|bkreasonstatus:S|garage_name:S|garage_town:S|garage_telno:S|FULLNAME:S|pu_datetime:DT|"
     "INSEXPIRY:DT|ONSTOP:I32|pu_site_details_pkey:S|required_mgroup_pkey:S|Client "
     "No:S|BKVeh:S|return_site_details_pkey:S|ExtendedToDT:DT|Extend:I32|Process:B|Processed:B|Notes:S|manual_"
     "extension_only:I32|return_site_details:S|pu_site_details:S|supplier_name:S|ca_address_1:S|ca_address_2:S|ca_town:"
     "S|ca_postcode:S|ca_county:S|hire_days:I32|cost_centre:S"},
    {8, "ROAD_NAME:S|TIME_ACTUAL:DT|TIME_STEP:F|TIME_TOTAL:F|STEP_DISTANCE:F|TOTAL_DISTANCE:F|TURN:S|SPEED:I32"},
    {9, "depreciation_data_pkey:S|dep_date:D|dep_amount:C|asset_value:C"},
    {10, "transmission_id:S|transmission_description:S"},
    {11, "fueltype_id:S|fueltype_description:S"},
    {12, "addresstypeid:S|addresstypedesc:S"},
    {13, "period_type:S|name:S"},
    {14,
     "RegistrationNo:S|CacheDT:DT|OnFleetDate:D|OffFleetDate:D|VGroup:S|VCategory:S|BaseSite:S|CurrentSite:S|"
     "VDescription:S|VStatus:S|SegmentBKStatus:S|A1:S|P1:S|A2:S|P2:S|A3:S|P3:S|A4:S|P4:S|A5:S|P5:S|A6:S|P6:S|A7:S|P7:S|"
     "A8:S|P8:S|A9:S|P9:S|A10:S|P10:S|A11:S|P11:S|A12:S|P12:S|A13:S|P13:S|A14:S|P14:S|A15:S|P15:S|A16:S|P16:S|A17:S|"
     "P17:S|A18:S|P18:S|A19:S|P19:S|A20:S|P20:S|A21:S|P21:S|A22:S|P22:S|A23:S|P23:S|A24:S|P24:S|A25:S|P25:S|A26:S|P26:"
     "S|A27:S|P27:S|A28:S|P28:S|INVALIDATED:B|UPDATED:B|Archived:B|vehicle_pkey:S|mgroup_pkey:S|fleet_view_pkey:S|"
     "model_pkey:S|rule_set_version_no:I32|SiteID:S"},
    {15, "RELATED_ITEM_ID:S|REPORT_TYPE:S|ARCHIVED_REPORT_BLOB:BLOB|PRINTED:I32|STORE_IN_REPOSITORY:B"},
    {16, "Item_Ref:S|NetPerItem:F|NoOfItems:F|Description:S"},
    {17, "Item_Ref:S|Description:S|DOW:S"},
    {18, "UnitID:S|UnitDescription:S"},
    {19, "DayID:I32|Day:S"},
    {20, "CONTRACT_TYPE_RAS_PKEY:S|CONTRACT_TYPE_PKEY:S|RA_PKEY:S|RA_STATUS_TYPE:I32"},
    {21, "CT_TARIFF_TYPE_ID:I32|CT_TARIFF_TYPE_NAME:S"},
    {22, "CT_RIVAL_STATUS_ID:I32|CT_RIVAL_STATUS_NAME:S"},
    {23, "CT_VOR_STATUS_ID:I32|CT_VOR_STATUS_NAME:S"},
    {24,
     "booking_quote_id:I32|Excess Payment No CDW:C|Excess Payment With CDW:C|Gross Total:C|Less %:F|Less "
     "Amount:C|Rental Total:C|Rental_VAT:C|Required Rate:S|TARIFF_RATE_NAME:S|Sub Rental Total:C|Sub Total:C|Tariff No "
     "Used:S|Vat "
     "Amount:C|vehicle_group_id:S|tariff_period_id:S|tariff_period_unit_count:I32|MILEAGE_ALLOWANCE:I32|VAT_PERIOD_ID:"
     "S"},
    {25,
     "booking_quote_id:I32|Charge_Line_Rec_ID:S|Item_Ref:S|ITEM_DESCRIPTION:S|No_Units:I32|Rate1:S|TariffRate1:S|VAT_"
     "Rating:C|No_Items:I32|Net:C|VAT:C|Period_ID:S|RATE_CALC_DESCRIPTION:S|MAX_ITEMS:I32|WEB_OPTIONAL:B|CALCULATED_"
     "AMOUNT:C|RateIsAltered:I32"},
    {26,
     "item_ref:S|no_items:I32|no_units:I32|rate:S|description:S|modified:B|no_units_modified:B|description_modified:B|"
     "optional_item:B|override_vat_period_id:S|web_optional_item:B|period_id:S"},
    {27, "CollectSiteID:S|CollectSiteName:S|ReturnSiteID:S|ReturnSiteName:S|CollectDate:DT|ReturnDate:DT|DaysHire:I32"},
    {28,
     "QuoteID:I32|VehicleGroupID:S|Rate:S|NetCostPerDay:C|NetTotalCost:C|GrossCostPerDay:C|GrossTotalCost:C|"
     "VehicleGroupVersion:S|VehicleGroupAvailability:S|VehicleGroupAvailabilityType:I32"},
    {29,
     "GROUP_ID:S|GROUP_TYPE:S|GROUP_NAME:S|MODEL_NAME:S|MANUFACTURER_NAME:S|EXCESS:C|DEPOSIT:C|NO_OF_DOORS:I32|NO_OF_"
     "SEATS:I32|AIRCON:B|TRANSMISSION:S|COI_MIN_AGE:I32|HOI_MIN_AGE:I32|COI_MAX_AGE:I32|HOI_MAX_AGE:I32|FUEL:S|IMAGE:"
     "BLOB|INDEX:I32|VERSION_NO:S|THUMB:BLOB"},
    {30, "GROUP_ID:S|VERSION_NO:S"},
    {31, "GROUP_ID:S|GROUP_RULE_STATUS_NAME:S"},
    {32, "ITEM_REF:S|DESC_ITEM_DESCRIPTION:S|PERCENT_INCREASE:F"},
    {33, "DRIVER_NAME:S|DRIVER_SCORE:I32|DAMAGE_EXCESS:C|THEFT_EXCESS:C|COMMENTS:S"},
    {34, "EMPLOYMENT_STATUS_ID:I32|EMPLOYMENT_STATUS_STRING:S"},
    {35, "CONFIGURATION_NAME:S|CONFIGURATION_VALUE:S|CONFIGURATION_FOUND:B"},
    {36, "Item_Ref:S|Description:S|SELECTED:B"},
    {37, "REPORT_ID:I32|REPORT_NAME:S"},
    {38, "Name2:S|Name:S|Contact Telephone No:S"},
    {39, "COLLECTION_IDENTIFIER:S|COLLECTION_REVISION_NO:S|COLLECTION_REVISION_VALID:B"},
    {40, "TEMPLATE_IDENTIFIER:S|TEMPLATE_DISPLAY_NAME:S|TEMPLATE_DESCRIPTION:S|FEATURE:S"},
    {41, "LANGUAGE_CODE:S|LANGUAGE_DESCRIPTION:S"},
    {42, "LOGO_IDENTIFIER:S|LOGO_VERSION:S|LOGO_IMAGE:BLOB|HAS_IMAGE:B|CLIENT_CACHED:B"},
    {43, "ROLE_NAME:S"},
    {44, "ID:I32|VALUE:S"},
    {45,
     "OPENING_HOURS_GRID_NAME:S|OPENING_HOURS_GRID_DAYS:S|OPENING_HOURS_GRID_OPEN:B|OPENING_HOURS_GRID_OPENING_TIME:S|"
     "OPENING_HOURS_GRID_CLOSING_TIME:S"},
    {46, "REPORT_ID:S|REPORT_TYPE:S|RELATED_ITEM_ID:S|ARCHIVED_REPORT_BLOB:BLOB|PRINTED:I16|DATE_ARCHIVED:D"},
    {47,
     "KTN_PERFORMANCE_STATS_PERIOD:S|KTN_PERFORMANCE_STATS_SUPPLIER_NAME:S|KTN_PERFORMANCE_STATS_ADDRESS_NAME:S|KTN_"
     "PERFORMANCE_STATS_CAR_QUOTES:I32|KTN_PERFORMANCE_STATS_CAR_QUOTE_DAYS:I32|KTN_PERFORMANCE_STATS_CAR_AVE_LENGTH:"
     "I32|KTN_PERFORMANCE_STATS_VAN_QUOTES:I32|KTN_PERFORMANCE_STATS_VAN_QUOTE_DAYS:I32|KTN_PERFORMANCE_STATS_VAN_AVE_"
     "LENGTH:I32"},
    {48, "ID:I32|VALUE:S"},
    {49, "VIS_DRIVER_PKEY:S|VIS_DRIVER_NAME:S|VIS_DRIVER_VALID:B|VIS_DRIVER_TYPE:S"},
    {51, "ID:S|VALUE:S"},
    {52, "CRES_ASSIGN_ID:S|CRES_ASSIGN_VALUE:S"},
    {53, "TYPE:S|SUB_TYPE:S|ID:S|DISPLAY:S|TOKEN:S|TRANSACTION_ID:S"},
    {54, "SITE_ID:S|SITE_NAME:S"},
    {55,
     "DRIVER_RISK_INCIDENT_CREATED_AT:DT|DRIVER_RISK_INCIDENT_CREATED_BY_ID:S|DRIVER_RISK_INCIDENT_CREATED_BY_NAME:S|"
     "DRIVER_RISK_INCIDENT_DESCRIPTION:S|DRIVER_RISK_INCIDENT_ID:S|DRIVER_RISK_INCIDENT_PUBLISH_TO_COMMUNITY:B|DRIVER_"
     "RISK_INCIDENT_REFERENCE:S|DRIVER_RISK_INCIDENT_SUMMARY:S|DRIVER_RISK_INCIDENT_TYPES:S|DRIVER_RISK_INCIDENT_"
     "VISIBILITY_LEVEL:S|DRIVER_RISK_INCIDENT_HIRE_COMPANY_ID:S|DRIVER_RISK_INCIDENT_HIRE_COMPANY_NAME:S|DRIVER_RISK_"
     "INCIDENT_HIRE_COMPANY_PHONE:S|DRIVER_RISK_INCIDENT_RISK_CHECKED_DRIVER_ID:S"},
    {56,
     "DRIVER_RISK_PARTY_ID:S|DRIVER_RISK_PARTY_LICENCE_NO:S|DRIVER_RISK_PARTY_NAME:S|DRIVER_RISK_PARTY_DATE_OF_BIRTH:D|"
     "DRIVER_RISK_PARTY_REPORT:B|DRIVER_RISK_PARTY_TYPE:I32|DRIVER_RISK_UPLOAD_MUGSHOT:B|DRIVER_RISK_PARTY_INCIDENT_ID:"
     "S"},
    {57, "DRIVER_RISK_COMPANY_ID:S|DRIVER_RISK_COMPANY_NAME:S|DRIVER_RISK_PARTY_REPORT:B"},
    {58,
     "DRIVER_RISK_NOTE_ID:S|DRIVER_RISK_NOTE_NOTE:S|DRIVER_RISK_NOTE_CREATED_BY_USER_ID:S|DRIVER_RISK_NOTE_CREATED_BY_"
     "USER_NAME:S|DRIVER_RISK_NOTE_CREATED_AT:DT|DRIVER_RISK_NOTE_HIRE_COMPANY_ID:S|DRIVER_RISK_NOTE_HIRE_COMPANY_NAME:"
     "S|DRIVER_RISK_NOTE_HIRE_COMPANY_PHONE:S|DRIVER_RISK_NOTE_HAS_ATTACHMENTS:B|DRIVER_RISK_NOTE_INCIDENT_ID:S|DRIVER_"
     "RISK_NOTE_STATE:I32"},
    {59,
     "DRIVER_RISK_ATTACHMENT_ID:S|DRIVER_RISK_ATTACHMENT_FILENAME:S|DRIVER_RISK_ATTACHMENT_NAME:S|DRIVER_RISK_"
     "ATTACHMENT_DESCRIPTION:S|DRIVER_RISK_ATTACHMENT_URL:S|DRIVER_RISK_ATTACHMENT_TYPE:I32|DRIVER_RISK_ATTCHMENT_BLOB:"
     "BLOB|DRIVER_RISK_ATTACHMENT_NOTE_ID:S"},
    {60, "ID:S|VALUE:S"},
    {61, "FILE_ATTACHMENT_ID:S|FILE_ATTACHMENT_NAME:S|FILE_ATTACHMENT_URL:S"},
    {62,
     "JOB_TEMPLATE_DATA_ITEM_DISPLAY_NAME:S|JOB_TEMPLATE_DATA_ITEM_FIELD_NAME:S|JOB_TEMPLATE_DATA_ITEM_DELPHI_FIELD_"
     "TYPE:S|JOB_TEMPLATE_DATA_ITEM_READ_ONLY:B|JOB_TEMPLATE_DATA_ITEM_FIELD_VALUE:S|JOB_TEMPLATE_DATA_ITEM_MANDATORY:"
     "B|JOB_TEMPLATE_DATA_ITEM_PICK_LIST_DATA:S|JOB_TEMPLATE_DATA_ITEM_PICK_LIST_TYPE:S|JOB_TEMPLATE_DATA_ITEM_VISIBLE:"
     "B|JOB_TEMPLATE_DATA_ITEM_DISPLAY_INDEX:I32|JOB_TEMPLATE_DATA_ITEM_TEMPLATE_ID:S|JOB_TEMPLATE_DATA_ITEM_FIELD_"
     "TYPE_ID:S"},
    {63,
     "JOB_TEMPLATE_LIST_TEMPLATE_NAME:S|JOB_TEMPLATE_LIST_CATEGORY_ID:S|JOB_TEMPLATE_LIST_JOB_TEMPLATE_ID:S|JOB_"
     "TEMPLATE_LIST_RELEASED:B"},
    {64,
     "BOOKING_VALIDATE_CHECKOUT_MESSAGE:S|BOOKING_VALIDATE_CHECKOUT_CHECKED:B|BOOKING_VALIDATE_CHECKOUT_SECURITY_"
     "CAPTION:S"},
    {65, "JOB_TEMPLATE_LIST_CATEGORY_NAME:S|JOB_TEMPLATE_LIST_CATEGORY_ID:S"},
    {66,
     "INVOICE_ID:S|REPORT_NAME:S|REPORT_PARAMS:S|EMAILED:B|NOTES:BLOB|EMAIL:S|CC_EMAIL:S|SITE_ID:S|INVOICE_NO:S|CLIENT_"
     "NO:S"},
    {67, "ID:I32|URL:S|VERSION_NO:I32|FILENAME:S"},
};

// Gives the part after the colon in ExpectedLayouts. Types it does not know, and strings of an
// unexpected size, get a code containing a question mark, which no expected layout contains, so
// they show up as a mismatch instead of passing unnoticed.
QString TypeCode(const TField* field)
{
    switch (field->DataType()) {
    // The plain code stands for size 255 only. A string field of size 40 would give "S?40" and
    // fail the layout comparison with its size visible in the message.
    case ftString: return field->Size() == 255 ? QStringLiteral("S") : QStringLiteral("S?%1").arg(field->Size());
    case ftSmallint: return QStringLiteral("I16");
    case ftInteger: return QStringLiteral("I32");
    case ftBoolean: return QStringLiteral("B");
    case ftFloat: return QStringLiteral("F");
    case ftCurrency: return QStringLiteral("C");
    case ftDate: return QStringLiteral("D");
    case ftDateTime: return QStringLiteral("DT");
    case ftBlob: return QStringLiteral("BLOB");
    // The numeric field type is kept in the text, so a failing comparison tells which type was
    // found.
    default: return QStringLiteral("?%1").arg(int(field->DataType()));
    }
}

// Walks through the reference kind by kind and rebuilds each layout from the live fields. The kind
// is added to the messages because all kinds share one loop.
TEST(MemTableManagerTest, EveryKindMakesAnOpenEmptyTableWithItsLayout)
{
    // A std::map iterates in ascending key order, so this list is sorted: 4, 5, 6 and so on, with
    // 49 followed directly by 51.
    std::vector<int> kinds;
    for (const auto& [kind, layout] : ExpectedLayouts)
        kinds.push_back(kind);
    // Compares in both directions: a kind defined without a reference layout fails here, and so
    // does a layout whose kind is no longer defined. The vectors are compared element by element,
    // so DefinedKinds must also return ascending numbers.
    EXPECT_EQ(TMemTableManager::DefinedKinds(), kinds);
    for (const auto& [kind, layout] : ExpectedLayouts) {
        // The caller owns the new table; the unique_ptr frees it at the end of each round. The
        // cast fits the byte-sized kind number, and every key in the map is below 256.
        std::unique_ptr<TkbmMemTable> table(MemTableManager()->CreateMemTable(quint8(kind)));
        // A fatal check: if a table is not open, the test ends here and the later kinds are not
        // examined.
        ASSERT_TRUE(table->Active()) << kind;
        EXPECT_EQ(table->RecordCount(), 0) << kind;
        QStringList fields;
        for (int i = 0; i < table->FieldCount(); ++i) {
            const TField* f = table->Fields()[i];
            // The required flag has no place in the layout text, so it is checked on its own for
            // every field.
            EXPECT_FALSE(f->Required()) << kind;
            // Rebuilds one entry, for example "ID:I32" for the first field of kind 48.
            fields << f->FieldName() + u':' + TypeCode(f);
        }
        // Comparing the joined text catches a missing, extra, renamed, retyped or moved field at
        // once. Names are compared with their exact case, so "Account No" and "account_no" differ.
        EXPECT_EQ(fields.join(u'|'), QString::fromUtf8(layout)) << "kind " << kind;
        // Kind 14 is the one exception: it allows two attached tables where the other kinds allow
        // one. The attach test further down shows the limit at work.
        EXPECT_EQ(table->AttachMaxCount(), kind == 14 ? 2 : 1) << kind;
    }
}

// Shows that two tables of one kind share their definition but not their rows, that rows can
// travel between them as a variant, and how a bare table from NewMemTable differs from a finished
// one.
TEST(MemTableManagerTest, TablesAreIndependentAndStreamInTheDataLayerFormat)
{
    // Kind 48 has the two fields ID and VALUE, which makes the record appended below easy to
    // follow.
    std::unique_ptr<TkbmMemTable> a(MemTableManager()->CreateMemTable(48));
    std::unique_ptr<TkbmMemTable> b(MemTableManager()->CreateMemTable(48));
    // Values go to the fields in layout order: 1 to ID and "one" to VALUE.
    a->AppendRecord({1, QStringLiteral("one")});
    EXPECT_EQ(a->RecordCount(), 1);
    EXPECT_EQ(b->RecordCount(), 0);
    // Both formats have to be the data layer's own, since SaveToVariant and LoadFromVariant are
    // called below without naming a format.
    EXPECT_EQ(a->AllDataFormat(), TQuorvelDataLayer::BinaryStreamFormat());
    EXPECT_EQ(a->DefaultFormat(), TQuorvelDataLayer::BinaryStreamFormat());
    // The row appended to the first table is carried over to the second, which was empty until
    // now. Reading VALUE straight afterwards relies on the load leaving the table on a row.
    b->LoadFromVariant(a->SaveToVariant());
    EXPECT_EQ(b->FieldByName(QStringLiteral("VALUE"))->AsString(), QStringLiteral("one"));

    // With false the table comes back closed, without fields and without stream formats, so a
    // caller has to supply these itself. CreateMemTable, in contrast, returned an open table with
    // all of them in place.
    std::unique_ptr<TkbmMemTable> plain(MemTableManager()->NewMemTable(false));
    EXPECT_FALSE(plain->Active());
    EXPECT_EQ(plain->FieldCount(), 0);
    EXPECT_EQ(plain->AllDataFormat(), nullptr);
    EXPECT_EQ(plain->DefaultFormat(), nullptr);

    // The size applies to strings only.
    TFieldDef* number = MemTableManager()->AddFieldDef(plain.get(), QStringLiteral("n"), 40, ftInteger);
    // The same size of 40 is passed for both definitions: the integer one reports 0, the string
    // one keeps 40.
    TFieldDef* text = MemTableManager()->AddFieldDef(plain.get(), QStringLiteral("t"), 40, ftString);
    EXPECT_EQ(number->Size(), 0);
    EXPECT_EQ(text->Size(), 40);
    // Field names are compared without regard to case, so "N" clashes with the "n" added above and
    // is refused rather than added as a second field.
    EXPECT_THROW(MemTableManager()->AddFieldDef(plain.get(), QStringLiteral("N"), 0, ftInteger), EDatabaseError);
}

// Puts the attach limit of kind 14 to use: two tables may share its rows at the same time and the
// next one is turned away.
TEST(MemTableManagerTest, TheAllocationChartCacheTakesTwoAttachedTables)
{
    std::unique_ptr<TkbmMemTable> cache(MemTableManager()->CreateMemTable(14));
    // Declared after the cache, so they are destroyed before it and no table is still attached
    // when the cache goes.
    TkbmMemTable first, second, third;
    first.SetAttachedTo(cache.get());
    second.SetAttachedTo(cache.get());
    EXPECT_EQ(cache->AttachCount(), 2);
    // With two of two places taken the third attach throws; it does not push out an earlier table.
    EXPECT_THROW(third.SetAttachedTo(cache.get()), EDatabaseError);
}

// A number without a layout has to raise an exception, so a caller never receives a table without
// fields by mistake.
TEST(MemTableManagerTest, AKindWithoutALayoutIsRefused)
{
    // The values cover the edges: 0, then 3 just below the first kind, 50 as the gap between 49
    // and 51, 68 just past the last kind, and 255 as the largest value a quint8 can hold.
    for (int kind : {0, 3, 50, 68, 255})
        EXPECT_THROW(MemTableManager()->CreateMemTable(quint8(kind)), EMemTableManager) << kind;
}

} // namespace
