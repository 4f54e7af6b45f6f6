#pragma once

#include "Source/booking-screens/uBookingWindow.h"

#include <QList>
#include <QString>

#include <functional>

class QLabel;
class QMenu;
class QPushButton;
class QTreeWidget;
class QWidget;
class TBookingBillingEvents;
class TDBImage;
class TDBMemo;

// "Booking/Rental" in its classic layout: group boxes and a page control over the same open
// booking module as the new layout, with the older command rules. It refreshes itself after its
// own actions only (there is no reload listener).
class TfrmBooking : public TBookingWindow
{
    Q_OBJECT
public:
    TfrmBooking(TCSBOOKING* ABooking, QWidget* AParent = nullptr);
    ~TfrmBooking() override;

    bool ClassicLayout() const override { return true; }
    void DoAllUI() override;
    void FillInClientName() override;
    void RefreshBalance() override;

    // The buttons the booking's status and kind offer.
    QList<QWidget*> OfferedCommands();
    // Whether the button's action is served; an offered button that is not stays disabled.

    // The bad-risk indicator and button from the booking's client.
    void ShowBadRisk();
    // The photo panel's text from the client's photo on the server.
    void ShowPhotoStatus();
    // A press on the photo panel: the photo is read and the panel goes.
    void PhotoPanelClicked();

    // --- regions
    TLayoutGroup *gbClient, *gbClientRequirements, *gbBooking, *gbCharges, *gbVehicles, *gbPayments, *gbButtons;
    TDBEdit *dedOwnRate, *dedBookingNo, *dedRentalNo, *dedSource, *dedStatus, *dedMileageAllowance, *dedChargeRate,
        *dedOrderRef, *dedSecondId, *dedIdentificationDate, *dedCOLOC, *dedCILOC;
    QLineEdit* edtBadRisk;
    TDBImage* imgClientPhoto;
    QLabel* lblPhotoStatus;
    TDBMemo* mmMemo;
    TDBCheckBox *dckRetailClient, *dckVOR, *dckLockVehicle, *dckCollect, *dckDeliver;
    QWidget* pnlDelCol;
    TTabSheet *tsOrder, *tsSite, *tsBilling, *tsReason, *tsCRes;
    QTreeWidget* tvBillingEvents;
    QLabel* lblSplitBilling;
    TQuorvelButton *btnBadRisk, *btnEditPickupReturn, *btnViewHistory, *btnViewNotes, *btnNewNote;
    TQuorvelButton *btnVehicleDetails, *btnNewChangeover, *btnCheckInChangeover, *btnSelectVehicle,
        *btnDeliveryCollection, *btnTransfer;
    TQuorvelButton *btnViewBillingEvent, *btnEditBillingSchedule, *btnShowAllBilling, *btnViewInvoice,
        *btnShowAllInvoices, *btnNewSundryInvoice;
    QMenu* mnNewSundryInvoice;
    TQuorvelButton *btnSendQuoteEmail, *btnPrint, *btnOK, *btnCancel, *btnCheckIn, *btnChangeCheckIn, *btnCancelBooking,
        *btnCheckOut, *btnConfirm, *btnAccept, *btnReject, *btnBack, *btnSubmitCRes, *btnUnconfirmed;

protected:
    void FormShow() override;
    bool eventFilter(QObject* AWatched, QEvent* AEvent) override;
    // A refusal of the "Order" tab's reference takes the user there first.
    void SaveRefused(const QString& AMessage) override;
    void UpdateInvoicingTab() override;

private:
    void BuildClient();
    void BuildClientRequirements();
    void BuildBooking();
    void BuildCharges();
    void BuildVehicles();
    void BuildPayments();
    void BuildTabs();
    void BuildButtons();
    void ConnectCommands();
    // The window's state pass follows every command shown as a plain message.
    void CommandServed() override { DoAllUI(); }
    TQuorvelButton* Button(QWidget* AParent, const char* AName, const QString& ACaption);
    // Not built in this program: disabled, saying so.
    static void NotAvailable(TQuorvelButton* AButton, const QString& AWhat);
    void ApplyDefaultTab();
    // The split of the charges between the client and the third party.
    void UpdateSplitBillingLabels();
    void ShowTimes();
    void TabChanged();
    void UpdateCommandButtons();
    void UpdateClientRequirements();
    void UpdateSiteGroup();
    void UpdateVehicleGroup();
    void UpdateMiscellaneousRules();
    void OK();
    // A failure of Confirm, Unconfirmed or OK.
    void ShowOrderRefFailure(const QString& AMessage);
    void ConfirmClicked();
    void CheckOutClicked();
    void CheckInClicked();
    void ChangeCheckInClicked();
    void ActionPaymentsClicked();
    void BadRiskClicked();
    void ViewInvoiceClicked();
    void NewSundryInvoice(int AType);

    TBookingBillingEvents* m_billingEvents = nullptr;
    QString m_baseCaption;
    int m_shownSeqNo = -1;
    class TLayoutItem *m_liExpectedMiles = nullptr, *m_liMileageAllowance = nullptr;
};
