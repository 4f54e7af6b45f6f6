/*
 * Edits one billing schedule: how often it bills, the minimum event length, and whether it bills
 * in advance or in arrears. LoadScheduleConfiguration takes the owner's record and a fallback, and
 * Display copies whichever applies into the controls. IsModified compares the controls with that
 * displayed record, whereas SaveScheduleConfiguration writes to the owner's record, so saving
 * while the fallback is shown creates a record for the owner. RelatedItemID, RelatedItemType and
 * ScheduleType are read at save time and must be set by then. A save also brings the
 * configuration's schedules up to date in the same batch.
 */
#include "Source/billing/fraScheduleConfiguration.h"

#include "Common/uResolveBatch.h"

#include "Source/billing/uBillingConfiguration.h"
#include "Source/billing/uScheduleComponentsManager.h"
#include "Source/billing/uScheduleConfiguration.h"
#include "ui/Dialogs.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QRadioButton>
#include <QSpinBox>
#include <QVBoxLayout>

namespace {

// The order matters: a weekly interval is the position in this list plus one, so Sunday is 1 and
// Saturday is 7. Moving an entry would change the meaning of stored records.
const QStringList WeekDays{QStringLiteral("Sunday"),    QStringLiteral("Monday"),   QStringLiteral("Tuesday"),
                           QStringLiteral("Wednesday"), QStringLiteral("Thursday"), QStringLiteral("Friday"),
                           QStringLiteral("Saturday")};

QString MonthsCommaText()
{
    // The entries are split at the commas and trimmed, then matched as text against a record's
    // duration, so each must be a plain number.
    return QStringLiteral("1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 18, 24, 30, 36");
}

// Selects the item of that text; the combo is left as it is when there is none.
void SelectText(QComboBox* ACombo, const QString& AText)
{
    // The match is on the whole text. Display refills the combos first, so a value not offered
    // leaves the first item chosen: a duration of 5 is found, while 13 would show as 1.
    const int index = ACombo->findText(AText);
    if (index >= 0)
        ACombo->setCurrentIndex(index);
}

// A combo box that tells when it is entered, so its radio button can be chosen.
class TEnteredComboBox : public QComboBox
{
public:
    using QComboBox::QComboBox;
    // May be left empty. It runs after the base class has handled the focus event.
    std::function<void()> OnEnter;

protected:
    void focusInEvent(QFocusEvent* AEvent) override
    {
        QComboBox::focusInEvent(AEvent);
        if (OnEnter)
            OnEnter();
    }
};

} // namespace

