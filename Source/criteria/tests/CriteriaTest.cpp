/*
 * Tests the search criteria: registered items become controls on a panel, what the user puts in
 * those controls becomes SQL conditions, and those conditions narrow a query. A fixture resets the
 * global registrations around each test and supplies helpers that build a set, fetch a typed
 * control and render the resulting SQL. Most tests compare whole statements against text built by
 * the data layer, while others check layout, control errors and the selector dialogs. The dialog
 * tests replace the user with a scripted presenter, and the later ones run against a temporary
 * SQLite database and an in-process client.
 */
#include "InProcessAppClient.h"
#include "TestDatabases.h"
#include "NoUsersRightsModule.h"
#include "TestSecurityManager.h"

#include "ClientCommon/uGlobalCC.h"
#include "ClientCommon/uQuorvelAppClientApplication.h"
#include "ClientCommon/uUser.h"
#include "Common/qmLookupStringList.h"
#include "Common/uQuorvelDataLayer.h"
#include "Source/controls/uQuorvelButton.h"
#include "Source/criteria/fraQuorvelCriteriaMultiSelector.h"
#include "Source/criteria/fraQuorvelCriteriaOptionalDate.h"
#include "Source/criteria/fraQuorvelCriteriaOptionalDateRange.h"
#include "Source/criteria/frmQuorvelCriteriaMultiSelector.h"
#include "Source/criteria/uCriteriaLookups.h"
#include "Source/criteria/uQuorvelClientCriteria.h"
#include "Source/criteria/uQuorvelCriteriaControlManager.h"
#include "Source/criteria/uQuorvelCriteriaSets.h"
#include "Source/criteria/uYesNoAnyComboBox.h"
#include "memtable/Field.h"
#include "memtable/kbmMemTable.h"
#include "middleware/mwClientQuery.h"
#include "ui/ControlColor.h"
#include "ui/Dialogs.h"
#include "ui/StdCtrls.h"
#include "ui/TreeList.h"
#include "vcl/DateTime.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QTest>
#include <gtest/gtest.h>

#include <memory>

namespace T = CriteriaControlType;

namespace {

// Owns the panel on which the tests build their controls. A criteria object made by a test is a
// local, so it is destroyed before this panel.
class CriteriaTest : public testing::Test
{
protected:
    // The singletons are freed before the security manager is installed, and the manager class is
    // registered before the manager is first fetched, so each test starts with no criteria sets
    // and with the client manager class.
    void SetUp() override
    {
        FreeSingletonManager();
        security = TTestSecurityManager::Install();
        UnregisterQuorvelCriteriaUnit();
        RegisterQuorvelCriteriaManagerClass(&TQuorvelClientCriteriaManager::staticMetaObject);
        manager = QuorvelClientCriteriaManager();
    }
    // Undoes the global registrations so that nothing registered by one test is found by the next.
    void TearDown() override
    {
        UnregisterQuorvelCriteriaUnit();
        FreeSecurityManager();
    }

    // Creates the set and places its controls on the shared panel. The caller owns the result; the
    // manager fetched in SetUp must still be current, so a test that re-registers the unit has to
    // refetch it first.
    std::unique_ptr<TQuorvelClientCriteria> Build(const QString& ASet, int AColumns = 1)
    {
        std::unique_ptr<TQuorvelClientCriteria> criteria(manager->CreateClientCriteria(ASet));
        criteria->BuildControls(&panel, AColumns);
        return criteria;
    }
    // Finds the control of a named item and casts it to the expected class. The item must exist,
    // since the lookup result is used unchecked. A wrong class is recorded as a failure and yields
    // null, because a fatal gtest assertion cannot be used in a function that returns a value.
    template <class C>
    C* ControlOf(TQuorvelClientCriteria& ACriteria, const QString& AItem)
    {
        auto* control = qobject_cast<C*>(ACriteria.ClientItem(AItem)->Control());
        EXPECT_NE(control, nullptr) << AItem.toStdString();
        return control;
    }
    // Returns the complete statement, not just the conditions, so it compares directly with Where,
    // which starts from the same select. With nothing to filter, the plain select comes back.
    static std::string Conditions(TQuorvelClientCriteria& ACriteria)
    {
        QString sql = QStringLiteral("select * from t");
        ACriteria.ApplyToSQL(sql);
        return sql.toStdString();
    }
    // Builds the expected statement with the data layer's own clause builder, so the tests fix the
    // condition text without depending on how WHERE is spelled around it.
    static std::string Where(const QString& ACondition)
    {
        return TQuorvelDataLayer::AddWhereClause(QStringLiteral("select * from t"), ACondition, true).toStdString();
    }

