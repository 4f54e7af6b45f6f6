#pragma once

#include "Source/records/INoteNeighbours.h"
#include "Source/uimanagers/uQuorvelUIManager.h"

#include <QString>

class TNote;

VCL_DECLARE_EXCEPTION(ENoteUIManager, EQuorvelUIManager)

// How the rest of the program opens notes: each operation makes what it needs and frees it.
class TNoteUIManager : public TQuorvelUIManagerOf<TNoteUIManager, ENoteUIManager>
{
    Q_OBJECT
public:
    explicit TNoteUIManager(TComponent* AOwner = nullptr) : TQuorvelUIManagerOf(AOwner) {}

    // A new note with status "NEW" in the note window; true when saved.
    static bool AddNote(const QString& ASiteTakenAt, const QString& AEntityKey, int AEntityKind);
    // A new note of a type with its author, the types filtered by ATypeFilter; true when saved.
    static bool AddNoteWithDetails(const QString& ASiteTakenAt, const QString& AEntityKey, const QString& AUserID,
                                   const QString& ANoteTypeID, int AEntityKind, const QString& ATypeFilter);
    static bool EditNote(const QString& ANoteKey);
    static int ShowEntityNotes(const QString& AEntityKey);
    static int ShowNotesForEntities(const QString& AKey1, const QString& AKey2, const QString& AKey3);
    static void EmailNoteByKey(const QString& ANoteKey);
    static void EmailNote(TNote* ANote);
    // EBulkReportPrinter "Unable To Print Report: %s" on any failure.
    static void PrintNote(const QString& ANoteKey);
    // The author of history lines: empty unless user details are recorded, else the name of
    // a valid user (raises "Invalid User, cannot update Note"). AUserID receives its id.
    static void GetNoteUserName(QString& AUserName, QString* AUserID = nullptr);
};

// The alert pop-up of a booking: notes of the booking, client or vehicle flagged for alert on
// booking. Exceptions reach the caller; the fourth argument is not used.
void ShowBookingAlertNotes(const QString& ABookingNo, const QString& AClientNo, const QString& ARegistrationNo,
                           int AUnused = 0);
// The alert pop-up of one entity; never raises, so the caller's window opens regardless.
void ShowEntityAlertNotes(const QString& AEntityKey);
