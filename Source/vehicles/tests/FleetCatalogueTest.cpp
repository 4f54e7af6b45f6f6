/*
 * Checks the fleet's mileage frames, groups, codes, vehicle records and windows against a
 * logged-on in-process server with a seeded database. A typical test alters seeded rows with Exec,
 * drives a data module, frame or window, and compares what the object reports or what Rows reads
 * back. Windows and messages are answered by a scripted presenter, so nothing waits for a user.
 * Many tests run a table of cases, and where the cases share a database or an object, an earlier
 * case can shape a later one, so check the order before adding or moving one.
 */
#include "ClientServerTest.h"
#include "NoUsersRightsModule.h"
#include "VehicleTestDoubles.h"

#include "ClientCommon/uQuorvelAppClientConfigManager.h"
#include "ClientCommon/uQuorvelClientErrorController.h"
#include "Common/qmClasses.h"
#include "Common/uMeasurementsConfigGroup.h"
#include "Common/uQVExceptions.h"
#include "Common/uQuorvelConfigManager.h"
#include "Common/uQuorvelDBConfigRepository.h"
#include "Common/uQuorvelEnvironment.h"
#include "Source/vehicles/UdmABICodes.h"
#include "Source/vehicles/UdmVehicle.h"
#include "Source/vehicles/IVehicleTransfer.h"
#include "Source/vehicles/fVehicleTransferDialog.h"
#include "Source/vehicles/fChangeRegistration.h"
#include "Source/vehicles/UfrmVehicleABI.h"
#include <QPlainTextEdit>
#include "ClientCommon/uGlobalCC.h"
#include "ClientCommon/uUser.h"
#include "Source/uimanagers/uQuorvelUIManager.h"
#include "ui/Dialogs.h"
#include "vcl/DateTimeFormat.h"
#include <QSpinBox>
#include <QLabel>
#include "Source/vehicles/fraMileage.h"
#include "Source/vehicles/fraMileageDB.h"
#include "Source/vehicles/uAcrissCode.h"
#include "Source/vehicles/uVehicleGroup.h"
#include "Source/vehicles/fraVehicleGroups.h"
#include "Common/uKTNSettingsConfigGroup.h"
#include "Source/billing/uVatRate.h"
#include "memtable/DataSource.h"
#include "memtable/Field.h"
#include "memtable/kbmMemTable.h"
#include "middleware/mwClientQuery.h"
#include "ui/DBCtrls.h"
#include "ui/StdCtrls.h"
#include "vcl/IniFiles.h"

#include <QDir>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <memory>

// The test framework finds this overload through the namespace of its argument. QString lives in
// the global namespace, so the function has to stay outside the unnamed one below, or failures
// would not print readable text.
inline void PrintTo(const QString& AText, std::ostream* AOut)
{
    *AOut << AText.toStdString();
}

namespace {

// A logged-on in-process server on SQLite with the program's setting groups.
class FleetCatalogueTest : public ClientServerTest
{
protected:
    bool Hosted() const override { return true; }
    bool UsesSettingGroups() const override { return true; }
    const QMetaObject* ApplicationClass() const override
    {
        return TTestApplication::Class(VehicleTestApplication);
    }
    void SetUp() override
    {
        ClientServerTest::SetUp();
        if (IsSkipped())
            return;
    }

    void TearDown() override { ClientServerTest::TearDown(); }

    void Exec(const QString& ASql) { m_app->Exec(ASql); }
    // Gives the result as one text, with columns parted by a bar and rows by a semicolon, as in
    // "A|SMALL HATCHBACK;NEW|SMALL HATCHBACK". Stored yes/no values read as -1 and 0.
    QString Rows(const QString& ASql) { return m_app->Rows(ASql); }

