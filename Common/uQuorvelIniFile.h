#pragma once

#include "vcl/IniFiles.h"

#include <QString>

// The program's thin ini-file wrapper.
class TQuorvelIniFile
{
public:
    explicit TQuorvelIniFile(const QString& AFileName);

    QString ReadString(const QString& ASection, const QString& AKey, const QString& ADefault) const;
    int ReadInteger(const QString& ASection, const QString& AKey, int ADefault) const;
    bool ReadBool(const QString& ASection, const QString& AKey, bool ADefault) const;

    // "quorvel.ini" in the folder named by [General] OverrideUserIniFilePath of the
    // program ini, or in the user's documents folder when that value is empty.
    static QString GetUserIniFileName(const QString& AProgramIniFileName);

private:
    TIniFile m_iniFile;
};
