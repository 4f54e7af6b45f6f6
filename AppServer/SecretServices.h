#pragma once

class TAppServer;

// "QuorvelSecretService": the work a secret setting guards, done on the server so that no
// client holds the secret. The override passwords are checked and answered yes or no; the
// company's bank fields are enciphered and deciphered under the bank details key.
void RegisterSecretServices(TAppServer& AServer);