    // Unit 0 makes miles the base and kilometres the converted side; unit 1 swaps them. The tests
    // call this before they build a frame, so that the frame starts with the unit under test.
    void SetMileageUnit(int AUnit, bool AAllowConversion)
    {
        TMeasurementConfigGroup* settings = QuorvelConfigManager()->MeasurementConfigGroup();
        settings->SetMeasurementMileageUnit(quint8(AUnit));
        settings->SetMeasurementMileageAllowConversion(AAllowConversion);
    }
};

// Runs the bound and the plain frame side by side on the same input, because they share the
// conversion but round differently when the converted box is the one typed into.
TEST_F(FleetCatalogueTest, MileageFramesConvertEachBoxIntoTheOther)
{
    struct Case
    {
        int Unit;
        const char* Box; // "base" or "converted": the box typed into
        const char* Typed;
        const char *DBBase, *DBConverted, *PlainBase, *PlainConverted;
    };
    // At about 1.609 km to the mile, 100 miles are 160.9 km and show as 161, and 161 km are 100.04
    // miles and show as 100. With kilometres as the base, 100 km are 62.1 miles and show as 62.
    // Text that is no number stays as typed and converts to 0.
    const Case cases[] = {
        {0, "base", "100", "100", "161", "100", "161"},
        {0, "converted", "161", "100", "161", "100", "161"},
        {1, "base", "100", "100", "62", "100", "62"},
        // 62 miles is 99.78 km: the bound frame takes the nearest, the plain one the whole part.
        {1, "converted", "62", "100", "62", "99", "62"},
        {0, "base", "abc", "abc", "0", "abc", "0"},
    };
    TkbmMemTable stats;
    stats.FieldDefs().Add(QStringLiteral("Starting Miles"), ftInteger);
    stats.Open();
    // The bound box needs a current record to write to, so the table gets one row. The row is
    // shared by the cases and keeps the value of the one before.
    stats.AppendRecord({0});
    TDataSource source;
    source.SetDataSet(&stats);
    for (const Case& c : cases) {
        SetMileageUnit(c.Unit, true);
        TframeMileageDB db;
        db.edtMileageBase->SetDataSource(&source);
        db.edtMileageBase->SetDataField(QStringLiteral("Starting Miles"));
        TframeMileage plain;
        EXPECT_EQ(db.lblMileageBase->text(), c.Unit == 0 ? QStringLiteral("Miles") : QStringLiteral("KMs"));
        EXPECT_EQ(plain.lblMileageConverted->text(), c.Unit == 0 ? QStringLiteral("KMs") : QStringLiteral("Miles"));
        // The cast in the two statements below gives both branches of the choice one pointer type,
        // since the base box of the bound frame is a TDBEdit.
        const bool base = QByteArray(c.Box) == "base";
        (base ? static_cast<QLineEdit*>(db.edtMileageBase) : db.edtMileageConverted)
            ->setText(QString::fromLatin1(c.Typed));
        (base ? static_cast<QLineEdit*>(plain.edtMileageBase) : plain.edtMileageConverted)
            ->setText(QString::fromLatin1(c.Typed));
        const QString label =
            QStringLiteral("unit %1, %2 %3").arg(c.Unit).arg(QString::fromLatin1(c.Box), QString::fromLatin1(c.Typed));
        EXPECT_EQ(db.edtMileageBase->text(), QString::fromLatin1(c.DBBase)) << label.toStdString();
        EXPECT_EQ(db.edtMileageConverted->text(), QString::fromLatin1(c.DBConverted)) << label.toStdString();
        EXPECT_EQ(plain.edtMileageBase->text(), QString::fromLatin1(c.PlainBase)) << label.toStdString();
        EXPECT_EQ(plain.edtMileageConverted->text(), QString::fromLatin1(c.PlainConverted)) << label.toStdString();
        // The field is checked just for distances typed in the converted box, since there the
        // frame itself has to carry the result into the bound field.
        if (!base)
            EXPECT_EQ(stats.FieldByName(QStringLiteral("Starting Miles"))->AsString(), QString::fromLatin1(c.DBBase))
                << label.toStdString();
        EXPECT_EQ(plain.GetBaseValue(), TframeMileageBase::TextValue(QString::fromLatin1(c.PlainBase)));
    }
    // A half goes to the even neighbour: 160.5 gives 160 and 161.5 gives 162. Rounding halves up
    // would turn the first into 161, so this pair tells the two rules apart.
    EXPECT_EQ(TframeMileageBase::RoundHalfEven(160.5), 160);
    EXPECT_EQ(TframeMileageBase::RoundHalfEven(161.5), 162);
}

TEST_F(FleetCatalogueTest, WithoutConversionTheOtherBoxIsOffAndStaysAsItWas)
{
    SetMileageUnit(0, false);
    TframeMileage plain;
    EXPECT_FALSE(plain.edtMileageConverted->isEnabled());
    // The text is compared with what the box held at the start, so the test does not depend on
    // what a fresh frame shows there.
    const QString before = plain.edtMileageConverted->text();
    plain.edtMileageBase->setText(QStringLiteral("100"));
    EXPECT_EQ(plain.edtMileageConverted->text(), before);
    // The base value can still be read with conversion off.
    EXPECT_EQ(plain.GetBaseValue(), 100);
}

TEST_F(FleetCatalogueTest, AGroupIsCheckedAgainstEveryRuleAndEachFailureGetsItsOwnLine)
{
    std::unique_ptr<TVehicleGroup> group(TVehicleGroupManager::GetInstance()->NewVehicleGroup());
    group->LoadAllVehicleGroups(true);
    group->Append();
    group->SetGroup(QStringLiteral("t1"));
    group->SetGroupIndex(1);
    // The group name is put into upper case when it is set: "t1" is read back as "T1".
    EXPECT_EQ(group->GetGroup(), QStringLiteral("T1"));
    // The defaults of a new group pass.
    EXPECT_NO_THROW(group->Validate());

    struct Case
    {
        // The change is applied to a new group that passes on its own, so an expected message
        // comes from this change and nothing else.
        std::function<void(TVehicleGroup&)> Change;
        QString Message; // empty: passes
    };
    const QString hoi = QStringLiteral("HOI Minimum Age must be between 17 and 100.\r\n");
    const QString coi = QStringLiteral("COI Minimum Age must be between 17 and 100.\r\n");
    // The age limits are tried on both sides: 16 fails and 17 passes, 100 passes and 101 fails.
    // The mileage limit is tried the same way with 500000 and 500001.
    const Case cases[] = {
        {[](TVehicleGroup& g) { g.SetMinimumAge(16); }, hoi},
        {[](TVehicleGroup& g) { g.SetMinimumAge(17); }, QString()},
        {[](TVehicleGroup& g) { g.SetMinimumAge(100); }, QString()},
        {[](TVehicleGroup& g) { g.SetMinimumAge(101); }, hoi},
        {[](TVehicleGroup& g) {
             // The COI age is set first, yet the HOI line is expected first: the order of the
             // lines belongs to Validate and not to the order of the setters.
             g.SetCOIMinAge(16);
             g.SetMinimumAge(101);
         },
         hoi + coi},
        // A maximum age is no lower than its minimum; 0 is none.
        {[](TVehicleGroup& g) {
             g.SetMinimumAge(25);
             g.SetHOIMaxAge(24);
         },
         QStringLiteral("HOI Maximum Age cannot be below the HOI Minimum Age.\r\n")},
        {[](TVehicleGroup& g) {
             g.SetMinimumAge(25);
             g.SetHOIMaxAge(25);
         },
         QString()},
        {[](TVehicleGroup& g) {
             g.SetMinimumAge(25);
             g.SetHOIMaxAge(0);
         },
         QString()},
        {[](TVehicleGroup& g) {
             g.SetCOIMinAge(21);
             g.SetCOIMaxAge(20);
         },
         QStringLiteral("COI Maximum Age cannot be below the COI Minimum Age.\r\n")},
        {[](TVehicleGroup& g) {
             g.SetCOIMinAge(21);
             g.SetCOIMaxAge(75);
         },
         QString()},
        {[](TVehicleGroup& g) { g.SetAvMileagePerWeek(500000); }, QString()},
        {[](TVehicleGroup& g) { g.SetAvMileagePerWeek(500001); },
         QStringLiteral("Average Miles Per Week must be between 0 and 500,000.\r\n")},
        {[](TVehicleGroup& g) { g.SetAvMileagePerDay(-1); },
         QStringLiteral("Average Miles Per Day must be between 0 and 500,000.\r\n")},
        {[](TVehicleGroup& g) {
             // Several failures are gathered into one message, a line for each, instead of
             // stopping at the first.
             g.SetGroup(QString());
             g.SetDefaultTarRate(QString());
             g.SetGroupIndex(0);
         },
         QStringLiteral(
             "Group cannot be empty.\r\nTariff Rate cannot be empty.\r\nGroup Index must be greater than 0.\r\n")},
        // The web-quote rules apply only to a group quoted for web bookings.
        {[](TVehicleGroup& g) { g.SetNoOfDoors(0); }, QString()},
        {[](TVehicleGroup& g) {
             // A new group has no type, fuel, transmission or example model, so switching web
             // quotes on brings up those lines as well. Doors at 0 and seats at 100 each lie one
             // outside their range. The case before shows that 0 doors alone pass.
             g.SetUseWebBookingQuote(true);
             g.SetNoOfDoors(0);
             g.SetNoOfSeats(100);
         },
         QStringLiteral("Type cannot be empty.\r\nFuel cannot be empty.\r\nTransmission cannot be empty.\r\n"
                        "No of Doors must be between 1 and 9.\r\nNo of Seat must be between 1 and 99.\r\n"
                        "Example Make & Model cannot be empty.\r\n")},
    };
    for (const Case& c : cases) {
        // Cancelling drops the record of the previous case and the append starts from fresh
        // defaults, so changes do not pile up from case to case.
        group->Cancel();
        group->Append();
        group->SetGroup(QStringLiteral("T1"));
        group->SetGroupIndex(1);
        c.Change(*group);
        try {
            group->Validate();
            // Reached when Validate did not throw, which is right just for a case that expects no
            // message. Without this check a missing exception would pass unnoticed.
            EXPECT_TRUE(c.Message.isEmpty()) << c.Message.toStdString();
        } catch (const EQVGroupException& e) {
            EXPECT_EQ(e.Message(), c.Message);
        }
    }
}

TEST_F(FleetCatalogueTest, AGroupWithLiveVehiclesIsNotArchivedAndEverySaveGivesANewVersion)
{
    // Both seeded vehicles go into group C, and the first gets a shown plate that differs from its
    // registration. The refusal below must then name DM24 CUR, which proves that it lists the
    // shown plates.
    Exec(QStringLiteral(
        "update \"Vehicle\" set CURRENT_REG_NO = 'DM24 CUR', \"Group\" = 'C' where \"Vehicle Stock Code\" = 'DEMO1'"));
    Exec(QStringLiteral("update \"Vehicle\" set \"Group\" = 'C' where \"Vehicle Stock Code\" = 'DEMO2'"));
    std::unique_ptr<TVehicleGroup> group(TVehicleGroupManager::GetInstance()->NewVehicleGroup());
    group->LoadAllVehicleGroups(true);
    ASSERT_TRUE(group->Locate(QStringLiteral("Group"), QStringLiteral("C")));
    try {
        group->Archive();
        // If Archive returns normally the test has to fail here, since the catch block with the
        // comparison would be skipped.
        ADD_FAILURE() << "archived";
    } catch (const EQVException& e) {
        // The separator after the last plate is part of the expected text.
        EXPECT_EQ(e.Message(), QStringLiteral("Cannot Archive, Live Vehicles : DM24 CUR, DM24 XYZ, "));
    }
    // A refused archive leaves the status as it was.
    EXPECT_FALSE(group->GetGroupStatus());
    // Off-fleet vehicles do not hold the group back.
    Exec(QStringLiteral("update \"Vehicle Stats\" set \"Status\" = 'OFF_FLEET'"));
    // The same group object is used again without a reload, so the live vehicles must be looked up
    // afresh at the time of the call.
    group->Archive();
    EXPECT_TRUE(group->GetGroupStatus());
    EXPECT_TRUE(group->IsModified());

    // The result reads as version, bar, status, so the ends "|-1" and "|0" below tell archived
    // from not archived.
    const QString version = QStringLiteral("select VERSION_NO, GROUP_STATUS from \"Group\" where \"Group\" = 'C'");
    const QString before = Rows(version);
    group->Save();
    const QString first = Rows(version);
    EXPECT_NE(first, before);
    EXPECT_TRUE(first.endsWith(QStringLiteral("|-1")));
    group->Unarchive();
    group->Save();
    const QString second = Rows(version);
    // The part before the bar is the version. It is compared alone because the status changes as
    // well and would make the whole texts differ in any case.
    EXPECT_NE(second.section(u'|', 0, 0), first.section(u'|', 0, 0));
    // 36 characters is the length of a GUID written with hyphens and without braces.
    EXPECT_EQ(second.section(u'|', 0, 0).size(), 36);
    EXPECT_TRUE(second.endsWith(QStringLiteral("|0")));
    // Saving clears the modified mark that archiving and unarchiving set.
    EXPECT_FALSE(group->IsModified());
}

// The copy takes over the other values, here the description, but not the name, which becomes NEW.
// The final query asks for both names, so it also shows that the original row is still there and
// unchanged.
TEST_F(FleetCatalogueTest, ACopiedGroupStartsAsNewAndSavesAsARowOfItsOwn)
{
    std::unique_ptr<TVehicleGroup> group(TVehicleGroupManager::GetInstance()->NewVehicleGroup());
    group->LoadAllVehicleGroups(true);
    ASSERT_TRUE(group->Locate(QStringLiteral("Group"), QStringLiteral("A")));
    group->DuplicateRecord();
    EXPECT_EQ(group->GetGroup(), QStringLiteral("NEW"));
    EXPECT_EQ(group->GetDescription(), QStringLiteral("SMALL HATCHBACK"));
    group->Save();
    EXPECT_EQ(
        Rows(QStringLiteral("select \"Group\", DESCRIPTION from \"Group\" where \"Group\" in ('A', 'NEW') order by 1")),
        QStringLiteral("A|SMALL HATCHBACK;NEW|SMALL HATCHBACK"));
}

TEST_F(FleetCatalogueTest, BrokerNetworkCodesNeedBothAgesAndAYoungDriverAgeNotBelowTheMinimum)
{
    std::unique_ptr<TKTNAcrissCode> codes(TAcrissCodesManager::GetInstance()->NewKTNAcrissCode());
    struct Case
    {
        int Minimum, Young;
        QString Message;
    };
    // The limits are equal ages, which pass, and an age of 0, which counts as not filled in and
    // gets its own message ahead of the comparison.
    const Case cases[] = {
        {21, 25, QString()},
        {25, 25, QString()},
        {25, 21, QStringLiteral("Please ensure that young driver age is greater than minimum age.")},
        {21, 0, QStringLiteral("Please ensure that all the ages have been filled in.")},
    };
    for (const Case& c : cases) {
        // The ages are written straight to the table, so the codes have to be loaded again before
        // they can be checked.
        Exec(QStringLiteral(
                 "update ACRISS_CODE set HOI_MIN_AGE = %1, HOI_YOUNG_DRIVER_AGE = %2 where ACRISS_CODE_PKEY = 'ac-2'")
                 .arg(c.Minimum)
                 .arg(c.Young));
        codes->LoadMappedAcrissCodes();
        TValidationResult result;
        codes->ValidateAges(result);
        EXPECT_EQ(result.Ok, c.Message.isEmpty()) << c.Minimum << "/" << c.Young;
        EXPECT_EQ(result.Message, c.Message);
    }
    // Only broker-network codes are mapped: two of the four seeded ones with site availability
    // are not, one is.
    EXPECT_TRUE(codes->HasSiteAvailability());
    // This changes just the broker-network codes. Others keep their site availability, so the
    // answer turns to false only if those are left out of the loaded list.
    Exec(QStringLiteral("update ACRISS_CODE set AVAILABILITY_TYPE = 1 where KTN_ACRISS_GROUP = -1"));
    codes->LoadMappedAcrissCodes();
    EXPECT_FALSE(codes->HasSiteAvailability());
    TkbmMemTable* types = codes->GetAvailabilityTypes();
    EXPECT_EQ(types->RecordCount(), 2);
    // The expected text ties the type number 2 to site availability, in contrast to the 1 written
    // above.
    ASSERT_TRUE(types->Locate(QStringLiteral("ID"), 2));
    EXPECT_EQ(types->FieldByName(QStringLiteral("VALUE"))->AsString(), QStringLiteral("Site"));
}

TEST_F(FleetCatalogueTest, TheAbiSearchMatchesMakeOrModelStillMadeInTheYearAndStopsAt500Rows)
{
    // A star becomes a percent sign, and one is added at the end if it is missing, so "V*X" gives
    // "V%X%". A text without a wildcard gets one at both ends, as "AB" gives "%AB%". Once the user
    // typed a wildcard, none is added in front, so "FOC%" stays as it is.
    const std::pair<const char*, const char*> patterns[] = {
        {"V*", "V%"}, {"*V", "%V%"}, {"V*X", "V%X%"}, {"AB", "%AB%"}, {"%FOCUS", "%FOCUS%"}, {"FOC%", "FOC%"},
    };
    for (const auto& [typed, pattern] : patterns)
        EXPECT_EQ(TdmABICodes::SearchPattern(QString::fromLatin1(typed)), QString::fromLatin1(pattern)) << typed;
    // For 2018 the first row drops out because its production ended in 2016. An end year of 0
    // means still in production, and the end year itself counts, so the rows with 0, 2019 and 2018
    // stay. The letters AB appear in the make of the first and in the models of the others.
    Exec(QStringLiteral("insert into ABI (ABICODE, MAKE, MODEL, MADEEND) values (1, 'ABMOTOR', 'ONE', 2016)"));
    Exec(QStringLiteral("insert into ABI (ABICODE, MAKE, MODEL, MADEEND) values (2, 'ZED', 'CABRIO', 0)"));
    Exec(QStringLiteral("insert into ABI (ABICODE, MAKE, MODEL, MADEEND) values (3, 'ZED', 'FAB', 2019)"));
    Exec(QStringLiteral(
        "insert into ABI (ABICODE, MAKE, MODEL, MADEEND, MARK, INSGROUP) values (4, 'ZED', 'ABOVE', 2018, 2, 14)"));
    TdmABICodes dm;
    dm.Search(QStringLiteral("AB"), 2018);
    QStringList codes;
    for (dm.qABI()->First(); !dm.qABI()->Eof(); dm.qABI()->Next())
        codes.append(dm.qABI()->FieldByName(QStringLiteral("ABICODE"))->AsString());
    // Sorting makes the comparison independent of the order in which the search returns its rows.
    codes.sort();
    EXPECT_EQ(codes.join(u','), QStringLiteral("2,3,4"));
    ASSERT_TRUE(dm.qABI()->Locate(QStringLiteral("ABICODE"), 4));
    EXPECT_EQ(dm.qABI()->FieldByName(QStringLiteral("INSGROUP"))->AsInteger(), 14);
    EXPECT_EQ(dm.qABI()->FieldByName(QStringLiteral("MARK"))->AsInteger(), 2);

    // "Z*" loads the makes and models that start with Z, not those with a Z inside.
    Exec(QStringLiteral("insert into ABI (ABICODE, MAKE, MODEL, MADEEND) values (5, 'OZONE', 'AZURE', 0)"));
    dm.Search(QStringLiteral("Z*"), 2018);
    codes.clear();
    for (dm.qABI()->First(); !dm.qABI()->Eof(); dm.qABI()->Next())
        codes.append(dm.qABI()->FieldByName(QStringLiteral("ABICODE"))->AsString());
    // The three ZED rows match by make. Code 5 has a Z inside both its make and its model and must
    // stay out.
    codes.sort();
    EXPECT_EQ(codes.join(u','), QStringLiteral("2,3,4"));

    // A text that reads like SQL is a value, nothing more.
    dm.Search(QStringLiteral("' OR 1=1 --"), 0);
    EXPECT_EQ(dm.qABI()->RecordCount(), 0);

    // 750 matching rows are well above the limit, so the count below shows the cut-off and not the
    // size of the data.
    for (int i = 0; i < 750; ++i)
        Exec(QStringLiteral("insert into ABI (ABICODE, MAKE, MODEL, MADEEND) values (%1, 'BULK', 'M%1', 0)")
                 .arg(1000 + i));
    dm.Search(QStringLiteral("BULK"), 2020);
    EXPECT_EQ(dm.qABI()->RecordCount(), TdmABICodes::MaxRows);

    TkbmMemTable vehicle;
    vehicle.FieldDefs().Add(QStringLiteral("ABICODE"), ftInteger);
    vehicle.Open();
    vehicle.AppendRecord({7});
    // The target is the vehicle record that receives the chosen code. It starts with 7, so the 3
    // at the end can come only from the selection.
    dm.SetTarget(&vehicle);
    // Loading by code leaves one row in the list, and that row is the selection ApplySelection
    // writes.
    dm.LoadByCode(3);
    ASSERT_EQ(dm.qABI()->RecordCount(), 1);
    dm.ApplySelection();
    vehicle.Post();
    EXPECT_EQ(vehicle.FieldByName(QStringLiteral("ABICODE"))->AsInteger(), 3);
}

TEST_F(FleetCatalogueTest, AJobChargesVatAtTheRateOfItsDateUnlessTheSupplierOrTheTypeChargesNone)
{
    // Sets the rate in the table, so the expected figures rest on a rate the test controls.
    Exec(QStringLiteral("update VAT_RATE set VAT_RATE_VALUE = 20 where TAX_CODE = 'T0' and VAT_PERIOD_ID = 'vp-2011'"));
    Exec(
        QStringLiteral("insert into SUPPLIER (SUPPLIER_ID, \"Supplier No\", Name, NoVATSupplier) values ('s-novat', "
                       "'#NV', 'NO VAT GARAGE', -1)"));
    TdmVehicle dm;
    // A fixed clock makes the date and time of the new job predictable; the 10:00 checked below
    // comes from here.
    dm.Clock = [] { return EncodeDateTime(2025, 6, 1, 10, 0, 0, 0); };
    dm.GetVehicleRecs(QStringLiteral("DM24 ABC"));
    int fetches = 0;
    // Wraps the normal rate lookup in a counter, so the test can see how often the module really
    // asks for a rate.
    dm.JobVatRateSource = [&fetches](TDateTime ADate) {
        ++fetches;
        return TVatRateManager::GetInstance()->GetVatRateForTaxCode(QStringLiteral("T0"), QString(), ADate);
    };
    dm.NewMaintenanceJob(QStringLiteral("USR-ADMIN"));
    TDataSet* job = dm.qVehMain();
    EXPECT_EQ(job->FieldByName(QStringLiteral("Registration No"))->AsString(), QStringLiteral("DM24 ABC"));
    EXPECT_EQ(job->FieldByName(QStringLiteral("Current Mileage"))->AsInteger(), 12000);
    EXPECT_EQ(job->FieldByName(QStringLiteral("Time"))->AsString(), QStringLiteral("10:00"));
    struct Case
    {
        const char* Supplier;
        const char* JobType;
        const char* Net;
        const char* Vat; // 20 % of the net to four places, halves to even, worked out by hand
        const char* Gross;
    };
    // The net amounts are chosen for the fourth decimal: 20 % of 12.3457 is 2.46914 and becomes
    // 2.4691, while 20 % of 0.0013 is 0.00026 and becomes 0.0003. The gross is the net plus the
    // rounded VAT, here 14.8148 and 0.0016.
    const Case cases[] = {
        {"#1001", "#JT1", "100", "20", "120"},             // an ordinary supplier and a VAT-able type
        {"#NV", "#JT1", "100", "0", "100"},                // a supplier who charges no VAT
        {"#1001", "#JT1", "12.3457", "2.4691", "14.8148"}, // 2.46914
        {"#1001", "#JT1", "0.0013", "0.0003", "0.0016"},   // 0.00026
        {"#1001", "#JT1", "0.0026", "0.0005", "0.0031"},   // 0.00052
        {"#1001", "#JT1", "0.0125", "0.0025", "0.015"},    // 0.0025 exactly
        {"#1001", "#JT1", "0.0001", "0", "0.0001"},        // 0.00002
        // Last: the type's lines below start from a type without any.
        {"#1001", "#JT3", "100", "0", "100"}, // a job type without VAT
    };
    // Amounts are parsed from text into the decimal type, so no binary fraction can blur a
    // comparison at the fourth place.
    const auto money = [](const char* AText) {
        Currency value;
        EXPECT_TRUE(Currency::TryParse(QString::fromLatin1(AText), value)) << AText;
        return value;
    };
    for (const Case& c : cases) {
        // No calculation is called: setting the supplier, the type or the net price has to bring
        // VAT and gross up to date by itself. The cases run on one job, so values of the case
        // before are still there while the fields are set.
        job->FieldByName(QStringLiteral("Supplier No"))->SetAsString(QString::fromLatin1(c.Supplier));
        job->FieldByName(QStringLiteral("Job Type No"))->SetAsString(QString::fromLatin1(c.JobType));
        job->FieldByName(QStringLiteral("Net Price"))->SetAsCurrency(money(c.Net));
        EXPECT_EQ(dm.JobVAT(), money(c.Vat)) << c.Supplier << " " << c.JobType << " " << c.Net;
        EXPECT_EQ(job->FieldByName(QStringLiteral("Gross Price"))->AsCurrency(), money(c.Gross))
            << c.Supplier << " " << c.JobType << " " << c.Net;
    }
    // The type's lines follow the job's type.
    int lines = 0;
    for (dm.qMainDets()->First(); !dm.qMainDets()->Eof(); dm.qMainDets()->Next())
        ++lines;
    // The last case left the job at #JT3, which has no lines. The counter is therefore still 0
    // when the lines of #JT1 are counted next.
    EXPECT_EQ(lines, 0);
    job->FieldByName(QStringLiteral("Job Type No"))->SetAsString(QStringLiteral("#JT1"));
    for (dm.qMainDets()->First(); !dm.qMainDets()->Eof(); dm.qMainDets()->Next())
        ++lines;
    EXPECT_EQ(lines, 3);
    // Every calculation of that day used one fetch; another day fetches again.
    EXPECT_EQ(fetches, 1);
    job->FieldByName(QStringLiteral("Date"))->SetAsDateTime(EncodeDate(2010, 6, 1));
    EXPECT_EQ(fetches, 2);

    // Back on the first date with the ordinary supplier and #JT1, a net price of 100 is stored
    // with a gross of 120.
    job->FieldByName(QStringLiteral("Date"))->SetAsDateTime(EncodeDate(2025, 6, 1));
    job->FieldByName(QStringLiteral("Net Price"))->SetAsFloat(100.0);
    dm.ApplyMaintenanceJob();
    EXPECT_EQ(Rows(QStringLiteral("select \"Net Price\", \"Gross Price\" from \"Vehicle_Maintenence\" where "
                                  "\"Registration No\" = 'DM24 ABC'")),
              QStringLiteral("100|120"));
    ASSERT_EQ(dm.qVehExpenses()->RecordCount(), 1);
    // The distance is stored in both units: 12000 miles times 1.609344 is 19312.1, kept as 19312.
    EXPECT_EQ(dm.qVehExpenses()->FieldByName(QStringLiteral("KMs"))->AsInteger(), 19312);
    EXPECT_EQ(dm.qVehExpenses()->FieldByName(QStringLiteral("miles"))->AsInteger(), 12000);
}

TEST_F(FleetCatalogueTest, TheExpensesListEveryJobWhetherOrNotItsSupplierOrTypeIsKnown)
{
    struct Case
    {
        const char* Job;
        const char* Supplier; // null when empty
        const char* JobType;
        const char* Description;
    };
    // The cases cover an empty supplier, an unknown one, an unknown job type and an empty one. A
    // query that demanded a match in the supplier or type table would lose some of these jobs.
    const Case cases[] = {
        {"J1", nullptr, "#JT1", "SERVICE"},
        {"J2", "NOPE", "#JT2", "TYRES"},
        {"J3", nullptr, "NOPE", ""},
        {"J4", nullptr, nullptr, ""},
    };
    for (const Case& c : cases)
        Sql(QStringLiteral("insert into \"Vehicle_Maintenence\" (\"Job No\", \"Registration No\", \"Supplier No\", "
                           "\"Job Type No\", "
                           "\"Date\", \"Current Mileage\") values (?, 'DM24 ABC', ?, ?, 45800, 100)"),
            {QString::fromLatin1(c.Job), c.Supplier ? QVariant(QString::fromLatin1(c.Supplier)) : QVariant(),
             c.JobType ? QVariant(QString::fromLatin1(c.JobType)) : QVariant()});
    TdmVehicle dm;
    dm.GetVehicleRecs(QStringLiteral("DM24 ABC"));
    dm.LoadExpenses();
    QStringList listed;
    for (dm.qVehExpenses()->First(); !dm.qVehExpenses()->Eof(); dm.qVehExpenses()->Next())
        listed.append(dm.qVehExpenses()->FieldByName(QStringLiteral("Job No"))->AsString() + u'='
                      + dm.qVehExpenses()->FieldByName(QStringLiteral("Description"))->AsString());
    // The expected list is built from the cases in job order, which is already sorted, so sorting
    // the result is enough to compare the two.
    listed.sort();
    QStringList expected;
    for (const Case& c : cases)
        expected.append(QString::fromLatin1(c.Job) + u'=' + QString::fromLatin1(c.Description));
    EXPECT_EQ(listed, expected);
}

TEST_F(FleetCatalogueTest, APlateChangeReachesTheVehicleRowAndAPlateInUseIsFound)
{
    TdmVehicle dm;
    dm.Clock = [] { return EncodeDateTime(2025, 6, 1, 10, 0, 0, 0); };
    dm.GetVehicleRecs(QStringLiteral("DM24 ABC"));
    // DM24 XYZ belongs to the other seeded vehicle, while the second plate is still free.
    EXPECT_TRUE(dm.CurrentRegNoExists(QStringLiteral("DM24 XYZ")));
    EXPECT_FALSE(dm.CurrentRegNoExists(QStringLiteral("CH1.cherished")));
    // The refused change must leave the current plate alone, which the next check confirms before
    // a valid change is made.
    EXPECT_THROW(dm.ChangeCurrentRegNo(QStringLiteral("DM24 XYZ"), QString()), Exception);
    EXPECT_EQ(dm.GetCurrentRegNo(), QStringLiteral("DM24 ABC"));
    dm.ChangeCurrentRegNo(QStringLiteral("CH1.cherished"), QString());
    EXPECT_EQ(dm.GetCurrentRegNo(), QStringLiteral("CH1.cherished"));
    // The change goes to the database at once and leaves nothing pending in the vehicle's record.
    // A later save does not have to carry it.
    EXPECT_FALSE(dm.qVehicleDets()->HasChanges());
    // With an empty note the history entry gets a text made from the old and the new plate, and it
    // is filed under the new one.
    EXPECT_EQ(Rows(QStringLiteral("select NOTES from RESOURCE_AVAILABILITY where RESOURCE_PKEY = 'DEMO1' and "
                                  "RESOURCE_REF = 'CH1.cherished'")),
              QStringLiteral("Changed Reg No from DM24 ABC to CH1.cherished."));
}

// A plate is in use when any other vehicle holds it, as its registration or as the plate it shows;
// the plate the vehicle already shows is no change.
TEST_F(FleetCatalogueTest, APlateOfAnotherVehicleIsRefusedAndTheVehiclesOwnIsNoChange)
{
    // The other vehicle now has two plates: DM24 XYZ as its registration and CH2.shown as the one
    // it shows. Both have to be refused.
    Exec(QStringLiteral("update \"Vehicle\" set CURRENT_REG_NO = 'CH2.shown' where \"Vehicle Stock Code\" = 'DEMO2'"));
    struct Case
    {
        const char* shownBefore; // DEMO1's shown plate before the change
        const char* plate;
        const char* outcome; // "refused", "none" (nothing written) or "changed"
    };
    // The entry with a trailing space must be refused like the one without, so plates are compared
    // trimmed. Returning to the vehicle's own registration is a real change when it currently
    // shows another plate.
    const Case cases[] = {
        {"DM24 ABC", "DM24 XYZ", "refused"},  // the other vehicle's registration, which it no longer shows
        {"DM24 ABC", "CH2.shown", "refused"}, // the plate the other vehicle shows
        {"DM24 ABC", "CH2.shown ", "refused"}, {"DM24 ABC", "DM24 ABC", "none"},    // its own shown plate
        {"CH1.mine", "CH1.mine", "none"},      {"CH1.mine", "DM24 ABC", "changed"}, // back to its own registration
        {"DM24 ABC", "FREE 1", "changed"},
    };
    const QString periods = QStringLiteral(
        "select count(*) from RESOURCE_AVAILABILITY where RESOURCE_PKEY = 'DEMO1' "
        "and RESOURCE_AVAILABILITY_TYPE_PKEY = 'CHANGE_CURRENT_REG_NO'");
    for (const Case& c : cases) {
        // Earlier cases may have stored a new plate, so the starting plate is written again for
        // each case.
        Exec(QStringLiteral("update \"Vehicle\" set CURRENT_REG_NO = '%1' where \"Vehicle Stock Code\" = 'DEMO1'")
                 .arg(QString::fromLatin1(c.shownBefore)));
        // Counting before and after lets a case detect a new history entry although entries of
        // earlier cases remain in the table.
        const QString before = Rows(periods);
        TdmVehicle dm;
        dm.Clock = [] { return EncodeDateTime(2025, 6, 1, 10, 0, 0, 0); };
        // The record is found by its registration, which stays DM24 ABC even when the vehicle
        // shows another plate.
        dm.GetVehicleRecs(QStringLiteral("DM24 ABC"));
        const QString plate = QString::fromLatin1(c.plate);
        const QByteArray outcome(c.outcome);
        EXPECT_EQ(dm.CurrentRegNoExists(plate), outcome == "refused") << c.plate;
        bool refused = false;
        try {
            dm.ChangeCurrentRegNo(plate, QString());
        } catch (const Exception&) {
            refused = true;
        }
        EXPECT_EQ(refused, outcome == "refused") << c.plate;
        // A changed plate is stored trimmed; otherwise the vehicle must still show the plate it
        // started with.
        EXPECT_EQ(Rows(QStringLiteral("select CURRENT_REG_NO from \"Vehicle\" where \"Vehicle Stock Code\" = 'DEMO1'")),
                  outcome == "changed" ? plate.trimmed() : QString::fromLatin1(c.shownBefore))
            << c.plate;
        // The count stays the same unless the plate changed, so neither a refusal nor a change to
        // the same plate leaves an entry.
        EXPECT_EQ(Rows(periods) == before, outcome != "changed") << c.plate;
    }
}

TEST_F(FleetCatalogueTest, ThePickerRefusesTooShortATextAndAsksBeforeItWritesTheCode)
{
    // Collects messages and answers them by script. The scope puts it in place of the real dialogs
    // for the rest of the test.
    TScriptedDialogPresenter presenter;
    TDialogPresenterScope scope(presenter);
    TdmABICodes dm;
    TkbmMemTable vehicle;
    vehicle.FieldDefs().Add(QStringLiteral("ABICODE"), ftInteger);
    vehicle.Open();
    vehicle.AppendRecord({7});
    dm.SetTarget(&vehicle);
    TfrmVehicleABI picker(&dm);
    picker.Prepare(2023);
    // The picker starts its search five years before the year it was given: 2023 becomes 2018.
    EXPECT_EQ(picker.seYear->value(), 2018);
    // An empty text and a single letter are both refused, but with different messages, which are
    // checked in this order below.
    for (const char* text : {"", "A"}) {
        picker.edtModel->setText(QString::fromLatin1(text));
        EXPECT_FALSE(picker.Search());
    }
    ASSERT_EQ(presenter.Messages.size(), 2);
    EXPECT_EQ(presenter.Messages[0].Text,
              QStringLiteral("Please enter some search criteria, i.e. V* will load Vauxhalls, Volvos and VWs."));
    EXPECT_EQ(presenter.Messages[1].Text, QStringLiteral("Please enter more than 1 characters"));
    picker.edtModel->setText(QStringLiteral("TALLIS"));
    EXPECT_TRUE(picker.Search());
    EXPECT_TRUE(picker.lblStatus->text().startsWith(QStringLiteral("2 records loaded in ")));
    // isVisibleTo is used because the picker itself is not on screen; isVisible would be false for
    // its children whatever their own setting.
    EXPECT_FALSE(picker.pnlRefine->isVisibleTo(&picker));
    ASSERT_TRUE(dm.qABI()->Locate(QStringLiteral("ABICODE"), 44330101));
    // Answering No must leave the vehicle's old code 7 in place. The same selection is then
    // repeated with Yes, so the answer alone makes the difference.
    presenter.OnMessage = [](const TMessageRequest&) { return mrNo; };
    picker.Select();
    vehicle.Post();
    EXPECT_EQ(vehicle.FieldByName(QStringLiteral("ABICODE"))->AsInteger(), 7);
    EXPECT_EQ(presenter.Messages.last().Text, QStringLiteral("Do you wish to select TALLIS, TRANSIT LWB 2.2"));
    presenter.OnMessage = [](const TMessageRequest&) { return mrYes; };
    picker.Select();
    vehicle.Post();
    EXPECT_EQ(vehicle.FieldByName(QStringLiteral("ABICODE"))->AsInteger(), 44330101);
}

TEST_F(FleetCatalogueTest, TheChangeRegistrationWindowRefusesAnEmptyOrUsedPlateAndOtherwiseSavesTheChange)
{
    // A booking that still shows the old plate is added, so the test can tell whether a change
    // reaches bookings as well as the vehicle.
    Exec(
        QStringLiteral("insert into \"BookVehicle\" (\"BKVeh\", \"BookingNo\", \"RegistrationNo\", CURRENT_REG_NO) "
                       "values ('bv-9', 'B9', 'DM24 ABC', 'DM24 ABC')"));
    TScriptedDialogPresenter presenter;
    TDialogPresenterScope scope(presenter);
    TdmVehicle dm;
    dm.GetVehicleRecs(QStringLiteral("DM24 ABC"));
    TfrmChangeRegistration form(&dm);
    // The new plate is still empty here, which gives the first message. The second attempt uses a
    // plate of another vehicle and gives the second.
    EXPECT_FALSE(form.ChangeRegistration());
    form.edtNewRegNo->setText(QStringLiteral("DM24 XYZ"));
    EXPECT_FALSE(form.ChangeRegistration());
    ASSERT_EQ(presenter.Messages.size(), 2);
    EXPECT_EQ(presenter.Messages[0].Text, QStringLiteral("Please fill in the New Registration No."));
    EXPECT_EQ(presenter.Messages[1].Text,
              QStringLiteral("Registration number DM24 XYZ already exsits you must either defleet or change the "
                             "registration number of the existing before continuing"));
    // The same window is used again after two refusals, so a refusal must leave it ready for
    // another attempt.
    form.edtNewRegNo->setText(QStringLiteral("NEW 1"));
    form.memNotes->setPlainText(QStringLiteral(" Private plate"));
    EXPECT_TRUE(form.ChangeRegistration());
    EXPECT_EQ(Rows(QStringLiteral("select CURRENT_REG_NO from \"BookVehicle\" where \"BKVeh\" = 'bv-9'")),
              QStringLiteral("NEW 1"));
    EXPECT_EQ(Rows(QStringLiteral("select CURRENT_REG_NO from \"Vehicle\" where \"Vehicle Stock Code\" = 'DEMO1'")),
              QStringLiteral("NEW 1"));
}

// The transfer the dialog asks for, recorded.
class TRecordedTransfer : public IVehicleTransfer
{
public:
    void CreateTransfer(const QString& AStockCode, const QString& ATargetSite, const QString& ATransferStatus,
                        bool AMoveBaseSite, const QString& ARegistrationNo, const QString& ADriver,
                        const QString& ABookingUser, int ATransferMinutes) override
    {
        // Keeps the values in parameter order and turns the flag into a word. The tests pass a
        // different value for each parameter, so two swapped ones show up in the joined text.
        Calls.append(QStringList{AStockCode, ATargetSite, ATransferStatus,
                                 AMoveBaseSite ? QStringLiteral("move") : QStringLiteral("stay"), ARegistrationNo,
                                 ADriver, ABookingUser, QString::number(ATransferMinutes)});
    }
    QList<QStringList> Calls;
};

TEST_F(FleetCatalogueTest, TheTransferDialogPresetsItsSitesAndPassesEachValueToItsOwnParameter)
{
    TGlobalCC::RegisterRightsModuleClass([](TGlobalCC* AOwner) { return new TNoUsersRightsModule(AOwner); });
    // The rights module class is registered globally, so it is taken back on leaving the test,
    // also after a failed assertion, and does not leak into later tests.
    const auto rights = qScopeGuard([] { TGlobalCC::RegisterRightsModuleClass(nullptr); });
    TGlobalCC cache(nullptr, &m_app->Client());
    cache.LoadLookupTables();
    TRecordedTransfer transfer;
    // The registered function returns the address of the local recorder. The registration is
    // declared after it and therefore goes first when the test ends.
    const TRegistration vehicleTransferRegistration =
        TUIManagerRegistry::Register<IVehicleTransfer>([&transfer] { return &transfer; });
    TScriptedDialogPresenter presenter;
    TDialogPresenterScope scope(presenter);
    struct Case
    {
        const char* Target;
        int Minutes;
        const char* ChooseSite; // chosen in the list before "&Transfer", or none
        const char* Outcome;    // the call made, or the refusal
    };
    // An empty target leaves the vehicle's own site selected, so transferring at once is refused
    // while choosing NTH works. A duration of 0 is passed on as 0 and not replaced by a default,
    // and the user name arrives in upper case.
    const Case cases[] = {
        {"", 45, nullptr, "Vehicle already at selected site."},
        {"", 45, "NTH", "DEMO1|NTH|CHECKED IN|move|DM24 ABC|Joe Driver|JBLOGGS|45"},
        {"NTH", 0, nullptr, "DEMO1|NTH|CHECKED IN|move|DM24 ABC|Joe Driver|JBLOGGS|0"},
    };
    for (const Case& c : cases) {
        transfer.Calls.clear();
        TfrmVehicleTransferDialog dialog;
        dialog.AuthorisedUserName = [] { return QStringLiteral("jbloggs"); };
        // Runs in place of the modal window while ShowTransfer waits, so the presets are checked
        // and the fields filled in at the moment a user would see them.
        presenter.OnForm = [&](TForm&) {
            EXPECT_EQ(dialog.lblFromSite->text(), QStringLiteral("HQ"));
            EXPECT_EQ(dialog.seTransferTime->value(), c.Minutes);
            if (c.ChooseSite)
                dialog.cbToSite->setCurrentIndex(dialog.cbToSite->findData(QString::fromLatin1(c.ChooseSite)));
            dialog.edtDriverName->setText(QStringLiteral("Joe Driver"));
            dialog.chkUpdateBaseSite->setChecked(true);
            try {
                dialog.Transfer();
            } catch (const Exception& e) {
                EXPECT_EQ(e.Message(), QString::fromLatin1(c.Outcome));
                // A refused transfer ends the window with cancel, after its text was compared with
                // the expected one.
                return mrCancel;
            }
            return mrOk;
        };
        dialog.ShowTransfer(QStringLiteral("DEMO1"), QStringLiteral("DM24 ABC"), QString::fromLatin1(c.Target),
                            c.Minutes, QStringLiteral("CHECKED IN"));
        // An expected outcome with a bar describes a recorded call; one without is a refusal, for
        // which no call may have been made. This also catches a transfer that went through when a
        // refusal was expected.
        if (QByteArray(c.Outcome).contains('|')) {
            ASSERT_EQ(transfer.Calls.size(), 1);
            EXPECT_EQ(transfer.Calls[0].join(u'|'), QString::fromLatin1(c.Outcome));
        } else {
            EXPECT_TRUE(transfer.Calls.isEmpty());
        }
    }
    // A vehicle at an archived or unknown site: "Unknown", and the minutes asked for (the default without).
    Exec(QStringLiteral("update \"Vehicle\" set \"Current Site\" = 'ZZ' where \"Vehicle Stock Code\" = 'DEMO1'"));
    TfrmVehicleTransferDialog dialog;
    // The pairs are the minutes asked for and the minutes shown: -1 stands for not given and shows
    // the default of 30, whereas 0 is a real value and stays.
    for (const auto& [asked, shown] : {std::pair{45, 45}, std::pair{-1, 30}, std::pair{0, 0}}) {
        // The name is captured by an explicit copy because C++17 does not let a lambda capture a
        // structured binding by default.
        presenter.OnForm = [&, shown = shown](TForm&) {
            EXPECT_EQ(dialog.lblFromSite->text(), QStringLiteral("Unknown"));
            EXPECT_EQ(dialog.seTransferTime->value(), shown);
            return mrCancel;
        };
        dialog.ShowTransfer(QStringLiteral("DEMO1"), QStringLiteral("DM24 ABC"), QString(), asked,
                            QStringLiteral("CHECKED IN"));
    }
    // With no site chosen there it goes nowhere.
    transfer.Calls.clear();
    // The dialog was closed with cancel and its vehicle is at an unknown site, so no site is
    // preset and the transfer has nowhere to go.
    try {
        dialog.Transfer();
        ADD_FAILURE() << "transferred to no site";
    } catch (const Exception& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Please select a site to transfer to."));
    }
    EXPECT_TRUE(transfer.Calls.isEmpty());
    // An unknown stock code must be reported before a window appears, so getting past the call
    // counts as a failure.
    try {
        dialog.ShowTransfer(QStringLiteral("NO SUCH"), QString(), QString(), 0, QString());
        ADD_FAILURE() << "shown";
    } catch (const Exception& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Vehicle \"NO SUCH\" not found."));
    }
}

