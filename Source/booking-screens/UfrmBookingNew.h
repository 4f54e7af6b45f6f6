#pragma once

#include "Source/booking-screens/uBookingWindow.h"

#include <QFutureWatcher>
#include <QPointer>
#include <QString>

#include <atomic>
#include <functional>
#include <memory>

class QAction;
class QLabel;
class QPushButton;
class TCSBOOKING;
class TColourLegend;
class TDBCheckBox;
class TDBDateTimeEdit;
class TDBEdit;
class TDBLookupComboBox;
class TDBMemo;
class TDataGrid;
class TDataSource;
class TLayoutGroup;
class TLayoutItem;
class TPageControl;
class TQuorvelButton;
class TTabSheet;
class QLineEdit;

// "Booking/Rental", the booking window over one open booking module: it shows the module's
// datasets and forwards every action to the module. The module is not owned and outlives the
// window. Regions whose actions are not served yet show their data read-only.
class TfrmBookingNew : public TBookingWindow
{
    Q_OBJECT
public:
    // ANewBooking: the booking was made in memory and has no number on the server yet.
    TfrmBookingNew(TCSBOOKING* ABooking, bool ANewBooking, QWidget* AParent = nullptr);
    ~TfrmBookingNew() override;

    TCSBOOKING* Booking() const { return m_booking; }
    bool NewBooking() const { return m_newBooking; }
    TColourLegend* StatusLegend() const { return m_legend.get(); }
    QString SchemeName() const { return m_schemeName; }

    // The state pass: every region's rules in order, then the summary data set. Nothing while
    // the booking is closed or the module is reloading.
    void DoAllUI();
    void FillInClientName();
    void RefreshBalance();
    void UpdateSummaryTab();

    // The broker-network scheme name of a booking: the portal's broker service unless replaced.
    // Runs on a worker thread.
    using TSchemeNameFetcher = std::function<QString(const QString& ABookingNo)>;
    static TSchemeNameFetcher& SchemeNameFetcher();
    bool SchemeRequestRunning() const;

    // Images of the status actions.
    enum TStatusImage { imgPassed = 2, imgFailed = 3, imgWorking = 4 };
    int RiskImage() const { return m_riskImage; }
    int MobileImage() const { return m_mobileImage; }

    // --- regions, by the names the rights items use (the shared ones in TBookingWindow)
    TLayoutGroup *lcgBooking, *lcgCharges, *lcgPayments, *lcgFooter, *lcgCommandButtons, *lcgSystemStatus, *lcgBilling;
    TDBEdit *dedBookingNo, *dedRentalNo, *dedStatus, *dedOrderRef;
    TDBLookupComboBox* cbLockReason;
    TDBMemo* mmMemo;
    TLayoutItem *liPossibleExtension, *liExpectedMileage, *liGraceMinutes, *liEstimatedEndTotal, *liToDate;
    QLabel *lblTrackerStatus, *lblEstimatedEndTotal, *lblToDate;
    // Summary tab
    TLayoutGroup *lcgSummaryDrivers, *lcgSummaryVehicle, *lcgSummaryUnconfirmed, *lcgSummaryInsurance,
        *lcgSummaryExpiry, *lcgSummaryChannel, *lcgSummaryCharges;
    TLayoutItem *liPrimaryDriver, *liDriverCount, *liRegNo, *liMake, *liDelCol, *liVehicleCount, *liExcess, *liExpiry,
        *liInsuranceType, *liMileageAllowance, *liChargeRate;
    // A click on a summary caption: the tab it names (pressing the buttons of actions that are served).
    void SummaryCaptionClicked(TLayoutItem* AItem);
    TDBEdit *dedPrimaryDriver, *dedDriverCount, *dedRegNo, *dedMake, *dedDelCol, *dedMileageAllowance, *dedVehicleCount,
        *dedUnconfirmedUntil, *dedInsuranceType, *dedExcess, *dedExpiry, *dedChannel, *dedChargeRate;
    TDBCheckBox* chkVehicleLocked;
    // Command bar and footer
    TQuorvelButton *btnPrint, *btnSaveAsBooking, *btnOK, *btnCancel, *btnBack, *btnExtendHire, *btnCancelBooking,
        *btnSaveAsEnquiry, *btnUnconfirmed, *btnVISClaim, *btnRiskCheck, *btnMakeRiskReport, *btnViewMobileJobs,
        *btnCreateMobileJob, *btnViewDocuments, *btnCheckIn, *btnCheckOut, *btnCompleteBooking, *btnConfirm, *btnAccept,
        *btnReject;
    TQuorvelButton *btnNewNote, *btnViewNotes, *btnNewTask, *btnViewHistory, *btnSendQuoteEmail;
    TQuorvelButton *btnRiskStatus, *btnMobileStatus;
    QAction *acCheckRiskStatus, *acCheckMobileStatus;

signals:
    // After each state pass that ran.
    void AllUIUpdated();

protected:
    void FormShow() override;
    bool eventFilter(QObject* AWatched, QEvent* AEvent) override;
    void closeEvent(QCloseEvent* AEvent) override;

