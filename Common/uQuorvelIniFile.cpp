/*
 * Passes typed reads on to the ini file named at construction, and separately works out where the
 * user's own ini file lies.
 */
#include "Common/uQuorvelIniFile.h"

#include "Common/uQuorvelApplication.h"
#include "vcl/StrUtils.h"

TQuorvelIniFile::TQuorvelIniFile(const QString& AFileName) : m_iniFile(AFileName) {}

QString TQuorvelIniFile::ReadString(const QString& ASection, const QString& AKey, const QString& ADefault) const
{
    return m_iniFile.ReadString(ASection, AKey, ADefault);
}

int TQuorvelIniFile::ReadInteger(const QString& ASection, const QString& AKey, int ADefault) const
{
    return m_iniFile.ReadInteger(ASection, AKey, ADefault);
}

bool TQuorvelIniFile::ReadBool(const QString& ASection, const QString& AKey, bool ADefault) const
{
    return m_iniFile.ReadBool(ASection, AKey, ADefault);
}

QString TQuorvelIniFile::GetUserIniFileName(const QString& AProgramIniFileName)
{
    const TIniFile programIni(AProgramIniFileName);
    // The program ini is opened anew on each call, so no instance is needed. The delimiter is
    // added only where it is missing: "/srv/u" and "/srv/u/" both give "/srv/u/quorvel.ini".
    const QString folder =
        programIni.ReadString(QStringLiteral("General"), QStringLiteral("OverrideUserIniFilePath"), QString());
    if (!folder.isEmpty())
        return IncludeTrailingPathDelimiter(folder) + QStringLiteral("quorvel.ini");
    return IncludeTrailingPathDelimiter(GetPersonalFolder()) + QStringLiteral("quorvel.ini");
}
