/*
 * Checks which inspection items are ticked before and after a rental at each level: system,
 * vehicle category type, make and model, and vehicle. A level without rows of its own shows those
 * of a level above it, and saving ticks gives it its own rows. The tests seed the table with SQL,
 * load a level's list, change it through its dataset and compare both the list and the stored
 * rows. Later tests drive the windows with scripted answers in place of a user. All but one run on
 * both SQLite and PostgreSQL.
 */
#include "ClientServerTest.h"

#include "Source/catalogue/UfrmMakeNModel.h"
#include "Source/catalogue/uMakeModel.h"
#include "Source/uimanagers/uQuorvelUIManager.h"
#include "Source/vehicleops-screens/fInspectableItems.h"
#include "Source/vehicleops-screens/uInspectableItemsNeighbour.h"
#include "Source/vehicleops-screens/uInspectableItem.h"
#include "memtable/Field.h"
#include "memtable/kbmMemTable.h"
#include "ui/Dialogs.h"

#include <QComboBox>
#include <QPushButton>

#include <memory>

// Gives readable QStrings in failed comparisons; global so that argument-dependent lookup finds
// it.
inline void PrintTo(const QString& AText, std::ostream* AOut)
{
    *AOut << AText.toStdString();
}

namespace {

const QString MakeModel = QStringLiteral("c47a0000-0000-4000-8000-000000000001"); // DM24 ABC's

// The levels over the demonstration fleet: DM24 ABC is a Corvan Hatch 1.2; the server offers
// five inspectable fields (INS-...).
class InspectableItemsTest : public ClientServerTest
{
protected:
    bool UsesSettingGroups() const override { return true; }
    void SetUp() override
    {
        ClientServerTest::SetUp();
        // A skip in the base SetUp returns only from that function, so it has to be tested here.
        // TearDown still runs after a skip, and resetting the empty m_scope there does nothing.
        if (IsSkipped())
            return;
        m_scope = std::make_unique<TDialogPresenterScope>(m_presenter);
        // Reads m_answer when the question is asked, not now, so a test can change the answer
        // halfway through.
        m_presenter.OnMessage = [this](const TMessageRequest&) { return m_answer; };
    }
    void TearDown() override
    {
        // The presenter scope goes before the base class takes down its own set-up, the reverse of
        // the order in SetUp.
        m_scope.reset();
        ClientServerTest::TearDown();
    }

    // Stores a row directly, without going through the classes under test. AField serves as both
    // the field and the item name, and a tick is -1, no tick 0.
    void AddItem(const QString& AEntityName, const QString& AEntityID, const QString& AField, int APre, int APost)
    {
        m_app->Exec(QStringLiteral("insert into INSPECTABLE_ITEM (INSPECTABLE_ITEM_ID, ENTITY_NAME, ENTITY_ID, "
                                   "INSPECTABLE_ITEM_NAME, TABLE_NAME, FIELD_ID, INSPECTABLE_PRE_RENTAL, "
                                   "INSPECTABLE_POST_RENTAL, DELETED) values (:k, :n, :e, :f, 'Vehicle', :f, :p, :q, 0)"),
                    {QStringLiteral("row-%1").arg(++m_rows), AEntityName, AEntityID, AField, APre, APost});
    }
    // "FIELD_ID pre post" of every row that is ticked, in field order.
    static QString Ticked(TInspectableItemDisplay& AList)
    {
        // Sorted before joining, so the result does not depend on the order of the dataset. The
        // loop leaves the dataset past its last row.
        QStringList out;
        TkbmMemTable* t = AList.GetDataset();
        for (t->First(); !t->Eof(); t->Next())
            if (t->FieldByName(QStringLiteral("INSPECTABLE_PRE_RENTAL"))->AsInteger() != 0
                || t->FieldByName(QStringLiteral("INSPECTABLE_POST_RENTAL"))->AsInteger() != 0)
                out << QStringLiteral("%1 %2 %3")
                           .arg(t->FieldByName(QStringLiteral("FIELD_ID"))->AsString())
                           .arg(t->FieldByName(QStringLiteral("INSPECTABLE_PRE_RENTAL"))->AsInteger())
                           .arg(t->FieldByName(QStringLiteral("INSPECTABLE_POST_RENTAL"))->AsInteger());
        out.sort();
        return out.join(QStringLiteral(", "));
    }
    // Lists ticked and unticked fields alike and keeps duplicates, so a field listed twice makes a
    // comparison fail.
    static QStringList Fields(TInspectableItemDisplay& AList)
    {
        QStringList out;
        TkbmMemTable* t = AList.GetDataset();
        for (t->First(); !t->Eof(); t->Next())
            out << t->FieldByName(QStringLiteral("FIELD_ID"))->AsString();
        out.sort();
        return out;
    }
    static void Tick(TInspectableItemDisplay& AList, const QString& AField, const char* AColumn, int AValue)
    {
        TkbmMemTable* t = AList.GetDataset();
        // Edit works on the current row, so the field has to be found first. A failed ASSERT
        // leaves only this helper, not the calling test, and needs its void return type.
        ASSERT_TRUE(t->Locate(QStringLiteral("FIELD_ID"), AField));
        t->Edit();
        t->FieldByName(QString::fromLatin1(AColumn))->SetAsInteger(AValue);
        t->Post();
    }
    QString OwnRows(const QString& AEntityName)
    {
        // Takes every row of the level, whichever entity it belongs to, so a row saved under a
        // wrong ID shows up too. The text has | between columns and ; between rows, and is empty
        // when there are none.
        return m_app->Rows(QStringLiteral("select ENTITY_ID, FIELD_ID, INSPECTABLE_PRE_RENTAL, INSPECTABLE_POST_RENTAL from "
                                          "INSPECTABLE_ITEM where ENTITY_NAME = '%1' order by FIELD_ID")
                               .arg(AEntityName));
    }

