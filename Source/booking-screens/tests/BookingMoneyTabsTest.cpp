/*
 * Drives the booking window's invoicing tab, payment grids and split-billing labels, and checks
 * what they show and which messages they raise. The fixture replaces the invoice editor with a
 * recorder that writes its invoices into the same database, so the window finds them when it reads
 * again. Rows a test depends on are written before Loaded() is called, and the window is then
 * built on the module it returns. Most of the tests work on booking B1 with a three-event billing
 * schedule; the last one uses the demonstration hires instead.
 */
#include "BookingPaymentsStub.h"
#include "BookingWindowTabFixture.h"
#include "TestSecurityManager.h"

#include "ClientCommon/uCreditNoteRight.h"
#include "Common/qmSecurityManager.h"

#include "Source/booking-screens/UfrmBookingNew.h"
#include "Source/booking-screens/uBookingBillingEvents.h"
#include "Source/booking-screens/uBookingMoneyRegion.h"
#include "Source/booking/UCSBOOKING.h"
#include "Source/controls/uQuorvelButton.h"
#include "Source/uimanagers/uQuorvelUIManager.h"
#include "memtable/kbmMemTable.h"
#include "middleware/mwClientQuery.h"
#include "ui/DataGrid.h"
#include "ui/LayoutGroups.h"
#include "ui/PageControl.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QLabel>
#include <QRegularExpression>
#include <QTreeWidget>

namespace {

// The invoice editor as the booking window reaches it: it records the types it is asked for and
// makes each new invoice as a saved row.
class TRecordingInvoices : public TBookingPaymentsStub
{
public:
    // Must be set before CreateNewInvoice runs, since calling an empty std::function throws. The
    // fixture points it at its own Exec in SetUp.
    std::function<void(const QString&)> Exec;
    // The types in the order they were asked for. The length of the list also numbers the new ids,
    // so emptying it during a test would hand out #NEW1 a second time.
    QList<int> Created;
    QStringList Shown;
    void ShowInvoice(int AInvoiceType, const QString& AInvoiceId) override
    {
        // An entry is the type, a space and the id, such as "10 #S1".
        Shown << QStringLiteral("%1 %2").arg(AInvoiceType).arg(AInvoiceId);
    }
    QString CreateNewInvoice(int AInvoiceType, const QString& ABookingNo, const QString&,
                             const QString& AScheduledEventID) override
    {
        // Recorded before the id is made, so the first invoice is #NEW1 rather than #NEW0.
        Created << AInvoiceType;
        const QString id = QStringLiteral("#NEW%1").arg(Created.size());
        // The row has an empty number and no totals. The link to a schedule event is not stored
        // here but on the event's own row, by the update below.
        Exec(QStringLiteral("insert into \"Invoice Header\" (INVOICE_ID, \"InvoiceNo\", \"Type\", \"BookingNo\") "
                            "values ('%1', '', %2, '%3')")
                 .arg(id)
                 .arg(AInvoiceType)
                 .arg(ABookingNo));
        // As the invoice's save stores it: the event it was made for, linked.
        if (!AScheduledEventID.isEmpty())
            Exec(QStringLiteral("update scheduled_event set RELATED_ITEM_ID = '%1', RELATED_ITEM_TYPE = 'INVOICE' "
                                "where SCHEDULED_EVENT_ID = '%2'")
                     .arg(id, AScheduledEventID));
        // The same id that was just stored, so the caller can find the row in the invoice table.
        return id;
    }
};

// B1 with a running billing schedule of three events (an accepted bill, its credit note and one
// still due) and a sundry invoice beside the bills.
class BookingMoneyTabsTest : public BookingWindowTabTest
{
protected:
    // The base comes first because it provides the database and the registration list. Exec is
    // bound before the recorder is registered, so no window can reach a recorder that cannot
    // write.
    void SetUp() override
    {
        BookingWindowTabTest::SetUp();
        m_invoices.Exec = [this](const QString& ASql) { Exec(ASql); };
        // The factory hands out the address of a member and gives no ownership away. The
        // registration therefore has to go while the fixture still exists, which TearDown sees to.
        m_registrations.Add(TUIManagerRegistry::Register<IBookingPayments>([this] { return &m_invoices; }));
        SeedBillingEvents();
        // And a sundry invoice outside the schedule.
        Exec(
            QStringLiteral("insert into \"Invoice Header\" (INVOICE_ID, \"InvoiceNo\", \"Type\", \"BookingNo\", "
                           "\"NetTotal\", \"GrossTotal\", "
                           "SCHEDULED_EVENT_ID) values ('#S1', '503', 10, 'B1', 25, 30, null)"));
    }
    void TearDown() override
    {
        // Registrations made here are dropped before the base takes down what they rest on. The
        // base clears the list again, which by then is empty.
        m_registrations.Clear();
        BookingWindowTabTest::TearDown();
    }
    // Writes each top-level row as number|accepted|net|gross in the order of the tree, so a
    // comparison checks the sorting as well as the values.
    static QStringList TreeRows(QTreeWidget* ATree)
    {
        QStringList rows;
        for (int i = 0; i < ATree->topLevelItemCount(); ++i) {
            const QTreeWidgetItem* n = ATree->topLevelItem(i);
            rows << n->text(TBookingBillingEvents::colNo) + u'|' + n->text(TBookingBillingEvents::colAccepted) + u'|'
                        + n->text(TBookingBillingEvents::colNet) + u'|' + n->text(TBookingBillingEvents::colGross);
        }
        return rows;
    }

