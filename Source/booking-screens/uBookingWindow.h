#pragma once

#include "Source/security/UfrmBaseFormClass.h"
#include "vcl/DateTime.h"

#include <QStringList>

#include <functional>
#include <initializer_list>
#include <utility>

class QGridLayout;
class QLineEdit;
class QScrollArea;
class QShowEvent;
class QVBoxLayout;
class QWidget;
class TCSBOOKING;
class TDBCheckBox;
class TDBDateTimeEdit;
class TDBEdit;
class TDBLookupComboBox;
class TDataGrid;
class TDataSource;
class TLayoutGroup;
class TPageControl;
class TQuorvelButton;
class TTabSheet;
class TBookingClientRegion;
class TBookingDatesRegion;
class TBookingInsuranceRegion;
class TBookingVehicleRegion;
struct TBookingCommandState;
enum class TBookingCommand;

// What both layouts of the booking window share with the region helpers: the data sources over
// the booking module, the controls the regions work on, and the window operations they call
// back. A control a layout does not have stays null and the regions leave it alone.
class TBookingWindow : public TfrmBaseFormClass
{
    Q_OBJECT
public:
    TBookingWindow(TCSBOOKING* ABooking, QWidget* AParent);
    ~TBookingWindow() override;

    TCSBOOKING* Booking() const { return m_bookingModule; }
    // The group-box layout with its own, older rules in a few places.
    virtual bool ClassicLayout() const { return false; }

    virtual void DoAllUI() = 0;
    virtual void FillInClientName() = 0;
    virtual void RefreshBalance() = 0;
    // The summary tab; a layout without one has nothing to rebuild.
    virtual void UpdateSummaryTab() {}
    // The regions both layouts have, each made on first use.
    TBookingDatesRegion* DatesRegion();
    TBookingClientRegion* ClientRegion();
    TBookingVehicleRegion* VehicleRegion();
    TBookingInsuranceRegion* InsuranceRegion();
    // Whether the button's action is served; an offered button that is not stays disabled.
    bool IsServed(const QWidget* AButton) const { return m_served.contains(AButton); }

    // The OK path and every action that saves first: false (with the reason shown) when any
    // step refuses.
    bool ValidateAndSaveBooking();
    // Cancel, Escape and the close box. With unsaved changes the clerk is asked whether to save
    // them: Yes saves and closes (a refused save keeps the window open with the changes), No
    // closes without saving.
    void CancelClicked();
    // "Back": one step back in the booking's life cycle; failures reach the application's
    // error handler.
    void BackClicked();
    // Rival cover lets a hire be backed up only within a day of the moment.
    static bool PastRivalBackUpDay(TCSBOOKING* ABooking, TDateTime AMoment);
    // What the offer of commands depends on, read off the booking, the site and the layout.
    TBookingCommandState CommandState();
    // The buttons of the commands the booking's state offers, from a layout's table of command
    // and button. A CENTRAL booking seen from another site refreshes its balance on the way.
    QList<QWidget*> OfferedButtons(std::initializer_list<std::pair<TBookingCommand, QWidget*>> AButtons);
    // The caption's " : Central Res. Booking": a central-reservation booking that is CENTRAL or has
    // been offered through central reservations; one only entered at the desk reads as a site booking.
    static bool TitledCentralReservation(TCSBOOKING* ABooking);

