#pragma once

#include <QStringList>

// The items whose holder makes credit notes (invoice types 11, 12, 16 and 18). The server's
// write catalogue refuses a credit note to a user who holds none of them; the menus that
// make one are offered by the same items.
QStringList CreditNoteItems();

// Whether the logged-on user holds one of them, asking nothing and writing nothing; false
// without a security manager or before log-on.
bool MayMakeCreditNotes();