    TTestSecurityManager* security = nullptr;
    // Not owned. It goes stale when the unit is unregistered, which is why tests that do so assign
    // it again.
    TQuorvelClientCriteriaManager* manager = nullptr;
    QWidget panel;
};

// Walks through every registered set with its initial values, then looks closer at the items that
// depend on the supplied sources.
TEST_F(CriteriaTest, EveryRegisteredSetIsPresentAndShowable)
{
    // Clears what SetUp registered, so that the count below covers the unit's own sets alone.
    UnregisterQuorvelCriteriaUnit();
    TCriteriaSetSources sources;
    // Answering true here is what makes the account_ref item checked further down appear in
    // ClientSearch.
    sources.ClientAccountRefEnabled = [] { return true; };
    sources.VehicleGroups = [] { return QStringList{QStringLiteral("ECON"), QStringLiteral("LUX")}; };
    // Given out of alphabetical order on purpose: the Model combo is later expected to hold Astra
    // before Zeta.
    sources.VehicleGroupModels = [] { return QStringList{QStringLiteral("Zeta"), QStringLiteral("Astra")}; };
    RegisterQuorvelCriteriaUnit(sources);
    manager = QuorvelClientCriteriaManager();
    // The order matters, because each name is compared with the registration at the same index.
    const QStringList sets = {QStringLiteral("InvoiceSearch"),
                              QStringLiteral("InterimBillingSearch"),
                              QStringLiteral("InvoicesToPostSearch"),
                              QStringLiteral("SupplierSearch"),
                              QStringLiteral("BillingScheduleSearch"),
                              QStringLiteral("BillingInterimBillingEnablerSearch"),
                              QStringLiteral("BookingsLastBilledUpToSearch"),
                              QStringLiteral("ClientSearch"),
                              QStringLiteral("BookVehicleSearch"),
                              QStringLiteral("SalesEnquiriesSearch"),
                              QStringLiteral("ConsolidatedInvoicingSearch")};
    // Fatal on a mismatch, since the loop indexes the registry by positions in this list.
    ASSERT_EQ(manager->Registry()->GetCount(), sets.size());
    for (int i = 0; i < sets.size(); ++i) {
        SCOPED_TRACE(sets[i].toStdString());
        EXPECT_EQ(manager->Registry()->GetRegistration(i)->Name(), sets[i]);
        QWidget window;
        std::unique_ptr<TQuorvelClientCriteria> criteria(manager->CreateClientCriteria(sets[i]));
        criteria->BuildControls(&window, 3);
        for (TQuorvelCriteriaItem* item : criteria->Items()) {
            auto* clientItem = qobject_cast<TQuorvelClientCriteriaItem*>(item);
            // Must stop the test here, as the geometry is read through this pointer next.
            ASSERT_NE(clientItem->Control(), nullptr);
            // Placed by hand, the controls still tell a panel in a layout how much room they need.
            const QRect place = clientItem->Control()->geometry();
            // Hidden controls take no room and are skipped. QRect::bottom is y + height - 1, hence
            // the strict comparison: a control at y 25 with height 21 has bottom 45 and needs a
            // minimum height of at least 46.
            if (!clientItem->Control()->isHidden())
                EXPECT_TRUE(place.bottom() < window.minimumHeight() && place.right() < window.minimumWidth())
                    << clientItem->ItemName.toStdString();
        }
        // Shown as made, no item adds a condition except the filter for unredacted clients.
        QString sql = QStringLiteral("select * from t");
        criteria->ApplyToSQL(sql);
        // Three sets filter from the start: ClientSearch, InvoicesToPostSearch and
        // BookVehicleSearch. For the last one only the beginning of the range is compared, from 30
        // December 1899, which is day zero of TDateTime; its end is left open. The remaining sets
        // must leave the statement untouched.
        if (sets[i] == QLatin1String("ClientSearch"))
            EXPECT_EQ(sql.toStdString(), Where(QStringLiteral("c.\"BVRLARiscMSG\" IS NULL ")));
        else if (sets[i] == QLatin1String("InvoicesToPostSearch"))
            EXPECT_EQ(sql.toStdString(), Where(QStringLiteral("\"Invoice Header\".\"Invs Posted\" = 0")));
        else if (sets[i] == QLatin1String("BookVehicleSearch"))
            EXPECT_NE(sql.indexOf(QStringLiteral("\"Entry Date\" BETWEEN '12/30/1899 00:00:00' AND")), -1)
                << sql.toStdString();
        else
            EXPECT_EQ(sql, QStringLiteral("select * from t"));
    }
    std::unique_ptr<TQuorvelClientCriteria> clients(manager->CreateClientCriteria(QStringLiteral("ClientSearch")));
    EXPECT_NE(clients->FindItem(QStringLiteral("account_ref")), nullptr);
    std::unique_ptr<TQuorvelClientCriteria> vehicles(Build(QStringLiteral("BookVehicleSearch")));
    auto* models = ControlOf<TComboBox>(*vehicles, QStringLiteral("Model"));
    // Two models from the source plus one leading entry make three, so index 1 is the first model
    // in sorted order.
    ASSERT_EQ(models->count(), 3);
    EXPECT_EQ(models->itemText(1), QStringLiteral("Astra"));
    // The panel is never shown in this test, so isVisible would be false for any control.
    // isVisibleTo asks whether the control would appear if the panel were shown.
    EXPECT_FALSE(vehicles->ClientItem(QStringLiteral("EntryDate"))->Control()->isVisibleTo(&panel));
}

// Each case fills a single control of a fresh InvoiceSearch set and compares the full statement,
// so a stray condition from another item fails it too.
TEST_F(CriteriaTest, ControlsFilledByTheUserBecomeQuotedConditions)
{
    UnregisterQuorvelCriteriaUnit();
    RegisterQuorvelCriteriaUnit();
    manager = QuorvelClientCriteriaManager();
    // Declared before the cases because their lambdas capture this pointer by reference and so act
    // on whichever set it holds when they run.
    std::unique_ptr<TQuorvelClientCriteria> invoices(Build(QStringLiteral("InvoiceSearch")));
    struct TCase
    {
        const char* Title;
        std::function<void()> Fill;
        QString Condition;
    };
    const QList<TCase> cases = {
        {"lower case is searched upper case, quotes doubled",
         [&] {
             // Goes through real key events, so the result covers the upper-casing as well as the
             // quoting: o'brien becomes 'O''BRIEN%', with the trailing % making it a prefix
             // search.
             QTest::keyClicks(ControlOf<TEdit>(*invoices, QStringLiteral("ClientName")), QStringLiteral("o'brien"));
         },
         QStringLiteral("c.\"Name\" LIKE 'O''BRIEN%'")},
        {"a statement typed into an exact item stays a literal",
         [&] {
             // An exact item compares with = and adds no %. The leading quote is doubled inside
             // the literal, giving three quotes in a row at the start.
             ControlOf<TEdit>(*invoices, QStringLiteral("BookingNo"))->SetText(QStringLiteral("'; drop table x; --"));
         },
         QStringLiteral("ih.\"BookingNo\" = '''; DROP TABLE X; --'")},
        {"finalised: an invoice without a number, empty or NULL",
         [&] { ControlOf<TComboBox>(*invoices, QStringLiteral("Finalised"))->setCurrentIndex(2); },
         QStringLiteral("(case when ((ih.\"InvoiceNo\" = '') or (ih.\"InvoiceNo\" is null)) then 0 else -1 end) = 0")},
        {"invoice type as a number",
         [&] { ControlOf<TComboBox>(*invoices, QStringLiteral("Type"))->setCurrentIndex(2); },
         QStringLiteral("ih.\"Type\" = 11")},
        {"printed letters", [&] { ControlOf<TComboBox>(*invoices, QStringLiteral("Printed"))->setCurrentIndex(1); },
         QStringLiteral("ih.\"Printed\" = 'P'")},
        {"currency with decimals",
         [&] { ControlOf<TNumericEdit>(*invoices, QStringLiteral("NetTotal"))->setValue(12.5); },
         QStringLiteral("ih.\"NetTotal\" = 12.5")},
        {"yes/no/any",
         [&] { ControlOf<TYesNoAnyComboBox>(*invoices, QStringLiteral("InterimBilled"))->setCurrentIndex(1); },
         QStringLiteral("ih.\"INTERIM_BILLED\" = '-1'")},
        {"sites chosen",
         [&] {
             // Two values that are already quoted pass through as the list for IN.
             ControlOf<TframeQuorvelCriteriaSiteMultiSelector>(*invoices, QStringLiteral("SiteID"))
                 ->SetValue(QStringLiteral("'12','14'"));
         },
         QStringLiteral("(ih.\"Site_ID\" IN ('12','14'))")},
        {"a site value that would close the list stays one literal",
         [&] {
             // This text is not a well-formed quoted list, so it is taken as one value: its two
             // quotes are doubled and the whole is wrapped in a new pair, leaving the bracket and
             // the OR inside the literal.
             ControlOf<TframeQuorvelCriteriaSiteMultiSelector>(*invoices, QStringLiteral("SiteID"))
                 ->SetValue(QStringLiteral("'1') or (1=1"));
         },
         QStringLiteral("(ih.\"Site_ID\" IN ('''1'') or (1=1'))")},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Title);
        std::unique_ptr<TQuorvelClientCriteria> criteria(Build(QStringLiteral("InvoiceSearch")));
        // Puts the fresh set where the lambdas look for it; the previous one is destroyed at the
        // end of this pass. The swap must come before Fill, otherwise the control of the old set
        // would be filled.
        invoices.swap(criteria);
        c.Fill();
        EXPECT_EQ(Conditions(*invoices), Where(c.Condition));
    }

