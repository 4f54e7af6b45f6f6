/*
 * Checks the site records and what shows, picks or edits them: validation, the caching site
 * manager, the site pickers, the managed-sites module and the site details window. Editing tests
 * take a TSite of their own from the manager, load it, move to a row with Locate, change fields
 * and then validate or save. Reads through the manager come from its cache, and two tests replace
 * its Clock to control how old that cache is. Stored results are confirmed by querying the tables,
 * while FormAnswers and MessageAnswers supply what a user would answer.
 */
#include "OrganisationFixture.h"

#include "ClientCommon/uGlobalCC.h"
#include "ClientCommon/uQuorvelAppClientApplication.h"
#include "ClientCommon/uUser.h"
#include "Source/organisation/UdmSite.h"
#include "Source/organisation/UfrmManageSites.h"
#include "Source/organisation/UfrmSiteList.h"
#include "Source/organisation/UfrmSiteDetails.h"
#include "Source/organisation/fraContacts.h"
#include "Source/organisation/fraSiteDetails.h"
#include "Source/organisation/uContact.h"
#include "Source/organisation/uSite.h"
#include "Source/organisation/uSiteManager.h"
#include "memtable/Field.h"
#include "memtable/kbmMemTable.h"
#include "middleware/mwClientQuery.h"
#include "vcl/DateTime.h"
#include "vcl/Variants.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QtConcurrent/QtConcurrentRun>

