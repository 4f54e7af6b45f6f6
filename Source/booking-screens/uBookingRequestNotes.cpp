/*
 * Copies a request note into a new TNote attached to the booking number, marks it to alert when
 * the booking is entered, and saves it.
 */
#include "uBookingRequestNotes.h"

#include "Source/records/uNote.h"

TBookingRequestNotes* TBookingRequestNotes::GetInstance()
{
    static TBookingRequestNotes instance;
    return &instance;
}

void TBookingRequestNotes::AddRequestNote(const TBookingRequestNote& ANote)
{
    TNote note;
    note.PrepareNewNote();
    note.SetTakenAtSiteID(ANote.TakenAtSiteId);
    note.SetNoteText(ANote.Text);
    note.SetEntityKind(1);
    note.SetEntityKey(ANote.BookingNo);
    note.SetAlertOnEnterBooking(true);
    note.SetTargetHireCompanyID(ANote.TargetHireCompanyId);
    note.SetTargetSiteID(ANote.TargetSiteId);
    note.SetVisibility(1);
    note.SetActionDateTime(ANote.ActionAt);
    note.SetNoteTypeID(ANote.HistoryType);
    note.SetNoteStatus(QStringLiteral("NEW"));
    // Nothing is caught here, so an exception from Save goes to the caller.
    note.Save();
}
