#pragma once

#include "Source/security/UfrmBaseFormClass.h"

#include <QStringList>

class QDateTimeEdit;
class QGroupBox;
class QPlainTextEdit;
class QProgressBar;
class TQuorvelButton;
class TdmBookList;

// "Extend Booking": one new charge-to moment and notes for several ON HIRE bookings; OK
// extends them through the booking list module and closes with OK.
class TfrmExtendBooking : public TfrmBaseFormClass
{
    Q_OBJECT
public:
    TfrmExtendBooking(const QStringList& ABookingNos, TdmBookList* AOwnerDataMod, QWidget* AParent = nullptr);

    void OK();
    // The list's message after the extension.
    QString Message() const { return m_message; }

    QGroupBox* gbInput;
    QDateTimeEdit* dtNewChargeTo;
    QPlainTextEdit* mmNotes;
    QProgressBar* pbProgress;
    TQuorvelButton *btnOK, *btnCancel;

private:
    QStringList m_bookingNos;
    TdmBookList* m_owner;
    QString m_message;
};
