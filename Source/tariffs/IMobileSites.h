#pragma once

#include <QString>

// Whether a site has the mobile inspection service: what the chargeable-item editor asks, and
// the first question of the booking engine's mobile jobs. Registered in the composition root
// by vehicle operations.
class IMobileSites
{
public:
    virtual ~IMobileSites() = default;

    // An empty site is the signed-in site.
    virtual bool IsSiteMobileEnabled(const QString& ASiteId) = 0;
};
