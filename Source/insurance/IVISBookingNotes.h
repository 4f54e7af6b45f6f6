#pragma once

#include <QString>

// The booking notes of the shared records, registered in the composition root: the green
// card's "SYSTEM" note is written through it.
class IVISBookingNotes
{
public:
    virtual ~IVISBookingNotes() = default;
    // One note on the entity, stored at once; raises when it cannot be stored.
    virtual void InsertNote(const QString& AText, const QString& AEntityKey, const QString& AEntityKindText,
                            const QString& ASiteTakenAt, const QString& ANoteTypeID) = 0;
};
