/*
 * Tests display-data sheets from the parts up: category order, mandatory checks, the editor for a
 * type code and the multi-select bits, then the frame on top of them. Two small sheet classes
 * build a table with one record in memory and describe its fields. The frame tests look both at
 * what the grid shows and at what the table holds after an edit. An edit rebuilds the grid, so
 * rows are fetched again by name afterwards.
 */
#include "Source/vehicleops/fraDisplayDBData.h"
#include "Source/vehicleops/uDisplayDBData.h"
#include "Source/vehicleops/uFieldTypeControlIdentifier.h"
#include "memtable/Field.h"
#include "memtable/kbmMemTable.h"
#include "ui/PropertyGrid.h"
#include "vcl/DateTime.h"

#include <gtest/gtest.h>

namespace {

// Three categories share order 30 to test the tie. Sorted with regard to case, "alpha" would land
// after "Equipment", because lower-case letters follow upper-case ones; the expected order puts it
// before "Body".
TEST(DisplayDataCategoryTest, HigherOrdersComeFirstAndEqualOrdersByNameIgnoringCase)
{
    TDisplayDataCategoryList categories;
    // The input is neither in the expected order nor in its reverse, so a sort that does nothing
    // fails.
    for (const auto& [name, order] : {std::pair{"General", 10}, std::pair{"Distance", 20}, std::pair{"misc", 100},
                                      std::pair{"Equipment", 30}, std::pair{"Body", 30}, std::pair{"alpha", 30}})
        categories.append({QString::fromLatin1(name), QString::fromLatin1(name), order});
    categories.Sort();
    QStringList shown;
    for (const TDisplayDataCategory& c : categories)
        shown << c.DisplayName;
    EXPECT_EQ(shown, (QStringList{QStringLiteral("misc"), QStringLiteral("alpha"), QStringLiteral("Body"),
                                  QStringLiteral("Equipment"), QStringLiteral("Distance"), QStringLiteral("General")}));
}

// Validate reports by exception, with one caption per line for the fields that are missing. The
// text NULL counts as empty in whatever case it is written.
TEST(DisplayDataListTest, ValidationNamesEveryEmptyMandatoryFieldInListOrderAndNullIsEmpty)
{
    struct TCase
    {
        const char* Name;
        const char* Condition;
        const char* Fuel;
        const char* Notes; // not mandatory
        const char* Missing; // "" when valid
    };
    const TCase cases[] = {
        {"all filled", "Clean", "Full", "", ""},
        {"the text NULL is empty", "NULL", "Full", "x", "Condition\r\n"},
        {"null in any case", "Clean", "nUlL", "", "Fuel Level\r\n"},
        {"two empty, in list order", "", "", "x", "Condition\r\nFuel Level\r\n"},
    };
    for (const TCase& c : cases) {
        TDisplayDataList list;
        const auto add = [&list](const char* AName, const char* ACaption, bool AMandatory, const char* AValue) {
            auto field = std::make_unique<TDisplayData>();
            field->FieldName = QString::fromLatin1(AName);
            field->DisplayName = QString::fromLatin1(ACaption);
            field->Mandatory = AMandatory;
            field->SetFieldValue(QString::fromLatin1(AValue));
            list.AddField(std::move(field));
        };
        // The optional field stands between the two mandatory ones. Its empty value in the first
        // case must raise no complaint, and the last case shows that the captions follow list
        // order.
        add("CONDITION", "Condition", true, c.Condition);
        add("NOTES", "Notes", false, c.Notes);
        add("FUEL_LEVEL", "Fuel Level", true, c.Fuel);
        // Stays empty when nothing is thrown, which is what a valid case expects.
        QString message;
        try {
            list.Validate();
        } catch (const EDisplayDataList& e) {
            message = e.Message();
        }
        // An empty Missing starts with the terminating zero, so the test on its first character
        // picks the empty message.
        EXPECT_EQ(message, *c.Missing ? QStringLiteral("Please make sure you have filled in the following: \r\n\r\n")
                                            + QString::fromLatin1(c.Missing)
                                      : QString())
            << c.Name;
        // Index 2 is the third field added, FUEL_LEVEL.
        EXPECT_EQ(list.Find(QStringLiteral("fuel_level")), list.GetItem(2)) << "found ignoring case";
        // One past the last index gives a null pointer and not an error.
        EXPECT_EQ(list.GetItem(3), nullptr);
    }
}

// Several codes can share an editor, such as 9 and 11 for dates. Codes without an editor of their
// own fall back to text, and the memo codes are the ones here with a row height.
TEST(FieldTypeControlIdentifierTest, EachCodeHasItsEditor)
{
    const struct
    {
        int Code;
        TFieldEditorKind Editor;
        int RowHeight;
    } cases[] = {{2, fekSpin, 0},       {3, fekSpin, 0},   {5, fekCheckBox, 0}, {6, fekSpinFloat, 0},
                 {7, fekCurrency, 0},   {9, fekDate, 0},   {11, fekDate, 0},    {10, fekTime, 0},
                 {15, fekMemo, 75},     {24, fekMemo, 75}, {27, fekCheckCombo, 0}, {0, fekText, 0},
                 {1, fekText, 0},       {4, fekText, 0},   {8, fekText, 0},     {12, fekText, 0},
                 {25, fekText, 0},      {38, fekText, 0},  {41, fekText, 0}};
    for (const auto& c : cases) {
        EXPECT_EQ(TFieldTypeControlIdentifier::EditorFor(c.Code), c.Editor) << c.Code;
        EXPECT_EQ(TFieldTypeControlIdentifier::RowHeightFor(c.Code), c.RowHeight) << c.Code;
    }
}

// The first item is worth 1, the second 2 and the third 4, so "Tools;Jack" is 2 + 4 = 6. The order
// of the names does not matter, but the spelling does: "Tools; Jack" gives 2 because of the space
// before Jack, and "jack" gives 0 because of its case.
TEST(FieldTypeControlIdentifierTest, AMultiSelectValueIsABitSetOfTheItemsItNames)
{
    const QStringList items{QStringLiteral("Radio"), QStringLiteral("Tools"), QStringLiteral("Jack")};
    const struct
    {
        const char* Value;
        qint64 Bits;
    } cases[] = {{"Tools;Jack", 6}, {"Radio", 1}, {"", 0}, {"Tools; Jack", 2}, {"Jack;Radio;Tools", 7}, {"jack", 0}};
    for (const auto& c : cases)
        EXPECT_EQ(TFieldTypeControlIdentifier::MultiSelectBits(items, QString::fromLatin1(c.Value)), c.Bits) << c.Value;
    // Only the case of the two words is folded; other text comes back unchanged, which RefreshGrid
    // relies on to leave it in the table.
    EXPECT_EQ(TFieldTypeControlIdentifier::BooleanText(QStringLiteral("TRUE")), QStringLiteral("true"));
    EXPECT_EQ(TFieldTypeControlIdentifier::BooleanText(QStringLiteral("False")), QStringLiteral("false"));
    EXPECT_EQ(TFieldTypeControlIdentifier::BooleanText(QStringLiteral("yes")), QStringLiteral("yes"));
}

// A sheet of one record: a header field of "NONE", a text boolean and a note.
class TSheet : public TDisplayDBData
{
public:
    // The columns are declared first, then the table is opened, and only then is the record added,
    // with its values in column order.
    TSheet()
    {
        AddDataField(ddkText, QStringLiteral("RADIO"), 10, false, QStringLiteral("Radio"));
        AddDataField(ddkText, QStringLiteral("NOTES"), 50, false, QStringLiteral("Notes"));
        AddDataField(ddkText, QStringLiteral("HEADER"), 30, false, QStringLiteral("Check Type"));
        OpenDataSet();
        GetDataSet()->AppendRecord({QStringLiteral("TRUE"), QStringLiteral("n"), QStringLiteral("Pre Rental")});
        // No category is added for "NONE", as the frame places those fields itself.
        AddCategory(QStringLiteral("Equipment"), QString(), -1);
        // The descriptions use lower-case names for upper-case columns, so these tests also depend
        // on field lookup ignoring case.
        const auto describe = [this](const char* AName, const char* ACategory, int AType) {
            TDisplayDataVehicleCheck* field = GetFieldList()->Add();
            field->FieldName = QString::fromLatin1(AName);
            field->DisplayName = QString::fromLatin1(AName);
            field->CategoryID = QString::fromLatin1(ACategory);
            field->DataType = AType;
        };
        // The column is text but is described as a boolean, which leads to the branch that
        // rewrites "TRUE" when the grid is built.
        describe("radio", "Equipment", ddkBoolean);
        describe("notes", "Equipment", ddkText);
        // Described last on purpose of the check below: its place at the top of the grid can come
        // only from its "NONE" category.
        describe("header", "NONE", ddkText);
    }
};

// Follows one boolean kept as text through display, rewriting and two edits, and checks how the
// header row is placed and painted.
TEST(DisplayDataFrameTest, TheHeaderRowIsFirstInBoldAndABooleanTextIsTickedAndStoredInLowerCase)
{
    TSheet sheet;
    TframeDisplayDBData frame;
    // With -1 no record column is locked.
    frame.SetDisplayData(&sheet, -1, 0);
    TPropertyGrid* grid = frame.RecordGrid(0);
    ASSERT_TRUE(grid);
    const QList<TPropertyRow*> rows = grid->Rows();
    ASSERT_EQ(rows.size(), 3);
    EXPECT_EQ(rows[0]->Name(), QStringLiteral("header"));
    EXPECT_TRUE(rows[0]->font(0).bold());
    EXPECT_EQ(rows[0]->background(1).color(), frame.palette().highlight().color()) << "the categories' colour";
    // Shown before measuring, so that the tree has laid its rows out.
    frame.show();
    EXPECT_LE(grid->visualItemRect(rows[0]->parent()).height(), 1) << "no empty caption above the header";
    EXPECT_FALSE(rows[1]->font(0).bold());
    TPropertyRow* radio = grid->Row(QStringLiteral("radio"));
    ASSERT_TRUE(radio);
    EXPECT_EQ(radio->Kind(), prkBoolean);
    EXPECT_TRUE(radio->Value().toBool()) << "TRUE shows a ticked box";
    // No edit has been made yet: binding the sheet was enough to change the stored text.
    EXPECT_EQ(sheet.GetDataSet()->FieldByName(QStringLiteral("radio"))->AsString(), QStringLiteral("true"))
        << "and is kept in lower case";
    // The value is a bool and the column is text, so CellEdited stores the word. The rows fetched
    // above belong to the old grid from here on.
    frame.SetCellValue(0, QStringLiteral("radio"), false);
    EXPECT_EQ(sheet.GetDataSet()->FieldByName(QStringLiteral("radio"))->AsString(), QStringLiteral("false"));
    frame.SetCellValue(0, QStringLiteral("radio"), true);
    EXPECT_EQ(sheet.GetDataSet()->FieldByName(QStringLiteral("radio"))->AsString(), QStringLiteral("true"));
    // Unbinds the sheet, so the frame no longer points at it when the test ends.
    frame.Clear();
}

// Walks through the priority of the styles on the same field: mandatory, then unmarked, then
// locked by its record.
TEST(DisplayDataFrameTest, ARequiredColumnIsMarkedMandatoryUnlessItsRecordIsReadOnly)
{
    TSheet sheet;
    // Set before the sheet is bound, because the yellow background is painted while the grid is
    // built.
    sheet.GetDataSet()->FieldByName(QStringLiteral("notes"))->SetRequired(true);
    TframeDisplayDBData frame;
    frame.SetDisplayData(&sheet, -1, 0);
    EXPECT_EQ(frame.CellStyle(0, QStringLiteral("notes")), TframeDisplayDBData::csMandatory);
    EXPECT_EQ(frame.RecordGrid(0)->Row(QStringLiteral("notes"))->background(1).color(), QColor(Qt::yellow));
    EXPECT_EQ(frame.CellStyle(0, QStringLiteral("radio")), TframeDisplayDBData::csNone);
    // Suspended while a partial record is loaded: no mark.
    sheet.TurnOffMandatoryFields();
    // The style is worked out from the table at the time of the call, so it changes here without a
    // refresh.
    EXPECT_EQ(frame.CellStyle(0, QStringLiteral("notes")), TframeDisplayDBData::csNone);
    sheet.TurnOnMandatoryFields();
    // Record 0 is now the read-only one, which outranks the required column.
    frame.SetDisplayData(&sheet, 0, 0);
    EXPECT_EQ(frame.CellStyle(0, QStringLiteral("notes")), TframeDisplayDBData::csReadOnly);
    // Binding again without a read-only record unlocks the rows, so the lock tested next can come
    // only from SetAllReadOnly.
    frame.SetDisplayData(&sheet, -1, 0);
    EXPECT_FALSE(frame.RecordGrid(0)->Row(QStringLiteral("radio"))->ReadOnly());
    frame.SetAllReadOnly();
    for (const char* name : {"radio", "notes", "header"}) {
        EXPECT_TRUE(frame.RecordGrid(0)->Row(QString::fromLatin1(name))->ReadOnly()) << name;
        EXPECT_EQ(frame.CellStyle(0, QString::fromLatin1(name)), TframeDisplayDBData::csReadOnly) << name;
    }
    frame.Clear();
}

// A sheet whose rows need the memo, time and check-combo editors.
class TEditorSheet : public TDisplayDBData
{
public:
    // Provides one field for each editor under test and a read-only one. The values handed to
    // AppendRecord follow the order of the columns declared above it, and the time is passed as a
    // date-time value and not as text.
    TEditorSheet()
    {
        AddDataField(ddkLongText, QStringLiteral("DAMAGE"), 250, false, QStringLiteral("Damage"));
        AddDataField(10, QStringLiteral("CHECKED_AT"), 0, false, QStringLiteral("Checked At"));
        AddDataField(ddkText, QStringLiteral("KIT"), 50, false, QStringLiteral("Kit"));
        AddDataField(ddkText, QStringLiteral("LEVEL"), 10, false, QStringLiteral("Level"));
        AddDataField(ddkText, QStringLiteral("CHECKED_BY"), 10, false, QStringLiteral("Checked By"));
        OpenDataSet();
        GetDataSet()->AppendRecord({QStringLiteral("Scratch\nDent"), QVariant::fromValue(EncodeTime(14, 30, 0, 0)),
                                    QStringLiteral("Triangle;Vest"), QStringLiteral("Full"), QStringLiteral("Ann")});
        AddCategory(QStringLiteral("General"), QString(), -1);
        const auto describe = [this](const char* AName, int AType, int APickListType, const char* APickList) {
            TDisplayDataVehicleCheck* field = GetFieldList()->Add();
            field->FieldName = QString::fromLatin1(AName);
            field->DisplayName = QString::fromLatin1(AName);
            field->CategoryID = QStringLiteral("General");
            field->DataType = AType;
            field->PickListType = APickListType;
            field->PickListData = QString::fromLatin1(APickList);
        };
        describe("damage", ddkLongText, cbtUnknown, "");
        describe("checked_at", 10, cbtUnknown, "");
        // The type is plain text, so the check combo can come only from the kind of pick list.
        describe("kit", ddkText, cbtMultiSelect, "Jack,Triangle,Vest");
        describe("level", ddkPickList, cbtFixedList, "Full,Empty");
        describe("checked_by", ddkText, cbtUnknown, "");
        GetFieldList()->Find(QStringLiteral("checked_by"))->Read_Only = true;
    }
};

// Checks the editors and their shown text first, then writes through the frame and reads the table
// back.
TEST(DisplayDataFrameTest, MemoTimeAndMultiSelectRowsGetTheirOwnEditors)
{
    TEditorSheet sheet;
    TframeDisplayDBData frame;
    frame.resize(500, 300);
    frame.SetDisplayData(&sheet, -1, 0);
    frame.show();
    TPropertyGrid* grid = frame.RecordGrid(0);
    ASSERT_TRUE(grid);
    const struct
    {
        const char* Name;
        TPropertyRowKind Kind;
        const char* Shown;
    } cases[] = {{"damage", prkMemo, "Scratch\nDent"},
                 {"checked_at", prkTime, "14:30"},
                 {"kit", prkCheckCombo, "Triangle;Vest"},
                 {"level", prkPickList, "Full"}};
    for (const auto& c : cases) {
        TPropertyRow* row = grid->Row(QString::fromLatin1(c.Name));
        ASSERT_TRUE(row) << c.Name;
        EXPECT_EQ(row->Kind(), c.Kind) << c.Name;
        EXPECT_EQ(row->DisplayText(), QString::fromLatin1(c.Shown)) << c.Name;
    }
    // Triangle is worth 2 and Vest 4, which makes 6.
    EXPECT_EQ(grid->Row(QStringLiteral("kit"))->Value().toLongLong(), 6) << "the second and third of three items";
    // The height comes from the memo's type code; the pick-list row below is measured to show that
    // other rows stay lower.
    EXPECT_EQ(grid->visualItemRect(grid->Row(QStringLiteral("damage"))).height(), 75);
    EXPECT_LT(grid->visualItemRect(grid->Row(QStringLiteral("level"))).height(), 75);
    // A read-only field is grey; the category row is drawn in a gradient.
    EXPECT_EQ(frame.CellStyle(0, QStringLiteral("checked_by")), TframeDisplayDBData::csRequired);
    EXPECT_EQ(grid->Row(QStringLiteral("checked_by"))->background(1).color(), frame.palette().button().color());
    EXPECT_EQ(grid->Row(QStringLiteral("level"))->parent()->background(0).style(), Qt::LinearGradientPattern);

    // A changed bit set goes back as the ticked items, so that it reads the same again.
    frame.SetCellValue(0, QStringLiteral("kit"), 5);
    // 5 is 1 + 4, the first and third items, so the middle one drops out of the stored text.
    EXPECT_EQ(sheet.GetDataSet()->FieldByName(QStringLiteral("kit"))->AsString(), QStringLiteral("Jack;Vest"));
    // The row is looked up again because the edit has replaced the grid; the stored names must
    // turn back into the same bits.
    EXPECT_EQ(frame.RecordGrid(0)->Row(QStringLiteral("kit"))->Value().toLongLong(), 5);
    // With no item ticked the joined text is empty, and empty text is stored as null.
    frame.SetCellValue(0, QStringLiteral("kit"), 0);
    EXPECT_TRUE(sheet.GetDataSet()->FieldByName(QStringLiteral("kit"))->IsNull());
    // A time is a fraction of a day: 9:05 is 545 of 1440 minutes, about 0.378, so it is compared
    // as a floating-point number.
    frame.SetCellValue(0, QStringLiteral("checked_at"), QVariant::fromValue(EncodeTime(9, 5, 0, 0)));
    EXPECT_DOUBLE_EQ(sheet.GetDataSet()->FieldByName(QStringLiteral("checked_at"))->AsFloat(),
                     double(EncodeTime(9, 5, 0, 0)));
    // The line break must reach the table unchanged.
    frame.SetCellValue(0, QStringLiteral("damage"), QStringLiteral("None\nat all"));
    EXPECT_EQ(sheet.GetDataSet()->FieldByName(QStringLiteral("damage"))->AsString(), QStringLiteral("None\nat all"));
    frame.Clear();
}

} // namespace
