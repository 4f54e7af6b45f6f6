#pragma once

#include "AppServer/ServerDatabase.h"

#include <QString>
#include <QStringList>

class TAppServer;

// "INITIALIZE" / "REFRESH_DATA": the lookup tables a client caches. The arguments are entries,
// each a table name or one of the few select statements the client sends; the reply holds one
// element per entry, in order: the rows as a dataset stream, or Unassigned for an entry the
// server does not serve. No element carries a password column. Before a user has logged on
// only the sites are served (the login form lists them); every other entry answers Unassigned.
void RegisterLookupServices(TAppServer& AServer);

// True for the entries served before log-on.
bool OpenBeforeLogOn(const QString& AEntry);
// The statement that answers a lookup entry; empty for an entry that is not served.
QString LookupStatement(const QString& AEntry);
// The result without any column whose name holds PWD, PWORD or PASSWORD (any case), but for
// the flag columns named (upper case).
TResultSet WithoutPasswordColumns(const TResultSet& AResult, const QStringList& AFlagColumns = {});
