#pragma once

#include "Source/booking/IPUReturnEdit.h"
#include "Source/security/UfrmBaseFormClass.h"
#include "vcl/DateTime.h"

class QTimeEdit;
class TDateTimePicker;
class TQuorvelButton;

// "PU & Return Edit": the pick-up and return moments of a checked-in booking, each a date and a
// time; the opener writes them back after OK.
class TfrmPUReturnEdit : public TfrmBaseFormClass
{
    Q_OBJECT
public:
    explicit TfrmPUReturnEdit(QWidget* AParent = nullptr);

    TDateTime PickupDateTime() const { return m_pickup; }
    TDateTime ReturnDateTime() const { return m_return; }
    void SetPickupDateTime(TDateTime AMoment);
    void SetReturnDateTime(TDateTime AMoment);
    // Stores date + time of each and closes with OK.
    void OK();

    TDateTimePicker *dtPickupDate, *dtReturnDate;
    QTimeEdit *edtPickupTime, *edtReturnTime;
    TQuorvelButton *btnOK, *btnCancel;

private:
    TDateTime m_pickup, m_return;
};

// The dialog as the booking engine asks for it.
class TPUReturnEditDialog : public IPUReturnEdit
{
public:
    static TPUReturnEditDialog* GetInstance();
    bool EditPickupAndReturn(TDateTime& APickup, TDateTime& AReturn) override;
};
