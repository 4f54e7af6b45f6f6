/*
 * Runs a vehicle's check-in sheet against a test booking database. A test changes rows by SQL,
 * loads the booking afresh, builds a sheet item from the booking's vehicle query and reads or
 * edits the item's in-memory table. In that table the record with check_type 0 holds the values
 * from before the hire and check_type 1 those from after it. SaveValues carries edits back to the
 * vehicle row and the attribute table, so tests check both the sheet and what was stored. The
 * order matters: SQL and settings first, then the load, then the item. The last test puts the same
 * item behind a frame and checks its grids.
 */
#include "BookingScreensFixture.h"

#include "Common/qmConfigManager.h"
#include "Common/uQVExceptions.h"
#include "Common/uQuorvelConfigManager.h"
#include "Common/uQuorvelConfigRepositoryNames.h"
#include "Source/booking-screens/fraCheckIn.h"
#include "Source/booking-screens/uCheckInItem.h"
#include "memtable/Field.h"
#include "memtable/kbmMemTable.h"
#include "middleware/mwClientQuery.h"
#include "ui/PropertyGrid.h"

#include <QCoreApplication>
#include <QLayout>
#include <QPointer>

namespace {

// Starts each test from a returned booking whose two inspections differ in mileage, fuel and
// radio, so that a mix-up of the two records shows in the values.
class CheckInItemTest : public BookingScreensTest
{
protected:
    void SetUp() override
    {
        // Must come first: the statements below are updates, which need rows to be there already
        // and would change nothing, without failing, if there were none.
        BookingScreensTest::SetUp();
        // RETURNED counts as after the hire, which is why the sheets in these tests have two
        // records. There is no where clause, so it applies to every booking row.
        Exec(QStringLiteral("update \"Booking\" set \"Status\" = 'RETURNED'"));
        // Yes and no are stored as -1 and 0, so the radio went out with the vehicle and did not
        // come back. The mileages are 346 apart.
        Exec(
            QStringLiteral("update \"BookVehicle\" set \"Status\" = 'RETURNED', \"PR Current Mileage\" = 12000, \"CI "
                           "Mileage\" = 12346, "
                           "\"PR Fuel Level\" = 'Full', ci_fuel_level = '3/4', \"PR Radio\" = -1, \"CI Radio\" = 0"));
    }
    // Writes the setting itself, with 0 for miles and 1 for kilometres. PopulateData and
    // SaveValues both refuse a value outside these two, so the unit matters when a sheet is filled
    // and again when it is saved.
    static void SetUnit(int AUnit)
    {
        QuorvelConfigManager()
            ->FindRepository(QuorvelDBSettings())
            ->WriteInteger(QStringLiteral("MEASUREMENT_MILEAGE_UNIT"), nullptr, AUnit);
    }
    // The steps depend on each other: the query is put on the vehicle first because the next calls
    // read its current row, and the fields must exist before PopulateData can fill them. With
    // APreRentalOnly the sheet gets a single record instead of two.
    std::unique_ptr<TCheckInItem> Item(TCSBOOKING* ABooking, bool APreRentalOnly = false)
    {
        ABooking->GotoFirstBookVehicle();
        auto item = TCheckInManager::GetInstance()->CreateCheckInItem(ABooking, QStringLiteral("DM24 ABC"));
        item->CreateFields(ABooking->qryBookVehicle());
        item->PopulateData(ABooking->qryBookVehicle(), APreRentalOnly);
        return item;
    }
    // Moves the table to the wanted record and returns its field. The field speaks for whichever
    // record is current, so a later Cell call for the other check type changes what an earlier
    // pointer reads. EXPECT is used because ASSERT cannot return from a function that has a
    // result.
    static TField* Cell(TCheckInItem* AItem, int ACheckType, const char* AField)
    {
        TkbmMemTable* data = AItem->GetDataSet();
        EXPECT_TRUE(data->Locate(QStringLiteral("check_type"), ACheckType));
        return data->FieldByName(QString::fromLatin1(AField));
    }
    // Cell moves the cursor before Edit, so the edit falls on the right record. An invalid
    // QVariant clears the field to null, which is a different input from an empty string; the
    // attribute test uses both.
    static void Set(TCheckInItem* AItem, int ACheckType, const char* AField, const QVariant& AValue)
    {
        TField* f = Cell(AItem, ACheckType, AField);
        AItem->GetDataSet()->Edit();
        AValue.isValid() ? f->SetValue(AValue) : f->Clear();
        AItem->GetDataSet()->Post();
    }
};

// Without a pre-rental inspection the equipment is checked on this sheet, so it needs the four
// fields and their category. Once PR_INSPECTION_ID is filled they must be gone, while the common
// fields stay.
TEST_F(CheckInItemTest, EquipmentIsCheckedOnTheSheetOnlyWithoutAPreRentalInspection)
{
    const struct
    {
        const char* Inspection;
        bool Equipment;
    } cases[] = {{"NULL", true}, {"'insp-1'", false}};
    for (const auto& c : cases) {
        // The case text goes into the statement as it stands, so it carries its own quotes: NULL
        // is the keyword, 'insp-1' a string.
        Exec(QStringLiteral("update \"BookVehicle\" set PR_INSPECTION_ID = %1").arg(QString::fromLatin1(c.Inspection)));
        auto dm = Loaded();
        auto item = Item(dm.get());
        for (const char* field : {"RADIO", "TOOLS", "OTHERS", "SPARE_WHEEL"})
            EXPECT_EQ(item->GetFieldList()->Find(QString::fromLatin1(field)) != nullptr, c.Equipment)
                << c.Inspection << field;
        // The category goes with its fields. IndexOf gives a negative result when it is absent.
        EXPECT_EQ(item->GetCategories().IndexOf(QStringLiteral("Inspectable")) >= 0, c.Equipment) << c.Inspection;
        // The fields every sheet has, and the two records after the hire.
        for (const char* field : {"CONDITION", "FUEL_LEVEL", "DAMAGE_AND_CONDITION", "INSPECTION_ID", "Miles", "KMs"})
            EXPECT_NE(item->GetFieldList()->Find(QString::fromLatin1(field)), nullptr) << field;
        // This field depends on the vehicle's secondary fuel type and not on the inspection, so it
        // is missing in both cases.
        EXPECT_EQ(item->GetFieldList()->Find(QStringLiteral("SECONDARY_FUEL_LEVEL")), nullptr);
        EXPECT_EQ(item->GetDataSet()->RecordCount(), 2);
        EXPECT_EQ(Cell(item.get(), 0, "fuel_level")->AsString(), QStringLiteral("Full"));
        EXPECT_EQ(Cell(item.get(), 1, "fuel_level")->AsString(), QStringLiteral("3/4"));
    }
}

// Going through whole miles loses a kilometre: 12346 km is about 7671.45 miles, and 7671 miles
// convert back to 12345 km. The expected distance is in the unit of the case, so 12346 - 12000
// gives 346 km and 12446 - 12000 gives 446 miles.
TEST_F(CheckInItemTest, TheOdometerGoesBackInTheUnitItWasReadIn)
{
    // Kilometre readings are written back as typed, not rounded through miles (12346 km
    // once came back as 12345), and the distance is counted in kilometres from them.
    const struct
    {
        int Unit;
        int TypedCheckIn;
        int StoredCheckIn;
        int StoredPreRental;
        int Driven;
    } cases[] = {{0, 12446, 12446, 12000, 446}, {1, 12346, 12346, 12000, 346}, {1, 12445, 12445, 12000, 445}};
    for (const auto& c : cases) {
        // Set before the sheet is filled, because filling it already depends on the unit.
        SetUnit(c.Unit);
        auto dm = Loaded();
        auto item = Item(dm.get());
        Set(item.get(), 1, c.Unit == 1 ? "kms" : "miles", c.TypedCheckIn);
        item->SaveValues();
        // Puts the query back on the vehicle's row, so the reads below do not depend on where
        // saving left the cursor.
        dm->GotoFirstBookVehicle();
        EXPECT_EQ(dm->qryBookVehicle()->FieldByName(QStringLiteral("CI Mileage"))->AsInteger(), c.StoredCheckIn)
            << c.Unit << " " << c.TypedCheckIn;
        // The save must leave the pre-rental reading alone, although it sits in the same row as
        // the one typed.
        EXPECT_EQ(dm->qryBookVehicle()->FieldByName(QStringLiteral("PR Current Mileage"))->AsInteger(),
                  c.StoredPreRental)
            << c.Unit;
        EXPECT_EQ(item->GetMilesDriven(), c.Driven) << c.Unit << " " << c.TypedCheckIn;
    }
}

// A unit other than miles or kilometres refuses the write-back, naming the setting, and
// nothing of the sheet is written.
TEST_F(CheckInItemTest, AnUnknownMileageUnitRefusesTheCheckInAndWritesNothing)
{
    // The two values lie just outside the valid pair 0 and 1, one on each side.
    for (const int unit : {2, -1}) {
        // The sheet is filled under a valid unit and the setting is spoilt afterwards. Otherwise
        // PopulateData would refuse first and SaveValues would not be reached.
        SetUnit(0);
        auto dm = Loaded();
        auto item = Item(dm.get());
        Set(item.get(), 1, "miles", 12400);
        SetUnit(unit);
        // Opened under that unit, the sheet is refused before its window shows.
        {
            // A second booking is used, so the refused sheet leaves the edited one alone.
            auto other = Loaded();
            other->GotoFirstBookVehicle();
            auto refused = TCheckInManager::GetInstance()->CreateCheckInItem(other.get(), QStringLiteral("DM24 ABC"));
            refused->CreateFields(other->qryBookVehicle());
            EXPECT_THROW(refused->PopulateData(other->qryBookVehicle(), false), EQVException) << unit;
        }
        // An edit that has nothing to do with mileage. It must be held back as well, which shows
        // that the unit is checked before the first value is written.
        Set(item.get(), 1, "fuel_level", QStringLiteral("1/4"));
        QString refusal;
        // Caught by hand to get at the text. If nothing is thrown the text stays empty and the
        // check below fails too.
        try {
            item->SaveValues();
        } catch (const Exception& e) {
            refusal = e.Message();
        }
        EXPECT_TRUE(refusal.contains(QStringLiteral("MEASUREMENT_MILEAGE_UNIT")))
            << unit << " " << refusal.toStdString();
        dm->GotoFirstBookVehicle();
        // Still the readings from SetUp: neither the typed 12400 nor the 1/4 has reached the row.
        EXPECT_EQ(dm->qryBookVehicle()->FieldByName(QStringLiteral("CI Mileage"))->AsInteger(), 12346) << unit;
        EXPECT_EQ(dm->qryBookVehicle()->FieldByName(QStringLiteral("ci_fuel_level"))->AsString(), QStringLiteral("3/4"))
            << unit;
    }
    // Leaves a valid unit behind, since no sheet can be filled under the last one tried.
    SetUnit(0);
}

// A mile is 1.609344 km, so 12100 miles make 19473.06 and show as 19473. The other way, 19473 km
// are 12099.96 miles: the cell rounds them to 12100, but the distance cuts them to 12099 and gives
// 99. The distance therefore cannot be taken from the miles cell, which would give 100.
TEST_F(CheckInItemTest, MilesAndKilometresMoveTogetherAndTheDistanceIsNeverNegative)
{
    SetUnit(0);
    const struct
    {
        const char* Field;
        QVariant Value;
        int Miles;
        int Kms;
        int Driven;
    } cases[] = {
        {"miles", 12100, 12100, 19473, 100},
        {"miles", 11900, 11900, 19151, 0}, // below the pre-rental reading
        {"kms", 19473, 12100, 19473, 99},  // 12099.9 miles, truncated, for the distance
    };
    for (const auto& c : cases) {
        auto dm = Loaded();
        auto item = Item(dm.get());
        int calls = 0;
        // Attached after the sheet has been filled, so the count covers the edit alone.
        item->OnChange = [&calls] { ++calls; };
        Set(item.get(), 1, c.Field, c.Value);
        EXPECT_EQ(Cell(item.get(), 1, "miles")->AsInteger(), c.Miles)
            << c.Field << " " << c.Value.toString().toStdString();
        EXPECT_EQ(Cell(item.get(), 1, "kms")->AsInteger(), c.Kms) << c.Field << " " << c.Value.toString().toStdString();
        EXPECT_EQ(item->MilesDriven(), c.Driven) << c.Field << " " << c.Value.toString().toStdString();
        // One edit changes two cells, yet the listener hears of it once. The update of the linked
        // cell must not announce itself again.
        EXPECT_EQ(calls, 1) << c.Field;
    }
    // Before the hire ends there is only the pre-rental record, and no distance.
    Exec(QStringLiteral("update \"Booking\" set \"Status\" = 'ON HIRE'"));
    auto dm = Loaded();
    // The single-record form is requested by the caller, who has to pass true while the hire
    // lasts.
    auto item = Item(dm.get(), true);
    EXPECT_EQ(item->GetDataSet()->RecordCount(), 1);
    EXPECT_EQ(item->GetMilesDriven(), 0);
}

// A definition key is a prefix, PR or CI, and a rest. The rest, with blanks and punctuation
// dropped, names the field, so both "PRWASH / VALET?" and "CIWASH / VALET?" lead to WASHVALET. The
// two definitions of a pair become the first and second check of that one field.
TEST_F(CheckInItemTest, AttributePairsShareOneFieldAndOnlyFilledValuesAreStored)
{
    for (const auto& [key, name] :
         {std::pair{"PRTREAD", "Tread"}, std::pair{"CITREAD", "Tread"}, std::pair{"PRWASH / VALET?", "Wash"},
          std::pair{"CIWASH / VALET?", "Wash"}, std::pair{"XXKEYS", "Keys"}})
        Exec(QStringLiteral("insert into ATTRIBUTE_DEFINITION (ATTRIBUTE_DEFINITION_ID, ATTRIBUTE_NAME, "
                            "ATTRIBUTE_DATA_TYPE, ATTRIBUTE_GROUP, "
                            "MANDATORY, ENTITY_TYPE) values ('%1', '%2', 1, 0, 0, 'BOOK_VEHICLE')")
                 .arg(QString::fromLatin1(key), QString::fromLatin1(name)));
    // Values exist on the PR side only, so the check-in cell starts as null and no CITREAD row is
    // there before the first save. V1 is the key of the vehicle row.
    for (const auto& [id, key, value] : {std::tuple{"a1", "PRTREAD", "Good"},
                                         std::tuple{"a2", "PRWASH / VALET?", "Yes"}, std::tuple{"a3", "XXKEYS", "2"}})
        Exec(QStringLiteral("insert into ATTRIBUTE_VALUES (ATTRIBUTE_VALUE_ID, ATTRIBUTE_DEFINITION_ID, ENTITY_ID, "
                            "ENTITY_TYPE, ATTRIBUTE_VALUE) "
                            "values ('%1', '%2', 'V1', 'BOOK_VEHICLE', '%3')")
                 .arg(QString::fromLatin1(id), QString::fromLatin1(key), QString::fromLatin1(value)));
    auto dm = Loaded();
    auto item = Item(dm.get());
    const TDisplayDataVehicleCheck* tyres = item->GetFieldList()->Find(QStringLiteral("TREAD"));
    // Stops the test here if the field is missing, because the next lines dereference the pointer.
    ASSERT_NE(tyres, nullptr);
    EXPECT_EQ(tyres->CategoryID, QStringLiteral("Misc"));
    EXPECT_EQ(tyres->FirstCheckFieldName, QStringLiteral("PRTREAD"));
    EXPECT_EQ(tyres->SecondCheckFieldName, QStringLiteral("CITREAD"));
    EXPECT_NE(item->GetFieldList()->Find(QStringLiteral("WASHVALET")), nullptr);
    // A key with neither prefix makes no field.
    EXPECT_EQ(item->GetFieldList()->Find(QStringLiteral("KEYS")), nullptr);
    EXPECT_EQ(Cell(item.get(), 0, "tread")->AsString(), QStringLiteral("Good"));
    EXPECT_TRUE(Cell(item.get(), 1, "tread")->IsNull());

    // The order matters, since all three cases save the same sheet. Null and the empty string come
    // while no row exists and must not create one; "Worn" then creates it.
    const struct
    {
        QVariant CheckInTyres;
        QString Stored;
    } cases[] = {{QVariant(), QStringLiteral("0")},
                 {QStringLiteral(""), QStringLiteral("0")},
                 {QStringLiteral("Worn"), QStringLiteral("1")}};
    for (const auto& c : cases) {
        Set(item.get(), 1, "tread", c.CheckInTyres);
        item->SaveValues();
        EXPECT_EQ(
            Value(QStringLiteral("select count(*) from ATTRIBUTE_VALUES where ATTRIBUTE_DEFINITION_ID = 'CITREAD'")),
            c.Stored)
            << c.CheckInTyres.toString().toStdString();
    }
    // Checks the keys of the new row as well as its value. With a wrong entity the value would be
    // stored but belong to nothing that is loaded here.
    EXPECT_EQ(Value(QStringLiteral("select ATTRIBUTE_VALUE from ATTRIBUTE_VALUES where ATTRIBUTE_DEFINITION_ID = "
                                   "'CITREAD' and ENTITY_ID = 'V1' "
                                   "and ENTITY_TYPE = 'BOOK_VEHICLE'")),
              QStringLiteral("Worn"));
    // This value was loaded from row a1, so the save must change that row. It is looked up by its
    // id for that reason.
    Set(item.get(), 0, "tread", QStringLiteral("Fair"));
    item->SaveValues();
    EXPECT_EQ(Value(QStringLiteral("select ATTRIBUTE_VALUE from ATTRIBUTE_VALUES where ATTRIBUTE_VALUE_ID = 'a1'")),
              QStringLiteral("Fair"));
}

// The field exists when the vehicle has a secondary fuel type, and it takes that type as its
// display name.
TEST_F(CheckInItemTest, AVehicleWithASecondaryFuelHasItsLevelOnTheSheet)
{
    const struct
    {
        const char* FuelType;
        bool Field;
    } cases[] = {{"NULL", false}, {"'LPG'", true}};
    for (const auto& c : cases) {
        Exec(QStringLiteral("update \"Vehicle\" set SECONDARY_FUEL_TYPE = %1 where \"Registration No\" = 'DM24 ABC'")
                 .arg(QString::fromLatin1(c.FuelType)));
        // Empties the check-in level, so the 1/4 read at the end can have come from the save
        // alone.
        Exec(QStringLiteral(
            "update \"BookVehicle\" set PR_SECONDARY_FUEL_LEVEL = '1/2', CI_SECONDARY_FUEL_LEVEL = NULL"));
        auto dm = Loaded();
        auto item = Item(dm.get());
        const TDisplayDataVehicleCheck* level = item->GetFieldList()->Find(QStringLiteral("SECONDARY_FUEL_LEVEL"));
        ASSERT_EQ(level != nullptr, c.Field) << c.FuelType;
        // The case without a secondary fuel ends here, as there is no level to edit.
        if (!level)
            continue;
        EXPECT_EQ(level->DisplayName, QStringLiteral("LPG"));
        EXPECT_EQ(Cell(item.get(), 0, "secondary_fuel_level")->AsString(), QStringLiteral("1/2"));
        Set(item.get(), 1, "secondary_fuel_level", QStringLiteral("1/4"));
        item->SaveValues();
        dm->GotoFirstBookVehicle();
        EXPECT_EQ(dm->qryBookVehicle()->FieldByName(QStringLiteral("CI_SECONDARY_FUEL_LEVEL"))->AsString(),
                  QStringLiteral("1/4"));
    }
}

// RefusalOf gives the message of the exception, or an empty string when nothing is thrown, so the
// first check says that the sheet from SetUp is complete.
TEST_F(CheckInItemTest, ValidationNamesTheEmptyMandatoryFieldsOfTheCheckInRecord)
{
    auto dm = Loaded();
    auto item = Item(dm.get());
    EXPECT_EQ(RefusalOf([&] { item->Validate(); }), QString());
    // Empties check-in columns only; the pre-rental values stay filled. One missing mileage
    // empties both the miles and the kilometres cell, which is why it is named twice in the
    // message.
    Exec(QStringLiteral("update \"BookVehicle\" set ci_fuel_level = NULL, \"CI Mileage\" = NULL"));
    // The rows were changed behind the loaded booking, so the booking and the sheet are both built
    // again.
    dm = Loaded();
    item = Item(dm.get());
    EXPECT_EQ(
        RefusalOf([&] { item->Validate(); }),
        QStringLiteral("Please make sure you have filled in the following: \r\n\r\nFuel Level\r\nMILES\r\nKMS\r\n"));
}

// The cases fix which style wins. Radio and fuel both differ between the records, but the fuel
// cell shows mandatory, so that beats differing. In a checked-in booking both show read-only, so
// that beats the other two.
TEST_F(CheckInItemTest, TheFrameShowsTheRecordsSideBySideAndMarksWhatDiffers)
{
    const struct
    {
        const char* Status;
        bool AllowPreRental;
        TframeDisplayDBData::TCellStyle PreRental, CheckInRadio, CheckInFuel;
    } cases[] = {
        // The fuel level is required: an editable cell of it is marked mandatory.
        {"RETURNED", false, TframeDisplayDBData::csReadOnly, TframeDisplayDBData::csDiffering,
         TframeDisplayDBData::csMandatory},
        {"RETURNED", true, TframeDisplayDBData::csMandatory, TframeDisplayDBData::csDiffering,
         TframeDisplayDBData::csMandatory},
        {"CHECKED IN", false, TframeDisplayDBData::csReadOnly, TframeDisplayDBData::csReadOnly,
         TframeDisplayDBData::csReadOnly},
    };
    for (const auto& c : cases) {
        Exec(QStringLiteral("update \"Booking\" set \"Status\" = '%1'").arg(QString::fromLatin1(c.Status)));
        // Set before Setup, because ReadOnlyRecordForSetting turns this setting into the record to
        // lock.
        SetBool("BOOKING_ALLOW_EDITING_OF_PRE_RENTAL_CHECK", c.AllowPreRental);
        auto dm = Loaded();
        auto item = Item(dm.get());
        TframeCheckIn frame;
        frame.Setup(dm.get(), item.get(), TframeCheckIn::ReadOnlyRecordForSetting(), 0);
        ASSERT_EQ(frame.RecordCount(), 2);
        EXPECT_EQ(frame.CellStyle(0, QStringLiteral("FUEL_LEVEL")), c.PreRental) << c.Status;
        EXPECT_EQ(frame.CellStyle(1, QStringLiteral("RADIO")), c.CheckInRadio) << c.Status;
        EXPECT_EQ(frame.CellStyle(1, QStringLiteral("FUEL_LEVEL")), c.CheckInFuel) << c.Status;
        EXPECT_EQ(frame.RecordGrid(0)->Row(QStringLiteral("FUEL_LEVEL"))->ReadOnly(), !c.AllowPreRental) << c.Status;
        EXPECT_EQ(frame.RecordGrid(1)->Row(QStringLiteral("FUEL_LEVEL"))->Value().toString(), QStringLiteral("3/4"));
        // The hidden check type makes no row; the shown one is read-only.
        EXPECT_EQ(frame.RecordGrid(1)->Row(QStringLiteral("CHECK_TYPE")), nullptr);
        EXPECT_TRUE(frame.RecordGrid(1)->Row(QStringLiteral("CHECK_TYPE_STR"))->ReadOnly());
    }
    // An edit of a cell reaches the record; "View" without an inspection says so.
    Exec(QStringLiteral("update \"Booking\" set \"Status\" = 'RETURNED'"));
    auto dm = Loaded();
    auto item = Item(dm.get());
    TframeCheckIn frame;
    frame.Setup(dm.get(), item.get(), 0, 0);
    // A QPointer becomes null when its object is destroyed, so the test can ask whether the old
    // grid still exists without touching freed memory.
    QPointer<TPropertyGrid> edited = frame.RecordGrid(1);
    frame.SetCellValue(1, QStringLiteral("Miles"), 12100);
    EXPECT_EQ(Cell(item.get(), 1, "kms")->AsInteger(), 19473);
    // Asks the frame for the grid again: the edit replaced it, and the pointer taken above still
    // refers to the old one.
    EXPECT_EQ(frame.RecordGrid(1)->Row(QStringLiteral("KMs"))->Value().toInt(), 19473);
    // The grid whose cell was edited outlives the edit and goes after it; no empty column stays.
    EXPECT_FALSE(edited.isNull());
    // Deferred deletions wait for an event loop, and none runs here, so they are delivered by
    // hand.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(edited.isNull());
    // One layout item for each of the two records; a leftover from the replaced grid would make it
    // three.
    EXPECT_EQ(frame.layout()->count(), 2);
    // Sends the signal of the row's button directly, in place of a mouse click.
    emit frame.RecordGrid(1)->ButtonClicked(frame.RecordGrid(1)->Row(QStringLiteral("INSPECTION_ID")));
    EXPECT_EQ(LastMessage(), QStringLiteral("There is no inspection to view"));
}

} // namespace