TframeScheduleConfiguration::TframeScheduleConfiguration(QWidget* AParent) : QFrame(AParent)
{
    setObjectName(QStringLiteral("frameScheduleConfiguration"));
    // These buttons start as children of the frame, but adding them to the grid layout of
    // grpSchedule makes them children of that box. Qt keeps radio buttons exclusive among
    // siblings, so the five frequencies form one group, apart from the minimum and terms pairs in
    // their own boxes.
    const auto radio = [this](const char* AName, const QString& ACaption) {
        auto* r = new QRadioButton(ACaption, this);
        r->setObjectName(QString::fromLatin1(AName));
        return r;
    };
    // The radio pointer is captured by value, so each radio button has to be created before its
    // combo. The day and month combos share radDayOfTheMonth, as together they describe one
    // choice.
    const auto combo = [this](const char* AName, QRadioButton* ARadio) {
        auto* c = new TEnteredComboBox(this);
        c->setObjectName(QString::fromLatin1(AName));
        c->OnEnter = [ARadio] { ARadio->setChecked(true); };
        return c;
    };
    chkActive = new QCheckBox(QStringLiteral("Schedule Active"), this);
    chkActive->setObjectName(QStringLiteral("chkActive"));
    chkActive->setChecked(true);
    grpSchedule = new QGroupBox(QStringLiteral("Schedule"), this);
    grpSchedule->setObjectName(QStringLiteral("grpSchedule"));
    radEveryXDays = radio("radEveryXDays", QStringLiteral(" Every"));
    radEveryDayOfWeek = radio("radEveryDayOfWeek", QStringLiteral(" Every"));
    radDayOfTheMonth = radio("radDayOfTheMonth", QStringLiteral(" Upto the"));
    radMonthly = radio("radMonthly", QStringLiteral(" Monthly"));
    radBillToEndOfBooking = radio("radBillToEndOfBooking", QStringLiteral("Bill to End of Booking"));
    cmbEveryXDays = combo("cmbEveryXDays", radEveryXDays);
    cmbEveryDayOfWeek = combo("cmbEveryDayOfWeek", radEveryDayOfWeek);
    cmbDayOfMonth = combo("cmbDayOfMonth", radDayOfTheMonth);
    cmbEveryXMonths = combo("cmbEveryXMonths", radDayOfTheMonth);
    chkLastDayInclusive = new QCheckBox(QStringLiteral("Last Day Inclusive"), this);
    chkLastDayInclusive->setObjectName(QStringLiteral("chkLastDayInclusive"));
    auto* schedule = new QGridLayout(grpSchedule);
    schedule->addWidget(radEveryXDays, 0, 0);
    schedule->addWidget(cmbEveryXDays, 0, 1);
    schedule->addWidget(new QLabel(QStringLiteral("days"), grpSchedule), 0, 2);
    schedule->addWidget(radEveryDayOfWeek, 1, 0);
    schedule->addWidget(cmbEveryDayOfWeek, 1, 1);
    schedule->addWidget(radDayOfTheMonth, 2, 0);
    schedule->addWidget(cmbDayOfMonth, 2, 1);
    schedule->addWidget(new QLabel(QStringLiteral("day of the month, every"), grpSchedule), 2, 2);
    schedule->addWidget(cmbEveryXMonths, 2, 3);
    schedule->addWidget(new QLabel(QStringLiteral("month(s)"), grpSchedule), 2, 4);
    schedule->addWidget(chkLastDayInclusive, 3, 1, 1, 3);
    schedule->addWidget(radMonthly, 4, 0);
    schedule->addWidget(radBillToEndOfBooking, 5, 0, 1, 3);

    lcgMinBIllingDays = new QGroupBox(QStringLiteral("Minimum Event Days"), this);
    lcgMinBIllingDays->setObjectName(QStringLiteral("lcgMinBIllingDays"));
    rbMinimumEnabled = new QRadioButton(QStringLiteral("Enabled"), lcgMinBIllingDays);
    rbMinimumEnabled->setObjectName(QStringLiteral("rbMinimumEnabled"));
    rbMinimumDisabled = new QRadioButton(QStringLiteral("Disabled"), lcgMinBIllingDays);
    rbMinimumDisabled->setObjectName(QStringLiteral("rbMinimumDisabled"));
    udMinimumBillingDays = new QSpinBox(lcgMinBIllingDays);
    udMinimumBillingDays->setObjectName(QStringLiteral("udMinimumBillingDays"));
    // The spin box clamps to this range, so a stored minimum above 365 would be shown as 365.
    udMinimumBillingDays->setRange(1, 365);
    udMinimumBillingDays->setValue(1);
    auto* minimum = new QHBoxLayout(lcgMinBIllingDays);
    minimum->addWidget(rbMinimumEnabled);
    minimum->addWidget(rbMinimumDisabled);
    minimum->addWidget(new QLabel(QStringLiteral("Event is longer than "), lcgMinBIllingDays));
    minimum->addWidget(udMinimumBillingDays);
    minimum->addWidget(new QLabel(QStringLiteral("days"), lcgMinBIllingDays));
    minimum->addStretch(1);

    lcgInvoiceTerms = new QGroupBox(QStringLiteral("Invoice Terms"), this);
    lcgInvoiceTerms->setObjectName(QStringLiteral("lcgInvoiceTerms"));
    rbBillInArrears = new QRadioButton(QStringLiteral("Bill In Arrears"), lcgInvoiceTerms);
    rbBillInArrears->setObjectName(QStringLiteral("rbBillInArrears"));
    rbBillInAdvance = new QRadioButton(QStringLiteral("Bill In Advance"), lcgInvoiceTerms);
    rbBillInAdvance->setObjectName(QStringLiteral("rbBillInAdvance"));
    chkSetInvoiceDateToPreviousPeriod =
        new QCheckBox(QStringLiteral("Set Invoice date to end of Previous Billing Period"), lcgInvoiceTerms);
    chkSetInvoiceDateToPreviousPeriod->setObjectName(QStringLiteral("chkSetInvoiceDateToPreviousPeriod"));
    auto* terms = new QVBoxLayout(lcgInvoiceTerms);
    auto* termsRow = new QHBoxLayout;
    termsRow->addWidget(rbBillInArrears);
    termsRow->addWidget(rbBillInAdvance);
    termsRow->addStretch(1);
    terms->addLayout(termsRow);
    terms->addWidget(chkSetInvoiceDateToPreviousPeriod);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(chkActive);
    layout->addWidget(grpSchedule);
    layout->addWidget(lcgMinBIllingDays);
    layout->addWidget(lcgInvoiceTerms);

    // The clicked signal comes from the user and not from setChecked. Code that sets these buttons
    // has to call ApplyEnablingRules itself, as LoadScheduleConfiguration does after Display.
    for (QRadioButton* r : {radEveryXDays, radEveryDayOfWeek, radDayOfTheMonth, radMonthly})
        connect(r, &QRadioButton::clicked, this, [this] { ApplyEnablingRules(); });
    connect(radBillToEndOfBooking, &QRadioButton::clicked, this, [this] { radBillToEndOfBookingClick(); });
    // Unlike clicked, toggled also fires when Display changes the button, so the tick box follows
    // in both cases. Choosing arrears unchecks this button and so arrives here as well.
    connect(rbBillInAdvance, &QRadioButton::toggled, this, [this] { UpdatePreviousPeriodVisible(); });
    connect(rbMinimumEnabled, &QRadioButton::toggled, this,
            [this](bool AOn) { udMinimumBillingDays->setEnabled(AOn && lcgMinBIllingDays->isEnabled()); });
    // The focus test separates the user's typing from Display's setValue. Without it, resetting
    // the value to 1 for a record with no minimum could turn the minimum back on.
    connect(udMinimumBillingDays, &QSpinBox::valueChanged, this, [this] {
        if (!rbMinimumEnabled->isChecked() && udMinimumBillingDays->hasFocus())
            rbMinimumEnabled->setChecked(true);
    });
    radEveryXDays->setChecked(true);
    rbBillInAdvance->setChecked(true);
    rbMinimumDisabled->setChecked(true);
    FillCombos();
}

