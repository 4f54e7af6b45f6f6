#pragma once

#include "Source/security/UfrmBaseFormClass.h"
#include "vcl/DateTime.h"

class QLabel;
class QPushButton;

// "Client Override Minimum Age": an authorised user accepts a driver below the booking's
// minimum age; the override is audited against the booking.
class TfrmClientOverrideMinimumAge : public TfrmBaseFormClass
{
    Q_OBJECT
public:
    TfrmClientOverrideMinimumAge(const QString& ABookingRef, const QString& AClientNo, TDateTime ADateOfBirth,
                                 int AMinimumAge, QWidget* AOwner = nullptr);

    // True when the user overrode.
    static bool Execute(const QString& ABookingRef, const QString& AClientNo, TDateTime ADateOfBirth, int AMinimumAge);
    // The client the override is for (its audit row names it).
    QString ClientNo() const { return m_clientNo; }
    // Asks for a user and password, audits the override for that user and closes with OK.
    void Override();

    QLabel* lblMinimumAge = nullptr;
    QLabel* lblClientAge = nullptr;
    QPushButton* btnOverride = nullptr;
    QPushButton* btnCancel = nullptr;

private:
    QString m_bookingRef;
    QString m_clientNo;
    int m_minimumAge;
    QString m_ageText;
};