TEST_F(FleetCatalogueTest, GroupsArePublishedToTheBrokerNetworkOnlyWithACodeAndOnlyCheckedWhileItIsSetUp)
{
    std::unique_ptr<TVehicleGroup> group(TVehicleGroupManager::GetInstance()->NewVehicleGroup());
    // One frame and one group object serve the whole table, and binding them again for each case
    // has to pick up the reloaded groups.
    TframeVehicleGroups frame;
    struct Case
    {
        int Status;
        bool SetupMode;
        const char* Update; // applied to the seeded groups (A and C published with codes)
        QString Message;    // empty: OK
    };
    const QString none = QStringLiteral("At least one group must be supplied to KTN.");
    const QString noCode = QStringLiteral("If a group is suppled to KTN, it must have an Acriss Code.");
    // The updates build on one another: after the first four no group is published, the fifth
    // publishes A, which has a code, and LWB, which has none, and the sixth passes because LWB
    // then gets its code. Status 3 and 6 are the ends of the checked range, 2 and 7 lie just
    // outside, and set-up mode brings the check back for 2.
    const Case cases[] = {
        {4, false, "update \"Group\" set PUBLISH_TO_KTN = 0", none},
        {2, false, "update \"Group\" set PUBLISH_TO_KTN = 0", QString()},
        {2, true, "update \"Group\" set PUBLISH_TO_KTN = 0", none},
        {7, false, "update \"Group\" set PUBLISH_TO_KTN = 0", QString()},
        // A published group without a code fails even beside one that is fine.
        {3, false, "update \"Group\" set PUBLISH_TO_KTN = -1 where \"Group\" in ('A', 'LWB')", noCode},
        {6, false, "update \"Group\" set ACRISS_GROUP_PKEY = 'MBMR' where \"Group\" = 'LWB'", QString()},
    };
    for (const Case& c : cases) {
        Exec(QString::fromLatin1(c.Update));
        QuorvelConfigManager()->KTNSettingsConfigGroup()->SetKTNStatus(quint8(c.Status));
        // The update went straight to the table, so the groups are loaded again before the frame
        // looks at them.
        group->LoadAllVehicleGroups(true);
        frame.Init(group.get(), nullptr, nullptr);
        frame.SetKTNSetupMode(c.SetupMode);
        TValidationResult result;
        frame.Validate(result);
        // A case without a message expects a positive result, so the flag and the text are held to
        // agree.
        EXPECT_EQ(result.Ok, c.Message.isEmpty()) << c.Status << " " << c.Update;
        EXPECT_EQ(result.Message, c.Message) << c.Status << " " << c.Update;
    }
}

} // namespace

