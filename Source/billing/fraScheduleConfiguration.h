#pragma once

#include <QFrame>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLineEdit;
class QRadioButton;
class QSpinBox;

class TResolveBatch;
class TScheduleConfiguration;

// Edits a billing schedule configuration: active flag, frequency, interval, minimum event days
// and invoice terms. Shows a fallback record, in effect read-only, while its own is empty;
// saving always writes its own record, made when needed.
class TframeScheduleConfiguration : public QFrame
{
    Q_OBJECT
public:
    explicit TframeScheduleConfiguration(QWidget* AParent = nullptr);

    void LoadScheduleConfiguration(TScheduleConfiguration* AOwn, TScheduleConfiguration* AFallback, bool AShowActive,
                                   bool AShowEveryXDays, bool AAllowTerms, bool AUseFallbackActive);
    // False when asked and answered No; raises the record's errors ("Invalid Interval").
    // With ABatch the rows and statements join that save instead of being stored now.
    bool SaveScheduleConfiguration(bool AAsk, TResolveBatch* ABatch = nullptr);
    void CancelEdit();
    bool IsModified();
    // The enabling rules of the frequency, the minimum days and the terms.
    void ApplyEnablingRules();
    void radBillToEndOfBookingClick();

    // Written by the save; the owner sets them first.
    QString RelatedItemID, RelatedItemType, ScheduleType = QStringLiteral("BILLING");

    QCheckBox* chkActive;
    QGroupBox* grpSchedule;
    QRadioButton *radEveryXDays, *radEveryDayOfWeek, *radDayOfTheMonth, *radMonthly, *radBillToEndOfBooking;
    QComboBox *cmbEveryXDays, *cmbEveryDayOfWeek, *cmbDayOfMonth, *cmbEveryXMonths;
    QCheckBox* chkLastDayInclusive;
    QGroupBox* lcgMinBIllingDays;
    QRadioButton *rbMinimumEnabled, *rbMinimumDisabled;
    QSpinBox* udMinimumBillingDays;
    QGroupBox* lcgInvoiceTerms;
    QRadioButton *rbBillInArrears, *rbBillInAdvance;
    QCheckBox* chkSetInvoiceDateToPreviousPeriod;

private:
    // The record the screen compares with: the own one, or the fallback shown in its place.
    TScheduleConfiguration* Displayed();
    void Display(TScheduleConfiguration* ARecord, bool AActive);
    void FillCombos();
    void UpdatePreviousPeriodVisible();

    TScheduleConfiguration* m_own = nullptr;
    TScheduleConfiguration* m_fallback = nullptr;
    bool m_showActive = true, m_showEveryXDays = true, m_allowTerms = true;
};
