#pragma once

#include "vcl/DateTime.h"
#include "vcl/IniFiles.h"

#include <QString>

#include <memory>

class TIniPasswordCipher;

// Local settings of screens kept in ini files of their own. Every read leaves the key in
// the file (with its default when it was missing), so the file shows every key a user may
// edit. Each routine opens the file, acts and closes it; nothing is cached.

// EAssertionFailed "Ini file name incorrect : <name>" unless the name holds ".ini" (any
// case); a missing file is created empty.
std::unique_ptr<TIniFile> OpenIniFile(const QString& AFileName);

// An empty value is replaced by the default, in the file too.
QString ReadIniString(const QString& AFileName, const QString& ASection, const QString& AKey, const QString& ADefault);
QString ReadIniStringOrEmpty(const QString& AFileName, const QString& ASection, const QString& AKey);
// The default for a value that is not a number.
int ReadIniInteger(const QString& AFileName, const QString& ASection, const QString& AKey, int ADefault);
bool IniReadBoolWriteDefault(const QString& AFileName, const QString& ASection, const QString& AKey, bool ADefault);
bool ReadIniBoolOrFalse(const QString& AFileName, const QString& ASection, const QString& AKey);
// The default for a value that is not a date; the zero date for any other failure.
TDateTime ReadIniDate(const QString& AFileName, const QString& ASection, const QString& AKey, TDateTime ADefault);
void WriteIniInteger(const QString& AFileName, const QString& ASection, const QString& AKey, int AValue);
void WriteIniString(const QString& AFileName, const QString& ASection, const QString& AKey, const QString& AValue);
void DeleteIniKey(const QString& AFileName, const QString& ASection, const QString& AKey);
void EraseIniSection(const QString& AFileName, const QString& ASection);
// Moves a value to a new key of a new section; an empty or missing one only makes the new
// key exist.
void MoveIniValue(const QString& AFileName, const QString& AOldSection, const QString& AOldKey, const QString& ANewKey,
                  const QString& ANewSection);

// Passwords are stored encrypted. Reading makes the key exist; a password still stored in
// the clear is encrypted in place and returned.
QString ReadIniPassword(const QString& AFileName, const QString& ASection, const QString& AKey,
                        const TIniPasswordCipher& ACipher);
void WriteIniPassword(const QString& AFileName, const QString& ASection, const QString& AKey, const QString& APassword,
                      const TIniPasswordCipher& ACipher);

// Brings the accounts-interface ini to its [Accounts] layout (running it again changes
// nothing); its FTP passwords end up encrypted.
void UpgradeAccountsIni(const QString& AFileName, const TIniPasswordCipher& ACipher);

// True when a command-line argument after the program name contains the text, both in
// lower case.
bool HasCommandLineSwitch(const QString& AText);