#include "ClientCommon/UdmSecurity.h"
#include "SecurityCacheScope.h"
#include "Source/vehicles/UfrmAcrissCodes.h"

namespace {

// Opening the codes window checks its set-up item for the logged-on user before anything is
// shown: the administrator's role holds it, the branch role does not.
TEST_F(FleetCatalogueTest, TheAcrissCodesWindowOpensOnlyForAHolderOfItsSetupItem)
{
    // Provides the security data the window's permission check reads; the user is then swapped for
    // each role.
    const TSecurityCacheScope cache(&m_app->Client(), QStringLiteral("HQ"));
    TdmSecurity* security = cache.Security();
    ASSERT_NE(security, nullptr);
    TScriptedDialogPresenter presenter;
    TDialogPresenterScope scope(presenter);
    QStringList shown;
    // Records the name of a window that tries to open and closes it at once with cancel, so an
    // empty list proves that nothing was shown.
    presenter.OnForm = [&shown](TForm& AForm) {
        shown.append(AForm.objectName());
        return mrCancel;
    };
    presenter.OnMessage = [](const TMessageRequest&) { return mrOk; };
    const struct
    {
        const char* Role;
        const char* Shown;
        const char* Refusal;
    } cases[] = {
        {"ROLE-ADMIN", "frmAcrissCodes", ""},
        {"ROLE-BRANCH", "", "You do not have permission!"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Role);
        TIntf<IUser> user(new TAuthenticatedUser());
        user->SetId(QStringLiteral("U-") + QLatin1String(c.Role));
        user->SetUserName(QStringLiteral("user of ") + QLatin1String(c.Role));
        user->SetRoleId(QString::fromLatin1(c.Role));
        // Execute works with the logged-on user, so the role under test has to be in place before
        // the call.
        security->SetLoggedInUser(user);
        // Cleared for each role, or the window opened by the administrator would still be listed
        // for the branch user.
        shown.clear();
        QString refusal;
        try {
            TfrmAcrissCodes::Execute();
        } catch (const Exception& e) {
            refusal = e.Message();
        }
        // Both texts are compared for both roles: the administrator gets the window and no
        // refusal, the branch user the refusal and no window.
        EXPECT_EQ(refusal, QString::fromLatin1(c.Refusal));
        EXPECT_EQ(shown.join(u','), QString::fromLatin1(c.Shown));
    }
}

} // namespace
