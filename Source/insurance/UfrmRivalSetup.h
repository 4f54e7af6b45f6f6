#pragma once

#include "ui/Forms.h"

class QAction;
class QButtonGroup;
class QCheckBox;
class QDateEdit;
class QLineEdit;

// "Rival Setup": the scheme's settings, locked until the scheme's access code is given.
class TfrmRivalSetup : public TForm
{
    Q_OBJECT
public:
    explicit TfrmRivalSetup(QWidget* AOwner = nullptr);

    void LoadSettings();
    // Asks for the access code; the right one unlocks editing until the window closes.
    void Edit();
    // Checks every box, then writes every setting and applies the day-sheet schedule.
    void OK();
    bool Unlocked() const { return m_unlocked; }

    QAction* actEdit;
    QCheckBox *ckEnabled, *ckInvisible, *ckDefaultOnHOIBookings, *ckDefaultonCOIBookings, *ckCalcAllItems,
        *ckSeparateSites, *ckSwitchOffHidden, *ckAutoCreateDaySheets;
    QButtonGroup* rgMethod;
    QWidget* grpMethod;
    QLineEdit *edSiteName, *edSiteEmail, *edRivalName, *edRivalEmail, *edOberlaunName, *edOberlaunEmail;
    QDateEdit *dtpInsurableRev, *dtpNextMID;
    QLineEdit *nedHCI_PremiumRate, *nedCOI_PremiumRate, *nedInsuranceTax, *nedMonthlyCharge;

private:
    void ApplyLock();
    bool m_unlocked = false;
};

// The automatic day-sheet schedule (ending 01/01/2099): made once when switched on, removed
// when switched off.
void ApplyAutoDaySheetSchedule(bool AOn);
