/*
 * Tests the configuration tabs of the client windows: split billing, grace days, the switches
 * guarded by rights, and the fuel prices. The frames are driven directly where only their rows
 * matter, and through a whole window where visibility or rights matter. Edits stay in a frame's
 * dataset until its Save, so the tests query the tables both before and after it. Windows opened
 * by the module are handled by functions in FormAnswers, which look at the window and return its
 * modal result.
 */
#include "ClientTestSupport.h"

#include "Common/uBookingConfigGroup.h"
#include "Source/clients/UfrmClientPersonal.h"
#include "Source/clients/UfrmCompanyClient.h"
#include "Source/clients/fraClientGraceDayConfigurations.h"
#include "Source/clients/uClientWindowFactory.h"
#include "Source/clients/fraSplitBillingClientConfiguration.h"
#include "Source/tariffs/uFuelPriceGridFrame.h"
#include "Source/tariffs/uGraceDayConfigurationAssignments.h"
#include "memtable/kbmMemTable.h"
#include "middleware/mwClientQuery.h"

#include <QCheckBox>
#include <QTabWidget>

// GoogleTest finds PrintTo by argument-dependent lookup, so this stands in the global namespace
// beside QString and not in the unnamed one below. With it a failed comparison prints readable
// text.
inline void PrintTo(const QString& AText, std::ostream* AOut)
{
    *AOut << AText.toStdString();
}

