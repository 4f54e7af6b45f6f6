/*
 * Checks how a posting line is turned into a nominal code and a tax code, first by site and item
 * and, when custom nominals are enabled, by site, contract type and vehicle category. Most tests
 * empty ITEM_NOMCODES, insert a few rows, and only then make a list and run a table of lines
 * through Lookup(), which renders a result or a failure as one text. The remaining tests cover the
 * rows that the custom mapping adds by itself, the plain lookup and the contract type names. The
 * parameterised tests run on SQLite and PostgreSQL, since matching of case and blanks must not
 * depend on the database.
 */
#include "PostingFixture.h"

#include "AccountingInterface/UNominalCode.h"
#include "AccountingInterface/UNominalList.h"
#include "AccountingInterface/uNominalCodeCustom.h"
#include "Common/uQuorvelDataProvider.h"

namespace {

struct TLine
{
    // The case tables fill these fields by position and leave the rest at their defaults, so a new
    // field belongs at the end. {"HQ", "RENT", "", 16} is a line of type 16 that is not zero rated
    // and has no vehicle or booking.
    const char* Site;
    const char* Item;
    const char* Alt = "";
    int Type = 3; // a sales invoice
    bool ZeroRated = false;
    const char* Registration = "";
    const char* Booking = "";
};

// "code|tax", or the failure's message.
QString Lookup(TNominalList& AList, const TLine& ALine)
{
    QString code;
    // No expected result contains -99, so a lookup that returns without setting the tax code is
    // noticed.
    int tax = -99;
    try {
        AList.GetNominalCode(QString::fromLatin1(ALine.Site), QString::fromLatin1(ALine.Item),
                             QString::fromLatin1(ALine.Alt), quint8(ALine.Type),
                             QString::fromLatin1(ALine.Registration), QString::fromLatin1(ALine.Booking), code, tax,
                             ALine.ZeroRated);
    } catch (const Exception& e) {
        return e.Message();
    }
    return code + u'|' + QString::number(tax);
}

class NominalListTest : public PostingTest
{
protected:
    void SetUp() override
    {
        PostingTest::SetUp();
        if (IsSkipped())
            return;
        // Removes the demonstration codes so that only the rows a test inserts can be found. The
        // test of those demonstration codes therefore uses PostingTest directly.
        Sql(QStringLiteral("DELETE FROM ITEM_NOMCODES"));
    }

