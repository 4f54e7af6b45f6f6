/*
 * Drives the nominal code editor, its custom mapping window and the chargeable-items button, then
 * checks the ITEM_NOMCODES and mapping tables with plain SQL. No window waits for a user: the
 * presenter of the fixture calls OnForm for a form and OnMessage for a message, and the handler
 * edits the form and returns the modal result. Edits go into the grid's dataset first and reach
 * the table when the site is left, the editor is closed with OK or the codes are copied. The last
 * test reads the coded contract types on two database backends.
 */
#include "PostingScreensFixture.h"

#include "AccountingInterface/UdmNominalCodes.h"
#include "AccountingInterface/UfrmNominalCodes.h"
#include "AccountingInterface/UfrmNominalCodesCustom.h"
#include "AccountingInterface/uNominalCodesUIManager.h"
#include "Common/uQuorvelApplication.h"
#include "Common/uQuorvelDataLayer.h"
#include "Source/tariffs/INominalCodesUIManager.h"
#include "Source/tariffs/UdmTariffs.h"
#include "Source/tariffs/UfrmDescItemSelector.h"
#include "Source/tariffs/UfrmTariffChargeableItems.h"
#include "Source/uimanagers/uQuorvelUIManager.h"
#include "memtable/Field.h"
#include "memtable/kbmMemTable.h"
#include "middleware/mwClientQuery.h"
#include "ui/DataGrid.h"
#include "ui/Dialogs.h"
#include "vcl/Registration.h"

#include <QCoreApplication>
#include <QPushButton>
#include <QTableWidget>