namespace {

using TSiteEdits = std::function<void(TSite&)>;

// Changes one field of one site and posts the row. ASSERT_TRUE leaves only this helper, so for an
// unknown id the failure is recorded but the calling test goes on.
void SetOn(TSite& ASite, const char* ASiteID, const char* AField, const QVariant& AValue)
{
    ASSERT_TRUE(ASite.Locate(QStringLiteral("Site ID"), QString::fromLatin1(ASiteID))) << ASiteID;
    ASite.SetFieldValue(QString::fromLatin1(AField), AValue);
    ASite.Post();
}

// Applies one edit per case to sites that pass as they are, so the message belongs to that edit.
// Texts are compared whole, which fixes the order of the lines and the separator too.
TEST_F(OrganisationTest, SiteListValidationGivesOneLinePerFailedRuleInOrder)
{
    const struct
    {
        const char* Name;
        TSiteEdits Edit;
        const char* Message;
    } cases[] = {
        {"demonstration sites", [](TSite&) {}, ""},
        {"non-supply sites need no region or e-mail",
         [](TSite& s) {
             SetOn(s, "WEB", "REGION_PKEY", QString());
             SetOn(s, "OLD", "EMAIL_ADDRESS", QString());
         },
         ""},
        {"no head office", [](TSite& s) { SetOn(s, "HQ", "HQ", 0); }, "There must be one Head Office Site."},
        {"two head offices", [](TSite& s) { SetOn(s, "NTH", "HQ", -1); }, "There must be one Head Office Site."},
        {"no billing site", [](TSite& s) { SetOn(s, "NTH", "BILLING_OFFICE", 0); }, "There must be one Billing Site."},
        {"no supply site",
         [](TSite& s) {
             // HQ, NTH and STH all have to be switched off, since one remaining supply site would
             // satisfy the rule. The region and e-mail rules then have no supply site left to
             // report.
             for (const char* site : {"HQ", "NTH", "STH"})
                 SetOn(s, site, "VEHICLE_SUPPLY", 0);
         },
         "There must be at least one Vehicle Supply Site."},
        {"three supply sites without a region",
         [](TSite& s) {
             // The rule gives one line naming the three sites, not a line for each.
             for (const char* site : {"HQ", "NTH", "STH"})
                 SetOn(s, site, "REGION_PKEY", QString());
         },
         "These sites need to be assigned to regions : Head Office, Northam Branch, Southby Branch"},
        {"supply site without e-mail", [](TSite& s) { SetOn(s, "STH", "EMAIL_ADDRESS", QString()); },
         "These sites need to be assigned email addresses : Southby Branch"},
        {"billing and head office both wrong",
         [](TSite& s) {
             // NTH is the billing site already, so this makes two, and the next edit leaves no
             // head office. Two lines result, billing first, with no line break after the last.
             SetOn(s, "HQ", "BILLING_OFFICE", -1);
             SetOn(s, "HQ", "HQ", 0);
         },
         "There must be one Billing Site.\r\nThere must be one Head Office Site."},
    };
    for (const auto& c : cases) {
        // Loaded afresh for each case and never saved, so no edit carries over into the next one.
        std::unique_ptr<TSite> sites = SiteManager()->NewSite();
        sites->LoadAllSites(true);
        c.Edit(*sites);
        const TValidationResult result = sites->Validate();
        EXPECT_EQ(result.Message, QString::fromLatin1(c.Message)) << c.Name;
        // Ok must be true exactly when the message is empty.
        EXPECT_EQ(result.Ok, QString::fromLatin1(c.Message).isEmpty()) << c.Name;
    }
}

// The first request fills the cache at 9:00. The name is then changed with plain SQL, which the
// manager does not notice, so the new name can come only from a reload. Exactly fifteen minutes
// still counts as fresh.
TEST_F(OrganisationTest, SiteManagerReloadsOnlyAfterMoreThanFifteenMinutes)
{
    TDateTime now = EncodeDateTime(2026, 3, 2, 9, 0, 0, 0);
    TSiteManager* manager = SiteManager();
    // The lambda reads now through a reference, so each later assignment to now moves the
    // manager's time.
    manager->Clock = [&now] { return now; };
    EXPECT_EQ(manager->GetSiteName(QStringLiteral("NTH")), QStringLiteral("Northam Branch"));
    Sql(QStringLiteral("UPDATE \"Site Details\" SET \"Site Name\" = 'Northam Central' WHERE \"Site ID\" = 'NTH'"));

    now = EncodeDateTime(2026, 3, 2, 9, 15, 0, 0);
    EXPECT_EQ(manager->GetSiteName(QStringLiteral("NTH")), QStringLiteral("Northam Branch")) << "15 minutes: the cache";
    now = EncodeDateTime(2026, 3, 2, 9, 16, 0, 0);
    EXPECT_EQ(manager->GetSiteName(QStringLiteral("NTH")), QStringLiteral("Northam Central")) << "16 minutes: reloaded";

    // An unknown id gives an empty name and a null pointer, not an exception, so callers have to
    // test the pointer.
    EXPECT_EQ(manager->GetSiteName(QStringLiteral("ZZ")), QString());
    EXPECT_EQ(manager->GetSite(QStringLiteral("ZZ")), nullptr);
    // The id is matched without regard to case; the record returned holds it as stored.
    std::unique_ptr<TSite> site = manager->GetSite(QStringLiteral("sth"));
    ASSERT_NE(site, nullptr);
    EXPECT_EQ(site->GetSiteID(), QStringLiteral("STH"));
    EXPECT_EQ(site->GetAddress3(), QStringLiteral("Southby"));
    EXPECT_TRUE(site->GetVehicleSupply());
    // GetSite returns all the sites with the cursor on the one asked for, so moving the cursor
    // changes which site the getters describe.
    EXPECT_EQ(site->GetDataset()->RecordCount(), 5) << "the copy holds every site";
}

// Each result carries its own cursor position. If two threads shared one dataset, a request for
// NTH could move the row the other thread is reading for HQ.
TEST_F(OrganisationTest, TwoThreadsAskingForASiteGetCopiesOfTheirOwn)
{
    TSiteManager* manager = SiteManager();
    // Fills the cache beforehand, so the threads copy from loaded data and do not both start the
    // load.
    ASSERT_FALSE(manager->GetSiteName(QStringLiteral("HQ")).isEmpty());
    // QFuture::result returns a copy and a unique_ptr cannot be copied, so a raw pointer crosses
    // the threads and is taken into ownership again below.
    auto first = QtConcurrent::run([manager] { return manager->GetSite(QStringLiteral("HQ")).release(); });
    auto second = QtConcurrent::run([manager] { return manager->GetSite(QStringLiteral("NTH")).release(); });
    std::unique_ptr<TSite> a(first.result()), b(second.result());
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    EXPECT_NE(a->GetDataset(), b->GetDataset());
    EXPECT_EQ(a->GetSiteID(), QStringLiteral("HQ"));
    EXPECT_EQ(b->GetSiteID(), QStringLiteral("NTH"));
    a->SetFieldValue(QStringLiteral("Site Name"), QStringLiteral("Changed in a copy"));
    EXPECT_EQ(manager->GetSiteName(QStringLiteral("HQ")), QStringLiteral("Head Office"))
        << "copies share nothing with the cache";
}

// Covers the status names: null gives InActive, 2 gives Suspended, and 7, which has no name, gives
// Unknown. The numbers are written before this test first asks the manager, so the rows it loads
// carry them.
TEST_F(OrganisationTest, SiteFieldsAndTheBrokerStatusName)
{
    Sql(QStringLiteral("UPDATE \"Site Details\" SET KTN_STATUS = NULL WHERE \"Site ID\" = 'HQ'"));
    Sql(QStringLiteral("UPDATE \"Site Details\" SET KTN_STATUS = 2 WHERE \"Site ID\" = 'STH'"));
    Sql(QStringLiteral("UPDATE \"Site Details\" SET KTN_STATUS = 7 WHERE \"Site ID\" = 'WEB'"));
    std::unique_ptr<TSite> sites = SiteManager()->GetAllSites();
    ASSERT_NE(sites, nullptr);
    const struct
    {
        const char* Site;
        const char* Status;
    } cases[] = {{"HQ", "InActive"}, {"NTH", "Active"}, {"STH", "Suspended"}, {"WEB", "Unknown"}};
    for (const auto& c : cases) {
        ASSERT_TRUE(sites->Locate(QStringLiteral("Site ID"), QString::fromLatin1(c.Site)));
        EXPECT_EQ(sites->GetKTNStatusName(), QString::fromLatin1(c.Status)) << c.Site;
    }
    // The loop ended on WEB, so the cursor has to go back to HQ before its fields are read.
    ASSERT_TRUE(sites->Locate(QStringLiteral("Site ID"), QStringLiteral("HQ")));
    EXPECT_TRUE(sites->GetHeadOffice());
    EXPECT_FALSE(sites->GetBillingOffice());
    EXPECT_EQ(sites->GetAddress5(), QStringLiteral("NR1 1AA"));
    EXPECT_EQ(sites->GetRegionKey(), QStringLiteral("region-north"));
    EXPECT_EQ(sites->GetDeptCode(), QStringLiteral("1"));

    std::unique_ptr<TSite> head = SiteManager()->NewSite();
    // No Locate is needed here: the load itself leaves the head office as the current row.
    head->LoadHeadOffice();
    EXPECT_EQ(head->GetSiteID(), QStringLiteral("HQ"));
}

// Only the site set is saved, yet both tables must change, because the contact set obtained from
// it is stored along with it. The second half checks that a rejected save leaves the old value in
// the table.
TEST_F(OrganisationTest, SavingSitesStoresTheSitesAndTheirContactsTogether)
{
    std::unique_ptr<TSite> sites = SiteManager()->NewSite();
    sites->LoadAllSites(true);
    sites->SetMandatoryFields();
    sites->Contact()->LoadForCompany(QStringLiteral("QVDEMO-COMPANY-0001"));
    SetOn(*sites, "NTH", "Site Name", QStringLiteral("Northam Mill Lane"));
    TContact* contacts = sites->Contact();
    ASSERT_TRUE(contacts->Locate(QStringLiteral("LAST_NAME"), QStringLiteral("Hale")));
    // No Post follows, unlike in SetOn, so Save has to take in a contact changed this way too.
    contacts->SetFieldValue(QStringLiteral("JOB_TITLE"), QStringLiteral("Area Manager"));
    sites->Save();
    EXPECT_EQ(Scalar(QStringLiteral("SELECT \"Site Name\" FROM \"Site Details\" WHERE \"Site ID\" = 'NTH'")),
              QStringLiteral("Northam Mill Lane"));
    EXPECT_EQ(Scalar(QStringLiteral("SELECT JOB_TITLE FROM CONTACTS WHERE LAST_NAME = 'Hale'")),
              QStringLiteral("Area Manager"));

    // A required column left empty stops the save.
    ASSERT_TRUE(sites->Locate(QStringLiteral("Site ID"), QStringLiteral("STH")));
    sites->SetFieldValue(QStringLiteral("Telephone No"), Null());
    EXPECT_THROW(sites->Save(), Exception);
    EXPECT_EQ(Scalar(QStringLiteral("SELECT \"Telephone No\" FROM \"Site Details\" WHERE \"Site ID\" = 'STH'")),
              QStringLiteral("01632 960003"));
}

// The site edit is valid and the contact edit is not, as a contact needs a phone number. The old
// site name must survive, so a save cannot leave a renamed site beside contacts that were not
// stored.
TEST_F(OrganisationTest, AContactTheDatabaseRefusesLeavesTheSiteAsItWas)
{
    std::unique_ptr<TSite> sites = SiteManager()->NewSite();
    sites->LoadAllSites(true);
    sites->Contact()->LoadForCompany(QStringLiteral("QVDEMO-COMPANY-0001"));
    SetOn(*sites, "NTH", "Site Name", QStringLiteral("Northam Mill Lane"));
    TContact* contacts = sites->Contact();
    ASSERT_TRUE(contacts->Locate(QStringLiteral("LAST_NAME"), QStringLiteral("Hale")));
    contacts->SetFieldValue(QStringLiteral("PHONE_NO"), Null());
    EXPECT_THROW(sites->Save(), Exception);
    EXPECT_EQ(Scalar(QStringLiteral("SELECT \"Site Name\" FROM \"Site Details\" WHERE \"Site ID\" = 'NTH'")),
              QStringLiteral("Northam Branch"));
}

// The clock moves one minute only, well inside the fifteen for which the cache is kept. The new
// name can therefore appear only because saving a TSite makes the manager load again.
TEST_F(OrganisationTest, ASavedSiteIsSeenAtOnceThroughTheSiteManager)
{
    TDateTime now = EncodeDateTime(2026, 3, 2, 9, 0, 0, 0);
    TSiteManager* manager = SiteManager();
    manager->Clock = [&now] { return now; };
    EXPECT_EQ(manager->GetSiteName(QStringLiteral("NTH")), QStringLiteral("Northam Branch"));
    std::unique_ptr<TSite> sites = manager->NewSite();
    sites->LoadAllSites(true);
    SetOn(*sites, "NTH", "Site Name", QStringLiteral("Northam Mill Lane"));
    sites->Save();
    now = EncodeDateTime(2026, 3, 2, 9, 1, 0, 0);
    EXPECT_EQ(manager->GetSiteName(QStringLiteral("NTH")), QStringLiteral("Northam Mill Lane"));
}

// The site pickers over a lookup cache filled from the server.
class SitePickerTest : public OrganisationWithCacheTest
{
protected:
    // The rows must exist before the lookup cache is filled, or the pickers would not know them. X
    // has a one-character id, SJ a comma in its name, and LNG a name longer than twenty
    // characters.
    void BeforeCacheLoads() override
    {
        Sql(QStringLiteral(
            "INSERT INTO \"Site Details\" (\"Site ID\", \"Site Name\", HQ) VALUES ('X', 'Xtra Site', 0), "
            "('SJ', 'Smith, Jones & Co', 0), ('LNG', 'A site with a very long name indeed', 0)"));
    }
};

// Covers two text forms and the way back from each: the display text, name before id, and the
// combo item, id before name.
TEST_F(SitePickerTest, DisplayTextsAndComboItemsRoundTrip)
{
    const struct
    {
        const char* Id;
        const char* Display;
    } displays[] = {{"NTH", "Northam Branch, NTH"},
                    {"X", "Xtra Site, X"},
                    {"SJ", "Smith, Jones & Co, SJ"},
                    {"All", "All Sites, All"},
                    {"ZZ", "ZZ"}};
    for (const auto& d : displays) {
        // The id stands after the last comma: "Smith, Jones & Co, SJ" gives SJ, while a split at
        // the first comma would give "Jones & Co, SJ". ZZ has no name, so its display is the bare
        // id; without a comma no id can be read back, and it is left out of the second check.
        EXPECT_EQ(GetSiteDisplayText(QString::fromLatin1(d.Id)), QString::fromLatin1(d.Display)) << d.Id;
        if (QLatin1String(d.Id) != QLatin1String("ZZ"))
            EXPECT_EQ(ExtractSiteIdFromDisplayText(QString::fromLatin1(d.Display)), QString::fromLatin1(d.Id))
                << d.Display;
    }
    EXPECT_EQ(ExtractSiteIdFromDisplayText(QStringLiteral("Northam Branch")), QString());

    QComboBox combo;
    FillSiteCombo(&combo, true, false);
    EXPECT_EQ(combo.itemText(0), QStringLiteral("All"));
    EXPECT_EQ(combo.currentIndex(), 0);
    // The id fills three places in a combo item. X is padded with two blanks, while NTH fills them
    // and the name follows directly.
    EXPECT_NE(combo.findText(QStringLiteral("X  Xtra Site")), -1) << "a one-character id takes two blanks";
    EXPECT_NE(combo.findText(QStringLiteral("NTHNortham Branch")), -1);
    // Ids of one, two and three characters check that the padding is removed again. HQ has to stay
    // last, as the unknown id below is expected to leave it selected.
    for (const char* id : {"X", "SJ", "NTH", "HQ"}) {
        SelectSiteInCombo(&combo, QString::fromLatin1(id));
        EXPECT_EQ(ExtractSiteIdFromComboItem(combo.currentText()), QString::fromLatin1(id));
        EXPECT_EQ(GetSiteIdFromCombo(&combo), QString::fromLatin1(id));
    }
    SelectSiteInCombo(&combo, QStringLiteral("ZZ"));
    EXPECT_EQ(ExtractSiteIdFromComboItem(combo.currentText()), QStringLiteral("HQ")) << "an unknown id changes nothing";
    EXPECT_EQ(ExtractSiteIdFromComboItem(QStringLiteral("All")), QStringLiteral("All"));
}

// HQ manages NTH and STH, and the list must contain HQ itself as well, which makes three entries.
TEST_F(SitePickerTest, ManagedSitesIncludeTheCurrentSite)
{
    TdmSite dm(nullptr, &m_app->Client());
    QStringList items = dm.GetSiteStrings(true);
    // Sorting keeps the comparison independent of the order in which the module returns the
    // strings.
    items.sort();
    EXPECT_EQ(items, QStringList({QStringLiteral("HQ Head Office"), QStringLiteral("NTHNortham Branch"),
                                  QStringLiteral("STHSouthby Branch")}));
    EXPECT_EQ(dm.mtManagedSites->FieldByName(QStringLiteral("MANAGED_SITE_ID"))->AsString(), QStringLiteral("HQ"))
        << "positioned on the current site";
    EXPECT_TRUE(dm.IsManagedSite(QStringLiteral("NTH")));
    // N is only the beginning of NTH, so a partial match would be caught here. OLD is a real site,
    // but not one that HQ manages.
    EXPECT_FALSE(dm.IsManagedSite(QStringLiteral("N")));
    EXPECT_FALSE(dm.IsManagedSite(QStringLiteral("OLD")));

    // The same module is asked again after the switch, so the list must follow the current site
    // and not the one it started with.
    SetCurrentSiteID(QStringLiteral("STH"));
    EXPECT_EQ(dm.GetSiteStrings(true), QStringList({QStringLiteral("STHSouthby Branch")})) << "manages nothing else";

    // The list dialog: cancelled gives '' and the free function the current site.
    EXPECT_EQ(dm.ShowSiteList(true, false), QString());
    EXPECT_EQ(SelectSiteFromList(true, false), QStringLiteral("Southby Branch, STH"));
    FormAnswers[QStringLiteral("frmSiteList")] = [](TForm& AForm) {
        static_cast<TfrmSiteList&>(AForm).SelectCurrent();
        return mrNone;
    };
    EXPECT_EQ(dm.ShowSiteList(true, false), QStringLiteral("Southby Branch, STH"));
}

// Plays the same session twice, first ending in Cancel and then in Save. The cancelled round must
// leave HQ with NTH and STH, which is also the state the second round starts from.
TEST_F(SitePickerTest, ManageSitesCancelDropsConfirmedChangesAndSaveStoresThem)
{
    const QString countHQ = QStringLiteral("SELECT COUNT(*) FROM SITE_MANAGE WHERE SITE_ID = 'HQ'");
    for (const bool save : {false, true}) {
        TdmSite dm(nullptr, &m_app->Client());
        FormAnswers[QStringLiteral("frmManageSites")] = [&](TForm& AForm) {
            auto& form = static_cast<TfrmManageSites&>(AForm);
            dm.LoadManagedFlags(QStringLiteral("HQ"));
            // NTH is managed already, so the net change is WEB in and STH out, and the count stays
            // at 2. The count alone could not tell a save from a cancel, hence the extra queries
            // after the save.
            dm.SetManaged({QStringLiteral("WEB"), QStringLiteral("NTH")}, true);
            dm.SetManaged({QStringLiteral("STH")}, false);
            // The answer must be waiting before SaveManagedFlags asks its question. Yes only
            // confirms the flags; they reach the table when the form is saved.
            MessageAnswers = {mrYes};
            dm.SaveManagedFlags(QStringLiteral("HQ"));
            // Moves on to another master site, so the flags confirmed for HQ have to survive the
            // loading of a second set.
            dm.LoadManagedFlags(QStringLiteral("NTH"));
            if (!save)
                return mrCancel;
            form.Save();
            return mrNone;
        };
        dm.ManageSites();
        if (!save) {
            EXPECT_EQ(Scalar(countHQ), QStringLiteral("2")) << "Cancel drops what was confirmed";
        } else {
            EXPECT_EQ(Scalar(countHQ), QStringLiteral("2"));
            // The lowest id comes first, so NTH shows that the row which was already there was
            // kept.
            EXPECT_EQ(Scalar(QStringLiteral("SELECT MANAGED_SITE_ID FROM SITE_MANAGE WHERE SITE_ID = 'HQ' ORDER BY 1")),
                      QStringLiteral("NTH"));
            EXPECT_EQ(Scalar(QStringLiteral(
                          "SELECT COUNT(*) FROM SITE_MANAGE WHERE SITE_ID = 'HQ' AND MANAGED_SITE_ID = 'WEB'")),
                      QStringLiteral("1"));
        }
        // The query must be closed whichever way the window ended.
        EXPECT_FALSE(dm.qSiteManage->Active());
    }
}

// Works the module without its window, so opening and closing the tables is up to the test. It
// goes through an unchanged save, a change answered with No, and the two view filters.
TEST_F(SitePickerTest, MovingBetweenMasterSitesAsksOnlyAboutChanges)
{
    TdmSite dm(nullptr, &m_app->Client());
    dm.OpenManagedSitesForEditing();
    // Closes the tables even when an ASSERT leaves the test early. The guard is declared after dm
    // and so runs while dm still exists.
    auto close = qScopeGuard([&] { dm.CloseManagedSites(); });
    dm.LoadManagedFlags(QStringLiteral("HQ"));
    // The master table keeps the first twenty characters of a name, so this one ends in the middle
    // of "long".
    EXPECT_TRUE(dm.mtMaster->Locate(QStringLiteral("Site ID"), QStringLiteral("LNG")));
    EXPECT_EQ(dm.mtMaster->FieldByName(QStringLiteral("Site Name"))->AsString(),
              QStringLiteral("A site with a very l"));

    // Since the flags were loaded only the cursor has moved, and that must not count as a change.
    dm.SaveManagedFlags(QStringLiteral("HQ"));
    EXPECT_TRUE(m_presenter.Messages.isEmpty()) << "no changes, no question";

    dm.SetManaged({QStringLiteral("WEB")}, true);
    MessageAnswers = {mrNo};
    dm.SaveManagedFlags(QStringLiteral("HQ"));
    ASSERT_EQ(m_presenter.Messages.size(), 1);
    EXPECT_EQ(m_presenter.Messages[0].Text, QStringLiteral("Save changes for this site?"));
    // The flags are read anew. Had the refused change been kept, WEB would still be marked as
    // managed here.
    dm.LoadManagedFlags(QStringLiteral("HQ"));
    ASSERT_TRUE(dm.mtMaster->Locate(QStringLiteral("Site ID"), QStringLiteral("WEB")));
    EXPECT_FALSE(dm.mtMaster->FieldByName(QStringLiteral("Managed"))->AsBoolean()) << "No discards the change";

    // T shows the managed sites and F the rest, so the two counts have to add up to the number of
    // all sites.
    dm.SetViewFilter(QStringLiteral("T"));
    EXPECT_EQ(dm.mtMaster->RecordCount(), 2) << "HQ manages NTH and STH";
    dm.SetViewFilter(QStringLiteral("F"));
    EXPECT_EQ(dm.mtMaster->RecordCount(), dm.mtAllSites->RecordCount() - 2);
    // This module never had OpenManagedSitesForEditing called, and loading flags without it must
    // throw.
    EXPECT_THROW(TdmSite(nullptr, &m_app->Client()).LoadManagedFlags(QStringLiteral("HQ")), Exception);
}

} // namespace

