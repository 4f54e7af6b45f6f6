/*
 * Drives the attribute list window against a test database and checks both what the tree shows and
 * what ends up in the tables. A scripted presenter stands in for the user: when the window is
 * shown it runs the test's step on the live widgets, and the value it returns closes the window.
 * Definitions are stored first and loaded into one shared object, which is handed to the window.
 * Closing may write, so expectations on stored rows come after the window has run, while
 * expectations on widgets sit inside the step.
 */
#include "AttributesTestSupport.h"

#include "Source/attributes/UfrmAttributeList.h"
#include "Source/attributes/fraAttributeProperties.h"
#include "Source/attributes/uAttributeDefinition.h"
#include "Source/attributes/uAttributeManager.h"
#include "Source/attributes/uListAssignment.h"
#include "memtable/DataSet.h"
#include "ui/Dialogs.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>

namespace {

// The client definitions stored in SetUp are the common starting point; a test that stores more of
// them must reload `definitions` before it opens the window.
class AttributeListWindowTest : public AttributeServerTest
{
protected:
    void SetUp() override
    {
        // The base set-up comes first because the StoreDefinition calls below need what it
        // prepares.
        AttributeServerTest::SetUp();
        StoreDefinition(QStringLiteral("w-g"), QStringLiteral("Marketing"), 0, true, QStringLiteral("CLIENT"));
        // Three plain siblings in one group give the ordering tests a first, a middle and a last
        // position.
        for (const char* key : {"w-1", "w-2", "w-3"})
            StoreDefinition(QLatin1String(key), QLatin1String(key), 1, false, QStringLiteral("CLIENT"),
                            QStringLiteral("w-g"));
        // The last two arguments tie a definition to one sub type: "Born" belongs to client type P
        // and "Employees" to C, so each gets a branch of its own in the tree.
        StoreDefinition(QStringLiteral("w-p"), QStringLiteral("Born"), 9, false, QStringLiteral("CLIENT"), {},
                        QStringLiteral("CLIENT_TYPE"), QStringLiteral("P"));
        StoreDefinition(QStringLiteral("w-c"), QStringLiteral("Employees"), 3, false, QStringLiteral("CLIENT"), {},
                        QStringLiteral("CLIENT_TYPE"), QStringLiteral("C"));
        // Loaded after the rows above are stored, since the window works on this object and rows
        // added later are not in it.
        definitions = AttributeManager()->NewAttributeDefinition();
        definitions->LoadAllAttributeDefinitions();
    }
    // Opens the window; AStep runs while it is shown, then it closes (and saves).
    void Run(std::function<void(TfrmAttributeList&)> AStep)
    {
        // The step is captured by copy because the handler stays in the presenter after Run
        // returns. The cast lets other forms pass through with mrOk, without running the step.
        presenter.OnForm = [AStep](TForm& form) {
            if (auto* w = dynamic_cast<TfrmAttributeList*>(&form))
                AStep(*w);
            return mrOk;
        };
        TfrmAttributeList window;
        window.Execute(definitions.get());
    }
    // Searches the whole tree, not just the top level, and gives nullptr when no node has the key.
    // The static_cast relies on each item in the tree being a TNodeItem, entity and sub type nodes
    // included.
    static QTreeWidgetItem* Find(TfrmAttributeList& AWindow, const QString& AKey)
    {
        for (QTreeWidgetItemIterator it(AWindow.tvAttributes); *it; ++it)
            if (static_cast<TfrmAttributeList::TNodeItem*>(*it)->Node.Key == AKey)
                return *it;
        return nullptr;
    }
    // Lists the first column in tree order, parents before their children. The iterator has no
    // filter flags, so hidden items would be listed too: a filter has to take nodes out of the
    // tree to change this result.
    static QStringList Captions(TfrmAttributeList& AWindow)
    {
        QStringList captions;
        for (QTreeWidgetItemIterator it(AWindow.tvAttributes); *it; ++it)
            captions << (*it)->text(0);
        return captions;
    }
    // Reads the position from the table, not from the loaded definitions, so an unsaved move does
    // not show up here. Count serves to fetch a single integer.
    int IndexOf(const char* AKey)
    {
        return Count(QStringLiteral("SELECT GROUP_INDEX FROM ATTRIBUTE_DEFINITION WHERE ATTRIBUTE_DEFINITION_ID = '%1'")
                         .arg(QLatin1String(AKey)));
    }

