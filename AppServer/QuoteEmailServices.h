#pragma once

class TAppServer;

// "SendWebBookingEmail" (no function): a booking's e-mail rendered from the named subject and
// body text templates (a plain summary of the booking where a template is missing), sent the
// way the mailer service sends; ["OK", message] or ["ERROR", reason].
void RegisterQuoteEmailServices(TAppServer& AServer);