void TframeScheduleConfiguration::FillCombos()
{
    // Everything is cleared and refilled on each Display, which puts all four combos back to their
    // first item, so no choice of the record shown before remains.
    cmbDayOfMonth->clear();
    for (int day = 1; day <= 31; ++day)
        cmbDayOfMonth->addItem(QString::number(day));
    // The list has 32 entries, 1 to 31 and then "last". The text is turned into an interval by
    // ValidateDayOfMonth and back by GetDayOfMonthText, so the wording must suit both.
    cmbDayOfMonth->addItem(QStringLiteral("last"));
    cmbEveryXMonths->clear();
    for (const QString& months : MonthsCommaText().split(u','))
        cmbEveryXMonths->addItem(months.trimmed());
    cmbEveryXDays->clear();
    for (int i = 0; i < TScheduleComponentsManager::GetDayIntervalCount(); ++i)
        cmbEveryXDays->addItem(QString::number(TScheduleComponentsManager::GetDayInterval(i)));
    cmbEveryDayOfWeek->clear();
    cmbEveryDayOfWeek->addItems(WeekDays);
    for (QComboBox* c : {cmbDayOfMonth, cmbEveryXMonths, cmbEveryXDays, cmbEveryDayOfWeek})
        c->setCurrentIndex(0);
}

TScheduleConfiguration* TframeScheduleConfiguration::Displayed()
{
    // The fallback is used only when it has a row and the owner's record is absent or empty. If
    // both are empty the owner's record is returned, which may be null, so callers test for that.
    if (m_fallback && (!m_own || m_own->IsEmpty()) && !m_fallback->IsEmpty())
        return m_fallback;
    return m_own;
}