namespace {

// The configuration tabs of the client windows and their switches, over the in-process server.
class ClientFramesTest : public ClientFixture
{
protected:
    void SetUp() override
    {
        // The base set-up runs before anything is added to the registrations the fixture keeps.
        ClientFixture::SetUp();
        m_registrations.Add(
            TUIManagerRegistry::Register<IClientWindowFactory>([] { return TClientWindowFactory::GetInstance(); }));
    }
};

TEST_F(ClientFramesTest, WillPayAddsAndRemovesTheClientsItemRowsWhichTheSaveStores)
{
    const QString rows =
        QStringLiteral("select CLIENT_ID, DESC_ITEM_ID from split_billing_client_configuration order by DESC_ITEM_ID");
    TframeSplitBillingClientConfiguration frame;
    frame.LoadForClient(QStringLiteral("#C1001"));
    ASSERT_GT(frame.Items()->RecordCount(), 1);
    // The steps run in order on one frame. RENT is ticked and unticked again before the save, so
    // no row is left for it, and the second tick of CDW must not make a second row; the save
    // therefore stores CDW alone.
    const struct
    {
        const char* Item;
        bool WillPay;
    } steps[] = {
        {"CDW", true},
        {"RENT", true},
        {"RENT", false},
        // Unticking an item that has no row, or ticking one that has, changes nothing.
        {"RENTCINS", false},
        {"CDW", true},
    };
    for (const auto& s : steps)
        frame.SetWillPay(QString::fromLatin1(s.Item), s.WillPay);
    // Nothing is stored before the window's save.
    EXPECT_EQ(Rows(rows), QString());
    frame.Save();
    EXPECT_EQ(Rows(rows), QStringLiteral("#C1001|CDW"));

    // A new frame has none of the first one's state, so the ticks it shows come from the stored
    // rows.
    TframeSplitBillingClientConfiguration again;
    again.LoadForClient(QStringLiteral("#C1001"));
    for (const auto& [item, ticked] : {std::pair{"CDW", true}, std::pair{"RENT", false}}) {
        // Locate moves the dataset to the item, and the next line reads SELECTED from that row.
        // The assertion stops the test when the item is missing, as the value read would then
        // belong to another row.
        ASSERT_TRUE(again.Items()->Locate(QStringLiteral("Item_Ref"), QString::fromLatin1(item))) << item;
        EXPECT_EQ(again.Items()->FieldByName(QStringLiteral("SELECTED"))->AsBoolean(), ticked) << item;
    }
    again.SetWillPay(QStringLiteral("CDW"), false);
    again.Save();
    EXPECT_EQ(Rows(rows), QString());
}

TEST_F(ClientFramesTest, AnAddedGraceDayConfigurationWaitsForTheSaveAndOneAlreadyAssignedAddsNothing)
{
    Exec(
        QStringLiteral("INSERT INTO GRACE_DAY_CONFIGURATION (GRACE_DAY_CONFIGURATION_ID, GRACE_DAY_CONFIGURATION_NAME, "
                       "GRACE_DAY_CONFIGURATION_TYPE) VALUES ('gd-1', 'Sundays', 0), ('gd-2', 'Bank holidays', 1)"));
    const QString rows = QStringLiteral(
        "select GRACE_DAY_CONFIGURATION_ID, RELATED_ITEM_ID, RELATED_ITEM_TYPE "
        "from GRACE_DAY_CONFIGURATION_ASSIGNMENT order by GRACE_DAY_CONFIGURATION_ID");
    TframeClientGraceDayConfigurations frame;
    QStringList picked;
    int selections = 0;
    // Stands in for the selection window: it hands over whatever picked holds at the time of the
    // call and counts the calls. Because picked is captured by reference, assigning to it before
    // Add decides what that Add receives.
    frame.SelectConfigurations = [&](QStringList& AIDs, TGraceDayConfiguration*) {
        ++selections;
        AIDs = picked;
        return mrOk;
    };
    frame.LoadForClient(QStringLiteral("#C1001"));
    picked = {QStringLiteral("gd-1")};
    frame.Add();
    // The window may still be cancelled: nothing is stored before its save.
    EXPECT_EQ(Rows(rows), QString());
    frame.Save();
    EXPECT_EQ(Rows(rows), QStringLiteral("gd-1|#C1001|CLIENT"));
    picked = {QStringLiteral("gd-1")};
    frame.Add();
    // The dataset must stay unmodified, not merely end up with the same rows, so a repeated pick
    // gives the window nothing to save.
    EXPECT_FALSE(frame.Assignments()->IsModified());
    // A mixed pick: gd-1 is already assigned and is skipped, while gd-2 is added.
    picked = {QStringLiteral("gd-1"), QStringLiteral("gd-2")};
    frame.Add();
    frame.Save();
    EXPECT_EQ(Rows(rows), QStringLiteral("gd-1|#C1001|CLIENT;gd-2|#C1001|CLIENT"));
    EXPECT_EQ(selections, 3);
    // A removal waits for the window's save.
    frame.Assignments()->First();
    // Remove takes the current row, which First has just set; the last query shows that this was
    // gd-1.
    frame.Remove();
    EXPECT_EQ(Rows(rows), QStringLiteral("gd-1|#C1001|CLIENT;gd-2|#C1001|CLIENT"));
    frame.Save();
    EXPECT_EQ(Rows(rows), QStringLiteral("gd-2|#C1001|CLIENT"));
    EXPECT_TRUE(frame.IsLoadedFor(QStringLiteral("#C1001")));
    EXPECT_FALSE(frame.IsLoadedFor(QStringLiteral("#C1002")));
}

TEST_F(ClientFramesTest, ASwitchWithoutItsRightKeepsItsFieldSilentlyAndDefaultCOIWantsInsurance)
{
    auto dm = NewModule();
    dm->OpenClient(QStringLiteral("#C1001"));
    TDataSet* client = dm->qPersonalClient();
    // The two switches start from opposite values, 0 and -1, so a refused click is seen to keep an
    // unset field as well as a set one.
    Set(client, "NoVATClient", 0);
    Set(client, "RETAIL_CLIENT", -1);
    Set(client, "DEFAULT_COI", 0);
    client->Post();
    TfrmClientPersonal form(dm.get());
    QStringList asked;
    bool allowed = false;
    // Replaces the rights check. It notes which item was asked about and answers with allowed,
    // which the loop sets before each click.
    form.CheckSwitchRight = [&](const QString& AItem, const QString&, const QString&, const QString&, const QString&) {
        asked.append(AItem);
        return allowed;
    };
    // After is the stored value expected once the box was clicked: 0 and -1 are kept when the
    // right is refused, and NoVATClient goes from 0 to -1 when it is granted.
    const struct
    {
        const char* Box;
        const char* Field;
        bool Allowed;
        int After;
    } cases[] = {
        {"chkNoVAT", "NoVATClient", false, 0},
        {"chkRetailClient", "RETAIL_CLIENT", false, -1},
        {"chkNoVAT", "NoVATClient", true, -1},
    };
    for (const auto& c : cases) {
        allowed = c.Allowed;
        form.findChild<QCheckBox*>(QString::fromLatin1(c.Box))->click();
        // A refused click may leave the row outside edit state, so Post is called only when there
        // is an edit to finish.
        if (client->State() == dsEdit)
            client->Post();
        EXPECT_EQ(client->FieldByName(QString::fromLatin1(c.Field))->AsInteger(), c.After) << c.Box << c.Allowed;
    }
    // Each click asks once, in the order of the cases, and the granted one asks just like the
    // refused ones.
    EXPECT_EQ(asked,
              (QStringList{QStringLiteral("frmClientPersonal.NO_VAT"), QStringLiteral("frmClientPersonal.RetailClient"),
                           QStringLiteral("frmClientPersonal.NO_VAT")}));
    EXPECT_EQ(Messages(), QString());

    // allowed is still true from the last case, so the refusal here comes from the missing
    // insurance and not from a missing right. The box goes back to unticked and the field stays 0.
    auto* coi = form.findChild<QCheckBox*>(QStringLiteral("chkDefaultCOI"));
    coi->click();
    EXPECT_FALSE(coi->isChecked());
    EXPECT_EQ(client->FieldByName(QStringLiteral("DEFAULT_COI"))->AsInteger(), 0);
    EXPECT_EQ(Messages(),
              QStringLiteral(
                  "This client has no insurance details. Please enter some insurance details before Defaulting COI."));
}

TEST_F(ClientFramesTest, TheFuelTabShowsWithTheSettingAndTheCompanyAlsoNeedsAccountEdits)
{
    // Private follows Vary alone, whereas Company needs Vary and AccountEdit together. In the last
    // case, true and false, the personal window still shows the tab but the company window hides
    // it.
    const struct
    {
        bool Vary;
        bool AccountEdit;
        bool Private;
        bool Company;
    } cases[] = {{false, true, false, false}, {true, true, true, true}, {true, false, true, false}};
    for (const auto& c : cases) {
        // The setting and the module's right are both put in place before a window is built.
        QuorvelConfigManager()->BookingConfigGroup()->SetBookingVaryFuelByClient(c.Vary);
        auto dm = NewModule();
        dm->AllowAccountEdit = c.AccountEdit;
        dm->OpenClient(QStringLiteral("#C1001"));
        TfrmClientPersonal personal(dm.get());
        EXPECT_EQ(personal.pcClient->isTabVisible(personal.pcClient->indexOf(personal.FuelTab())), c.Private)
            << c.Vary << c.AccountEdit;
        // Without the right to edit accounts the personal window may still show the fuel tab, but
        // its frame is disabled.
        EXPECT_EQ(personal.FuelFrame()->isEnabled(), c.AccountEdit);
        // Reset for each case, so a company window that never opened counts as one without the
        // tab.
        bool companyShown = false;
        FormAnswers[QStringLiteral("frmCompanyClient")] = [&](TForm& AWindow) {
            auto& company = static_cast<TfrmCompanyClient&>(AWindow);
            companyShown = company.pcCompany->isTabVisible(company.pcCompany->indexOf(company.FuelTab()));
            return mrCancel;
        };
        QString out;
        dm->EditCompanyClient(QStringLiteral("#C1002"), 1, out);
        EXPECT_EQ(companyShown, c.Company) << c.Vary << c.AccountEdit;
    }
}

TEST_F(ClientFramesTest, ANewClientHasNoTabsWhoseRowsHangOffTheStoredClient)
{
    // With this setting off the fuel tab would be hidden for the stored client too, and the list
    // could not match in full.
    QuorvelConfigManager()->BookingConfigGroup()->SetBookingVaryFuelByClient(true);
    const QStringList dependent = {QStringLiteral("tsWebAccess"), QStringLiteral("tsGraceDays"),
                                   QStringLiteral("tsSplitBilling"), QStringLiteral("tsFuel")};
    for (const bool stored : {false, true}) {
        QStringList shown;
        // Collects the names of the dependent tabs that are visible, in the order of the list,
        // then cancels the window.
        FormAnswers[QStringLiteral("frmClientPersonal")] = [&](TForm& AWindow) {
            auto& form = static_cast<TfrmClientPersonal&>(AWindow);
            for (const QString& tab : dependent)
                if (form.pcClient->isTabVisible(form.pcClient->indexOf(form.findChild<QWidget*>(tab))))
                    shown.append(tab);
            return mrCancel;
        };
        auto dm = NewModule();
        QString out;
        try {
            // An empty client number opens the window for a new client; #C1001 is one already
            // stored.
            dm->EditPersonalClient(stored ? QStringLiteral("#C1001") : QString(), 1, 0, out);
        } catch (const Exception&) {}
        EXPECT_EQ(shown, stored ? dependent : QStringList()) << stored;
    }
}

} // namespace