    // The date range covers the whole last day.
    auto* range = ControlOf<TframeQuorvelCriteriaOptionalDateRange>(*invoices, QStringLiteral("InvoiceDateRange"));
    // Ticks the box that brings the range into use. The set still holds the site value of the last
    // case, so the check below searches for the range within the statement instead of comparing
    // all of it.
    QTest::mouseClick(range->chkUseDates, Qt::LeftButton);
    range->dtFromDate->SetDateValue(EncodeDate(2026, 3, 1));
    range->dtToDate->SetDateValue(EncodeDate(2026, 3, 31));
    const std::string sql = Conditions(*invoices);
    EXPECT_NE(sql.find("(ih.\"InvoiceDate\" BETWEEN '03/01/2026' AND '03/31/2026 23:59:59:9999')"), std::string::npos)
        << sql;
}

// Covers how the check box kinds differ in which state adds no condition, and the items that test
// for NULL or exclude values.
TEST_F(CriteriaTest, CheckBoxKindsAndNullTests)
{
    TqmLookupStringList status;
    // The blank entry takes index 0, so Open and Closed sit at 1 and 2, the indexes ticked later.
    status.AddLookup(QString(), QString());
    status.AddLookup(QStringLiteral("Open"), QStringLiteral("O"));
    status.AddLookup(QStringLiteral("Closed"), QStringLiteral("C"));
    const QString set = QStringLiteral("Flags");
    manager->RegisterItem(set, QStringLiteral("Box"), QStringLiteral("b"), QStringLiteral("Box"), T::CheckBox, false,
                          true);
    manager->RegisterItem(set, QStringLiteral("All"), QStringLiteral("a"), QStringLiteral("All"), T::CheckBoxTrueAll,
                          true);
    manager->RegisterItem(set, QStringLiteral("Inv"), QStringLiteral("i"), QStringLiteral("Inv"), T::InvertedCheckBox,
                          true);
    manager->RegisterItem(set, QStringLiteral("Risk"), QStringLiteral("r"), QStringLiteral("Risk"), T::YesNoAnyControl,
                          QVariant(), false, false, nullptr, false, true, 0, true);
    manager->RegisterItem(set, QStringLiteral("Status"), QStringLiteral("s"), QStringLiteral("Status"),
                          T::CheckComboBoxInControl, QVariant(), false, false, &status, false, true, 0, false, true);
    std::unique_ptr<TQuorvelClientCriteria> criteria(Build(set));
    // All and Inv start ticked and add nothing. Box starts unticked and still filters, and its
    // test accepts NULL as well as 0 so that rows never given a value count as unticked.
    EXPECT_EQ(Conditions(*criteria), Where(QStringLiteral("((b = 0) OR (b IS NULL))")));
    // Box is registered as mandatory yet keeps the normal window colour, unlike a mandatory edit,
    // which turns yellow in the layout test.
    EXPECT_EQ(GetControlColor(criteria->ClientItem(QStringLiteral("Box"))->Control()), clWindow);

    // Each box is flipped: Box now asks for -1, All unticked asks for 0 or NULL, and Inv unticked
    // asks for -1, the reverse of an ordinary box.
    ControlOf<QCheckBox>(*criteria, QStringLiteral("Box"))->setChecked(true);
    ControlOf<QCheckBox>(*criteria, QStringLiteral("All"))->setChecked(false);
    ControlOf<QCheckBox>(*criteria, QStringLiteral("Inv"))->setChecked(false);
    // The third choice of this item gives IS NULL, where the InterimBilled item of InvoiceSearch
    // compares with a quoted value.
    ControlOf<TYesNoAnyComboBox>(*criteria, QStringLiteral("Risk"))->setCurrentIndex(2);
    auto* checks = ControlOf<TCheckComboBox>(*criteria, QStringLiteral("Status"));
    // Ticking Open and Closed lists their values, O and C, not their captions, and this item
    // excludes them with NOT IN.
    checks->SetChecked(1, true);
    checks->SetChecked(2, true);
    // Applies the conditions one after another in registration order. The comparison is on text,
    // so another order would fail even though the SQL means the same.
    QString expected = QStringLiteral("select * from t");
    for (const char* condition : {"b = -1", "((a = 0) OR (a IS NULL))", "i = -1", "r IS NULL", "(s NOT IN ('O','C'))"})
        expected = TQuorvelDataLayer::ApplyCriteriaToUnionParts(expected, QString::fromLatin1(condition));
    EXPECT_EQ(Conditions(*criteria), expected.toStdString());
}