void TframeScheduleConfiguration::LoadScheduleConfiguration(TScheduleConfiguration* AOwn,
                                                            TScheduleConfiguration* AFallback, bool AShowActive,
                                                            bool AShowEveryXDays, bool AAllowTerms,
                                                            bool AUseFallbackActive)
{
    m_own = AOwn;
    m_fallback = AFallback;
    m_showActive = AShowActive;
    m_showEveryXDays = AShowEveryXDays;
    m_allowTerms = AAllowTerms;
    TScheduleConfiguration* shown = Displayed();
    // A fallback's active flag is not taken over unless the caller asks for it: an active fallback
    // shows as inactive when AUseFallbackActive is false. An owner's record shows its own flag,
    // and an empty or null one shows as inactive.
    if (shown && shown == m_fallback)
        Display(shown, AUseFallbackActive && shown->GetIsActive());
    else
        Display(shown, shown && !shown->IsEmpty() && shown->GetIsActive());
    // This comes after Display because the rules read the buttons that Display has just set.
    ApplyEnablingRules();
}

void TframeScheduleConfiguration::Display(TScheduleConfiguration* ARecord, bool AActive)
{
    FillCombos();
    // Null and empty records are treated alike: daily, in advance, no minimum.
    const bool empty = !ARecord || ARecord->IsEmpty();
    if (empty) {
        radEveryXDays->setChecked(true);
        rbBillInAdvance->setChecked(true);
        chkLastDayInclusive->setChecked(false);
    } else {
        const int interval = ARecord->GetInterval();
        switch (ARecord->GetFrequency()) {
        case sfDaily:
            radEveryXDays->setChecked(true);
            SelectText(cmbEveryXDays, QString::number(interval));
            break;
        case sfMonthly:
            // Two radio buttons share the monthly frequency. The special interval CalendarMonthly
            // marks the plain monthly one; any other interval is a day of the month, with the
            // duration holding the number of months between bills.
            if (interval == TScheduleComponentsManager::CalendarMonthly) {
                radMonthly->setChecked(true);
            } else {
                radDayOfTheMonth->setChecked(true);
                SelectText(cmbDayOfMonth, TScheduleComponentsManager::GetDayOfMonthText(interval));
                SelectText(cmbEveryXMonths, QString::number(ARecord->GetDuration()));
            }
            break;
        case sfWeekly:
            radEveryDayOfWeek->setChecked(true);
            // An interval of 4 selects index 3, Wednesday. A value outside 1 to 7 is ignored and
            // leaves Sunday, the item FillCombos chose.
            if (interval >= 1 && interval <= 7)
                cmbEveryDayOfWeek->setCurrentIndex(interval - 1);
            break;
        case sfEndOfBooking: radBillToEndOfBooking->setChecked(true); break;
        }
        if (ARecord->GetInvoiceInArrears()) {
            rbBillInArrears->setChecked(true);
        } else {
            rbBillInAdvance->setChecked(true);
            if (ARecord->GetInvoiceDateToPreviousPeriod())
                chkSetInvoiceDateToPreviousPeriod->setChecked(true);
        }
        chkLastDayInclusive->setChecked(ARecord->GetLastDayInclusive());
    }
    chkActive->setChecked(AActive);
    chkActive->setVisible(m_showActive);
    // A save stores -1 when the minimum is disabled, which lands in the second branch here. The
    // spin box then shows 1, as its range has no lower value.
    const int minimum = empty ? 0 : ARecord->GetMinimumScheduleDays();
    if (minimum > 0) {
        rbMinimumEnabled->setChecked(true);
        udMinimumBillingDays->setValue(minimum);
    } else {
        rbMinimumDisabled->setChecked(true);
        udMinimumBillingDays->setValue(1);
    }
    // These are set on the buttons, while ApplyEnablingRules works on the whole terms box. Qt
    // keeps a button that was disabled itself disabled when its box is enabled again, so the two
    // rules do not undo each other.
    rbBillInAdvance->setEnabled(m_allowTerms);
    rbBillInArrears->setEnabled(m_allowTerms);
    chkLastDayInclusive->setVisible(m_allowTerms);
    radMonthly->setVisible(m_allowTerms);
    radEveryXDays->setVisible(m_showEveryXDays);
    cmbEveryXDays->setVisible(m_showEveryXDays);
    UpdatePreviousPeriodVisible();
}