namespace {

class NominalCodeScreensTest : public PostingScreensTest
{
protected:
    // Adds the item alone, without any ITEM_NOMCODES row, so that a test can see which rows
    // opening the editor makes for it.
    void AddItem(const char* AItemRef)
    {
        Sql(QStringLiteral("insert into DESCITEM (Item_Ref, Description, Category, Editable, Charge_Category, "
                           "BillAllToDate, DEFAULT_TEMPLATE_ITEM, FIXED_PRICE, TAX_CODE) "
                           "values (?, ?, 'RENT', 0, 'A', 0, 0, 0, 'T1')"),
            {QString::fromLatin1(AItemRef), QStringLiteral("Item ") + QString::fromLatin1(AItemRef)});
    }
    // An empty site names the default rows (a null text would bind as null).
    static QString Site(const QString& ASite) { return ASite.isEmpty() ? QStringLiteral("") : ASite; }
    int Rows(const QString& ASite, const char* AItemRef)
    {
        // The default rows may hold a null or an empty site; coalesce makes both match the empty
        // text that Site() binds.
        return Count(QStringLiteral("select count(*) from ITEM_NOMCODES where coalesce(Site_ID, '') = ? and Item_Ref = ?"),
                     {Site(ASite), QString::fromLatin1(AItemRef)});
    }
    QString SalesCode(const QString& ASite, const char* AItemRef)
    {
        return Value(QStringLiteral("select NOM_CODE from ITEM_NOMCODES where coalesce(Site_ID, '') = ? and Item_Ref = ?"),
                     {Site(ASite), QString::fromLatin1(AItemRef)})
            .toString();
    }
    // Opens the editor; AInForm runs while it is shown and answers for it.
    void ShowEditor(std::function<TModalResult(TfrmNominalCodes&)> AInForm)
    {
        // The handler stays installed after the editor closes, so a test that opens other forms
        // sets its own. A form of another class is cancelled, which keeps an unexpected window
        // from blocking the run.
        m_presenter.OnForm = [AInForm](TForm& AForm) {
            auto* form = qobject_cast<TfrmNominalCodes*>(&AForm);
            return form ? AInForm(*form) : mrCancel;
        };
        NominalCodesUIManager()->ShowNominalCodes();
    }
    // Changes only the dataset of the shown site; the table keeps the old code until the editor
    // saves. The helper returns void because ASSERT_TRUE needs that, and a failed assertion leaves
    // only this helper, not the calling test.
    static void EditShown(TfrmNominalCodes& AForm, const char* AItemRef, const char* ACode)
    {
        TDataSet* shown = AForm.tvNominals->DataSet();
        ASSERT_TRUE(shown->Locate(QStringLiteral("Item_Ref"), QString::fromLatin1(AItemRef)));
        shown->Edit();
        shown->FieldByName(QStringLiteral("NOM_CODE"))->SetAsString(QString::fromLatin1(ACode));
        shown->Post();
    }
    // Finds the row by the site text in column 0, so the tests don't depend on the order of the
    // sites; the result is -1 when no row has that text.
    static int SiteRow(TfrmNominalCodes& AForm, const char* ASite)
    {
        for (int r = 0; r < AForm.tvSites->rowCount(); ++r)
            if (AForm.tvSites->item(r, 0)->text() == QLatin1String(ASite))
                return r;
        return -1;
    }
};

// Opening fills gaps in two ways. An item without a default row gets one, plus a row for each site
// that already has rows; a site with no rows at all receives copies of the default rows. The
// editor is cancelled here, so rows found afterwards were saved regardless of the answer.
TEST_F(NominalCodeScreensTest, OpeningMakesTheMissingRowsAndSavesThemWhateverCloses)
{
    AddItem("NEWITEM");
    // A site with rows that lacks an item whose default row exists stays without it.
    Sql(QStringLiteral("delete from ITEM_NOMCODES where Site_ID = 'HQ' and Item_Ref = 'CDW'"));
    // Makes sure OLD starts without a RENT row, or the copied codes checked below would prove
    // nothing.
    ASSERT_EQ(Rows(QStringLiteral("OLD"), "RENT"), 0);
    // No real record count is negative, so the comparison below fails if the handler never ran.
    int shownRows = -1;
    QString shownSite;
    ShowEditor([&](TfrmNominalCodes& AForm) {
        shownRows = AForm.tvNominals->DataSet()->RecordCount();
        shownSite = AForm.tvSites->item(AForm.tvSites->currentRow(), 0)->text();
        // Pending layout and paint events are handled first so that the picture shows the finished
        // window. The picture is for viewing only; no check depends on it.
        QCoreApplication::processEvents();
        AForm.grab().save(QStringLiteral("/tmp/s25h/nominal-codes.png"));
        return mrCancel;
    });
    EXPECT_EQ(m_presenter.Forms, QStringList{QStringLiteral("frmNominalCodes")});
    // The new item: a default row with no codes and a row for each site that had rows.
    EXPECT_EQ(Rows(QString(), "NEWITEM"), 1);
    EXPECT_TRUE(SalesCode(QString(), "NEWITEM").isEmpty());
    for (const char* site : {"HQ", "NTH", "STH", "WEB"})
        EXPECT_EQ(Rows(QString::fromLatin1(site), "NEWITEM"), 1) << site;
    // HQ kept its other rows, so it does not count as a site without rows, and its deleted CDW row
    // is not replaced even though a default CDW row exists.
    EXPECT_EQ(Rows(QStringLiteral("HQ"), "CDW"), 0);
    // The site without rows took a copy of every default row with its codes.
    EXPECT_EQ(SalesCode(QStringLiteral("OLD"), "RENT"), QStringLiteral("4000"));
    EXPECT_EQ(SalesCode(QStringLiteral("OLD"), "CDW"), QStringLiteral("4030"));
    // Equal counts show that OLD took the whole default set, including the default row just made
    // for NEWITEM.
    EXPECT_EQ(Count(QStringLiteral("select count(*) from ITEM_NOMCODES where Site_ID = 'OLD'")),
              Count(QStringLiteral("select count(*) from ITEM_NOMCODES where coalesce(Site_ID, '') = ''")));
    // Keys starting with #T are a subset of those not starting with #DEMO, so equal counts mean
    // that the rows outside the demonstration data have the #T prefix.
    EXPECT_EQ(Count(QStringLiteral("select count(*) from ITEM_NOMCODES where NomCode_Ref like '#T%'")),
              Count(QStringLiteral("select count(*) from ITEM_NOMCODES where NomCode_Ref not like '#DEMO%'")));
    // The discount and voucher items never get rows.
    EXPECT_EQ(Count(QStringLiteral("select count(*) from ITEM_NOMCODES where Item_Ref in ('RENTDISC', 'VOUCHER')")), 0);
    EXPECT_EQ(shownSite, QStringLiteral("HQ")) << "the first site is shown";
    EXPECT_EQ(shownRows, Count(QStringLiteral("select count(*) from ITEM_NOMCODES where Site_ID = 'HQ'")));

    // A second opening adds nothing.
    const int all = Count(QStringLiteral("select count(*) from ITEM_NOMCODES"));
    // Closes with OK this time, so the saving path is also shown to add no rows.
    ShowEditor([](TfrmNominalCodes&) { return mrOk; });
    EXPECT_EQ(Count(QStringLiteral("select count(*) from ITEM_NOMCODES")), all);
}

// HQ is shown first. Its edit to A1 is saved when the focus moves to NTH, while B1 on NTH is still
// unsaved at the cancel and is lost, leaving 4000. The second opening shows that OK saves the site
// on display without a further change of site.
TEST_F(NominalCodeScreensTest, LeavingASiteSavesItsEditsAndCancelDropsTheShownOnes)
{
    ShowEditor([&](TfrmNominalCodes& AForm) {
        EditShown(AForm, "RENT", "A1");
        AForm.FocusSite(SiteRow(AForm, "NTH"));
        EditShown(AForm, "RENT", "B1");
        return mrCancel;
    });
    EXPECT_EQ(SalesCode(QStringLiteral("HQ"), "RENT"), QStringLiteral("A1"));
    EXPECT_EQ(SalesCode(QStringLiteral("NTH"), "RENT"), QStringLiteral("4000"));

    ShowEditor([&](TfrmNominalCodes& AForm) {
        AForm.FocusSite(SiteRow(AForm, "STH"));
        EditShown(AForm, "FUEL", "C1");
        return mrOk;
    });
    EXPECT_EQ(SalesCode(QStringLiteral("STH"), "FUEL"), QStringLiteral("C1"));
}

// The 19-character code is refused when the focus tries to leave HQ. The editor reports one error
// and goes back to HQ, so the refused edit stays in view and is not taken over by another site.
// The single message also shows that cancelling afterwards doesn't try the save again.
TEST_F(NominalCodeScreensTest, ASiteWhoseEditsAreRefusedStaysShown)
{
    QString focused;
    ShowEditor([&](TfrmNominalCodes& AForm) {
        EditShown(AForm, "RENT", "1234567890123456789");
        AForm.FocusSite(SiteRow(AForm, "NTH"));
        focused = AForm.tvSites->item(AForm.tvSites->currentRow(), 0)->text();
        return mrCancel;
    });
    ASSERT_EQ(m_presenter.Messages.size(), 1);
    EXPECT_EQ(m_presenter.Messages[0].DlgType, mtError);
    EXPECT_EQ(focused, QStringLiteral("HQ"));
    EXPECT_EQ(SalesCode(QStringLiteral("HQ"), "RENT"), QStringLiteral("4000"));
}

TEST_F(NominalCodeScreensTest, TheDiscountAndVoucherRowsAreNeverShown)
{
    // Opening the editor never makes such rows, so they are inserted directly; the test is then
    // about what the grid leaves out, not about what exists.
    Sql(QStringLiteral("insert into ITEM_NOMCODES (NomCode_Ref, Site_ID, Item_Ref, NOM_CODE) values "
                       "('#X1', 'HQ', 'RENTDISC', '1'), ('#X2', 'HQ', 'VOUCHER', '2')"));
    QStringList items;
    ShowEditor([&](TfrmNominalCodes& AForm) {
        TDataSet* shown = AForm.tvNominals->DataSet();
        for (shown->First(); !shown->Eof(); shown->Next())
            items << shown->FieldByName(QStringLiteral("Item_Ref"))->AsString();
        return mrCancel;
    });
    EXPECT_FALSE(items.isEmpty());
    EXPECT_FALSE(items.contains(QStringLiteral("RENTDISC")));
    EXPECT_FALSE(items.contains(QStringLiteral("VOUCHER")));
    EXPECT_TRUE(items.contains(QStringLiteral("RENT")));
}

// The copy takes the rows of the shown site as its source and overwrites matching items elsewhere,
// default rows included. An item that the source lacks is neither cleared nor deleted at the
// targets.
TEST_F(NominalCodeScreensTest, CopyToAllSitesOverwritesTheDefaultRowsAndKeepsItemsTheSourceLacks)
{
    // The source gets values found nowhere else: sales code 9999 and tax code 7. CDW is removed
    // from HQ while NTH holds its own 4444, so a copy that wiped the targets first would show.
    Sql(QStringLiteral("update ITEM_NOMCODES set NOM_CODE = '9999', VAT_TAX_CODE_SALES = 7 "
                       "where Site_ID = 'HQ' and Item_Ref = 'RENT'"));
    Sql(QStringLiteral("update ITEM_NOMCODES set NOM_CODE = '4444' where Site_ID = 'NTH' and Item_Ref = 'CDW'"));
    Sql(QStringLiteral("delete from ITEM_NOMCODES where Site_ID = 'HQ' and Item_Ref = 'CDW'"));
    m_presenter.Answers.clear();
    ShowEditor([&](TfrmNominalCodes& AForm) {
        // The shown site's unsaved edit goes along.
        EditShown(AForm, "FUEL", "8888");
        // Yes answers the question that starts the copy, and OK closes the notice that follows.
        m_presenter.OnMessage = [](const TMessageRequest& ARequest) {
            return ARequest.DlgType == mtConfirmation ? mrYes : mrOk;
        };
        AForm.CopyToAllSites();
        // Cancelling after the copy must not undo it: the other sites are checked with the new
        // codes, so the copy was saved at once.
        return mrCancel;
    });
    ASSERT_GE(m_presenter.Messages.size(), 2);
    EXPECT_EQ(m_presenter.Messages[0].Text,
              QStringLiteral("Nominal code of this site will be copied to all the sites\n\rDo you want to continue"));
    EXPECT_EQ(m_presenter.Messages[0].Buttons, mbYesNo);
    EXPECT_EQ(m_presenter.Messages[1].Text, QStringLiteral("Nominal Codes Copied"));
    // The empty site stands for the default rows. OLD had no rows before; opening the editor made
    // them, and the copy then overwrote them.
    for (const QString site : {QString(), QStringLiteral("NTH"), QStringLiteral("STH"), QStringLiteral("OLD")}) {
        EXPECT_EQ(SalesCode(site, "RENT"), QStringLiteral("9999")) << site.toStdString();
        EXPECT_EQ(SalesCode(site, "FUEL"), QStringLiteral("8888")) << site.toStdString();
    }
    EXPECT_EQ(Value(QStringLiteral("select VAT_TAX_CODE_SALES from ITEM_NOMCODES where Site_ID = 'STH' and "
                                   "Item_Ref = 'RENT'"))
                  .toInt(),
              7);
    EXPECT_EQ(SalesCode(QStringLiteral("NTH"), "CDW"), QStringLiteral("4444"));
    EXPECT_EQ(SalesCode(QString(), "CDW"), QStringLiteral("4030"));

    // No leaves everything as it was.
    m_presenter.Messages.clear();
    // Gives HQ a code that the other sites don't have. If the copy ran in spite of the answer No,
    // NTH would show 1234 instead of 9999.
    Sql(QStringLiteral("update ITEM_NOMCODES set NOM_CODE = '1234' where Site_ID = 'HQ' and Item_Ref = 'RENT'"));
    m_presenter.OnMessage = [](const TMessageRequest&) { return mrNo; };
    ShowEditor([&](TfrmNominalCodes& AForm) {
        AForm.CopyToAllSites();
        return mrCancel;
    });
    EXPECT_EQ(SalesCode(QStringLiteral("NTH"), "RENT"), QStringLiteral("9999"));
    // Only the question was asked; the notice that the codes were copied did not appear.
    EXPECT_EQ(m_presenter.Messages.size(), 1);
}

TEST_F(NominalCodeScreensTest, TheChargeableItemsButtonOpensTheEditor)
{
    // The cast gives the lambda the interface type that the registry works with. The registration
    // is held in a local so that it lasts until the window has been used.
    const TRegistration registered = TUIManagerRegistry::Register<INominalCodesUIManager>(
        [] { return static_cast<INominalCodesUIManager*>(NominalCodesUIManager()); });
    TdmTariffs tariffs;
    // The window works on the data module passed to it, so the module is declared first and
    // destroyed last.
    TfrmTariffChargeableItems window(&tariffs);
    m_presenter.OnForm = [](TForm&) { return mrCancel; };
    window.btnNominalCodes->click();
    EXPECT_EQ(m_presenter.Forms, QStringList{QStringLiteral("frmNominalCodes")});
    EXPECT_TRUE(Texts().isEmpty()) << Texts().join('|').toStdString();
}

TEST_F(NominalCodeScreensTest, TheCustomMappingOpensOnlyWithCustomNominalsAndSavesOnOK)
{
    // Starts as true so that the check below fails if the editor was never shown.
    bool shownWithout = true;
    ShowEditor([&](TfrmNominalCodes& AForm) {
        shownWithout = AForm.btnViewCustomNominals->isVisible();
        return mrCancel;
    });
    EXPECT_FALSE(shownWithout);

    // The setting is written between two openings; the next opening picks it up and shows the
    // button.
    Sql(QStringLiteral("insert into configuration (configuration_name, configuration_value) values "
                       "('POSTING_CUSTOM_NOMINALS_ENABLED', 'True')"));
    QStringList contractTypes;
    // One handler serves three nested windows. Triggering the action in the editor opens the
    // custom mapping, whose EditDescItems() opens the item selector, and each calls this handler
    // again before the outer call has returned. The class of the form decides which part runs.
    m_presenter.OnForm = [&](TForm& AForm) -> TModalResult {
        if (auto* editor = qobject_cast<TfrmNominalCodes*>(&AForm)) {
            EXPECT_TRUE(editor->btnViewCustomNominals->isVisible());
            editor->acViewCustomNominals->trigger();
            return mrCancel;
        }
        if (auto* selector = qobject_cast<TfrmDescItemSelector*>(&AForm)) {
            TkbmMemTable* items = selector->Items();
            EXPECT_TRUE(items->Locate(QStringLiteral("DESC_ITEM"), QStringLiteral("FUEL")));
            items->Edit();
            items->FieldByName(QStringLiteral("INCLUDE"))->SetAsBoolean(true);
            items->Post();
            // Ok() accepts the selection itself, so the handler returns no result of its own.
            selector->Ok();
            return mrNone;
        }
        auto* custom = qobject_cast<TfrmNominalCodesCustom*>(&AForm);
        if (!custom)
            return mrCancel;
        for (int id = 0; id <= 3; ++id)
            contractTypes << custom->ContractTypeName(id);
        QCoreApplication::processEvents();
        custom->grab().save(QStringLiteral("/tmp/s25h/custom-nominals.png"));
        TDataSet* mapping = custom->grdMapping->DataSet();
        // Contract type 1 is "Contract Hire" in the coded list. EditDescItems() below works on the
        // row this call makes current, so the order matters.
        EXPECT_TRUE(mapping->Locate(QStringLiteral("SITE_ID;CONTRACT_TYPE_ID"), QVariantList{"NTH", 1}));
        mapping->Edit();
        mapping->FieldByName(QStringLiteral("NOMINAL_CODE"))->SetAsString(QStringLiteral("4900"));
        mapping->Post();
        // The item refs come from the chargeable-item selector.
        custom->EditDescItems();
        EXPECT_EQ(mapping->FieldByName(QStringLiteral("DESC_ITEMS"))->AsString(), QStringLiteral("FUEL,RENT,RENTCINS")) << "in the items' order";
        custom->OK();
        // OK() decides the result; returning the form's own value passes on a refusal as well as a
        // success.
        return custom->ModalResult();
    };
    NominalCodesUIManager()->ShowNominalCodes();
    // The first entry comes from the opening without custom nominals. The other three are the
    // nested windows, from the outermost inwards.
    EXPECT_EQ(m_presenter.Forms,
              (QStringList{QStringLiteral("frmNominalCodes"), QStringLiteral("frmNominalCodes"),
                           QStringLiteral("frmNominalCodesCustom"), QStringLiteral("frmDescItemSelector")}));
    EXPECT_EQ(contractTypes, (QStringList{"Unknown", "Contract Hire", "Clients Own Insurance", "Hire Companys Insurance"}));
    // Asks for at least one row because the key of a mapping also includes the vehicle category,
    // which this query leaves open.
    EXPECT_GE(Count(QStringLiteral("select count(*) from NOMINAL_CODES_CUSTOM_MAPPING where SITE_ID = 'NTH' and "
                                   "CONTRACT_TYPE_ID = 1 and NOMINAL_CODE = '4900' and DESC_ITEMS = 'FUEL,RENT,RENTCINS'")),
              1);
}

// The coded contract types, not the hire contract types of the availability table.
class CodedContractTypesTest : public ClientServerBackendTest<PostingScreensTest>
{
};

// Compares the complete list, so a missing, extra or reordered type fails too. The editor's
// ContractTypeName() must give the same four names.
TEST_P(CodedContractTypesTest, AreTheFourCodesWithTheirNames)
{
    std::unique_ptr<TMWClientQuery> q(QuorvelDataLayer()->CreateQuery(nullptr, QStringLiteral("ContractType.LoadAll")));
    QuorvelDataLayer()->OpenQuery(q.get(), {}, true, rlkFromComment);
    QStringList rows;
    for (q->First(); !q->Eof(); q->Next())
        rows << q->FieldByName(QStringLiteral("ID"))->AsString() + QLatin1Char('=') +
                    q->FieldByName(QStringLiteral("CONTRACT_TYPE_NAME"))->AsString();
    EXPECT_EQ(rows, (QStringList{"0=Unknown", "1=Contract Hire", "2=Clients Own Insurance", "3=Hire Companys Insurance"}));
}

INSTANTIATE_TEST_SUITE_P(Backends, CodedContractTypesTest, testing::Values(TSqlBackend::SQLite, TSqlBackend::PostgreSQL),
                         [](const testing::TestParamInfo<TSqlBackend>& AInfo) {
                             // GoogleTest adds this text to the test's name and accepts only
                             // letters, digits and underscores in it.
                             return AInfo.param == TSqlBackend::SQLite ? std::string("SQLite")
                                                                       : std::string("PostgreSQL");
                         });

} // namespace

#include "NominalCodeScreensTest.moc"
