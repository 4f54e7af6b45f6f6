#pragma once

#include "INoteNeighbours.h"

#include <QString>

// E-mailing a note: the recipient is proposed from the client, booking or invoice the note
// belongs to, the user composes the message, and the server's note e-mail sends it.
class TNoteEmail : public INoteEmail
{
public:
    static TNoteEmail* GetInstance();
    void EmailNote(TNote* ANote) override;

    // The address lookup of the note's entity kind; ACanStore is true exactly for the kinds
    // that have one (booking, client, invoice and credit).
    static void FindNoteEntityEmailAddress(int AEntityKind, const QString& AEntityKey, bool& ACanStore,
                                           QString& AAddress);
    static void UpdateNoteEntityEmailAddress(int AEntityKind, const QString& AAddress, const QString& AEntityKey);
    // The query suffix of an entity kind: "Booking", "Client" or "Invoice"; empty for others.
    static QString QuerySuffix(int AEntityKind);
};
