/*
 * Checks how a booking's billing events are listed, how an invoice is made for one and linked to
 * it, and when its billing schedule may be opened. The tests load a booking, hand it to
 * TBookingBillingEvents with bare widgets or to the whole TfrmBooking window, then read back the
 * widgets, the messages and the database rows. Dialogs are answered by callbacks on m_presenter,
 * which have to be set before the call that raises the dialog.
 */
#include "BookingScreensFixture.h"

#include "Source/booking-screens/UfrmBooking.h"
#include "Source/booking-screens/uBookingBillingEvents.h"
#include "ui/PageControl.h"
#include "ui/Forms.h"
#include "Source/booking/UCSBOOKING.h"

#include <QPushButton>
#include <QTreeWidget>

namespace {

// B1's billing schedule with three events: an accepted bill, its credit note and one not yet
// accepted that has no bill.
class BookingBillingEventsTest : public BookingScreensTest
{
protected:
    void SetUp() override
    {
        BookingScreensTest::SetUp();
        SeedBillingEvents();
    }
    std::unique_ptr<TCSBOOKING> Booking()
    {
        auto booking = Loaded();
        booking->LoadBillingConfiguration();
        return booking;
    }
};

TEST_F(BookingBillingEventsTest, TheTreeListsEventsNewestFirstWithCreditsNegated)
{
    auto booking = Booking();
    QTreeWidget tree;
    QPushButton view;
    // Holds raw pointers to the booking and both widgets, so it is declared after them and
    // destroyed before them.
    TBookingBillingEvents events(booking.get(), &tree, &view);
    events.LoadBillingEvents();
    ASSERT_EQ(tree.topLevelItemCount(), 3);
    QStringList rows;
    for (int i = 0; i < tree.topLevelItemCount(); ++i) {
        const QTreeWidgetItem* n = tree.topLevelItem(i);
        // Flattens a row to number, event, accepted, net and gross, so one list comparison covers
        // the order and the texts together.
        rows << QStringList{n->text(TBookingBillingEvents::colNo), n->text(TBookingBillingEvents::colEventID),
                            n->text(TBookingBillingEvents::colAccepted), n->text(TBookingBillingEvents::colNet),
                            n->text(TBookingBillingEvents::colGross)}
                    .join(u'|');
    }
    EXPECT_EQ(rows, (QStringList{QStringLiteral("3|E3|No|0.00|0.00"), QStringLiteral("2|E2|Yes|-20.00|-24.00"),
                                 QStringLiteral("1|E1|Yes|100.00|120.00")}));
    EXPECT_TRUE(events.HasBillingEvents());
    EXPECT_EQ(view.text(), QStringLiteral("&Create Invoice")) << "the newest, not accepted, is selected";
    // Moving the current item is enough to change the button: the event at index 1 has a bill, so
    // the text goes from Create to View.
    tree.setCurrentItem(tree.topLevelItem(1));
    EXPECT_EQ(view.text(), QStringLiteral("&View Invoice"));
}

TEST_F(BookingBillingEventsTest, TheClassicWindowShowsCreditsNegatedAsTheNewOne)
{
    auto booking = Booking();
    TfrmBooking window(booking.get());
    window.show();
    window.pgeMisc->SetActivePage(window.tsBilling);
    // Stops the test on a wrong count, because topLevelItem returns null for a missing row and the
    // result is dereferenced below.
    ASSERT_EQ(window.tvBillingEvents->topLevelItemCount(), 3);
    const QTreeWidgetItem* credit = window.tvBillingEvents->topLevelItem(1);
    EXPECT_EQ(credit->text(TBookingBillingEvents::colNet) + u'|' + credit->text(TBookingBillingEvents::colGross),
              QStringLiteral("-20.00|-24.00"));
}

TEST_F(BookingBillingEventsTest, CreatingAnInvoiceForAnUnacceptedEventLinksIt)
{
    auto booking = Booking();
    QTreeWidget tree;
    QPushButton view;
    TBookingBillingEvents events(booking.get(), &tree, &view);
    events.LoadBillingEvents();
    QStringList created;
    // The invoice screens' save stores the invoice and the event's link together.
    events.CreateInvoice = [&](int AType, const QString& AEventID) {
        // Type and event are recorded on each call, so comparing with the single entry "3 E3" also
        // proves that the callback ran exactly once.
        created << QStringLiteral("%1 %2").arg(AType).arg(AEventID);
        Exec(
            QStringLiteral("insert into \"Invoice Header\" (INVOICE_ID, \"InvoiceNo\", \"Type\", \"BookingNo\") values "
                           "('#NEW', '', 3, 'B1')"));
        Exec(QStringLiteral("update scheduled_event set RELATED_ITEM_ID = '#NEW', RELATED_ITEM_TYPE = 'INVOICE' where "
                            "SCHEDULED_EVENT_ID = '%1'")
                 .arg(AEventID));
        return QStringLiteral("#NEW");
    };
    // Nothing is selected by hand here: loading leaves the newest event, E3, current, and that is
    // the one the invoice is made for.
    m_presenter.OnMessage = [](const TMessageRequest&) { return mrNo; };
    events.ShowBillingEventInvoice();
    EXPECT_EQ(created, QStringList{QStringLiteral("3 E3")})
        << "No to choosing makes a sales invoice for the selected event";
    EXPECT_EQ(
        Value(QStringLiteral(
            "select RELATED_ITEM_ID || '|' || RELATED_ITEM_TYPE from scheduled_event where SCHEDULED_EVENT_ID = 'E3'")),
        QStringLiteral("#NEW|INVOICE"));

    // An event already linked keeps its invoice.
    EXPECT_FALSE(TBookingBillingEvents::LinkInvoiceToEvent(QStringLiteral("E3"), QStringLiteral("#OTHER")));
    EXPECT_EQ(LastMessage(),
              QStringLiteral("This billing event is already linked to invoice #NEW; the invoice is not linked to it."));
    // The refusal has to leave the row untouched, so the stored id is read again and not just the
    // message.
    EXPECT_EQ(Value(QStringLiteral("select RELATED_ITEM_ID from scheduled_event where SCHEDULED_EVENT_ID = 'E3'")),
              QStringLiteral("#NEW"));

    // An unknown event gives the same false as a linked one; only the message tells the two apart.
    EXPECT_FALSE(TBookingBillingEvents::LinkInvoiceToEvent(QStringLiteral("no such event"), QStringLiteral("#NEW")));
    EXPECT_EQ(LastMessage(),
              QStringLiteral("The billing event of this invoice could not be found; the invoice is not linked to it."));
}

TEST_F(BookingBillingEventsTest, EditingTheScheduleNeedsAConfirmedBookingAndIsReadOnlyAfterHire)
{
    QStringList opened;
    m_presenter.OnForm = [&](TForm& AForm) {
        // Notes the form's name with + when its OK button is enabled and - when it is not, so
        // "frmBookingBillingSchedule-" means opened but not open to saving.
        opened << AForm.objectName()
                      + (AForm.findChild<QPushButton*>(QStringLiteral("btnOK"))->isEnabled() ? u'+' : u'-');
        return mrCancel;
    };
    // Emptied first, as rows already there for B1 would be counted below and a zero would no
    // longer show that no schedule was made.
    Exec(QStringLiteral("delete from scheduled_event"));
    Exec(QStringLiteral("delete from schedule"));
    const struct
    {
        const char* Status;
        const char* Refusal;
        const char* Opened;
        const char* Schedules;
    } cases[] = {
        {"ENQUIRY", "You need to confirm the booking before you may edit the billing schedule.", nullptr, "0"},
        {"RETURNED", "", "frmBookingBillingSchedule-", "0"},
    };
    for (const auto& c : cases) {
        opened.clear();
        // The status has to be in the database before Loaded reads the booking.
        Exec(QStringLiteral("update \"Booking\" set \"Status\" = '%1' where \"Booking No\" = 'B1'")
                 .arg(QString::fromLatin1(c.Status)));
        auto booking = Loaded();
        QTreeWidget tree;
        QPushButton view;
        TBookingBillingEvents events(booking.get(), &tree, &view);
        // An empty text means the call was not refused, as for RETURNED, where the window opens
        // instead.
        EXPECT_EQ(RefusalOf([&] { events.EditBillingSchedule(); }), QString::fromLatin1(c.Refusal)) << c.Status;
        EXPECT_EQ(opened, c.Opened ? QStringList{QString::fromLatin1(c.Opened)} : QStringList()) << c.Status;
        EXPECT_EQ(Value(QStringLiteral("select count(*) from schedule where RELATED_ITEM_ID = 'B1'")),
                  QString::fromLatin1(c.Schedules))
            << c.Status << ": no schedule is made or refreshed";
    }
}

} // namespace