void TframeScheduleConfiguration::UpdatePreviousPeriodVisible()
{
    chkSetInvoiceDateToPreviousPeriod->setVisible(rbBillInAdvance->isChecked());
}

void TframeScheduleConfiguration::ApplyEnablingRules()
{
    // Last Day Inclusive applies only to billing up to a day of the month.
    chkLastDayInclusive->setEnabled(radDayOfTheMonth->isChecked());
    // Billing to the end of the booking has neither a minimum nor a choice of terms, so both boxes
    // are disabled. The spin box needs its own line because it also depends on the Enabled button.
    const bool toEnd = radBillToEndOfBooking->isChecked();
    lcgMinBIllingDays->setEnabled(!toEnd);
    lcgInvoiceTerms->setEnabled(!toEnd);
    for (QWidget* w : {static_cast<QWidget*>(rbMinimumEnabled), static_cast<QWidget*>(rbMinimumDisabled)})
        w->setEnabled(!toEnd);
    udMinimumBillingDays->setEnabled(!toEnd && rbMinimumEnabled->isChecked());
}

void TframeScheduleConfiguration::radBillToEndOfBookingClick()
{
    // The terms box is about to be disabled, so the choice is fixed to in advance first. Otherwise
    // an earlier choice of arrears would stay checked, out of the user's reach, and be saved.
    rbBillInAdvance->setChecked(true);
    ApplyEnablingRules();
}

void TframeScheduleConfiguration::CancelEdit()
{
    // IsActive on the record is a different call from GetIsActive, the flag behind the Schedule
    // Active tick.
    if (m_own && m_own->IsActive())
        m_own->Cancel();
}

bool TframeScheduleConfiguration::IsModified()
{
    TScheduleConfiguration* record = Displayed();
    // With no record to compare with, whatever the controls hold counts as a change, so a first
    // schedule can be saved.
    if (!record || record->IsEmpty())
        return true;
    // The frame's RelatedItemType comes first, and the record's own type is used only when that is
    // empty. For any type but GLOBAL the active tick counts as changed when it differs from the
    // record; for GLOBAL a ticked box is by itself a change.
    const QString type = RelatedItemType.isEmpty() ? record->GetRelatedItemType() : RelatedItemType;
    bool changed = type.compare(QLatin1String("GLOBAL"), Qt::CaseInsensitive) != 0
                       ? chkActive->isChecked() != record->GetIsActive()
                       : chkActive->isChecked();
    const int interval = record->GetInterval();
    // Each block below runs only while no difference has been found, so the first one settles the
    // result.
    if (!changed) {
        switch (record->GetFrequency()) {
        case sfDaily: changed = !radEveryXDays->isChecked() || cmbEveryXDays->currentText().toInt() != interval; break;
        case sfWeekly:
            // The index is counted from 0 and the interval from 1: with Tuesday chosen, index 2
            // gives 3, which equals a stored 3 and so is no change.
            changed = !radEveryDayOfWeek->isChecked() || cmbEveryDayOfWeek->currentIndex() + 1 != interval;
            break;
        case sfMonthly:
            if (interval == TScheduleComponentsManager::CalendarMonthly)
                changed = !radMonthly->isChecked();
            else
                changed = !radDayOfTheMonth->isChecked()
                          || TScheduleComponentsManager::ValidateDayOfMonth(cmbDayOfMonth->currentText()) != interval
                          || cmbEveryXMonths->currentText().toInt() != record->GetDuration()
                          || chkLastDayInclusive->isChecked() != record->GetLastDayInclusive();
            break;
        case sfEndOfBooking: changed = !radBillToEndOfBooking->isChecked(); break;
        }
    }
    if (!changed) {
        // In arrears the previous-period tick is not compared, in line with the save, which writes
        // that flag only for billing in advance.
        if (record->GetInvoiceInArrears())
            changed = !rbBillInArrears->isChecked();
        else
            changed = !rbBillInAdvance->isChecked()
                      || chkSetInvoiceDateToPreviousPeriod->isChecked() != record->GetInvoiceDateToPreviousPeriod();
    }
    if (!changed) {
        const int minimum = record->GetMinimumScheduleDays();
        // A negative minimum means disabled, so the number left in the spin box is ignored. With a
        // stored minimum of 3, a spin value of 5 is a change.
        if (minimum < 0)
            changed = !rbMinimumDisabled->isChecked();
        else
            changed = !rbMinimumEnabled->isChecked() || udMinimumBillingDays->value() != minimum;
    }
    return changed;
}

