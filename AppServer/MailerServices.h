#pragma once

#include "AppServer/MailDelivery.h"

class TAppServer;

// Where this server's messages go: the configured relay or outbox, and for a SQLite
// installation without either an "outbox" folder beside its database.
TMailDeliveryOptions ServerMailDelivery(TAppServer& AServer);

// "QUORVEL_MAILER_SERVICE", "QUORVEL_EMAIL": the e-mail table and the attachment table (two
// dataset streams) in, ["OK", ""] or ["ERROR", reason] out. The message goes to the
// configured SMTP relay, or else into the outbox folder.
void RegisterMailerServices(TAppServer& AServer);
