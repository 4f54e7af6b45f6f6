#pragma once

#include "Source/security/UfrmBaseFormClass.h"
#include "vcl/DateTime.h"

class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QPushButton;
class QTimeEdit;
class TCSBOOKING;

// "Create Booking": the charge period, site and group of a new enquiry, which the booking
// module creates and opens in the booking window.
class TfrmCreateBooking : public TfrmBaseFormClass
{
    Q_OBJECT
public:
    explicit TfrmCreateBooking(TCSBOOKING* ABooking, QWidget* AParent = nullptr);
    ~TfrmCreateBooking() override;

    // The to date the days box gives: a whole number of days, "nD", "nW" (weeks win over
    // days) or "nM" (months, only without a day count); false (ATo untouched) for no number.
    static bool ToDateFromDaysText(const QString& AText, TDateTime AFrom, TDateTime& ATo);

    TDateTime ChargeFrom() const;
    TDateTime ChargeTo() const;
    // Refuses a from after the to, else creates the booking and closes.
    void CreateBooking();
    void UpdateDays();

    QDateEdit *dtpFromDate, *dtpToDate;
    QTimeEdit *dtpFromTime, *dtpToTime;
    QLineEdit* edtDays;
    QLabel* lblDays;
    QComboBox *cboSite, *cboGroup;
    QPushButton *btnCreateBooking, *btnCancel;

private:
    void DaysTyped(const QString& AText);

    TCSBOOKING* m_booking;
};
