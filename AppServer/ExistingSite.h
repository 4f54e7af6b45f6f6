#pragma once

#include <QString>

struct TServiceContext;

// Raises Exception "Site %1 does not exist" unless "Site Details" holds the site: services
// that write for a site check it first, so that no text makes rows for a site nobody has.
void RequireExistingSite(TServiceContext& ctx, const QString& ASite);
