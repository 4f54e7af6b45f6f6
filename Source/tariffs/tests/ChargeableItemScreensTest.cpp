/*
 * Drives the chargeable item dialogs through a scripted presenter, whose OnForm callback acts as
 * the user while a dialog is open. Each case sets the callback, calls the function that opens the
 * dialog, and then checks the messages shown, the value returned or the rows stored on the server.
 * Because the callback runs inside the opening call, results leave it through captured variables.
 * The last test needs no dialog and checks the billing texts alone.
 */
#include "TariffObjectsFixture.h"

#include "Common/uQuorvelDataLayer.h"
#include "Source/tariffs/IMobileSites.h"
#include "Source/tariffs/UdmTariffs.h"
#include "Source/uimanagers/uQuorvelUIManager.h"
#include "Source/tariffs/UfrmDescItemSelector.h"
#include "Source/tariffs/UfrmNewChargeableItem.h"
#include "Source/tariffs/UfrmTariffChargeableItems.h"
#include "Source/tariffs/UfrmTariffItemDet.h"
#include "Source/tariffs/uDescItems.h"
#include "memtable/Field.h"
#include "memtable/kbmMemTable.h"
#include "middleware/mwClientQuery.h"
#include "ui/DBCtrls.h"
#include "ui/Dialogs.h"

#include <QComboBox>
#include <QLineEdit>
#include <QScopeGuard>
#include <QTest>

namespace {

class ChargeableItemScreensTest : public TariffObjectsTest
{
protected:
    TScriptedDialogPresenter presenter;
    // Declared after the presenter it refers to, so it is destroyed first.
    TDialogPresenterScope scope{presenter};

