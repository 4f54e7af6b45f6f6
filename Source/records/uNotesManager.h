#pragma once

#include "Common/uQuorvelBusinessObject.h"
#include "Source/records/uNote.h"

#include <functional>

// Makes notes and answers the note questions of other subsystems.
class TNotesManager : public TQuorvelBusinessObjectManager
{
    Q_OBJECT
public:
    // "Singleton violation for TNotesManager" when one exists.
    explicit TNotesManager(TComponent* AOwner = nullptr);

    static TNotesManager* GetInstance();
    TQuorvelBusinessObject* CreateBusinessObject() override { return new TNote(); }

    // The moment "now" of the notes it makes.
    std::function<TDateTime()> Clock = [] { return ::Now(); };

    // A new, empty note owned by the caller.
    TNote* NewNote();
    // A posted note (saved when AResolveNow) owned by the caller. ENotesManager
    // "Unable to Insert Note: "%s"" on any failure.
    TNote* InsertNote(const QString& AText, const QString& AEntityKey, const QString& AEntityKindText,
                      const QString& ASiteTakenAt, bool AResolveNow, const QString& ANoteTypeID);
    // The prefix mapping: "VEHICLE…" 2, "CLIENT…" 3, "BOOKING…" 1, else containing "CREDIT" 5,
    // "INVOICE" 4, else 0.
    static int EntityKindOf(const QString& AText);
    // The body of a note e-mail. ENotesManager "Note "%s" not found".
    void GetNoteEmailText(const QString& ANoteKey, QString& AText);
};

TNotesManager* NotesManager();
