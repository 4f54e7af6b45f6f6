/*
 * Builds the default export folder, adding a path delimiter only where the company directory lacks
 * one.
 */
#include "Common/uSunAccountsConfigGroup.h"

#include "Common/uQuorvelEnvironment.h"
#include "vcl/StrUtils.h"

QString TSunAccountsConfigGroup::DefaultExportFolder()
{
    return IncludeTrailingPathDelimiter(TQuorvelEnvironment::GetCompanyDataDirectory()) + QStringLiteral("sunexport/");
}