    TDataSource *dsBooking{}, *dsClient{}, *dsBKPayments{}, *dsVehicles{}, *dsPayments{}, *dsDeposits{}, *dsDrivers{},
        *dsBkInsurance{}, *dsInvoices{}, *dsExtensions{}, *dsSites{}, *dsGroup{}, *dsLockReasons{}, *dsSummary{},
        *dsBKClientPhoto{}, *dsContacts{}, *dsVISHistory{}, *dsInsuranceHistory{};
    TLayoutGroup *lcgClient{}, *lcgClientRequirements{};
    // Where the client photo goes beside the client's fields (new layout); else under them.
    TLayoutGroup* lcgClientPhoto{};
    TDBLookupComboBox *cbGroup{}, *cbPickupSite{}, *cbReturnSite{};
    QLineEdit* edtClientName{};
    TDBEdit *dedAddress1{}, *dedAccountNo{}, *dedContactName{}, *dedContactPhone{}, *dedContactExtension{},
        *dedLicenceChecked{};
    TDBDateTimeEdit *dedChargeFrom{}, *dedChargeTo{}, *dedPickUp{}, *dedReturn{};
    QLineEdit *edtChargeFromTime{}, *edtChargeToTime{}, *edtPickUpTime{}, *edtReturnTime{};
    QLineEdit* edNoOfDays{};
    TDBCheckBox *chkUseGraceDays{}, *chkPossibleExtension{}, *chkClientNotDriver{};
    TDBEdit *dedExpectedMileage{}, *dedGraceMinutes{}, *dedDepositRequired{}, *dedGrossTotal{};
    QLineEdit* edtBalance{};
    TDataGrid *grdPayments{}, *grdDeposits{}, *grdDrivers{}, *grdVehicles{}, *grdInvoices{}, *grdExtensions{},
        *grdContacts{};
    TPageControl* pgeMisc{};
    TTabSheet *tsSummary{}, *tsAdditionalDrivers{}, *tsVehicleDetails{}, *tsAdditionalInfo{}, *tsInsurance{},
        *tsInvoicing{}, *tsExtensions{}, *tsKTN{}, *tsBroker{}, *tsContacts{}, *tsSplitBilling{};
    TQuorvelButton *btnNewPersonal{}, *btnNewCompany{}, *btnClientDetails{}, *btnCheckLicence{};
    TQuorvelButton *btnChargeDetails{}, *btnFixAll{}, *btnCalculator{}, *btnRecalc{}, *btnRefresh{},
        *btnActionPayments{}, *btnViewCreditCards{};

protected:
    // The window's frame: the regions go in the grid of a scrolling page, so a screen smaller
    // than they need scrolls them instead of cutting them off.
    QGridLayout* BuildScrollingRegions(QWidget*& AContent);
    // The command area below the scrolling page, always in view; on a narrow screen it scrolls
    // sideways rather than widen the window.
    void PinCommands(const QList<QWidget*>& AAreas);
    // As large as the regions and commands like to be, within the screen.
    void FitToScreen();

    // A step of the save refused with AMessage.
    virtual void SaveRefused(const QString& AMessage);
    // An action's failure as a plain message; a refused save as SaveRefused shows it.
    void ShowActionFailure(const QString& AMessage);
    void reject() override;
    void showEvent(QShowEvent* AEvent) override;
    // The invoices and billing events the booking has now.
    virtual void UpdateInvoicingTab();
    // "Print": the booking saved first, then its rental agreement.
    void PrintClicked();
    // Connects a served button's press to its action; failures are shown as the action wants.
    void Serve(TQuorvelButton* AButton, std::function<void()> AAction);
    // A press whose failures the window shows as plain messages; CommandServed follows.
    void ServeShowingMessage(TQuorvelButton* AButton, std::function<void()> AAction);
    // After a press served by ServeShowingMessage, whether or not it failed.
    virtual void CommandServed() {}
    // The booking's outstanding balance in edtBalance: red when owed, green when in credit.
    void ShowBalance();
    QList<const QWidget*> m_served;

private:
    // Whether the window may close, asking to save what is unsaved; AResult is what it closes with.
    bool MayClose(TModalResult& AResult);

    TCSBOOKING* m_bookingModule;
    int m_balanceListener = 0;
    // The booking's unsaved rows once shown: what the window itself wrote (derived figures) is
    // no change of the clerk's.
    QStringList m_shownChanges;
    TBookingDatesRegion* m_datesRegion = nullptr;
    TBookingClientRegion* m_clientRegion = nullptr;
    TBookingVehicleRegion* m_vehicleRegion = nullptr;
    TBookingInsuranceRegion* m_insuranceRegion = nullptr;
    QVBoxLayout* m_frame = nullptr;
    QScrollArea* m_regionScroller = nullptr;
    QScrollArea* m_commandScroller = nullptr;
};