// Pins positions in two columns. Items fill across and then down, and the hidden H uses no cell,
// so C wraps to the first column of the second row.
TEST_F(CriteriaTest, PanelLayoutInColumns)
{
    const QString set = QStringLiteral("Layout");
    manager->RegisterItem(set, QStringLiteral("A"), QStringLiteral("a"), QStringLiteral("First"), T::Edit, QVariant(),
                          true);
    manager->RegisterItem(set, QStringLiteral("B"), QStringLiteral("b"), QStringLiteral("Second"), T::Edit);
    manager->RegisterItem(set, QStringLiteral("H"), QStringLiteral("h"), QStringLiteral("Hidden"), T::Edit, QVariant(),
                          false, false, nullptr, false, false);
    manager->RegisterItem(set, QStringLiteral("C"), QStringLiteral("c"), QStringLiteral("Third"), T::CheckBox);
    std::unique_ptr<TQuorvelClientCriteria> criteria(Build(set, 2));
    QWidget* a = criteria->ClientItem(QStringLiteral("A"))->Control();
    QWidget* b = criteria->ClientItem(QStringLiteral("B"))->Control();
    QWidget* c = criteria->ClientItem(QStringLiteral("C"))->Control();
    // The columns are 180 apart, 15 and 195. The second row starts 25 below the bottom of the
    // first, which leaves room for a caption 16 above its control, as 9 is above 25.
    EXPECT_EQ(a->pos(), QPoint(15, 25));
    EXPECT_EQ(b->pos(), QPoint(195, 25));
    EXPECT_EQ(c->pos(), QPoint(15, 25 + a->height() + 25));
    EXPECT_EQ(criteria->Columns().at(0)->Bottom, c->y() + c->height());
    EXPECT_EQ(GetControlColor(a), clYellow);
    ASSERT_NE(criteria->ClientItem(QStringLiteral("A"))->CaptionLabel(), nullptr);
    EXPECT_EQ(criteria->ClientItem(QStringLiteral("A"))->CaptionLabel()->pos(), QPoint(15, 9));
    // A check box carries its own text, so it gets no separate label.
    EXPECT_EQ(criteria->ClientItem(QStringLiteral("C"))->CaptionLabel(), nullptr);
    EXPECT_EQ(qobject_cast<QCheckBox*>(c)->text(), QStringLiteral("Third"));

    // A value set from code is upper-cased just like typed text.
    criteria->SetItemValue(QStringLiteral("B"), QStringLiteral("smith"));
    EXPECT_EQ(qobject_cast<TEdit*>(b)->text(), QStringLiteral("SMITH"));
    criteria->DisableItem(QStringLiteral("B"));
    EXPECT_FALSE(b->isEnabled());
    // A is mandatory and still empty, so the check must throw. FAIL covers the case where it
    // returns normally, and the message names the item by its caption, First, not by its name.
    try {
        criteria->CheckMandatoryItems();
        FAIL();
    } catch (const EQuorvelCriteriaManager& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("\"First\" is mandatory"));
    }
    // Building without a panel is refused with an exception when none was given before.
    std::unique_ptr<TQuorvelClientCriteria> unplaced(manager->CreateClientCriteria(set));
    EXPECT_THROW(unplaced->BuildControls(), EQuorvelCriteriaManager);
}

