/*
 * Shows the scheduled events of a booking's billing schedule in a tree and acts on the selected
 * one. LoadBillingEvents writes each event's id and invoice id into hidden columns, and
 * ShowBillingEventInvoice reads them back to view, choose or create an invoice. After such an
 * action the list is loaded again, because the tree is a snapshot and not bound to the data. The
 * SaveBooking and CreateInvoice hooks let the window supply its own behaviour.
 */
#include "Source/booking-screens/uBookingBillingEvents.h"

#include "Source/billing/fSelectInvoice.h"
#include "Source/billing/uInvoiceManager.h"
#include "Source/billing/uInvoiceScheduledEvent.h"
#include "Source/billing/uSchedule.h"
#include "Source/billing/uScheduleComponentsManager.h"
#include "Source/booking/IBookingPayments.h"
#include "Source/booking/UCSBOOKING.h"
#include "Source/booking/uBookingUIManager.h"
#include "Source/uimanagers/uQuorvelUIManager.h"
#include "ui/Dialogs.h"
#include "vcl/DateTimeFormat.h"
#include "vcl/Exceptions.h"

#include <QPushButton>
#include <QTreeWidget>

#include <memory>

namespace {

// Decides the sign of both totals in LoadBillingEvents: a net of 25.5 shows as -25.50 for these
// four types and as 25.50 for other types.
bool IsCreditType(int AType)
{
    return AType == 11 || AType == 12 || AType == 16 || AType == 18;
}

QString Money(double AValue)
{
    return QString::number(AValue, 'f', 2);
}

} // namespace

// The booking, tree and button are borrowed and must outlive this object.
TBookingBillingEvents::TBookingBillingEvents(TCSBOOKING* ABooking, QTreeWidget* ATree, QPushButton* AViewButton,
                                             QObject* AParent)
    : QObject(AParent), m_booking(ABooking), m_tree(ATree), m_view(AViewButton)
{
    SaveBooking = [this] { return m_booking->SaveBooking(); };
    // A throw from this hook leaves ShowBillingEventInvoice before its final reload, so the tree
    // stays as it was.
    CreateInvoice = [](int, const QString&) -> QString {
        throw Exception(QStringLiteral("Creating an invoice from the billing events is not available yet"));
    };
    m_tree->setColumnCount(8);
    // The labels must follow the order of TColumn. The two empty ones belong to the hidden id
    // columns.
    m_tree->setHeaderLabels({QString(), QStringLiteral("No."), QStringLiteral("Date"), QStringLiteral("Accepted"),
                             QString(), QStringLiteral("Net"), QStringLiteral("Gross"),
                             QStringLiteral("Invoice Number")});
    m_tree->setColumnHidden(colEventID, true);
    m_tree->setColumnHidden(colInvoiceID, true);
    m_tree->setRootIsDecorated(false);
    // The current item can become null, for example when the tree is emptied, so UpdateViewCaption
    // has to accept that.
    connect(m_tree, &QTreeWidget::currentItemChanged, this, [this] { UpdateViewCaption(); });
}

// Replaces the whole tree, so pointers to its items are invalid after this call. HasBillingEvents
// is reset first and becomes true only when a record is read.
void TBookingBillingEvents::LoadBillingEvents()
{
    m_tree->clear();
    m_hasEvents = false;
    std::unique_ptr<TInvoiceScheduledEvent> events(new TInvoiceScheduledEvent());
    // Without an open, filled billing schedule the id stays empty, nothing is loaded, and the view
    // button ends up disabled.
    const QString scheduleID =
        m_booking->GetBillingSchedule()->IsActive() && !m_booking->GetBillingSchedule()->IsEmpty()
            ? m_booking->GetBillingSchedule()->GetPkey()
            : QString();
    if (!scheduleID.isEmpty()) {
        events->LoadInvoiceScheduledEventsByScheduleID(scheduleID);
        TDataSet* ds = events->GetDataset();
        const int count = ds->RecordCount();
        int number = count;
        // Records are walked from last to first while the number counts down. With three events,
        // record 3 becomes the top row as No. 3 and record 1 the bottom row as No. 1.
        for (int record = count; record >= 1; --record) {
            // Record numbers start at 1, and the getters below read whichever record is current,
            // so this must come before them.
            ds->SetRecNo(record);
            m_hasEvents = true;
            const int type = events->GetInvoiceType();
            // Credit notes' totals show below zero, on both layouts.
            const double sign = IsCreditType(type) ? -1.0 : 1.0;
            auto* node = new QTreeWidgetItem(m_tree);
            node->setText(colEventID, events->GetPkey());
            node->setText(colNo, QString::number(number--));
            // The cast drops the time of day and keeps the whole day number: 45000.75 becomes
            // 45000.
            node->setText(colDate, FormatDateTime(QStringLiteral("dd/mm/yyyy"),
                                                  TDateTime(double(qint64(events->GetScheduledEventDate().Value())))));
            // The interim bill raised for the event, else the invoice the event was given.
            const QString bill = events->GetFieldAsString(QStringLiteral("INVOICE_ID"));
            node->setText(colInvoiceID, bill.isEmpty() ? events->GetRelatedItemID() : bill);
            // This text is also data: UpdateViewCaption and ShowBillingEventInvoice compare it
            // with "Yes", so the three must change together.
            node->setText(colAccepted, events->IsInvoiced() ? QStringLiteral("Yes") : QStringLiteral("No"));
            node->setText(colNet, Money(sign * events->GetNetTotal().ToDouble()));
            node->setText(colGross, Money(sign * events->GetGrossTotal().ToDouble()));
            node->setText(colInvoiceNumber, events->GetInvoiceNo());
        }
    }
    if (m_tree->topLevelItemCount() == 0) {
        m_view->setEnabled(false);
        return;
    }
    m_tree->setCurrentItem(m_tree->topLevelItem(0));
    m_view->setEnabled(true);
    // Called directly as well, since no signal comes if the first row was already current.
    UpdateViewCaption();
}