    // Lent to the window through the registration in SetUp; the tests read its lists to see what
    // the window asked for.
    TRecordingInvoices m_invoices;
};

// The steps build on each other: the seeded list is checked first, then each invoice made by a
// click or a menu action adds to the counts expected further down.
TEST_F(BookingMoneyTabsTest, TheInvoicingTabListsBillsWithCreditsNegatedAndNoToChoosingMakesALinkedSalesInvoice)
{
    auto dm = Loaded();
    // The window is given a plain pointer to the module, so the module is declared first and
    // destroyed last.
    TfrmBookingNew window(dm.get(), false);
    window.show();
    window.pgeMisc->SetActivePage(window.tsInvoicing);
    TBookingMoneyRegion* money = window.MoneyRegion();
    // The newest event comes first. Credit note #B2 is stored with positive totals of 20 and 24
    // and shown as -20.00 and -24.00, while E3 has no bill and shows zeros.
    EXPECT_EQ(TreeRows(money->tvBillingEvents),
              (QStringList{QStringLiteral("3|No|0.00|0.00"), QStringLiteral("2|Yes|-20.00|-24.00"),
                           QStringLiteral("1|Yes|100.00|120.00")}));
    // The bill #B1, the credit note #B2 and the sundry invoice #S1.
    EXPECT_EQ(dm->qInvoices()->RecordCount(), 3);
    EXPECT_TRUE(window.lcgBilling->isVisibleTo(&window));

    // The sundry invoice goes and comes back with "Display Sundry Inv.".
    money->chkDisplaySundry->click();
    // Only #S1 leaves the list; the bill and the credit note of the schedule stay.
    EXPECT_EQ(dm->qInvoices()->RecordCount(), 2);
    money->chkDisplaySundry->click();
    EXPECT_EQ(dm->qInvoices()->RecordCount(), 3);

    // An assertion, because the click below makes an invoice only if the selected event is the one
    // without a bill.
    ASSERT_EQ(money->btnViewBillingEvent->text(), QStringLiteral("&Create Invoice"))
        << "the newest, not accepted, is selected";
    // The answer is picked by the start of the text: No to the question about choosing an invoice,
    // OK to whatever else is shown.
    m_presenter.OnMessage = [](const TMessageRequest& ARequest) {
        return ARequest.Text.startsWith(u"You can either choose") ? mrNo : mrOk;
    };
    money->btnViewBillingEvent->click();
    // Answering No leads to one new invoice of type 3. The window passed E3 along with it, so the
    // recorder linked #NEW1 to that event.
    EXPECT_EQ(m_invoices.Created, QList<int>{3});
    EXPECT_EQ(
        Value(QStringLiteral(
            "select RELATED_ITEM_ID || '|' || RELATED_ITEM_TYPE from scheduled_event where SCHEDULED_EVENT_ID = 'E3'")),
        QStringLiteral("#NEW1|INVOICE"));
    EXPECT_EQ(money->tvBillingEvents->topLevelItemCount(), 3) << "the events are read again";

    // The menu's sales invoice and credit note follow BOOKING_ALLOW_SALES_CREDIT_NOTE.
    for (const bool allowed : {false, true}) {
        SetBool("BOOKING_ALLOW_SALES_CREDIT_NOTE", allowed);
        // The tab has to be updated after the setting changes for the actions to follow it.
        money->UpdateInvoicingTab();
        EXPECT_EQ(money->acSalesInvoice->isEnabled(), allowed);
        EXPECT_EQ(money->acCreditNote->isEnabled(), allowed);
    }
    money->acSundryCreditNote->trigger();
    EXPECT_EQ(m_invoices.Created.last(), 12);
    // Three seeded invoices, #NEW1 from the button and #NEW2 from the menu make five.
    EXPECT_EQ(dm->qInvoices()->RecordCount(), 5) << "the new credit note is listed at once";

    // "View" opens the invoice of the row by its type.
    ASSERT_TRUE(dm->qInvoices()->Locate(QStringLiteral("INVOICE_ID"), QStringLiteral("#S1")));
    // The button acts on the current row of the invoice table, which is why the Locate before it
    // is asserted.
    money->btnViewInvoice->click();
    EXPECT_EQ(m_invoices.Shown, QStringList{QStringLiteral("10 #S1")});

    window.resize(1366, 900);
    // Lets the pending resize and layout events run, so the pictures show the window at its new
    // size.
    QApplication::processEvents();
    // Saving returns false when the file cannot be written, so the test needs a writable temporary
    // directory.
    EXPECT_TRUE(window.grab().save(QDir::temp().filePath(QStringLiteral("moneytabs-window.png"))));
    EXPECT_TRUE(window.tsInvoicing->grab().save(QDir::temp().filePath(QStringLiteral("moneytabs-invoicing.png"))));
}

// The invoice menu's credit notes are offered only with the credit-note item, the invoices
// whatever the user holds.
TEST_F(BookingMoneyTabsTest, TheInvoiceMenuOffersCreditNotesOnlyWithTheCreditNoteItem)
{
    // The cast gives null if some other manager is installed, and the test could not withhold
    // items from that one.
    auto* manager = qobject_cast<TTestSecurityManager*>(SecurityManager());
    ASSERT_NE(manager, nullptr);
    // Switched on for both passes, so that the credit-note item is the only thing that differs
    // between them.
    SetBool("BOOKING_ALLOW_SALES_CREDIT_NOTE", true);
    for (const bool holds : {false, true}) {
        SCOPED_TRACE(holds ? "holds the item" : "holds none of the items");
        // Set before the module and the window are made, so the whole window is built under the
        // rights of this pass.
        manager->Withheld = holds ? QStringList() : CreditNoteItems();
        auto dm = Loaded();
        TfrmBookingNew window(dm.get(), false);
        window.show();
        window.pgeMisc->SetActivePage(window.tsInvoicing);
        TBookingMoneyRegion* money = window.MoneyRegion();
        money->UpdateInvoicingTab();
        EXPECT_EQ(money->acSundryCreditNote->isEnabled(), holds);
        EXPECT_EQ(money->acCreditNote->isEnabled(), holds);
        EXPECT_TRUE(money->acSundrySalesInvoice->isEnabled());
        EXPECT_TRUE(money->acSalesInvoice->isEnabled());
    }
    manager->Withheld.clear();
}

// The billing group is shown for tariff system 0 and hidden for 2. The booking is loaded afresh in
// each pass so that the window sees the changed row.
TEST_F(BookingMoneyTabsTest, PortalPricingHasNoBillingGroup)
{
    for (const int system : {0, 2}) {
        Exec(QStringLiteral("update \"Booking\" set TARIFF_SYSTEM = %1 where \"Booking No\" = 'B1'").arg(system));
        auto dm = Loaded();
        TfrmBookingNew window(dm.get(), false);
        window.show();
        window.pgeMisc->SetActivePage(window.tsInvoicing);
        EXPECT_EQ(window.lcgBilling->isVisibleTo(&window), system != 2) << system;
    }
}

TEST_F(BookingMoneyTabsTest, TheScheduleAndPaymentsAreRefusedBeforeConfirmation)
{
    Exec(QStringLiteral("update \"Booking\" set \"Status\" = 'ENQUIRY' where \"Booking No\" = 'B1'"));
    auto dm = Loaded();
    TfrmBookingNew window(dm.get(), false);
    window.show();
    window.pgeMisc->SetActivePage(window.tsInvoicing);
    // No is the answer to every message, so an offer to confirm the booking is turned down.
    m_presenter.OnMessage = [](const TMessageRequest&) { return mrNo; };
    // Cleared so that LastMessage can only return something the clicks below have raised.
    m_presenter.Messages.clear();
    window.MoneyRegion()->btnEditBillingSchedule->click();
    EXPECT_EQ(LastMessage(),
              QStringLiteral("You need to confirm the booking before you may edit the billing schedule."));
    // The button stays enabled on an enquiry; the refusal comes from the click.
    ASSERT_TRUE(window.btnActionPayments->isEnabled());
    window.btnActionPayments->click();
    EXPECT_EQ(LastMessage(), QStringLiteral("Payments cannot be taken on an unconfirmed booking."));
    // Turning the offer down must leave the status as it was.
    EXPECT_EQ(dm->GetStatus(), QStringLiteral("ENQUIRY"));
}

TEST_F(BookingMoneyTabsTest, TheDeferredMarkerShowsForAWebBookingWithADeferredPaymentAndIsNotCounted)
{
    // An ordinary payment of 50 that stays in place through all the cases, so every count below
    // starts at one.
    Exec(QStringLiteral(
        "insert into \"Payment\" (\"Receipt No\", \"Type\", \"Method of Payment\", \"Payment\", \"Paid On\") "
        "values ('R1', 'Payment', 'CASH', 50, 60000.5)"));
    Exec(QStringLiteral(
        "insert into \"Payment Assignment\" (\"Payment Assignment No\", \"Receipt No\", \"Booking No\", \"Payment\") "
        "values ('PA1', 'R1', 'B1', 50)"));
    // The marker needs both a web channel and a deferred payment. The last case has the payment
    // without the channel: it is still listed, but the column stays hidden.
    const struct
    {
        const char* Channel;
        bool Deferred;
        bool Marker;
    } cases[] = {{"QVLWEB2", true, true}, {"QVLWEB2", false, false}, {"", true, false}};
    for (const auto& c : cases) {
        // Each case starts without deferred rows, which also lets D1 and DA1 be inserted again
        // under the same numbers.
        Exec(QStringLiteral("delete from \"DeferredPayment Assignment\""));
        Exec(QStringLiteral("delete from \"DeferredPayment\""));
        if (c.Deferred) {
            Exec(
                QStringLiteral("insert into \"DeferredPayment\" (\"Receipt No\", \"Type\", \"Method of Payment\", "
                               "\"Payment\", \"Paid On\") "
                               "values ('D1', 'Payment', 'ONLINE', 40, 60001.5)"));
            Exec(
                QStringLiteral("insert into \"DeferredPayment Assignment\" (\"Payment Assignment No\", \"Receipt No\", "
                               "\"Booking No\", "
                               "\"Payment\") values ('DA1', 'D1', 'B1', 40)"));
        }
        Exec(QStringLiteral("update \"Booking\" set CHANNEL = '%1' where \"Booking No\" = 'B1'")
                 .arg(QString::fromLatin1(c.Channel)));
        auto dm = Loaded();
        TfrmBookingNew window(dm.get(), false);
        window.show();
        // Names the case in a failure, for example "QVLWEB2+" for the web channel with a deferred
        // payment.
        const QString label = QString::fromLatin1(c.Channel) + (c.Deferred ? u'+' : u'-');
        EXPECT_EQ(window.grdPayments->ColumnForField(QStringLiteral("deferred"))->Visible(), c.Marker)
            << label.toStdString();
        EXPECT_EQ(dm->memPayments()->RecordCount(), c.Deferred ? 2 : 1)
            << label.toStdString() << ": the deferred payment is listed";
        TCSBOOKING::TPaymentSummary summary;
        dm->GetPaymentSummary(summary);
        // The deferred 40 is left out, so the sum is 50 and not 90.
        EXPECT_EQ(summary.Payments, Currency(50)) << label.toStdString() << ": and not counted";
        if (c.Marker) {
            // The hint handler is called directly with a cell filled in by hand, so no mouse
            // movement is needed.
            TGridCellInfo cell;
            cell.Column = window.grdPayments->ColumnForField(QStringLiteral("deferred"));
            cell.Text = QStringLiteral("*");
            QString hint;
            window.grdPayments->OnGetCellHint(cell, hint);
            EXPECT_EQ(hint, QStringLiteral("Deferred Payment"));
        }
    }
}

TEST_F(BookingMoneyTabsTest, TheSplitLabelsShowTheSharesOfASplitBooking)
{
    Exec(
        QStringLiteral("insert into split_billing_booking_configuration (BOOKING_ID, SPLIT_BILL_BOOKING, "
                       "THIRD_PARTY_ID) values ('B1', -1, '#T1')"));
    // The client pays its rent; the cover goes to the third party.
    Exec(QStringLiteral(
        "insert into split_billing_client_configuration (ID, CLIENT_ID, DESC_ITEM_ID) values ('i1', '#C1', 'RENT')"));
    auto dm = Loaded();
    // The split rows are read into the module by this call, before the window is built and its
    // balance refreshed.
    dm->LoadSplitBillingConfiguration();
    TfrmBookingNew window(dm.get(), false);
    window.show();
    window.RefreshBalance();
    TBookingMoneyRegion* money = window.MoneyRegion();
    QStringList shown;
    // Everything but digits and the point is stripped, so the check does not depend on a currency
    // sign or other text around the amounts.
    for (QLabel* l : {money->lblClientNet, money->lblClientVAT, money->lblClientGross, money->lblThirdPartyNet,
                      money->lblThirdPartyVAT, money->lblThirdPartyGross})
        shown << l->text().remove(QRegularExpression(QStringLiteral("[^0-9.]")));
    // The client's rent is 100 plus 20 VAT and the third party's cover 10 plus 2, giving 120 and
    // 12.
    EXPECT_EQ(shown, (QStringList{QStringLiteral("100.00"), QStringLiteral("20.00"), QStringLiteral("120.00"),
                                  QStringLiteral("10.00"), QStringLiteral("2.00"), QStringLiteral("12.00")}));
}

} // namespace