    TScriptedDialogPresenter m_presenter;
    std::unique_ptr<TDialogPresenterScope> m_scope;
    // The answer to every message box until a test sets another.
    TModalResult m_answer = mrNo;
    // Makes the row keys unique within a test; each test gets a new fixture and starts at row-1
    // again.
    int m_rows = 0;
};

using InspectableItemsTestOnBoth = ClientServerBackendTest<InspectableItemsTest>;

TEST_P(InspectableItemsTestOnBoth, AVehicleFollowsItsMakeAndModelUntilItsOwnTicksAreSaved)
{
    // Rows at two levels above the vehicle. The nearer level wins as a whole: INS-RADIO from the
    // system is not merged in.
    AddItem(QStringLiteral("MODEL"), MakeModel, QStringLiteral("INS-TOOLS"), -1, 0);
    AddItem(QStringLiteral("SYSTEM"), QString(), QStringLiteral("INS-RADIO"), -1, -1);
    TInspectableItemVehicle vehicle;
    vehicle.LoadFor(QStringLiteral("DM24 ABC"));
    // The make and model's rows, not the system's; every other field listed unticked once.
    EXPECT_EQ(Ticked(vehicle), QStringLiteral("INS-TOOLS -1 0"));
    // All five fields are listed although only one is ticked, so an unticked field can still be
    // ticked for the vehicle.
    EXPECT_EQ(Fields(vehicle), (QStringList{QStringLiteral("INS-FUEL"), QStringLiteral("INS-MILEAGE"),
                                            QStringLiteral("INS-RADIO"), QStringLiteral("INS-SPARE-WHEEL"),
                                            QStringLiteral("INS-TOOLS")}));
    Tick(vehicle, QStringLiteral("INS-FUEL"), "INSPECTABLE_POST_RENTAL", -1);
    vehicle.Save();
    // Saving copies the inherited INS-TOOLS tick along with the new INS-FUEL one, under the
    // vehicle's own ID. The three fields without a tick get no row.
    EXPECT_EQ(OwnRows(QStringLiteral("VEHICLE")),
              QStringLiteral("DM24 ABC|INS-FUEL|0|-1;DM24 ABC|INS-TOOLS|-1|0"));
    // Its own rows now: a change of the make and model no longer reaches it.
    m_app->Exec(QStringLiteral("update INSPECTABLE_ITEM set INSPECTABLE_POST_RENTAL = -1 where ENTITY_NAME = 'MODEL'"));
    // A second object, so the ticks come from the database and not from the first one's memory.
    // Still inheriting, it would show INS-TOOLS -1 -1 after the update.
    TInspectableItemVehicle again;
    again.LoadFor(QStringLiteral("DM24 ABC"));
    EXPECT_EQ(Ticked(again), QStringLiteral("INS-FUEL 0 -1, INS-TOOLS -1 0"));
    EXPECT_FALSE(again.IsChanged());
}

TEST_P(InspectableItemsTestOnBoth, SavingAnInheritingLevelWritesNothingUnlessSomethingIsTicked)
{
    AddItem(QStringLiteral("SYSTEM"), QString(), QStringLiteral("INS-RADIO"), -1, -1);
    // Both cases end the same way. With no tick left there is nothing to store, so the level keeps
    // inheriting and the system's ticks are back on the next load. As neither case writes a row,
    // the second starts from the same data as the first.
    const struct
    {
        const char* What;
        bool Untick;
    } cases[] = {{"nothing changed", false}, {"every inherited tick cleared", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.What);
        TInspectableItemVehicleCategoryType category;
        category.LoadFor(QStringLiteral("PAS"));
        EXPECT_EQ(Ticked(category), QStringLiteral("INS-RADIO -1 -1"));
        if (c.Untick) {
            Tick(category, QStringLiteral("INS-RADIO"), "INSPECTABLE_PRE_RENTAL", 0);
            Tick(category, QStringLiteral("INS-RADIO"), "INSPECTABLE_POST_RENTAL", 0);
            // The list knows it was changed, so it is Save that decides to write nothing.
            EXPECT_TRUE(category.IsChanged());
        }
        category.Save();
        EXPECT_EQ(OwnRows(QStringLiteral("VEHICLE_CATEGORY_TYPE")), QString());
        TInspectableItemVehicleCategoryType reloaded;
        reloaded.LoadFor(QStringLiteral("PAS"));
        EXPECT_EQ(Ticked(reloaded), QStringLiteral("INS-RADIO -1 -1"));
    }
}

TEST_P(InspectableItemsTestOnBoth, AYesNoAttributeOfAMakeAndModelIsListedThereAndForItsVehiclesOnly)
{
    // Two attributes of the same make and model that differ in name and ATTRIBUTE_DATA_TYPE: the
    // one with 5 is listed below, the one with 1 is not.
    m_app->Exec(QStringLiteral("insert into ATTRIBUTE_DEFINITION (ATTRIBUTE_DEFINITION_ID, ATTRIBUTE_NAME, "
                               "ATTRIBUTE_DATA_TYPE, ATTRIBUTE_GROUP, ENTITY_TYPE, ENTITY_SUB_TYPE, ENTITY_SUB_TYPE_ID) "
                               "values ('ATT-ROOF', 'Roof Box Fitted', 5, 0, 'VEHICLE', 'VEHICLE_MODEL', :m)"),
                {MakeModel});
    m_app->Exec(QStringLiteral("insert into ATTRIBUTE_DEFINITION (ATTRIBUTE_DEFINITION_ID, ATTRIBUTE_NAME, "
                               "ATTRIBUTE_DATA_TYPE, ATTRIBUTE_GROUP, ENTITY_TYPE, ENTITY_SUB_TYPE, ENTITY_SUB_TYPE_ID) "
                               "values ('ATT-NOTE', 'Roof Note', 1, 0, 'VEHICLE', 'VEHICLE_MODEL', :m)"),
                {MakeModel});
    // The system level covers every vehicle, so an attribute tied to one make and model has no
    // place in its list.
    TInspectableItemSystem system;
    system.LoadFor(QString());
    EXPECT_FALSE(Fields(system).contains(QStringLiteral("ATT-ROOF")));
    TInspectableItemModel model;
    model.LoadFor(MakeModel);
    EXPECT_TRUE(Fields(model).contains(QStringLiteral("ATT-ROOF")));
    EXPECT_FALSE(Fields(model).contains(QStringLiteral("ATT-NOTE")));
    TInspectableItemVehicle vehicle;
    vehicle.LoadFor(QStringLiteral("DM24 ABC"));
    // ASSERT, because the next two checks read the row that Locate has moved to. The item is
    // marked as coming from ATTRIBUTE and takes the attribute's name as its own.
    ASSERT_TRUE(vehicle.GetDataset()->Locate(QStringLiteral("FIELD_ID"), QStringLiteral("ATT-ROOF")));
    EXPECT_EQ(vehicle.GetDataset()->FieldByName(QStringLiteral("TABLE_NAME"))->AsString(), QStringLiteral("ATTRIBUTE"));
    EXPECT_EQ(vehicle.GetDataset()->FieldByName(QStringLiteral("INSPECTABLE_ITEM_NAME"))->AsString(),
              QStringLiteral("Roof Box Fitted"));
    // The counter-check: a vehicle outside that make and model does not get the attribute.
    TInspectableItemVehicle other;
    other.LoadFor(QStringLiteral("DM24 XYZ"));
    EXPECT_FALSE(Fields(other).contains(QStringLiteral("ATT-ROOF")));
}

TEST_P(InspectableItemsTestOnBoth, TheWindowAsksBeforeDroppingTicksAndStaysOnItsFixedMakeAndModel)
{
    TfrmInspectableItems window(2, MakeModel, true);
    // Answers the form at once, so ShowItems returns and the test can go on using the window.
    m_presenter.OnForm = [](TForm&) { return mrOk; };
    window.ShowItems();
    // Fixed to one make and model, the window offers no other type or item to choose.
    EXPECT_EQ(window.cbType->count(), 1);
    EXPECT_EQ(window.cbItem->count(), 1);
    EXPECT_EQ(window.cbItem->currentText(), QStringLiteral("Corvan Hatch 1.2"));
    Tick(*window.Display(), QStringLiteral("INS-TOOLS"), "INSPECTABLE_PRE_RENTAL", -1);
    // From here the question is answered with yes, so the tick is saved and not dropped.
    m_answer = mrYes;
    // Called directly because cbType has a single entry and no other could be picked. The type
    // stays the same, yet the unsaved tick still brings up the question.
    window.TypeChanged(QStringLiteral("Make Model"));
    // ASSERT, since last() must not be called on an empty list.
    ASSERT_FALSE(m_presenter.Messages.isEmpty());
    EXPECT_EQ(m_presenter.Messages.last().Text, QStringLiteral("Do you wish to save your changes?"));
    EXPECT_EQ(window.EntityID(), MakeModel);
    EXPECT_EQ(OwnRows(QStringLiteral("MODEL")), MakeModel + QStringLiteral("|INS-TOOLS|-1|0"));
    // The tick is still in the list after the change of type, in line with the row just stored.
    EXPECT_EQ(Ticked(*window.Display()), QStringLiteral("INS-TOOLS -1 0"));
}

// SQLite only: the table is dropped under the window, which PostgreSQL's prepared statements refuse.
TEST_F(InspectableItemsTest, AFailedLoadIsShownAndEmptiesTheList)
{
    TfrmInspectableItems window(0, QString(), false);
    m_presenter.OnForm = [](TForm&) { return mrOk; };
    window.ShowItems();
    // There must be rows to lose, or the count of 0 at the end would prove nothing.
    ASSERT_GT(window.Display()->GetDataset()->RecordCount(), 0);
    // The server loses the table under the window.
    Sql(QStringLiteral("drop table INSPECTABLE_ITEM"));
    // Drops earlier messages so that the one checked below can only come from Reload.
    m_presenter.Messages.clear();
    // Reload does not throw here; it reports the failure in a message box. The old rows must go as
    // well, or they would pass for the current state.
    window.Reload();
    ASSERT_FALSE(m_presenter.Messages.isEmpty());
    EXPECT_EQ(m_presenter.Messages.last().Text, QStringLiteral("Unable to load Inspectable Item"));
    EXPECT_EQ(window.Display()->GetDataset()->RecordCount(), 0);
}

TEST_P(InspectableItemsTestOnBoth, TheMakeAndModelWindowOpensTheListFixedToItsMakeAndModel)
{
    // Declared before the registration, whose function hands out its address, so that it outlives
    // it.
    TMakeModelInspectableItems neighbour;
    const TRegistration registered =
        TUIManagerRegistry::Register<IMakeModelInspectableItems>([&] { return &neighbour; });
    std::unique_ptr<TMakeModel> makeModel = TMakeModelManager::GetInstance()->NewMakeModel();
    makeModel->LoadAllMakeModels();
    // The window is given the whole make and model object, so the wanted row has to be current
    // before it opens.
    ASSERT_TRUE(makeModel->GetDataset()->Locate(QStringLiteral("MakeModel No"), MakeModel));
    TfrmMakeNModel window(makeModel.get(), false);
    // Clicking a disabled button does nothing in Qt, so without this check a disabled button would
    // only show up as an empty shownFor.
    ASSERT_TRUE(window.btnInspectableItems->isEnabled());
    QString shownFor, types;
    // Called for any form that is shown, hence the cast to pick out the item list. What the checks
    // need is copied out while that form is open.
    m_presenter.OnForm = [&](TForm& AForm) {
        if (auto* items = dynamic_cast<TfrmInspectableItems*>(&AForm)) {
            shownFor = items->EntityID();
            types = items->cbType->itemText(0) + QString::number(items->cbType->count());
        }
        return mrOk;
    };
    window.btnInspectableItems->click();
    EXPECT_EQ(shownFor, MakeModel);
    // The first entry, Make Model, followed by the number of entries, 1: the list is fixed to the
    // type it was opened for.
    EXPECT_EQ(types, QStringLiteral("Make Model1"));
    // Opened with true in place of false, the window keeps the button disabled although the same
    // row is current.
    TfrmMakeNModel added(makeModel.get(), true);
    EXPECT_FALSE(added.btnInspectableItems->isEnabled());
}

// The TEST_P cases run only through this line, once for each backend. The TEST_F above stands on
// the plain fixture and is not repeated.
INSTANTIATE_TEST_SUITE_P(Backends, InspectableItemsTestOnBoth, testing::Values(TSqlBackend::SQLite, TSqlBackend::PostgreSQL),
                         BackendName);

} // namespace