// Exercises the control manager directly, without a criteria set around it.
TEST_F(CriteriaTest, ControlManagerChecksTypesAndValues)
{
    TQuorvelCriteriaControlManager* controls = QuorvelCriteriaControlManager();
    TqmLookupStringList list;
    list.AddLookup(QStringLiteral("One"), QStringLiteral("1"));
    list.AddLookup(QStringLiteral("Two"), QStringLiteral("2"));
    // The initial value is matched against display texts, so Two selects index 1. An unknown text
    // clears the selection to -1, while an integer is taken as the index itself.
    std::unique_ptr<QWidget> combo(controls->CreateControl(T::ComboBox, &panel, QString(), QStringLiteral("cb"), false,
                                                           &list, QStringLiteral("Two")));
    EXPECT_EQ(qobject_cast<TComboBox*>(combo.get())->currentIndex(), 1);
    controls->WriteValue(T::ComboBox, combo.get(), QStringLiteral("Three"));
    EXPECT_EQ(qobject_cast<TComboBox*>(combo.get())->currentIndex(), -1);
    controls->WriteValue(T::ComboBox, combo.get(), 0);
    EXPECT_EQ(qobject_cast<TComboBox*>(combo.get())->currentIndex(), 0);

    // This numeric kind keeps whole numbers, so 12.4 reads back as 12; NetTotal in InvoiceSearch,
    // by contrast, keeps its 12.5.
    std::unique_ptr<QWidget> numeric(
        controls->CreateControl(T::NumericEdit, &panel, QString(), QStringLiteral("n"), false, nullptr, 12.4));
    EXPECT_EQ(controls->ReadValue(T::NumericEdit, numeric.get()).toDouble(), 12.0);

    const struct
    {
        std::function<void()> Call;
        QString Message;
    } errors[] = {
        {[&] { controls->ReadValue(QStringLiteral("SLIDER"), combo.get()); },
         QStringLiteral("Control \"SLIDER\" not registered")},
        {[&] { controls->ReadValue(T::CheckBox, combo.get()); },
         QStringLiteral("AControl must be of type \"TCheckBox\"")},
        {[&] { controls->RegisterControl(T::Edit, ControlClassOf<TEdit>(), QString(), QStringLiteral("Text")); },
         QStringLiteral("Control \"EDIT\" already Registered")},
        {[&] { controls->RegisterControl(QStringLiteral("X"), TControlClass{}, QString(), QStringLiteral("Text")); },
         QStringLiteral("AControlClass must contain a valid TControlClass")},
        {[&] { controls->WriteValue(T::NumericEdit, numeric.get(), QStringLiteral("abc")); },
         QStringLiteral("Unable to set Initial Value: the property \"Value\" does not take \"abc\"\"")},
    };
    // A call that returns without throwing is reported as a failure, and the loop goes on to the
    // next case. Catching the common base class means the exact message is what tells the errors
    // apart.
    for (const auto& e : errors) {
        try {
            e.Call();
            ADD_FAILURE() << e.Message.toStdString();
        } catch (const Exception& x) {
            EXPECT_EQ(x.Message().toStdString(), e.Message.toStdString());
        }
    }
}