    // One seam per region; each later action issue fills its own. Until then the region's
    // controls show their data read-only and its action buttons stay disabled.
    virtual void UpdateInsurancePanel();
    virtual void UpdateClientGroup();
    virtual void UpdateCommandButtons();
    virtual void UpdateClientRequirements();
    virtual void UpdateSiteGroup();
    virtual void UpdateVehicleTab();
    virtual void UpdateMiscellaneousRules();
    virtual void UpdatePaymentsAction();
    virtual void UpdateBrokerDriverButtons();
    virtual void UpdateBrokerTab();
    virtual void UpdateInvoicingTab();

private:
    void BuildHeader(QWidget* AParent);
    void BuildClientGroup();
    void BuildClientRequirements();
    void BuildCharges();
    void BuildPayments();
    void BuildTabs();
    void BuildSummaryTab(TTabSheet* APage);
    void BuildFooterAndCommands();
    void BindDataSources();
    void ApplySettingsAtCreate();
    void TabChanged();
    void StatusChanged();
    // Accept / Reject and the status colour; false when neither the status nor the group changed.
    bool ApplyStatusLook();
    void ShowRiskAndMobileStatus();
    // The status checks; a failure shows the "System Status" group with the check's button,
    // whose press runs the check again.
    void CheckRiskStatus();
    void CheckMobileStatus();
    void SetStatusImage(QAction* AAction, TQuorvelButton* AButton, int& AImage, int AValue);
    void ShowStatusButton(TQuorvelButton* AButton);
    void StartSchemeNameRequest();
    void CancelSchemeRequest();
    void OK();
    void ShowTimes();
    TQuorvelButton* Button(const char* AName, const QString& ACaption);
    static void SetReadOnlyGroup(TLayoutGroup* AGroup);
    // The booking client's "ClientStatus" is -1, and the driver list opened unless open and not
    // forced: the booking engine's client and driver operations take these over when they land.

    TCSBOOKING* m_booking;
    bool m_newBooking;
    std::unique_ptr<TColourLegend> m_legend;
    QString m_schemeName;
    QString m_baseCaption;
    QString m_lastStatus;
    bool m_lastOutOfGroup = false;
    int m_listenerId = 0;
    int m_riskImage = 0;
    int m_mobileImage = 0;
    QPointer<QFutureWatcher<QString>> m_schemeWatcher;
    std::shared_ptr<std::atomic<bool>> m_schemeCancelled;

    // --- check-out road (the "Check Out" command)
public:
    // The engine's check-out of this booking, its failures shown as the window handles them.
    void CheckOutClicked();

    // --- command bar and footer
public:
    // The buttons of the commands the booking's state offers.
    QList<QWidget*> OfferedCommands();
    void RiskCheckClicked();
    // Cancel Booking, Accept, Reject, Save as Booking, Complete Booking, the claim and the history.
    void CancelBookingClicked();
    void AcceptClicked();
    void RejectClicked();
    void SaveAsBookingClicked();
    void CompleteBookingClicked();

private:
    void ConnectCommands();
    void ConnectLifeCycleCommands();
    void ConfirmClicked();
    void ExtendHireClicked();
    void CheckInClicked();
    void SaveAsEnquiryClicked();
    void ViewNotesClicked();
    void UpdateNotesCaption();
    bool m_commandsConnected = false;

    // --- additional info tab
public:
    class TBookingAdditionalInfoTab* AdditionalInfoTab();

private:
    class TBookingAdditionalInfoTab* m_additionalInfoTab = nullptr;

    // --- payments, invoices, billing and split billing
public:
    class TBookingMoneyRegion* MoneyRegion();

private:
    class TBookingMoneyRegion* m_moneyRegion = nullptr;

    // --- broker tabs
public:
    class TBookingBrokerRegion* BrokerRegion();

private:
    class TBookingBrokerRegion* m_brokerRegion = nullptr;
};
