#pragma once

#include "Source/security/UfrmBaseFormClass.h"

#include <functional>

class TCSBOOKING;
class TDataSource;
class TDBEdit;
class TDBLookupComboBox;
class TDBMemo;
class TQuorvelButton;

// "Rejection Reasons": why this site rejects a booking offered by central reservations, over
// the booking module's new BOOK_CRES_ACTION row. OK needs a reason and the user's password.
class TfrmBookCresAction : public TfrmBaseFormClass
{
    Q_OBJECT
public:
    TfrmBookCresAction(TCSBOOKING* ABooking, int AMode, QWidget* AParent = nullptr);

    void OK();
    // The user who confirmed their identity; empty until OK succeeded.
    QString UserId() const { return m_userId; }
    int Mode() const { return m_mode; }

    // Asks the signed-in user to confirm who they are: the user's id, empty when refused or
    // cancelled. The security module's prompt unless replaced.
    std::function<QString()> Authenticate;

    TDataSource *dsAction, *dsReasons;
    TDBEdit *dedBookingNo, *dedOffered, *dedReplied;
    TDBLookupComboBox* cbReason;
    TDBMemo* mmComments;
    TQuorvelButton *pbOk, *pbCancel;

private:
    int m_mode;
    QString m_userId;
};
