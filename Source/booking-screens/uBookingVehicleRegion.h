#pragma once

#include <QObject>

#include <functional>

class QGroupBox;
class QHBoxLayout;
class QWidget;
class TCSBOOKING;
class TDBCheckBox;
class TDBEdit;
class TQuorvelButton;
class TBookingWindow;

// The booking window's "Vehicle Details" tab beyond its grid: the vehicle row actions (search,
// changeovers now and planned, the changeover check-in, transfers between sites) and the
// delivery and collection addresses of the current row.
class TBookingVehicleRegion : public QObject
{
    Q_OBJECT
public:
    explicit TBookingVehicleRegion(TBookingWindow* AWindow);

    // What the tab offers in a booking's state.
    struct TState
    {
        bool PreHire = false;
        bool DuringHire = false;
        bool PlacedWithSupplier = false; // CResAssignStatus "B"
        bool HasPlannedChangeover = false;
        int FocusedSeqNo = 0;
        int RowCount = 0;
        bool Central = false; // status CENTRAL
        bool CResBooking = false;
        bool CResSite = false; // the signed-in site is a central-reservation site
        bool KtnAccountBooking = false;
    };
    struct TOffer
    {
        bool SelectVehicle = false;
        bool NewBrokeredVehicle = false;
        bool NewChangeover = false;
        bool CheckInChangeover = false;
        bool PerformPlannedChangeover = false;
        bool CancelPlannedChangeover = false;
        bool Transfer = false;
        bool SitesEditable = false; // the pick-up and return site lists
    };
    static TOffer Offer(const TState& AState);

    // The delivery and collection groups of the current vehicle row, with their copy and
    // lookup buttons handed to the booking module; component names carry APrefix after their kind.
    struct TAddressPanel
    {
        QGroupBox *Delivery = nullptr, *Collection = nullptr;
        TQuorvelButton *CopyToCollection = nullptr, *CopyToDelivery = nullptr, *DeliveryLookup = nullptr,
                       *CollectionLookup = nullptr;
    };
    static QHBoxLayout* BuildAddressPanel(QWidget* ATab, TBookingWindow* AWindow, const QString& APrefix,
                                          TAddressPanel& APanel);

    // Adds the buttons and the address groups under the tab's grid.
    void Build(QWidget* ATab);
    // The tab's state pass (part of the window's).
    void UpdateVehicleTab();
    // The pick-up and return sites and "Transfer" (part of the window's state pass).
    void UpdateSiteGroup();

    void VehicleDetails();
    void SelectVehicle();
    // The supplier's vehicle entered (or an existing one chosen) and allocated.
    void NewBrokeredVehicle();
    void NewChangeover();
    void CheckInChangeover();
    void PerformPlannedChangeover();
    void CancelPlannedChangeover();
    void Transfer();

    // The right to lock a vehicle row to its vehicle ("frmBooking.LockVehicle"); the rights
    // model's check unless replaced. A refusal shows the check's own message.
    using TLockRight = std::function<bool(const QString& ABookingNo)>;
    static TLockRight& LockRight();
    // The lock box was pressed and the right allowed it: the row keeps the new state, a locked
    // row without a reason gets "GENERAL", and the change is posted.
    void LockChanged();

    static const QString LockedText;
    static const QString CopyCollectionQuestion;

    TQuorvelButton *btnVehicleDetails = nullptr, *btnSelectVehicle = nullptr, *btnNewBrokeredVehicle = nullptr,
                   *btnNewChangeover = nullptr, *rzbtnBookVehicle = nullptr, *btnPerformPlannedChangeover = nullptr,
                   *btnCancelPlannedChangeover = nullptr, *btnTransfer = nullptr;
    TQuorvelButton *btnCopyDeliveryToCollection = nullptr, *btnCopyCollectionToDelivery = nullptr,
                   *btnDeliveryPostcode = nullptr, *btnCollectionPostcode = nullptr;
    QGroupBox *gbDelivery = nullptr, *gbCollection = nullptr;
    TDBCheckBox* chkLock = nullptr;

    TState CurrentState();

private:
    // Runs an action; its failure is shown; the window's state pass follows.
    void Run(void (TBookingVehicleRegion::*AAction)());

    TBookingWindow* m_window;
    TCSBOOKING* m_booking;
    bool m_updatingTab = false;
};