    // Must stay declared before `scope`, which is built with a reference to it: members are
    // destroyed in reverse order, so the presenter outlives the scope.
    TScriptedDialogPresenter presenter;
    TDialogPresenterScope scope{presenter};
    std::unique_ptr<TAttributeDefinition> definitions;
};

TEST_F(AttributeListWindowTest, TheClientTypeFilterShowsTheGeneralAndTheChosenTypesDefinitions)
{
    Run([&](TfrmAttributeList& w) {
        EXPECT_EQ(Captions(w), (QStringList{"Client", "Marketing", "w-1", "w-2", "w-3", "Client Type", "Private",
                                            "Born", "Company", "Employees"}));
        // Index 1 is the private client type. The "Company" branch goes together with its
        // "Employees", while "Marketing" and its children, which have no sub type, remain.
        w.cbClientType->setCurrentIndex(1);
        EXPECT_EQ(Captions(w),
                  (QStringList{"Client", "Marketing", "w-1", "w-2", "w-3", "Client Type", "Private", "Born"}));
    });
}

TEST_F(AttributeListWindowTest, MovingTheThirdUpAndClosingRenumbersTheSiblings)
{
    Run([&](TfrmAttributeList& w) {
        w.tvAttributes->setCurrentItem(Find(w, QStringLiteral("w-3")));
        EXPECT_TRUE(w.actDelete->isEnabled());
        // w-3 is the last of its siblings, so there is nothing below it to change places with.
        EXPECT_FALSE(w.actMoveDown->isEnabled());
        w.actMoveUp->trigger();
    });
    // Numbering starts at 1 and follows the tree: after the move the order is w-1, w-3, w-2, which
    // gives w-3 index 2 and w-2 index 3.
    EXPECT_EQ(IndexOf("w-1"), 1);
    EXPECT_EQ(IndexOf("w-2"), 3);
    EXPECT_EQ(IndexOf("w-3"), 2);
}

// The close box stores nothing unasked: the window asks, No leaves the stored order and Yes
// stores the new one.
TEST_F(AttributeListWindowTest, ClosingWithUnstoredChangesAsksAndStoresOnlyOnYes)
{
    // The starting indexes are read back rather than assumed, so the No case compares with
    // whatever StoreDefinition wrote.
    const int stored[] = {IndexOf("w-1"), IndexOf("w-2"), IndexOf("w-3")};
    // No has to run before Yes, because Yes changes the stored order that the No case expects to
    // find untouched.
    const struct
    {
        TModalResult Answer;
        int First, Second, Third;
    } cases[] = {{mrNo, stored[0], stored[1], stored[2]}, {mrYes, 1, 3, 2}};
    for (const auto& c : cases) {
        presenter.Messages.clear();
        presenter.OnMessage = [&](const TMessageRequest&) { return c.Answer; };
        presenter.OnForm = [](TForm& form) {
            if (auto* w = dynamic_cast<TfrmAttributeList*>(&form)) {
                w->tvAttributes->setCurrentItem(Find(*w, QStringLiteral("w-3")));
                w->actMoveUp->trigger();
            }
            // mrCancel plays the close box, unlike the mrOk that Run returns.
            return mrCancel;
        };
        // Starts each round from the stored order. If the unsaved move of the No round were still
        // there, the second move would carry w-3 to the top and store 2, 3, 1 instead of 1, 3, 2.
        definitions->LoadAllAttributeDefinitions();
        TfrmAttributeList window;
        window.Execute(definitions.get());
        ASSERT_EQ(presenter.Messages.size(), 1);
        EXPECT_EQ(presenter.Messages[0].Text, QStringLiteral("Save the changes to the attributes?"));
        EXPECT_EQ(IndexOf("w-1"), c.First) << c.Answer;
        EXPECT_EQ(IndexOf("w-2"), c.Second) << c.Answer;
        EXPECT_EQ(IndexOf("w-3"), c.Third) << c.Answer;
    }
}

// A deletion the database refuses keeps the attribute's values: they go in its transaction.
TEST_F(AttributeListWindowTest, AttributeValuesAreDeletedOnlyWithTheirDefinition)
{
    StoreValue(QStringLiteral("w-1"), QStringLiteral("C1"), QStringLiteral("CLIENT"), QStringLiteral("x"));
    // The trigger makes the database itself refuse the deletion, after the window has accepted it
    // and the user has confirmed it.
    Sql(
        QStringLiteral("CREATE TRIGGER refused_by_the_test BEFORE DELETE ON ATTRIBUTE_DEFINITION BEGIN SELECT "
                       "RAISE(ABORT, 'refused'); END"));
    // w-1 has a value, so its deletion asks first; Yes lets it go on to the database.
    presenter.OnMessage = [](const TMessageRequest&) { return mrYes; };
    bool raised = false;
    try {
        Run([&](TfrmAttributeList& w) {
            w.tvAttributes->setCurrentItem(Find(w, QStringLiteral("w-1")));
            // Caught inside the step so that the window still goes through its normal closing; the
            // outer try handles the save that closing attempts.
            try {
                w.DeleteNode();
            } catch (const std::exception&) {
                raised = true;
            }
        });
    } catch (const std::exception&) {
        // The window's closing save is refused again.
    }
    // Without this check the counts below would also hold if no deletion had been attempted at
    // all.
    EXPECT_TRUE(raised);
    EXPECT_EQ(Count(QStringLiteral("SELECT count(*) FROM ATTRIBUTE_VALUES WHERE ATTRIBUTE_DEFINITION_ID = 'w-1'")), 1);
    EXPECT_EQ(Count(QStringLiteral("SELECT count(*) FROM ATTRIBUTE_DEFINITION WHERE ATTRIBUTE_DEFINITION_ID = 'w-1'")),
              1);
}

TEST_F(AttributeListWindowTest, NewAttributesGoBesideTheFocusedOneAndDragsChangeTheParent)
{
    Run([&](TfrmAttributeList& w) {
        // The first top-level item is the entity node "Client", which is not a definition and
        // therefore cannot be deleted.
        w.tvAttributes->setCurrentItem(w.tvAttributes->topLevelItem(0));
        EXPECT_FALSE(w.actDelete->isEnabled());
        w.tvAttributes->setCurrentItem(Find(w, QStringLiteral("w-1")));
        w.actNewAttribute->trigger();
        auto* added = w.FocusedNode();
        // A failed ASSERT in a lambda leaves only the lambda: the window still closes and the
        // checks after Run still execute.
        ASSERT_NE(added, nullptr);
        // w-1 sits at position 0 of its group, so the new node lands directly after it at 1, and
        // it takes over the focus.
        EXPECT_EQ(added->parent()->indexOfChild(added), 1);
        // The definitions' cursor is on the new record here, so these getters describe the added
        // attribute and not w-1.
        EXPECT_EQ(w.Definitions()->GetParentGroupID(), QStringLiteral("w-g"));
        EXPECT_EQ(w.Definitions()->GetAttributeDataType(), 1);
        // Dropping on the entity node takes w-2 out of its group, which is stored as a NULL
        // parent. The entity node itself cannot be dragged, least of all below its own descendant.
        EXPECT_TRUE(w.DropNode(Find(w, QStringLiteral("w-2")), w.tvAttributes->topLevelItem(0)));
        EXPECT_FALSE(w.DropNode(w.tvAttributes->topLevelItem(0), Find(w, QStringLiteral("w-1"))));
    });
    EXPECT_EQ(Count(QStringLiteral("SELECT count(*) FROM ATTRIBUTE_DEFINITION WHERE ATTRIBUTE_NAME = 'New Attribute' "
                                   "AND PARENT_GROUP_ID = 'w-g'")),
              1);
    EXPECT_EQ(Count(QStringLiteral("SELECT count(*) FROM ATTRIBUTE_DEFINITION WHERE ATTRIBUTE_DEFINITION_ID = 'w-2' "
                                   "AND PARENT_GROUP_ID IS NULL AND GROUP_INDEX = 1")),
              1);
}

TEST_F(AttributeListWindowTest, DeletingAGroupWithChildrenIsRefusedAndAnAttributeWithValuesAsksFirst)
{
    StoreValue(QStringLiteral("w-1"), QStringLiteral("C1"), QStringLiteral("CLIENT"), QStringLiteral("x"));
    presenter.OnMessage = [](const TMessageRequest&) { return mrYes; };
    Run([&](TfrmAttributeList& w) {
        w.tvAttributes->setCurrentItem(Find(w, QStringLiteral("w-g")));
        // The refusal comes as an exception before any question is put; the single message counted
        // after the run belongs to w-1.
        EXPECT_THROW(w.DeleteNode(), EAttributeManager);
        EXPECT_NE(Find(w, QStringLiteral("w-g")), nullptr);
        w.tvAttributes->setCurrentItem(Find(w, QStringLiteral("w-1")));
        w.DeleteNode();
        EXPECT_EQ(Find(w, QStringLiteral("w-1")), nullptr);
    });
    ASSERT_EQ(presenter.Messages.size(), 1);
    EXPECT_EQ(presenter.Messages[0].Text,
              QStringLiteral("Data values have been stored against attribute, deleting the attribute will result in "
                             "lost data. Are you sure you want to delete \"w-1\" attribute?"));
    EXPECT_EQ(Count(QStringLiteral("SELECT count(*) FROM ATTRIBUTE_DEFINITION WHERE ATTRIBUTE_DEFINITION_ID = 'w-1'")),
              0);
    // The stored value went along with its definition, leaving no orphan row.
    EXPECT_EQ(Count(QStringLiteral("SELECT count(*) FROM ATTRIBUTE_VALUES")), 0);
}

TEST_F(AttributeListWindowTest, ThePropertiesFrameChecksAndStoresTheListAssignment)
{
    StoreList(QStringLiteral("LX"), QStringLiteral("Sizes"), {"S", "M", "L"});
    Run([&](TfrmAttributeList& w) {
        w.tvAttributes->setCurrentItem(Find(w, QStringLiteral("w-1")));
        TframeAttributeProperties* p = w.frameProperties;
        // 27 is the data type shown as "List". It is looked up by item data, so the test does not
        // depend on the order of the combo box.
        p->cbFieldType->setCurrentIndex(p->cbFieldType->findData(27));
        try {
            // A list type without a chosen list is refused, and the frame stays usable: the same
            // edit is completed and saved below.
            p->Save();
            ADD_FAILURE() << "no exception";
        } catch (const EAttributeManager& e) {
            EXPECT_EQ(e.Message(), QStringLiteral("A list must be selected"));
        }
        p->SetList(QStringLiteral("LX"));
        p->chkMultiSelect->setChecked(true);
        p->Save();
        EXPECT_TRUE(w.Assignments()->Locate(QStringLiteral("RELATED_ITEM_ID"), QStringLiteral("w-1")));
        EXPECT_EQ(w.tvAttributes->currentItem()->text(1), QStringLiteral("List"));
    });
    EXPECT_EQ(Count(QStringLiteral("SELECT count(*) FROM LIST_ASSIGNMENT WHERE RELATED_ITEM_ID = 'w-1' AND LIST_ID = "
                                   "'LX' AND RELATED_ITEM_TYPE = 'ATTRIBUTE'")),
              1);
    // The true flag is stored as -1, not 1.
    EXPECT_EQ(
        Count(QStringLiteral("SELECT MULTI_SELECT FROM ATTRIBUTE_DEFINITION WHERE ATTRIBUTE_DEFINITION_ID = 'w-1'")),
        -1);
    // Reloading makes the second window start from the stored record, so ListID has to come from
    // the saved assignment.
    definitions->LoadAllAttributeDefinitions();
    Run([&](TfrmAttributeList& w) {
        w.tvAttributes->setCurrentItem(Find(w, QStringLiteral("w-1")));
        TframeAttributeProperties* p = w.frameProperties;
        EXPECT_EQ(p->ListID(), QStringLiteral("LX"));
        // Changing from the list type to type 1 must also remove the assignment, as the empty
        // table at the end confirms.
        p->cbFieldType->setCurrentIndex(p->cbFieldType->findData(1));
        p->Save();
        // An internal attribute keeps no type and no default.
        w.tvAttributes->setCurrentItem(Find(w, QStringLiteral("w-2")));
        // Blanks alone count as no caption.
        p->edtCaption->setText(QStringLiteral("  "));
        EXPECT_THROW(p->Save(), EAttributeManager);
        p->edtCaption->setText(QStringLiteral("Odd"));
        // Ticking the box is not enough: no internal field is chosen yet, so the save is refused.
        p->chkInternalField->setChecked(true);
        try {
            p->Save();
            ADD_FAILURE() << "no exception";
        } catch (const EAttributeManager& e) {
            EXPECT_EQ(e.Message(), QStringLiteral("An internal field must be selected"));
        }
    });
    EXPECT_EQ(Count(QStringLiteral("SELECT count(*) FROM LIST_ASSIGNMENT")), 0);
}

TEST_F(AttributeListWindowTest, AnInternalAttributeKeepsNoTypeAndNoDefault)
{
    StoreDefinition(QStringLiteral("w-v"), QStringLiteral("Odometer"), 3, false, QStringLiteral("VEHICLE"), {}, {}, {},
                    QStringLiteral("10"));
    // SetUp loaded the definitions before w-v existed, so they are loaded again.
    definitions->LoadAllAttributeDefinitions();
    Run([&](TfrmAttributeList& w) {
        // Index 1 switches the tree to vehicles; w-v would not be found under the client entity.
        w.cbEntity->setCurrentIndex(1);
        w.tvAttributes->setCurrentItem(Find(w, QStringLiteral("w-v")));
        TframeAttributeProperties* p = w.frameProperties;
        EXPECT_EQ(p->DefaultValueText(), QStringLiteral("10"));
        p->chkInternalField->setChecked(true);
        ASSERT_EQ(p->cbInternalField->count(), 3);
        // The first of the three choices is the one stored as MILEAGE.
        p->cbInternalField->setCurrentIndex(0);
        p->Save();
        EXPECT_EQ(w.tvAttributes->currentItem()->text(1), QStringLiteral("Internal Field"));
    });
    const QList<QVariantList> rows = SelectRows(
        QStringLiteral("SELECT ATTRIBUTE_DATA_TYPE, DEFAULT_VALUE, INTERNAL_FIELD FROM ATTRIBUTE_DEFINITION WHERE "
                       "ATTRIBUTE_DEFINITION_ID = 'w-v'"));
    ASSERT_EQ(rows.size(), 1);
    // Type 3 and default "10" were stored before, so the two NULLs show that the save cleared them
    // rather than left them unset.
    EXPECT_TRUE(rows[0][0].isNull());
    EXPECT_TRUE(rows[0][1].isNull());
    EXPECT_EQ(rows[0][2].toString(), QStringLiteral("MILEAGE"));
}

} // namespace
