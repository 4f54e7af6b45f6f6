/*
 * Works out which key file applies to a program folder and loads the key from it; Load goes
 * through FileName, so both follow the same rule.
 */
#include "ClientCommon/uInstallationKey.h"

#include "middleware/mwKey.h"
#include "vcl/IniFiles.h"
#include "vcl/StrUtils.h"

QString InstallationKey::FileName(const QString& AProgramFolder)
{
    const QString folder = IncludeTrailingPathDelimiter(AProgramFolder);
    const QString configured = TIniFile(folder + QStringLiteral("QuorvelClient.ini"))
                                   .ReadString(QStringLiteral("AppSvr"), QStringLiteral("KeyFile"), QString());
    // An empty KeyFile counts as not set. A configured name is returned as written, without the
    // program folder put before it.
    return configured.isEmpty() ? folder + QStringLiteral("quorvel.key") : configured;
}

TMWKey InstallationKey::Load(const QString& AProgramFolder)
{
    return TMWKey::LoadFromFile(FileName(AProgramFolder));
}