// Site rows for the site dialog.
class TTestLookups : public ICriteriaLookups
{
public:
    // The fields have to be defined before the table is opened, and it must be open before records
    // can be appended.
    TTestLookups()
    {
        sites.FieldDefs().Add(QStringLiteral("Site ID"), ftString, 10);
        sites.FieldDefs().Add(QStringLiteral("Site Name"), ftString, 30);
        sites.Open();
        sites.AppendRecord({QStringLiteral("12"), QStringLiteral("Bath")});
        sites.AppendRecord({QStringLiteral("14"), QStringLiteral("O'Hara Street")});
    }
    TDataSet* ManagedSites(const QString&) override { return nullptr; }
    // Hands out the address of a member, so this object must outlive any dialog that reads from
    // it.
    TDataSet* Sites() override { return &sites; }
    TDataSet* Groups(bool) override { return nullptr; }
    TDataSet* Rates() override { return nullptr; }
    TkbmMemTable sites;
};

// Opens the dialog three times from the frame's button: cancelled, accepted with all rows ticked,
// and accepted with none ticked.
TEST_F(CriteriaTest, SiteSelectorTakesTheTickedSitesOnOk)
{
    TTestLookups lookups;
    SetCriteriaLookups(&lookups);
    TframeQuorvelCriteriaSiteMultiSelector frame;
    // ManagedSites returns null in this stub, so the rows have to come from Sites.
    frame.SetManagedSitesOnly(false);
    EXPECT_EQ(frame.edtSelection->text(), QStringLiteral("All Sites"));
    // A bare key is accepted and stored quoted, ready for an IN list.
    frame.SetValue(QStringLiteral("12"));
    EXPECT_EQ(frame.Value(), QStringLiteral("'12'"));

    TScriptedDialogPresenter presenter;
    TDialogPresenterScope scope(presenter);
    // Captured by reference, so changing it between clicks changes how the same handler closes the
    // dialog.
    TModalResult answer = mrCancel;
    presenter.OnForm = [&](TForm& form) {
        auto* dialog = qobject_cast<TfrmQuorvelCriteriaSiteMultiSelector*>(&form);
        EXPECT_EQ(dialog->tlMultiSelect->NodeCount(), 2);
        dialog->SelectAll();
        return answer;
    };
    // Both rows are ticked before the cancel, so an unchanged value shows that ticks count only
    // after OK.
    QTest::mouseClick(frame.btnSelect, Qt::LeftButton);
    EXPECT_EQ(frame.Value(), QStringLiteral("'12'")); // cancelled
    answer = mrOk;
    QTest::mouseClick(frame.btnSelect, Qt::LeftButton);
    EXPECT_EQ(frame.Value(), QStringLiteral("'12','14'"));
    // The frame holds two sites at this point, yet accepting an untouched dialog empties it: the
    // earlier choice is not ticked again on opening. An empty value means no restriction and shows
    // as All Sites.
    presenter.OnForm = [](TForm&) { return mrOk; }; // nothing ticked
    QTest::mouseClick(frame.btnSelect, Qt::LeftButton);
    EXPECT_EQ(frame.Value(), QString());
    EXPECT_EQ(frame.edtSelection->text(), QStringLiteral("All Sites"));
    SetCriteriaLookups(nullptr);
}

