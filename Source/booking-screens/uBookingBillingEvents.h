#pragma once

#include <QObject>
#include <functional>

class QPushButton;
class QTreeWidget;
class TCSBOOKING;

// The "Billing" group of the booking window's invoicing tab: the interim bills of the booking's
// billing schedule, newest first, and the invoice of the selected one viewed, chosen or made.
class TBookingBillingEvents : public QObject
{
    Q_OBJECT
public:
    enum TColumn { colEventID, colNo, colDate, colAccepted, colInvoiceID, colNet, colGross, colInvoiceNumber };

    TBookingBillingEvents(TCSBOOKING* ABooking, QTreeWidget* ATree, QPushButton* AViewButton,
                          QObject* AParent = nullptr);

    void LoadBillingEvents();
    bool HasBillingEvents() const { return m_hasEvents; }
    void ShowBillingEventInvoice();
    // "Edit &Billing Schedule": refused for an ENQUIRY; read-only after hire; otherwise the
    // booking's interim billing schedule is made or refreshed and the events reloaded.
    void EditBillingSchedule();
    // "&View Invoice" for an accepted event, "&Create Invoice" for one not yet accepted.
    void UpdateViewCaption();
    // Sets the scheduled event's invoice; false (and a message) when the event is not found.
    static bool LinkInvoiceToEvent(const QString& AEventID, const QString& AInvoiceID);

    // The window's validate-and-save; the booking's own save unless replaced.
    std::function<bool()> SaveBooking;
    // A new sales invoice (type 3) for the booking's client in the invoice editor, made for the
    // billing event AEventID, which the invoice's save links to it: its id, empty when none was
    // made. Refuses until the invoice screens provide it.
    std::function<QString(int AType, const QString& AEventID)> CreateInvoice;

private:
    TCSBOOKING* m_booking;
    QTreeWidget* m_tree;
    QPushButton* m_view;
    bool m_hasEvents = false;
};
