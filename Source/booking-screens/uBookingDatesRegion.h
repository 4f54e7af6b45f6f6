#pragma once

#include "vcl/DateTime.h"

#include <QHash>
#include <QObject>
#include <QString>

#include <functional>

class QWidget;
class TCSBOOKING;
class TBookingWindow;

// The booking window's hire period and price basis: the charge and vehicle dates and times,
// the chargeable days, the grace minutes, the charge group and the recalculation they cause,
// with the buttons of the "Charges" region. Works on the window's own controls.
class TBookingDatesRegion : public QObject
{
    Q_OBJECT
public:
    explicit TBookingDatesRegion(TBookingWindow* AWindow);

    // The charge-to day the days edit's text gives from AFrom (days, "D", "W" or calendar months
    // "M", the day clamped to the month's end; a negative count as positive); false when the
    // text names none.
    static bool ChargeToFromDaysText(const QString& AText, TDateTime AFrom, TDateTime& ATo);

    // The region's state pass (part of the window's).
    void UpdateClientRequirements();
    void UpdateFixAll();

    void MarkRecalcPending();
    void RecalcIfPending();
    void ClearRecalcPending();
    void RecalcNoOfDays();
    // "... cannot be before ..." with the focus on the later date.
    void CheckChargeDates();
    void CheckPickupReturnDates();

    void ChargeDateLeft(bool AChargeTo);
    void ChargeTimeLeft(bool AChargeTo);
    void VehicleDateLeft(bool AReturn);
    void VehicleTimeLeft(bool AReturn);
    void DaysTyped(const QString& AText);
    void DaysLeft();
    void GroupChosen();
    void GraceMinutesLeft();
    void UseGraceDaysLeft();
    void ChargeDetails();
    void FixAll();
    // A tick of "Possible Extension": the vehicle's flag follows when the right allows it; a
    // refusal puts the tick back.
    void PossibleExtensionClicked();
    // "Refresh": the portal's totals and payments of a booking it prices.
    void RefreshFromPortal();
    // Ctrl+Alt with H and P held together presses "Fix All" where BOOKING_ALLOW_FIX_ALL is on.
    void HotKeyPressed(int AKey, Qt::KeyboardModifiers AModifiers);
    void HotKeyReleased(int AKey);

    // The rights check of the group change ("95"); raises a refusal that has a message.
    using TGroupRight = std::function<bool(const QString& ABookingNo, const QString& AMessage)>;
    static TGroupRight& GroupRight();
    // The rights check of "Possible Extension"; raises a refusal that has a message.
    using TPossibleExtensionRight = std::function<bool(const QString& ABookingNo)>;
    static TPossibleExtensionRight& PossibleExtensionRight();

    static const QString GraceMinutesMessage;

protected:
    bool eventFilter(QObject* AWatched, QEvent* AEvent) override;

private:
    void Wire();
    void ShowRecalcState();
    // The classic layout's rules: open before the hire, the group until the hire is over.
    void UpdateClientRequirementsClassic();
    TDateTime Moment(QWidget* ADate, QWidget* ATime, bool AEmptyDateIsToday) const;

    TBookingWindow* m_window;
    TCSBOOKING* m_booking;
    QHash<QObject*, QString> m_onEntry;
    bool m_hHeld = false;
    bool m_pHeld = false;
};
