#pragma once

#include <QObject>
#include <QString>

class QGroupBox;
class QLabel;
class QWidget;
class TCSBOOKING;
class TDBEdit;
class TQuorvelButton;
class TfrmBookingNew;

// The booking window's broker-reference tab (the network's references of a booking received
// from it) and broker network tab (the supplier a booking is placed with, the availability
// search on the network's portal, the delivery and collection addresses).
class TBookingBrokerRegion : public QObject
{
    Q_OBJECT
public:
    explicit TBookingBrokerRegion(TfrmBookingNew* AWindow);

    void Build(QWidget* AKtnTab, QWidget* ABrokerTab);
    // The broker network tab's state pass (part of the window's and when the tab is shown).
    void UpdateBrokerTab();

    // The portal's availability page for the booking, with or without its group; the refusals
    // come first, in order.
    void FindAvailability(bool AWithGroup);
    // The address of that page.
    QString AvailabilityURL(bool AWithGroup, const QString& AToken, const QString& AUserId);
    void RemoveBooking();

    static const QString EnquiryQuestion;

    TDBEdit *dedCustomerReference = nullptr, *dedReservationReference = nullptr, *dedBrokerReference = nullptr;
    TQuorvelButton *btnFindGroupAvailability = nullptr, *btnGeneralAvailability = nullptr, *btnRemoveBooking = nullptr;
    QGroupBox* gbSupplier = nullptr;
    QLabel *lblSupplier = nullptr, *lblLocation = nullptr, *lblPhoneNo = nullptr;

private:
    TfrmBookingNew* m_window;
    TCSBOOKING* m_booking;
    TQuorvelButton *m_deliveryLookup = nullptr, *m_collectionLookup = nullptr;
    QString m_shownPlacement;
};
