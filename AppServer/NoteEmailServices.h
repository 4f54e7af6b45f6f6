#pragma once

class TAppServer;

// "EMAIL_NOTE_SERVICE": one array of nine values in (note key, to addresses, include the
// note's files, blind copy to the hire company, two flags, subject, flag, body, sender);
// ["OK"] or ["ERROR", reason] out. The message goes where the mailer service's go.
void RegisterNoteEmailServices(TAppServer& AServer);
