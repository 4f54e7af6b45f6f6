#pragma once

#include <QString>

class TMWKey;

// The installation's key, named by [AppSvr] KeyFile of "QuorvelClient.ini" in the program
// folder, else "quorvel.key" beside the program. Opens sessions with the server and keeps the
// passwords of the program's ini files enciphered.
namespace InstallationKey {
QString FileName(const QString& AProgramFolder);
// Raises when the file is missing or not a key.
TMWKey Load(const QString& AProgramFolder);
} // namespace InstallationKey
