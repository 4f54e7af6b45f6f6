#pragma once

#include <QObject>

class QCheckBox;
class QWidget;
class TCSBOOKING;
class TDBDateTimeEdit;
class TDBEdit;
class TDBLookupComboBox;
class TLayoutGroup;
class TQuorvelButton;
class TQuorvelDBCheckBox;
class TfrmBookingNew;

// The booking window's "Additional Info" tab: grace minutes, the second identification, the
// utilisation and contract hire flags, the fuel price, the pick-up and return sites with the
// transfer between sites, the reason for hire and the central-reservation details.
class TBookingAdditionalInfoTab : public QObject
{
    Q_OBJECT
public:
    explicit TBookingAdditionalInfoTab(TfrmBookingNew* AWindow);

    // Lays the tab out; the grace minutes, the two site lists and "Transfer" the window and the
    // vehicle tab made are placed here.
    void Build(QWidget* ATab);
    // "Exclude from Utilisation" only while the booking is pre-hire (after each state pass).
    void Update();

    TDBEdit *dedSecondId, *dedFuelRate, *dedReason, *dedReasonStatus, *dedGarageName, *dedGarageTown, *dedGarageTelNo,
        *dedDriverName, *dedBillingAddress;
    TDBDateTimeEdit* dedSecondIdDate;
    TQuorvelDBCheckBox *dckVOR, *dckContractHire;
    TLayoutGroup *lcgAdditionalInfo, *lcgSite, *lcgReasonForHire, *lcgCentralRes;

private:
    TfrmBookingNew* m_window;
    TCSBOOKING* m_booking;
};