namespace {

TEST_F(BookingMoneyTabsTest, TheDemonstrationHireShowsItsMoneyOnEveryTab)
{
    // The demonstration bookings must exist before Loaded can open DB1001.
    m_app->Server().SeedDemoFleet();
    auto dm = Loaded(QStringLiteral("DB1001"));
    TfrmBookingNew window(dm.get(), false);
    window.resize(1366, 900);
    window.show();
    // The grids show the module's payment tables, made after the window was built.
    ASSERT_EQ(window.grdPayments->DataSet(), dm->memPayments());
    ASSERT_EQ(window.grdDeposits->DataSet(), dm->memDeposits());
    EXPECT_EQ(dm->memPayments()->RecordCount(), 1);
    EXPECT_EQ(dm->memDeposits()->RecordCount(), 1);
    window.pgeMisc->SetActivePage(window.tsInvoicing);
    TBookingMoneyRegion* money = window.MoneyRegion();
    const QStringList events = TreeRows(money->tvBillingEvents);
    // Asserted because the rows are read by index below.
    ASSERT_EQ(events.size(), 3);
    EXPECT_TRUE(events[0].startsWith(u"3|No|")) << "the bill due today waits for its invoice";
    EXPECT_EQ(events[1], QStringLiteral("2|Yes|-10.00|-12.00")) << "the credit note";
    // A lower bound only, so the demonstration data may hold further invoices.
    EXPECT_GE(dm->qInvoices()->RecordCount(), 3);
    QApplication::processEvents();
    EXPECT_TRUE(window.grab().save(QDir::temp().filePath(QStringLiteral("moneytabs-demo.png"))));
    EXPECT_TRUE(window.tsInvoicing->grab().save(QDir::temp().filePath(QStringLiteral("moneytabs-demo-invoicing.png"))));

    // The web booking with a deferred payment carries the marker.
    auto web = Loaded(QStringLiteral("DB1005"));
    // A second window on a module of its own; the first pair stays open beside it.
    TfrmBookingNew webWindow(web.get(), false);
    webWindow.show();
    EXPECT_TRUE(webWindow.grdPayments->ColumnForField(QStringLiteral("deferred"))->Visible());
}

} // namespace
