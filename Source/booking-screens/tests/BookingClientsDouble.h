/*
 * Answers the booking engine's calls to the client windows without opening any, so tests can steer
 * and inspect them. Its lists grow with each call and are not cleared here. Standing drivers are
 * not handled, so the interface's own body runs for them.
 */
#pragma once

#include "Source/booking/IBookingClients.h"

#include <QStringList>

// The client windows as the booking engine reaches them: the select-mode list answers with
// Chosen; the driver details and the notes windows record what they were asked to show.
class TBookingClientsDouble : public IBookingClients
{
public:
    // Empty until a test sets it, which acts as a list closed without a choice.
    QString Chosen;
    QStringList Shown;
    QString SelectClient(const QString&) override { return Chosen; }
    bool EditClient(const QString&, const QString&, int, bool) override { return false; }
    QString NewPersonalClient(bool) override { return QString(); }
    QString NewCompanyClient(bool) override { return QString(); }
    QVariant GetClientSourceID(const QString&) override { return QVariant(); }
    QVariant GetClientReferrerID(const QString&) override { return QVariant(); }
    QStringList Notes;
    void ShowSpecialNotes(const QString& ANote13, const QString& ANote14, const QString& ANote15) override
    {
        // One entry for each call; an empty note keeps its place, as in "a||c".
        Notes << QStringList{ANote13, ANote14, ANote15}.join(u'|');
    }
    void ValidateHirerForCheckOut(const QString&, const QString&, bool& AChanged, bool, const QString&, int, int, bool,
                                  bool) override
    {
        AChanged = false;
    }
    bool ValidateAdditionalDriver(const QString&, const QString&, bool, int, bool, int) override { return true; }
    bool ShowAdditionalDriver(const QString& ABookingNo, const QString& AAddDrvNo, int AMode) override
    {
        // Recorded in a form such as "B1 D1 mode 1".
        Shown << QStringLiteral("%1 %2 mode %3").arg(ABookingNo, AAddDrvNo).arg(AMode);
        return false;
    }
    bool AssignAdditionalDrivers(const QString&, int, const QString&, bool) override { return false; }
    void RemoveAdditionalDriver(const QString&) override {}
};