    // With the defaults, a line with VAT gives tax code 1 and a zero-rated one gives 0, so the
    // number after the bar shows which was used. An empty QVariant as the last argument stores a
    // null sales tax code.
    void Codes(const char* AKey, const char* ASite, const char* AItem, const QVariant& ASales,
               const QVariant& APurchase, const QVariant& AVatSales = 1)
    {
        Sql(QStringLiteral("INSERT INTO ITEM_NOMCODES (NomCode_Ref, Site_ID, Item_Ref, NOM_CODE, NOM_CODE_PURCHASE, "
                           "TAX_CODE_CASH, TAX_CODE_PURCHASE, VAT_TAX_CODE_SALES, VAT_TAX_CODE_PURCHASE) "
                           "VALUES (?, ?, ?, ?, ?, 0, 0, ?, 1)"),
            {QString::fromLatin1(AKey), QString::fromLatin1(ASite), QString::fromLatin1(AItem), ASales, APurchase,
             AVatSales});
    }
    // The VAT tax codes are 2 here but 1 in Codes(), so "7000|2" can only come from a mapping and
    // "4000|1" only from the plain rows.
    void Mapping(const char* AKey, const char* ASite, int AContract, const char* ACategory, const char* AItems,
                 const char* ACode)
    {
        Sql(QStringLiteral(
                "INSERT INTO NOMINAL_CODES_CUSTOM_MAPPING (NOMINAL_CODES_CUSTOM_MAPPING_ID, SITE_ID, "
                "CONTRACT_TYPE_ID, VEHICLE_CATEGORY_TYPE_ID, DESC_ITEMS, NOMINAL_CODE, NOMINAL_CODE_PURCHASE, "
                "TAX_CODE_CASH, TAX_CODE_PURCHASE, VAT_TAX_CODE_SALES, VAT_TAX_CODE_PURCHASE) "
                "VALUES (?, ?, ?, ?, ?, ?, 'P', 0, 0, 2, 2)"),
            {QString::fromLatin1(AKey), QString::fromLatin1(ASite), AContract, QString::fromLatin1(ACategory),
             QString::fromLatin1(AItems), QString::fromLatin1(ACode)});
    }
    void EnableCustomNominals()
    {
        // The tests write this before they make their TNominalList, so the list meets the setting
        // from its first lookup.
        Sql(
            QStringLiteral("INSERT INTO configuration (configuration_name, configuration_value) "
                           "VALUES ('POSTING_CUSTOM_NOMINALS_ENABLED', 'True')"));
    }
    // The flags use -1 for true. Contract hire set gives contract type 1, the client's insurance
    // set gives type 2, and neither gives type 3. The vehicle row lets a lookup that has only the
    // booking number reach the registration and so the vehicle category.
    void Booking(const char* ANo, int AContractHire, int AClientInsurance, const char* ARegistration)
    {
        Sql(QStringLiteral(
                "INSERT INTO \"Booking\" (\"Booking No\", CONTRACTHIRE, \"Use_Client_INS\") VALUES (?, ?, ?)"),
            {QString::fromLatin1(ANo), AContractHire, AClientInsurance});
        Sql(QStringLiteral("INSERT INTO \"BookVehicle\" (\"BKVeh\", \"BookingNo\", \"RegistrationNo\", \"SeqNo\") "
                           "VALUES (?, ?, ?, 1)"),
            {QStringLiteral("V") + QString::fromLatin1(ANo), QString::fromLatin1(ANo),
             QString::fromLatin1(ARegistration)});
    }
};

class NominalListBackendTest : public NominalListTest, public testing::WithParamInterface<TSqlBackend>
{
protected:
    // Makes the inherited fixture open the database of the current parameter instead of its
    // default one.
    TSqlBackend Backend() const override { return GetParam(); }
};

TEST_P(NominalListBackendTest, CodesAreFoundBySiteAndItemWithTheRentalFallback)
{
    Codes("n1", "HQ", "RENT", "4000", "5000");
    Codes("n2", "HQ", "FUEL", "", "5100"); // purchase only: not loaded
    // The site has a trailing blank and the item is in lower case, yet the row must be found for
    // HQ and CDW. The next row shows the limit: a site in lower case is not the same site.
    Codes("n3", "HQ ", "cdw", "4030", "5030");
    Codes("n4", "hq", "ADDRV", "4020", "5020");
    // Two rows for one site and item: 4200 must win over 4299, whichever backend runs.
    Codes("n5a", "HQ", "VEHSALE", "4200", "0030");
    Codes("n5b", "HQ", "VEHSALE", "4299", "0039");
    Codes("n6", "HQ", "ADMIN", "4300", "5300", QVariant());
    Codes("n7", "STH", "RENTCINS", "4010", "5010");
    TNominalList list;
    // Types 3 and 11 read the sales code, and types 15, 16 and 17 the purchase code. The
    // alternative item serves only the discount and voucher items: RENTDISC with RENT finds 4000,
    // but RENT at STH fails although its alternative RENTCINS has a row there. FUEL fails even as
    // a purchase, because its row has no sales code and was never loaded.
    const struct
    {
        const char* Name;
        TLine Line;
        const char* Expected;
    } cases[] = {
        {"sales, VAT", {"HQ", "RENT"}, "4000|1"},
        {"sales, zero rated", {"HQ", "RENT", "", 3, true}, "4000|0"},
        {"purchase, VAT", {"HQ", "RENT", "", 16}, "5000|1"},
        {"purchase, zero rated", {"HQ", "RENT", "", 15, true}, "5000|0"},
        {"trimmed sites match, item refs ignore case", {"HQ", "CDW"}, "4030|1"},
        {"sites are exact", {"HQ", "ADDRV"}, "Cannot find nominal code (Site Name: Head Office, HQ, Item ref: ADDRV)"},
        {"the first of two rows wins", {"HQ", "VEHSALE"}, "4200|1"},
        {"a row without a sales code is not loaded",
         {"HQ", "FUEL", "", 17},
         "Cannot find purchase nominal code (Site Name: Head Office, HQ, Item ref: FUEL)"},
        {"the discount takes the rental item's codes", {"HQ", "RENTDISC", "RENT"}, "4000|1"},
        {"the voucher too", {"HQ", "VOUCHER", "RENT", 11, true}, "4000|0"},
        {"the rental item has no fallback",
         {"STH", "RENT", "RENTCINS"},
         "Cannot find nominal code (Site Name: Southby Branch, STH, Item ref: RENT)"},
        {"a null tax code names its label",
         {"HQ", "ADMIN"},
         "Cannot find Sales Vat Tax Code (Site Name: Head Office, HQ, Item ref: ADMIN)"},
        {"the zero rated one is there", {"HQ", "ADMIN", "", 3, true}, "4300|0"},
        {"an unknown site stands as it is", {"ZZ", "RENT"}, "Cannot find nominal code (Site Name: ZZ, Item ref: RENT)"},
        {"no site without custom nominals finds nothing",
         {"", "RENT"},
         "Cannot find nominal code (Site Name: , Item ref: RENT)"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Lookup(list, c.Line), QString::fromLatin1(c.Expected)) << c.Name;
}

// Runs on the untouched demonstration rows. OLD has none and fails, which also shows that a lookup
// doesn't create missing rows.
TEST_F(PostingTest, TheDemonstrationCompanyHasCodesForItsSitesAndItems)
{
    TNominalList list;
    const struct
    {
        TLine Line;
        const char* Expected;
    } cases[] = {
        {{"NTH", "RENT"}, "4000|1"},
        {{"STH", "RENTDISC", "RENT"}, "4000|1"},
        {{"WEB", "VOUCHER", "RENTCINS", 3, true}, "4010|0"},
        {{"HQ", "VEHSALE", "", 15}, "0030|1"},
        {{"HQ", "CDW", "", 3, true}, "4030|0"},
        {{"NTH", "ADDRV"}, "4020|1"},
        {{"STH", "FUEL"}, "4100|1"},
        {{"OLD", "RENT"}, "Cannot find nominal code (Site Name: Eastgate (closed), OLD, Item ref: RENT)"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Lookup(list, c.Line), QString::fromLatin1(c.Expected)) << c.Line.Site << " " << c.Line.Item;
}

// A line's contract type comes from its booking and its vehicle category from the registration;
// both are 0 when unknown. A mapping that lists the item, or its rental item for a discount,
// decides the code. If no mapping lists it, the plain site and item codes are used.
TEST_P(NominalListBackendTest, CustomNominalsMapRentalItemsBySiteContractAndVehicleCategory)
{
    Codes("n1", "HQ", "RENT", "4000", "5000");
    Codes("n2", "HQ", "RENTCINS", "4010", "5010");
    EnableCustomNominals();
    // DM24 ABC is a hatchback of the passenger category type.
    Mapping("m1", "HQ", 0, "PAS", "RENT, RENTCINS", "7000");
    Mapping("m2", "HQ", 1, "PAS", "RENT, RENTCINS", "7100");
    Mapping("m3", "HQ", 2, "PAS", "RENT", "7200");
    // This mapping leaves out RENT on purpose. Booking B3 has type 3, so RENTCINS gives 7300 while
    // RENT drops to the plain 4000.
    Mapping("m4", "HQ", 3, "PAS", "RENTCINS", "7300");
    // Category "0" is the one used for an unknown vehicle. The case with booking B3 and "NO SUCH
    // REG" lands here: the given registration takes precedence over the booking's own vehicle, and
    // the empty code is an error rather than a reason to use the plain 4000.
    Mapping("m5", "HQ", 3, "0", "RENT", "");
    Booking("B1", -1, 0, "DM24 ABC");
    Booking("B2", 0, -1, "DM24 ABC");
    Booking("B3", 0, 0, "DM24 ABC");
    TNominalList list;
    const struct
    {
        const char* Name;
        TLine Line;
        const char* Expected;
    } cases[] = {
        {"registration only: contract type unknown", {"HQ", "RENT", "", 3, false, "DM24 ABC"}, "7000|2"},
        {"contract hire", {"HQ", "RENT", "", 3, false, "", "B1"}, "7100|2"},
        {"the client's own insurance", {"HQ", "RENT", "", 3, false, "", "B2"}, "7200|2"},
        {"the hire company's insurance", {"HQ", "RENTCINS", "", 3, false, "", "B3"}, "7300|2"},
        // "RENTCINS" holds "RENT" as text but not as an item: the plain codes serve.
        {"whole items only", {"HQ", "RENT", "", 3, false, "", "B3"}, "4000|1"},
        {"the discount is no mapped item but its rental item is",
         {"HQ", "RENTDISC", "RENT", 3, false, "", "B1"},
         "7100|2"},
        {"a mapping without a code fails in full",
         {"HQ", "RENT", "", 3, false, "NO SUCH REG", "B3"},
         "Cannot find nominal code (Site Name: HQ, Item Ref : RENT, VehicleCategory : , ContractType : Hire Companys "
         "Insurance"},
        {"no booking and no vehicle look up 0 and 0", {"HQ", "RENT"}, "4000|1"},
        {"an empty site cannot take the custom path", {"", "RENT"}, "Cannot Post Invoice : Site Id cannot be blank"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Lookup(list, c.Line), QString::fromLatin1(c.Expected)) << c.Name;
}

// Using the mapping also completes it: each missing combination of site, contract type and vehicle
// category gets a row. One row exists beforehand, so 31 are added to reach 32.
TEST_P(NominalListBackendTest, TheCustomPathAddsTheMissingCombinationsOnce)
{
    Codes("n1", "HQ", "RENT", "4000", "5000");
    EnableCustomNominals();
    Mapping("m1", "HQ", 0, "PAS", "RENT, RENTCINS", "7000");
    TNominalList list;
    EXPECT_EQ(list.CustomItemRefs(), QStringList({QStringLiteral("RENT"), QStringLiteral("RENTCINS")}));
    EXPECT_EQ(Lookup(list, {"HQ", "RENT", "", 3, false, "DM24 ABC"}), QStringLiteral("7000|2"));
    // Four sites in use, four contract types and two vehicle category types.
    EXPECT_EQ(Count(QStringLiteral("SELECT count(*) FROM NOMINAL_CODES_CUSTOM_MAPPING")), 4 * 4 * 2);
    // OLD is a closed site and is not among the four in use, so it gets no rows.
    EXPECT_EQ(Count(QStringLiteral("SELECT count(*) FROM NOMINAL_CODES_CUSTOM_MAPPING WHERE SITE_ID = 'OLD'")), 0);
    const auto added = SelectRows(QStringLiteral(
        "SELECT DESC_ITEMS, NOMINAL_CODE, NOMINAL_CODE_PURCHASE, TAX_CODE_CASH, TAX_CODE_PURCHASE, VAT_TAX_CODE_SALES, "
        "VAT_TAX_CODE_PURCHASE, length(NOMINAL_CODES_CUSTOM_MAPPING_ID) FROM NOMINAL_CODES_CUSTOM_MAPPING "
        "WHERE SITE_ID = 'NTH' AND CONTRACT_TYPE_ID = 2 AND VEHICLE_CATEGORY_TYPE_ID = 'COM'"));
    ASSERT_EQ(added.size(), 1);
    QStringList cells;
    // Writes null as a word, so the expected text proves that the two codes of an added row are
    // empty strings and not nulls.
    for (const QVariant& v : added[0])
        cells << (v.isNull() ? QStringLiteral("null") : v.toString());
    // An added row takes over the item list, has no sales or purchase code, and starts with tax
    // codes 0, 0, 1 and 1. The last number is the length of its generated key.
    EXPECT_EQ(cells.join(u'|'), QStringLiteral("RENT, RENTCINS|||0|0|1|1|36"));
    // The mapped row's own values stay, and a second lookup adds nothing.
    EXPECT_EQ(Lookup(list, {"HQ", "RENTCINS", "", 3, false, "DM24 ABC"}), QStringLiteral("7000|2"));
    EXPECT_EQ(Count(QStringLiteral("SELECT count(*) FROM NOMINAL_CODES_CUSTOM_MAPPING")), 4 * 4 * 2);
}

// Plays two workstations in one process. Both find the mapping empty, and the second completes it
// from an outdated view after the first has finished.
TEST_P(NominalListBackendTest, TwoWorkstationsCompletingTheMappingAddEachCombinationOnce)
{
    auto late = NominalCodeCustomManager()->NewNominalCodeCustom();
    // The late one reads the empty mapping before the other completes it ...
    TQuorvelDataProvider* provider = late->GetDataProvider();
    // Opens the dataset directly because LoadAll() would also add the missing combinations, and
    // the late reader must only read at this point.
    provider->OpenWithParams(provider->SelectDataset(QStringLiteral("TNominalCodeCustom.LoadAll"), QString(), false),
                             {});
    NominalCodeCustomManager()->NewNominalCodeCustom()->LoadAll();
    EXPECT_EQ(Count(QStringLiteral("SELECT count(*) FROM NOMINAL_CODES_CUSTOM_MAPPING")), 4 * 4 * 2);
    // ... and then completes its own view: the table keeps one row per combination.
    EXPECT_NO_THROW(late->EnsureAllCombinationsAreAvailable());
    // The late view held no rows, so adding blindly would have doubled the table to 64. The count
    // must stay at 32 without an exception.
    EXPECT_EQ(Count(QStringLiteral("SELECT count(*) FROM NOMINAL_CODES_CUSTOM_MAPPING")), 4 * 4 * 2);
    // The late object must also be able to find a combination that the other one added, not just
    // leave the table alone.
    EXPECT_TRUE(late->LocateMapping(QStringLiteral("WEB"), 3, QStringLiteral("COM")));
}

TEST_P(NominalListBackendTest, ThePlainLookupOfTheSunExportReadsEveryRow)
{
    Codes("n1", "HQ", "RENT", "4000", "5000", QVariant());
    auto codes = NominalCodeManager()->NewNominalCode();
    codes->LoadAll();
    // This lookup ignores case in the site as well as in the item, unlike TNominalList, where the
    // site must match exactly.
    ASSERT_TRUE(codes->LocateSiteItem(QStringLiteral("hq"), QStringLiteral("rent")));
    EXPECT_EQ(codes->GetNomCode(), QStringLiteral("4000"));
    // The same null makes TNominalList fail with "Cannot find Sales Vat Tax Code"; here it is read
    // as 0, so a caller cannot tell it from a stored 0.
    EXPECT_EQ(codes->GetVatTaxCodeSales(), 0) << "a null tax code reads 0";
    EXPECT_EQ(codes->GetVatTaxCodePurchase(), 1);
    EXPECT_FALSE(codes->LocateSiteItem(QStringLiteral("NTH"), QStringLiteral("RENT")));
    try {
        // NominalCodeManager() above has already provided the one instance, so constructing
        // another must throw.
        TNominalCodeManager second;
        FAIL() << "a second manager was made";
    } catch (const ENominalCodeManager& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Singleton violation for TNominalCodeManager"));
    }
}

INSTANTIATE_TEST_SUITE_P(Backends, NominalListBackendTest,
                         testing::Values(TSqlBackend::SQLite, TSqlBackend::PostgreSQL),
                         [](const testing::TestParamInfo<TSqlBackend>& AInfo) {
                             return AInfo.param == TSqlBackend::SQLite ? std::string("SQLite")
                                                                       : std::string("PostgreSQL");
                         });

TEST(NominalCodeCustomManager, ContractTypesHaveTheirCodedNames)
{
    // Codes just outside the range on both sides, -1 and 4, give an empty name instead of failing.
    // The function is static, so the test needs no database.
    const std::pair<int, const char*> cases[] = {
        {0, "Unknown"}, {1, "Contract Hire"}, {2, "Clients Own Insurance"}, {3, "Hire Companys Insurance"}, {4, ""},
        {-1, ""}};
    for (const auto& [code, name] : cases)
        EXPECT_EQ(TNominalCodeCustomManager::GetContractTypeName(code), QString::fromLatin1(name)) << code;
}

} // namespace
