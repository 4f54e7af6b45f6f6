/*
 * Looks a site up by its trimmed id in "Site Details" and raises an Exception when no row comes
 * back.
 */
#include "AppServer/ExistingSite.h"

#include "AppServer/ServiceRegistry.h"
#include "vcl/Exceptions.h"

void RequireExistingSite(TServiceContext& ctx, const QString& ASite)
{
    if (RunStatement(ctx, QStringLiteral("select 1 from \"Site Details\" where \"Site ID\" = :s"), {ASite.trimmed()})
            .Rows.isEmpty())
        throw Exception(QStringLiteral("Site %1 does not exist").arg(ASite.trimmed()));
}