void TBookingBillingEvents::UpdateViewCaption()
{
    const QTreeWidgetItem* item = m_tree->currentItem();
    if (!item)
        return;
    m_view->setText(item->text(colAccepted) == QLatin1String("Yes") ? QStringLiteral("&View Invoice")
                                                                    : QStringLiteral("&Create Invoice"));
}

// Works on its own copy of the event, so it needs neither the tree nor a loaded booking. An event
// already linked to another invoice is refused with a message and left unchanged, while linking
// the same invoice again succeeds. With "A1" stored, passing "A1" returns true and "A2" returns
// false.
bool TBookingBillingEvents::LinkInvoiceToEvent(const QString& AEventID, const QString& AInvoiceID)
{
    std::unique_ptr<TScheduledEvent> event(TScheduleComponentsManager::NewScheduledEvent());
    event->LoadScheduledEventByScheduledEventID(AEventID);
    if (!event->IsActive() || event->IsEmpty()) {
        MessageDlg(
            QStringLiteral("The billing event of this invoice could not be found; the invoice is not linked to it."),
            mtWarning, {mbOK});
        return false;
    }
    const QString linked = event->GetRelatedItemID().trimmed();
    if (!linked.isEmpty() && linked != AInvoiceID) {
        MessageDlg(
            QStringLiteral("This billing event is already linked to invoice %1; the invoice is not linked to it.")
                .arg(linked),
            mtWarning, {mbOK});
        return false;
    }
    // The id and its type are set within one edit, so neither is posted without the other.
    event->Edit();
    event->SetRelatedItemID(AInvoiceID);
    event->SetRelatedItemType(QStringLiteral("INVOICE"));
    event->Post();
    event->Save();
    return true;
}

void TBookingBillingEvents::ShowBillingEventInvoice()
{
    const QTreeWidgetItem* item = m_tree->currentItem();
    if (!item)
        return;
    // The ids are copied out now because the reloads below delete the tree's items.
    const QString eventID = item->text(colEventID);
    const QString invoiceID = item->text(colInvoiceID);
    if (item->text(colAccepted) != QLatin1String("Yes") && m_booking->GetHasChanges()) {
        const TModalResult answer = MessageDlg(
            QStringLiteral(
                "This booking has not been saved. Rejecting this interim bill may result in a new interim bill being "
                "generated "
                "with old booking data. Would you like to save the booking now before viewing interim bill?"),
            mtConfirmation, mbYesNo);
        // Answering No continues with the unsaved booking. Only a Yes followed by a failed save
        // stops here.
        if (answer == mrYes && !SaveBooking())
            return;
    }
    if (!invoiceID.isEmpty()) {
        TUIManagerRegistry::Require<IBookingPayments>()->ShowInvoice(itInterimBill, invoiceID);
        // The viewer may have changed the bill, so the rows are read again after it.
        LoadBillingEvents();
        m_booking->GetInvoices(true);
        return;
    }
    if (MessageDlg(
            QStringLiteral(
                "You can either choose and existing Sales Invoice to use, or create a new Sales Invoice.\r\nWould you "
                "like to choose an existing Sales Invoice?"),
            mtInformation, mbYesNo)
        == mrYes) {
        const QString chosen = SelectInvoice(false, m_booking->GetBookingNo());
        // An empty choice means no invoice was picked and nothing is linked. LinkInvoiceToEvent
        // shows its own message on failure, so its result is not needed here.
        if (!chosen.isEmpty())
            LinkInvoiceToEvent(eventID, chosen);
    } else {
        // The new invoice's own save links the event: no invoice is stored without its link.
        CreateInvoice(itSalesInvoice, eventID);
    }
    LoadBillingEvents();
}

void TBookingBillingEvents::EditBillingSchedule()
{
    // Trimmed and compared without regard to case, so " enquiry " is refused as well.
    if (m_booking->GetStatus().trimmed().compare(QLatin1String("ENQUIRY"), Qt::CaseInsensitive) == 0)
        throw Exception(QStringLiteral("You need to confirm the booking before you may edit the billing schedule."));
    // Loaded before the window opens, because the configurations passed to it below come from the
    // booking.
    m_booking->LoadBillingConfiguration();
    const bool editable = !m_booking->GetStatusIsAfterHire();
    TBookingUIManager::GetInstance()->ShowBillingSchedule(
        m_booking, m_booking->GetBookingScheduleConfiguration(), m_booking->GetClientScheduleConfiguration(), editable,
        m_booking->GetDefaultBillingConfiguration(), m_booking->GetClientBillingConfiguration(),
        m_booking->GetBookingBillingConfiguration(), m_booking->GetDefaultScheduleConfiguration());
    // After hire the window was for viewing only, so the schedule and the list are left untouched.
    if (!editable)
        return;
    // The schedule is started and refreshed before the reload, which reads its events through the
    // booking's schedule id.
    m_booking->StartBillingSchedule();
    m_booking->RefreshBillingSchedule();
    LoadBillingEvents();
}
