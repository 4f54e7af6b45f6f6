/*
 * Drives the consolidation list and detail windows against the fixture's database, without showing
 * them to a user. SetUp adds three invoices for one client and swaps the ConsolidateInvoices
 * service for a stub that keeps its arguments in Sent and returns Answer, so the tests check what
 * the window sends and how it reports the reply. Accepting and rejecting bills is not stubbed.
 * Each test queues its dialog replies in MessageAnswers before the action that asks, then reads
 * the texts shown back from Messages(), joined by bars.
 */
#include "ClientTestSupport.h"

#include "AppServer/AppServer.h"
#include "AppServer/ServiceArgs.h"
#include "AppServer/ServiceRegistry.h"
#include "Source/billing/uInvoice.h"
#include "Source/clients/fConsolidatedInvoicing.h"
#include "Source/clients/fConsolidatedInvoicingList.h"
#include "Source/clients/uClient.h"
#include "memtable/Field.h"
#include "middleware/mwClientQuery.h"
#include "Source/criteria/uQuorvelCriteriaSets.h"
#include "ui/DataGrid.h"

#include <QCheckBox>
#include <QPushButton>
#include <QTabWidget>

namespace {

// The demonstration consolidating client NORTHAM LOGISTICS LTD (#C1002), with two component
// invoices to consolidate and one interim bill waiting.
class ConsolidatedInvoicingTest : public ClientFixture
{
protected:
    void SetUp() override
    {
        ClientFixture::SetUp();
        RegisterQuorvelCriteriaUnit();
        // Two type 13 rows flagged with consolidate_invoice -1 and one type 1 row flagged 0, each
        // with net 10, VAT 2 and gross 12. The tab counts and footer sums checked below follow
        // from these rows.
        for (const auto& [id, type] : {std::pair{"#CI1", 13}, std::pair{"#CI2", 13}, std::pair{"#IB1", 1}})
            Exec(QStringLiteral("insert into \"Invoice Header\" (INVOICE_ID, \"InvoiceNo\", \"Type\", \"ClientNo\", "
                                "\"Site_ID\", \"InvoiceDate\", "
                                "\"NetTotal\", \"VATAmount\", \"GrossTotal\", consolidate_invoice) values ('%1', '', "
                                "%2, '#C1002', 'HQ', 45800, 10, 2, 12, %3)")
                     .arg(QString::fromLatin1(id))
                     .arg(type)
                     .arg(type == 13 ? -1 : 0));
        m_app->Server().Services().Replace(
            QStringLiteral("ConsolidateInvoices"), QString(),
            [this](TServiceContext&, const QVariantList& AArgs) {
                // Overwritten by each call, so Sent shows the latest request and stays empty until
                // the first one.
                Sent = AArgs;
                return QVariant(Answer);
            },
            TServiceRight::AnyUser());
    }
    void TearDown() override
    {
        // Undone in the reverse order of SetUp, while the fixture still stands.
        UnregisterQuorvelCriteriaUnit();
        ClientFixture::TearDown();
    }
    QVariantList Sent;
    bool Answer = true;
};

TEST_F(ConsolidatedInvoicingTest, TheListShowsConsolidatingClientsWithTheirLastConsolidation)
{
    TfrmConsolidatedInvoicingList list;
    EXPECT_EQ(list.StatusText(), QStringLiteral("  0 Consolidated Invoicing Clients Found"));
    list.Search();
    EXPECT_EQ(list.windowTitle(), QStringLiteral("Consolidated Invoicing Clients"));
    TDataSet* ds = list.Clients()->GetQuery();
    // Locate also moves to the client's row, which the next check reads; hence ASSERT, as going on
    // without a match would test some other row.
    ASSERT_TRUE(ds->Locate(QStringLiteral("Client No"), QStringLiteral("#C1002")));
    // The cast drops any time of day, so only the day number is compared.
    EXPECT_EQ(int(ds->FieldByName(QStringLiteral("LAST_CONSOLIDATED_DATE"))->AsFloat()), 45720)
        << "the seeded consolidated invoice";
    EXPECT_EQ(list.StatusText(), QStringLiteral("  %1 Consolidated Invoicing Clients Found").arg(ds->RecordCount()));
}

TEST_F(ConsolidatedInvoicingTest, ConsolidatingAsksAboutWaitingBillsAndSendsZeroDatesForTheInvoicesOwn)
{
    TfrmConsolidatedInvoicing detail(QStringLiteral("#C1002"));
    detail.LoadData();
    EXPECT_EQ(detail.tabs->tabText(0), QStringLiteral("Invoices To Be Consolidated (2)"));
    // The seeded interim bill waiting for acceptance is one of them.
    EXPECT_EQ(detail.tabs->tabText(1), QStringLiteral("Invoices Possibly To Be Consolidated (2)"));
    EXPECT_TRUE(detail.btnConsolidate->isEnabled());
    // The footer sums show two decimals, whole pounds too.
    const QString pound(QChar(0xA3));
    // Two rows of net 10 make 20.00; the VAT below is 2 + 2 = 4.00.
    EXPECT_EQ(
        detail.grdToBeConsolidated->FooterText(detail.grdToBeConsolidated->ColumnByName(QStringLiteral("NetTotal"))),
        pound + QStringLiteral(" 20.00"));
    EXPECT_EQ(
        detail.grdToBeConsolidated->FooterText(detail.grdToBeConsolidated->ColumnByName(QStringLiteral("VATAmount"))),
        pound + QStringLiteral(" 4.00"));

    // A single answer is enough because No to the first question ends the action before the
    // service is called.
    MessageAnswers = {mrNo};
    detail.Consolidate();
    EXPECT_TRUE(Sent.isEmpty()) << "No to the waiting bills sends nothing";

    // The selection decides which invoice numbers go into the fifth argument.
    detail.grdToBeConsolidated->SelectAll();
    // Yes answers the question about waiting bills, OK closes the message that reports the
    // outcome.
    MessageAnswers = {mrYes, mrOk};
    detail.Consolidate();
    // ASSERT rather than EXPECT, since the lines below index into the list.
    ASSERT_EQ(Sent.size(), 6);
    EXPECT_EQ(Sent[0].toString(), QStringLiteral("#C1002"));
    EXPECT_GT(DateArg(Sent, 1).Value(), 45000.0) << "the invoice date picked";
    EXPECT_EQ(DateArg(Sent, 2).Value(), 0.0) << "earliest invoice's from date";
    EXPECT_EQ(DateArg(Sent, 3).Value(), 0.0) << "latest invoice's to date";
    // Each selected invoice in single quotes, separated by commas.
    QStringList ids = Sent[4].toString().split(u',');
    // Sorted because the order in which the grid yields its selected rows is not under test.
    ids.sort();
    EXPECT_EQ(ids, (QStringList{QStringLiteral("'#CI1'"), QStringLiteral("'#CI2'")}));
    EXPECT_EQ(Messages().section(u'|', -1), QStringLiteral("Invoices Successfully Consolidated"));

    // The previous call left 0 in Sent[2], so a date other than 0 there also proves that the
    // service was called a second time. Answer is now false, which must turn the closing message
    // into the failure text.
    detail.chkUseEarliestInvoiceFromDate->setChecked(false);
    Answer = false;
    MessageAnswers = {mrYes, mrOk};
    detail.Consolidate();
    EXPECT_NE(DateArg(Sent, 2).Value(), 0.0) << "the picked from date";
    EXPECT_EQ(Messages().section(u'|', -1), QStringLiteral("Unable to Consolidate Invoices"));
}

TEST_F(ConsolidatedInvoicingTest, AcceptingAsksOnceForOneBillOrSeveralAndReloads)
{
    // Joins #IB1 and the seeded bill, so three bills now wait and SelectAll covers several.
    Exec(
        QStringLiteral("insert into \"Invoice Header\" (INVOICE_ID, \"InvoiceNo\", \"Type\", \"ClientNo\", "
                       "\"Site_ID\", \"InvoiceDate\") "
                       "values ('#IB2', '', 1, '#C1002', 'HQ', 45801)"));
    TfrmConsolidatedInvoicing detail(QStringLiteral("#C1002"));
    detail.LoadData();
    // One selected row must give the singular question, and all rows the plural one. Both are
    // answered No, so nothing is accepted and the rows stay for the steps below.
    detail.grdPossiblyConsolidated->SelectRecords({0});
    MessageAnswers = {mrNo};
    detail.Accept();
    detail.grdPossiblyConsolidated->SelectAll();
    MessageAnswers = {mrNo};
    detail.Accept();
    // The whole text is compared, which also proves that each attempt asked exactly one question
    // and showed nothing after the No.
    EXPECT_EQ(
        Messages(),
        QStringLiteral(
            "Are you sure you want to Accept this Interim Bill?|Are you sure you want to Accept these Interim Bills?"));

    // The server refuses: there is no number series for the bills; the user is told.
    MessageAnswers = {mrYes, mrOk};
    detail.Accept();
    EXPECT_EQ(Messages().section(u'|', -1), QStringLiteral("Unable to Accept Interim Bills"));

    // Rejecting takes one Yes and shows no closing message. The count in the tab's caption drops
    // from three to 0 without another LoadData here, so Reject itself must refresh the window.
    MessageAnswers = {mrYes};
    detail.Reject();
    EXPECT_EQ(detail.tabs->tabText(1), QStringLiteral("Invoices Possibly To Be Consolidated (0)"))
        << "rejected bills go";
}

} // namespace