namespace {

class SiteDetailsTest : public OrganisationTest
{
protected:
    // Inserts the setting, or overwrites it where the name exists already, so it works on either
    // state of the table; ON CONFLICT relies on configuration_name being unique. The tests call it
    // before they build the window whose controls depend on it.
    void SetBrokerStatus(int AStatus)
    {
        Sql(QStringLiteral(
                "INSERT INTO configuration (configuration_name, configuration_value) VALUES ('KTN_STATUS', '%1') "
                "ON CONFLICT (configuration_name) DO UPDATE SET configuration_value = excluded.configuration_value")
                .arg(AStatus));
    }
    // The caller owns the returned set and passes a bare pointer to the form, so the set has to be
    // declared before the form and outlive it.
    std::unique_ptr<TSite> AllSites()
    {
        std::unique_ptr<TSite> sites = SiteManager()->NewSite();
        sites->LoadAllSites(true);
        sites->SetMandatoryFields();
        return sites;
    }
};

// At status 3 the broker controls are hidden, though the status field is still filled. The second
// half tries a save that validation rejects.
TEST_F(SiteDetailsTest, RegisteredButNotActiveCompaniesSeeNoBrokerControls)
{
    SetBrokerStatus(3);
    Sql(QStringLiteral("UPDATE \"Site Details\" SET DEFAULT_WEB_RATE = 'NOT A RATE' WHERE \"Site ID\" = 'NTH'"));
    std::unique_ptr<TSite> sites = AllSites();
    TfrmSiteDetails form(sites.get());
    form.ShowDetails();
    // isVisibleTo tells whether the control would be seen once the form is shown; isVisible would
    // be false for a window that is not on screen, whatever the status.
    EXPECT_FALSE(form.btnUpdateToKTN->isVisibleTo(&form));
    EXPECT_FALSE(form.frameSiteDetails->edtKTNStatus->isVisibleTo(&form));
    // The form was given this same set, so moving its cursor is enough to make the frame show
    // Northam.
    ASSERT_TRUE(sites->Locate(QStringLiteral("Site ID"), QStringLiteral("NTH")));
    EXPECT_EQ(form.frameSiteDetails->cbDefaultWebRate->currentText(), QString()) << "a rate not in the list";
    EXPECT_EQ(form.frameSiteDetails->cbDefaultTariffRate->currentText(), QStringLiteral("STANDARD"));
    EXPECT_EQ(form.frameSiteDetails->edtKTNStatus->text(), QStringLiteral("Active"));
    EXPECT_EQ(form.frameSiteDetails->frameContacts->VisibleCount(), 2) << "Northam's contacts";

    SetOn(*sites, "NTH", "BILLING_OFFICE", 0);
    // With no billing site left, Save reports the failed rule in a message instead of throwing,
    // and stores nothing.
    form.Save();
    ASSERT_FALSE(m_presenter.Messages.isEmpty());
    EXPECT_EQ(m_presenter.Messages.last().Text, QStringLiteral("There must be one Billing Site."));
    EXPECT_NE(form.ModalResult(), mrOk) << "the window stays open";
    EXPECT_EQ(Scalar(QStringLiteral("SELECT BILLING_OFFICE FROM \"Site Details\" WHERE \"Site ID\" = 'NTH'")),
              QStringLiteral("-1"));
}

TEST_F(SiteDetailsTest, TheChosenDefaultRatesAreStoredWithTheSite)
{
    SetBrokerStatus(3);
    std::unique_ptr<TSite> sites = AllSites();
    TfrmSiteDetails form(sites.get());
    form.ShowDetails();
    ASSERT_TRUE(sites->Locate(QStringLiteral("Site ID"), QStringLiteral("STH")));
    // Qt sends activated only for a choice made by the user, so it is emitted by hand after
    // setCurrentIndex. The ASSERT stops the test if WEEKEND is not offered, where findText gives
    // -1.
    for (QComboBox* combo : {form.frameSiteDetails->cbDefaultTariffRate, form.frameSiteDetails->cbDefaultWebRate}) {
        const int weekend = combo->findText(QStringLiteral("WEEKEND"));
        ASSERT_GE(weekend, 0);
        combo->setCurrentIndex(weekend);
        emit combo->activated(weekend);
    }
    form.Save();
    // In SQL a null joined with || makes the whole result null, so both columns must be filled for
    // this to match.
    EXPECT_EQ(
        Scalar(QStringLiteral(
            "SELECT Default_Tar_Rate || '|' || DEFAULT_WEB_RATE FROM \"Site Details\" WHERE \"Site ID\" = 'STH'")),
        QStringLiteral("WEEKEND|WEEKEND"));
}

// Status 5 shows the button that status 3 hides. The test never calls Save, so the stored fax
// number proves that UpdateToKTN saves by itself before it queues the single sites_update request.
TEST_F(SiteDetailsTest, UpdateToKTNSavesThenQueuesTheSites)
{
    SetBrokerStatus(5);
    std::unique_ptr<TSite> sites = AllSites();
    TfrmSiteDetails form(sites.get());
    form.ShowDetails();
    EXPECT_TRUE(form.btnUpdateToKTN->isVisibleTo(&form));
    SetOn(*sites, "STH", "Fax No", QStringLiteral("01632 960133"));
    form.UpdateToKTN();
    ASSERT_FALSE(m_presenter.Messages.isEmpty());
    EXPECT_EQ(m_presenter.Messages.last().Text, QStringLiteral("The update has been sent."));
    EXPECT_EQ(Scalar(QStringLiteral("SELECT \"Fax No\" FROM \"Site Details\" WHERE \"Site ID\" = 'STH'")),
              QStringLiteral("01632 960133"));
    EXPECT_EQ(Scalar(QStringLiteral("SELECT COUNT(*) FROM KTN_UPLOAD_QUEUE WHERE REQUEST_KIND = 'sites_update'")),
              QStringLiteral("1"));
}

} // namespace