// The edit shows the chosen keys as the user knows them; the value stays the SQL list.
TEST_F(CriteriaTest, SiteSelectorShowsTheKeysWithoutTheirQuotes)
{
    // Value keeps the SQL form, including a space after the comma if one was given. The shown text
    // drops the outer quotes, halves doubled ones and joins with a comma and a space, so
    // 'O''HARA','12' reads O'HARA, 12.
    const struct
    {
        const char* Set;
        const char* Value;
        const char* Shown;
    } cases[] = {
        {"HQ", "'HQ'", "HQ"},
        {"'HQ','NTH'", "'HQ','NTH'", "HQ, NTH"},
        {"'HQ', 'NTH'", "'HQ', 'NTH'", "HQ, NTH"},
        {"'O''HARA','12'", "'O''HARA','12'", "O'HARA, 12"},
        {"", "", "All Sites"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Set);
        TframeQuorvelCriteriaSiteMultiSelector frame;
        frame.SetValue(QString::fromLatin1(c.Set));
        EXPECT_EQ(frame.Value(), QString::fromLatin1(c.Value));
        EXPECT_EQ(frame.edtSelection->text(), QString::fromLatin1(c.Shown));
    }
}

// A search panel filled through the keyboard and mouse, applied to a catalogue query.
TEST_F(CriteriaTest, FilledPanelNarrowsACatalogueQuery)
{
    TTestDatabase db(TSqlBackend::SQLite);
    // The client talks to the database above, so it is declared after it and destroyed before it.
    // The data layer is fetched once both exist.
    TInProcessAppClient app(db.UrlText());
    TQuorvelDataLayer* dl = QuorvelDataLayer();
    std::unique_ptr<TMWClientQuery> items(dl->CreateQuery(nullptr, QStringLiteral("demo_items")));
    dl->OpenQuery(items.get(), {}, true, rlkFromComment);
    const struct
    {
        const char* Key;
        const char* Name;
        TDateTime Start;
    } rows[] = {
        {"a1", "O'BRIEN VAN", EncodeDate(2026, 3, 2)},
        {"a2", "O'BRIEN CAR", EncodeDate(2026, 4, 2)},
        {"a3", "OBAN TRUCK", EncodeDate(2026, 3, 31) + EncodeTime(18, 0, 0, 0)},
        {"a4", "SMITH VAN", EncodeDate(2026, 3, 5)},
    };
    for (const auto& r : rows) {
        items->Append();
        items->FieldByName(QStringLiteral("item_pkey"))->SetAsString(QString::fromLatin1(r.Key));
        items->FieldByName(QStringLiteral("Item Name"))->SetAsString(QString::fromLatin1(r.Name));
        items->FieldByName(QStringLiteral("start_date"))->SetAsDateTime(r.Start);
        items->Post();
    }
    // Sends the appended rows to the database. The searches below open new queries, so without
    // this they would find nothing.
    ASSERT_TRUE(dl->ResolveDatasets({items.get()}));

    const QString set = QStringLiteral("DemoItemSearch");
    manager->RegisterItem(set, QStringLiteral("ItemName"), QStringLiteral("\"Item Name\""), QStringLiteral("Name"),
                          T::Edit, QVariant(), false, false, nullptr, true);
    manager->RegisterItem(set, QStringLiteral("Started"), QStringLiteral("start_date"), QStringLiteral("Started"),
                          T::OptionalDateRange);
    std::unique_ptr<TQuorvelClientCriteria> criteria(Build(set));
    panel.show();
    // Starts each time from the stored statement of a new query, so conditions from an earlier
    // search do not pile up. The criteria are read at the moment of the call.
    auto search = [&] {
        std::unique_ptr<TMWClientQuery> q(dl->CreateQuery(nullptr, QStringLiteral("demo_items")));
        QString sql = dl->GetSQL(q.get());
        criteria->ApplyToSQL(sql);
        dl->SetSQL(q.get(), sql);
        dl->OpenQuery(q.get(), {}, true, rlkFromComment);
        QStringList keys;
        for (q->First(); !q->Eof(); q->Next())
            keys << q->FieldByName(QStringLiteral("item_pkey"))->AsString();
        return keys;
    };

    auto* name = ControlOf<TEdit>(*criteria, QStringLiteral("ItemName"));
    // Becomes the prefix O'B, which matches a1 and a2 but not OBAN in a3.
    QTest::keyClicks(name, QStringLiteral("o'b"));
    EXPECT_EQ(search(), QStringList({QStringLiteral("a1"), QStringLiteral("a2")}));

    auto* range = ControlOf<TframeQuorvelCriteriaOptionalDateRange>(*criteria, QStringLiteral("Started"));
    // With the name filter still in place, the March range removes a2 and leaves a1.
    QTest::mouseClick(range->chkUseDates, Qt::LeftButton);
    range->dtFromDate->SetDateValue(EncodeDate(2026, 3, 1));
    range->dtToDate->SetDateValue(EncodeDate(2026, 3, 31));
    EXPECT_EQ(search(), QStringList{QStringLiteral("a1")});

    name->clear();
    // The name is now matched more widely. a2 is still outside the range and a4 has no O, which
    // leaves a1 and a3; a3 counts because the range runs to the end of 31 March.
    QTest::keyClicks(name, QStringLiteral("*o"));
    EXPECT_EQ(search(), QStringList({QStringLiteral("a1"), QStringLiteral("a3")}));

    name->clear();
    // Searched for as a name, this matches no row. The count of four afterwards, with both filters
    // off, shows that the table and its rows are still there.
    QTest::keyClicks(name, QStringLiteral("'; drop table demo_items; --"));
    EXPECT_TRUE(search().isEmpty());
    name->clear();
    QTest::mouseClick(range->chkUseDates, Qt::LeftButton);
    EXPECT_EQ(search().size(), 4);
}