    QStringList Messages() const
    {
        QStringList texts;
        for (const TMessageRequest& m : presenter.Messages)
            texts << m.Text;
        return texts;
    }
};

TEST_F(ChargeableItemScreensTest, TheSelectorTicksTheGivenItemsAndReturnsWhatIsTicked)
{
    // With three items left, the ticked list can be compared whole; ADDRV is the one that must
    // stay unticked.
    Sql(QStringLiteral("DELETE FROM DESCITEM WHERE Item_Ref NOT IN ('ADDRV', 'CDW', 'FUEL')"));
    std::unique_ptr<TDescItem> items = TDescItemManager::GetInstance()->NewDescItem();
    items->LoadAllDescItems(true);
    QStringList ticked;
    // Walks the dialog's table and notes the ticked items in table order, clearing the list first
    // so that only this opening counts.
    const auto record = [&ticked](TfrmDescItemSelector& ADialog) {
        ticked.clear();
        TkbmMemTable* rows = ADialog.Items();
        for (rows->First(); !rows->Eof(); rows->Next())
            if (rows->FieldByName(QStringLiteral("INCLUDE"))->AsBoolean())
                ticked << rows->FieldByName(QStringLiteral("DESC_ITEM"))->AsString();
    };

    presenter.OnForm = [&](TForm& AForm) {
        auto& dialog = dynamic_cast<TfrmDescItemSelector&>(AForm);
        record(dialog);
        dialog.actCancel->trigger();
        return mrNone;
    };
    // Cancel hands back the very string passed in, lower case included, although the ticks were
    // matched without case.
    EXPECT_EQ(SelectDescItem(items.get(), QStringLiteral("cdw,FUEL")), QStringLiteral("cdw,FUEL")) << "Cancel";
    EXPECT_EQ(ticked, (QStringList{"CDW", "FUEL"})) << "compared without case";

    // The second opening unticks CDW in the table and confirms, so only FUEL may come back.
    presenter.OnForm = [&](TForm& AForm) {
        auto& dialog = dynamic_cast<TfrmDescItemSelector&>(AForm);
        TkbmMemTable* rows = dialog.Items();
        EXPECT_TRUE(rows->Locate(QStringLiteral("DESC_ITEM"), QStringLiteral("CDW")));
        rows->Edit();
        rows->FieldByName(QStringLiteral("INCLUDE"))->SetAsBoolean(false);
        rows->Post();
        dialog.actOK->trigger();
        return mrNone;
    };
    EXPECT_EQ(SelectDescItem(items.get(), QStringLiteral("CDW,FUEL")), QStringLiteral("FUEL"));
}

// Answers with a preset flag and notes each site it is asked about, so the test can check the
// question as well as the outcome.
class TMobileSitesDouble : public IMobileSites
{
public:
    bool IsSiteMobileEnabled(const QString& ASiteId) override
    {
        Asked << ASiteId;
        return Enabled;
    }
    bool Enabled = false;
    QStringList Asked;
};

// "Inspectable" shows only where the signed-in site has the mobile service.
TEST_F(ChargeableItemScreensTest, InspectableIsShownWhenTheSiteHasTheMobileService)
{
    TMobileSitesDouble mobile;
    const struct
    {
        const char* Name;
        bool Registered, Enabled, Shown;
    } cases[] = {{"no mobile service", false, false, false},
                 {"a site without it", true, false, false},
                 {"a site with it", true, true, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        // Held in a variable for the length of the pass. In the first case nothing is registered,
        // and the dialog has to cope without the service.
        const TRegistration mobileSitesRegistration =
            c.Registered ? TUIManagerRegistry::Register<IMobileSites>([&] { return &mobile; }) : TRegistration();
        mobile.Enabled = c.Enabled;
        mobile.Asked.clear();
        TdmTariffs module;
        QuorvelDataLayer()->OpenQuery(module.qryDescItems(), {}, true, rlkFromComment);
        // Starts as the opposite of the expected value, so the check fails if the form never
        // opens.
        bool shown = !c.Shown;
        presenter.OnForm = [&](TForm& AForm) {
            // isHidden() tells whether the box itself was hidden; isVisible() would also be false
            // while the form is not on screen.
            shown = !dynamic_cast<TfrmNewChargeableItem&>(AForm).chkInspectable->isHidden();
            return TModalResult(mrCancel);
        };
        module.EditChargeableItem(TdmTariffs::emNew);
        EXPECT_EQ(shown, c.Shown);
        // Exactly one question when the service is registered, none otherwise.
        EXPECT_EQ(mobile.Asked, c.Registered ? QStringList{QString()} : QStringList()) << "the signed-in site";
    }
}

TEST_F(ChargeableItemScreensTest, ANewItemWithAnExistingReferenceIsRefused)
{
    TdmTariffs module;
    QuorvelDataLayer()->OpenQuery(module.qryDescItems(), {}, true, rlkFromComment);
    // Lower case on purpose: it must still collide with the stored CDW.
    QString typed = QStringLiteral("cdw");
    presenter.OnForm = [&](TForm& AForm) {
        auto& item = dynamic_cast<TfrmNewChargeableItem&>(AForm);
        EXPECT_FALSE(item.edtItemRef->isReadOnly());
        EXPECT_EQ(item.cbWhenToBill->currentText(), QStringLiteral("Reoccuring"));
        TMWClientQuery* row = module.qChargeableItems();
        EXPECT_EQ(row->FieldByName(QStringLiteral("TAX_CODE"))->AsString(), QStringLiteral("T0"));
        item.edtItemRef->setFocus();
        // Typed as key events instead of set as text, so the edit's own input handling takes part.
        QTest::keyClicks(item.edtItemRef, typed);
        row->FieldByName(QStringLiteral("Description"))->SetAsString(QStringLiteral("Child seat"));
        row->FieldByName(QStringLiteral("Category"))->SetAsString(QStringLiteral("EXTRA"));
        row->FieldByName(QStringLiteral("Charge_Category"))->SetAsString(QStringLiteral("A"));
        // Index 2 is the entry "Last", found again below as BillAllToDate 1.
        item.cbWhenToBill->setCurrentIndex(2);
        item.Ok();
        // A refused Ok leaves ModalResult at mrNone, with the form still open for another try.
        if (item.ModalResult() == mrNone) {
            // Refused: a free reference then goes through.
            item.edtItemRef->selectAll();
            QTest::keyClicks(item.edtItemRef, QStringLiteral("seat"));
            item.Ok();
        }
        return mrNone;
    };
    module.EditChargeableItem(TdmTariffs::emNew);
    // One message in all: the second Ok went through without any.
    EXPECT_EQ(Messages(), QStringList{QStringLiteral("Item Ref already exist")});
    // Looked up as 'SEAT' although "seat" was typed, so finding the row also proves the change to
    // upper case.
    const TResultSet stored = Sql(
        QStringLiteral("SELECT Description, BillAllToDate, TAX_CODE, Editable FROM DESCITEM WHERE Item_Ref = 'SEAT'"));
    ASSERT_EQ(stored.Rows.size(), 1) << "upper case";
    EXPECT_EQ(stored.Rows[0].value(0).toString(), QStringLiteral("Child seat"));
    EXPECT_EQ(stored.Rows[0].value(1).toInt(), 1) << "Last";
    EXPECT_EQ(stored.Rows[0].value(2).toString(), QStringLiteral("T0"));
    EXPECT_EQ(stored.Rows[0].value(3).toInt(), 0);

    // Viewing an item never checks its (read-only) reference.
    presenter.Messages.clear();
    // The edit mode works on the current row of the query, so the cursor is placed on CDW first.
    ASSERT_TRUE(module.qryDescItems()->Locate(QStringLiteral("Item_Ref"), QStringLiteral("CDW")));
    presenter.OnForm = [&](TForm& AForm) {
        auto& item = dynamic_cast<TfrmNewChargeableItem&>(AForm);
        EXPECT_TRUE(item.edtItemRef->isReadOnly());
        item.Ok();
        return mrNone;
    };
    module.EditChargeableItem(TdmTariffs::emEdit);
    EXPECT_TRUE(Messages().isEmpty());
}

// The cases build on each other: the first two are refused for an empty field, the third stores
// "ab" as AB, and the fourth is refused because of that row. Changing their order changes the
// expected messages.
TEST_F(ChargeableItemScreensTest, CategoriesAreUpperCaseAndUnique)
{
    TdmTariffs module;
    const struct
    {
        const char* Category;
        const char* Description;
        const char* Message; // "" when accepted
    } cases[] = {
        {"", "Extras", "Category cannot be empty"},
        {"ab", "", "Description cannot be empty"},
        {"ab", "Accessories", ""},
        {"AB", "Again", "Category already exist"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Category);
        presenter.Messages.clear();
        presenter.OnForm = [&](TForm& AForm) {
            auto& det = dynamic_cast<TfrmTariffItemDet&>(AForm);
            det.edtCategory->setFocus();
            QTest::keyClicks(det.edtCategory, QString::fromLatin1(c.Category));
            det.edtDescription->setText(QString::fromLatin1(c.Description));
            det.Ok();
            // After a refusal the form has no result yet, so mrCancel ends it; after a successful
            // Ok its own result is left alone.
            return det.ModalResult() == mrNone ? mrCancel : mrNone;
        };
        module.EditItemCategory(TdmTariffs::emNew);
        // An empty Message starts with the terminating zero, which selects the empty list: no
        // message at all is expected.
        EXPECT_EQ(Messages(), *c.Message ? QStringList{QString::fromLatin1(c.Message)} : QStringList());
    }
    presenter.OnForm = [](TForm&) { return mrOk; };
    module.ShowItemCategoriesWindow();
    // One row under AB with the first description shows that "ab" was stored in upper case and
    // that "Again" did not replace it.
    EXPECT_EQ(
        Count(QStringLiteral("SELECT COUNT(*) FROM ITEMCAT WHERE Category = 'AB' AND Description = 'Accessories'")), 1);
}

TEST(ChargeableItemList, WhenToBillTexts)
{
    // Only -1 and 0 have texts of their own. The values 2 and -5 check that anything else,
    // positive or negative, reads "Last" just like 1.
    const std::pair<int, const char*> cases[] = {
        {-1, "First"}, {0, "Reoccuring"}, {1, "Last"}, {2, "Last"}, {-5, "Last"}};
    for (const auto& [value, text] : cases)
        EXPECT_EQ(TfrmTariffChargeableItems::WhenToBillText(value), QString::fromLatin1(text)) << value;
}

} // namespace