bool TframeScheduleConfiguration::SaveScheduleConfiguration(bool AAsk, TResolveBatch* ABatch)
{
    // Read before Append, since it decides both the wording of the question and whether a row is
    // added or edited. It needs an owner's record from LoadScheduleConfiguration, even when the
    // fallback is on display.
    const bool empty = m_own->IsEmpty();
    if (AAsk
        && MessageDlg(QStringLiteral("Are you sure you would like to ")
                          + (empty ? QStringLiteral("create a Billing Schedule for this Client/Account?")
                                   : QStringLiteral("save changes to this Billing Schedule?")),
                      mtConfirmation, mbYesNo)
               != mrYes)
        return false;
    if (empty)
        m_own->Append();
    else
        m_own->Edit();
    if (rbBillInAdvance->isChecked()) {
        m_own->SetInvoiceInArrears(false);
        m_own->SetInvoiceDateToPreviousPeriod(chkSetInvoiceDateToPreviousPeriod->isChecked());
    } else if (rbBillInArrears->isChecked()) {
        m_own->SetInvoiceInArrears(true);
    }
    int interval = 0;
    // Stays at -1 for the daily, weekly and end-of-booking choices, which have no number of
    // months. The "day of the month, every 6 months" choice sets it to 6, and plain monthly sets
    // it to 1.
    int duration = -1;
    if (radEveryXDays->isChecked()) {
        m_own->SetFrequency(sfDaily);
        interval = TScheduleComponentsManager::ValidateDayInterval(cmbEveryXDays->currentText());
    } else if (radEveryDayOfWeek->isChecked()) {
        m_own->SetFrequency(sfWeekly);
        interval = cmbEveryDayOfWeek->currentIndex() + 1;
    } else if (radDayOfTheMonth->isChecked()) {
        m_own->SetFrequency(sfMonthly);
        interval = TScheduleComponentsManager::ValidateDayOfMonth(cmbDayOfMonth->currentText());
        duration = cmbEveryXMonths->currentText().toInt();
    } else if (radMonthly->isChecked()) {
        m_own->SetFrequency(sfMonthly);
        interval = TScheduleComponentsManager::CalendarMonthly;
        duration = 1;
    } else {
        // The end of the booking needs no interval; the record refuses 0, so both read -1.
        m_own->SetFrequency(sfEndOfBooking);
        interval = -1;
    }
    // The related item is written on each save, so a newly appended row is tied to its owner
    // before the Post.
    m_own->SetRelatedItemID(RelatedItemID);
    m_own->SetRelatedItemType(RelatedItemType);
    m_own->SetInterval(interval);
    m_own->SetDuration(duration);
    m_own->SetIsActive(chkActive->isChecked());
    // -1 stands for no minimum; otherwise the value lies between 1 and 365, the range of the spin
    // box.
    m_own->SetMinimumScheduleDays(rbMinimumDisabled->isChecked() ? -1 : udMinimumBillingDays->value());
    m_own->SetScheduleType(ScheduleType);
    m_own->SetLastDayInclusive(chkLastDayInclusive->isChecked());
    m_own->Post();
    // This asks the record and not the frame's own IsModified, which compares the controls. The
    // answer is passed on to the update of the schedules.
    const bool changed = m_own->IsModified();
    // The row and its schedules' updates are one transaction: the owner's, else one of its own.
    TResolveBatch own;
    // With a batch from the caller nothing is resolved here: the row and the schedule updates are
    // only added, and the caller must resolve them. Without one, the local batch is resolved
    // before returning.
    TResolveBatch* batch = ABatch ? ABatch : &own;
    batch->AddObject(m_own);
    TScheduleComponentsManager::UpdateSchedulesOfConfiguration(m_own->GetPkey(), changed, m_own->GetIsActive(), batch);
    if (!ABatch)
        own.Resolve();
    return true;
}
