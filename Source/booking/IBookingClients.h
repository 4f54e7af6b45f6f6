#pragma once

#include "vcl/Exceptions.h"

#include <QString>
#include <QVariant>

#include "Common/uQVExceptions.h"

// What the booking engine uses of the client data module and the client windows: choosing,
// editing and creating the hirer, the check-out validation of the hirer and its drivers, and
// the driver windows of a booking. Registered in the composition root by the clients subsystem.
class IBookingClients
{
public:
    virtual ~IBookingClients() = default;

    // The client list in select mode; the chosen number, empty when none.
    virtual QString SelectClient(const QString& ASearchText) = 0;
    // The client's window (mode 1 before hire, 2 during); true when the client changed.
    virtual bool EditClient(const QString& AClientNo, const QString& AClientType, int AMode, bool AAllowAccount) = 0;
    // A new client's number, empty when cancelled.
    virtual QString NewPersonalClient(bool AAllowAccount) = 0;
    virtual QString NewCompanyClient(bool AAllowAccount) = 0;
    // The source to put on a new booking of the client, and its referrer (null when none).
    virtual QVariant GetClientSourceID(const QString& AClientNo) = 0;
    virtual QVariant GetClientReferrerID(const QString& AClientNo) = 0;
    // The description of a booking source; '' for an unknown key.
    virtual QString GetSourceDescription(const QString& ASourceKey)
    {
        (void)ASourceKey;
        throw EQVException(QStringLiteral("The booking sources are not available yet"));
    }
    // The client's three special notes in the notes window, each under the setup's caption.
    virtual void ShowSpecialNotes(const QString& ANote13, const QString& ANote14, const QString& ANote15)
    {
        (void)ANote13, (void)ANote14, (void)ANote15;
        throw EQVException(QStringLiteral("The client notes window is not available yet"));
    }

    // Loads the client into a client data module, as a step that needs the client's record does.
    virtual void OpenClient(const QString& AClientNo)
    {
        (void)AClientNo;
        throw EQVException(QStringLiteral("The client data module is not available yet"));
    }

    // The bad-risk record of a private client's licence, editable.
    virtual void EditBadRisk(const QString& AClientNo)
    {
        (void)AClientNo;
        throw EQVException(QStringLiteral("The bad risk window is not available yet"));
    }

    // Lets the user complete the hirer's details for the hire; AChanged: it was not valid at first.
    virtual void ValidateHirerForCheckOut(const QString& ABookingNo, const QString& AClientNo, bool& AChanged,
                                          bool ARival, const QString& AClientType, int AInsuranceCode, int AMinimumAge,
                                          bool AClientNotDriver, bool AOwnInsurance) = 0;
    virtual bool ValidateAdditionalDriver(const QString& ABookingNo, const QString& AAddDrvNo, bool ARival,
                                          int AMinimumAge, bool AOwnInsurance, int AInsuranceCode) = 0;

    // The driver's details on the booking (mode 1 before hire, 2 during).
    virtual bool ShowAdditionalDriver(const QString& ABookingNo, const QString& AAddDrvNo, int AMode) = 0;
    // The driver assignment window; AClientNo only when the hirer has drivers of its own.
    virtual bool AssignAdditionalDrivers(const QString& ABookingNo, int AMode, const QString& AClientNo,
                                         bool AFirstDriver) = 0;
    virtual void RemoveAdditionalDriver(const QString& AAddDrvNo) = 0;
    // The driver window for one of the hirer's standing drivers, added to the booking; with
    // APrimary the driver becomes the booking's primary driver.
    virtual void AddStandingDriver(const QString& ABookingNo, const QString& ADriverClientNo, bool APrimary)
    {
        (void)ABookingNo, (void)ADriverClientNo, (void)APrimary;
        throw Exception(QStringLiteral("The additional driver window is not available yet"));
    }
};
