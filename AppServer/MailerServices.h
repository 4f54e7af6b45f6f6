#pragma once

class TAppServer;

// "QUORVEL_MAILER_SERVICE", "QUORVEL_EMAIL": the e-mail table and the attachment table (two
// dataset streams) in, ["OK", ""] or ["ERROR", reason] out. The message goes to the
// configured SMTP relay, or else into the outbox folder.
void RegisterMailerServices(TAppServer& AServer);