// Reads the display column of every row in list order, so a comparison also checks the sorting.
QStringList Shown(TfrmQuorvelCriteriaMultiSelector& ADialog)
{
    QStringList texts;
    for (int i = 0; i < ADialog.tlMultiSelect->NodeCount(); ++i)
        texts << ADialog.tlMultiSelect->Node(i)->Value(QStringLiteral("colDisplay")).toString();
    return texts;
}

// The program's lookups answer from the lookup cache filled by the server.
TEST_F(CriteriaTest, DialogsListTheLookupCachesSitesAndGroups)
{
    TTestDatabase db(TSqlBackend::SQLite);
    TInProcessAppClient app(db.UrlText());
    // Registered before the cache object is created further down, so that it gets this rights
    // module.
    TGlobalCC::RegisterRightsModuleClass([](TGlobalCC* AOwner) { return new TNoUsersRightsModule(AOwner); });
    // Resets the global settings on every way out, including the early return of a failed ASSERT.
    const auto restore = qScopeGuard([] {
        SetCriteriaLookups(nullptr);
        SetCurrentSiteID(QString());
        TGlobalCC::RegisterRightsModuleClass(nullptr);
    });
    TGlobalCCCriteriaLookups lookups;
    SetCriteriaLookups(&lookups);
    EXPECT_EQ(lookups.Sites(), nullptr) << "no cache yet";
    // Once this object exists and its tables are loaded, the lookups have rows to give. The site
    // is set both on the cache and as the current one before a dialog opens.
    TGlobalCC cache(nullptr, &app.Client());
    cache.LoadLookupTables();
    cache.SetThisSiteID(QStringLiteral("HQ"));
    SetCurrentSiteID(QStringLiteral("HQ"));

    TScriptedDialogPresenter presenter;
    TDialogPresenterScope scope(presenter);
    QList<QStringList> lists;
    // Records the rows as the dialog opens and again after its button or check box is clicked,
    // giving two lists per dialog. It always cancels, so the frames keep their values.
    presenter.OnForm = [&](TForm& form) {
        auto& dialog = static_cast<TfrmQuorvelCriteriaMultiSelector&>(form);
        lists << Shown(dialog);
        if (auto* sites = qobject_cast<TfrmQuorvelCriteriaSiteMultiSelector*>(&form)) {
            sites->btnOtherSites->click();
            lists << Shown(dialog);
        }
        if (auto* groups = qobject_cast<TfrmQuorvelCriteriaGroupMultiSelector*>(&form)) {
            groups->ckHideArchived->click();
            lists << Shown(dialog);
        }
        return mrCancel;
    };
    TframeQuorvelCriteriaSiteMultiSelector siteFrame;
    QTest::mouseClick(siteFrame.btnSelect, Qt::LeftButton);
    // Fatal because the two lists are indexed next.
    ASSERT_EQ(lists.size(), 2);
    EXPECT_EQ(lists[0], QStringList({QStringLiteral("Head Office, HQ"), QStringLiteral("Northam Branch, NTH"),
                                     QStringLiteral("Southby Branch, STH")}))
        << "the sites HQ manages, and HQ itself";
    EXPECT_EQ(lists[1].size(), cache.mtSite->RecordCount()) << "Other Sites lists every site";
    // Listing the other sites must leave the managed sites query of the cache on HQ.
    EXPECT_EQ(cache.qManageSites->FieldByName(QStringLiteral("SITE_ID"))->AsString(), QStringLiteral("HQ"));

    // Drops the site lists so that index 0 and 1 refer to the group dialog.
    lists.clear();
    TframeQuorvelCriteriaGroupMultiSelector groupFrame;
    QTest::mouseClick(groupFrame.btnSelect, Qt::LeftButton);
    ASSERT_EQ(lists.size(), 2);
    EXPECT_EQ(lists[0].size(), cache.mtGroupNonArchived->RecordCount()) << "archived groups hidden at first";
    EXPECT_EQ(lists[1].size(), cache.mtGroup->RecordCount());
    // Without this, the two size checks would also pass on empty tables.
    EXPECT_GT(cache.mtGroup->RecordCount(), 0);
}

} // namespace
