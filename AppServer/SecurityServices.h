#pragma once

#include <QString>

class TAppServer;
struct TServiceContext;

// The rights model's service "srvSecurity" (empty version):
//   "CHECKSECITEM" [item name, form caption, component caption] -> true; registers an item
//   the server does not know yet (no password, audit or note demand, no grant), so that the
//   security setup can grant it. A known item is left as it is.
//   "OPEN" [the query service's OPEN arguments] -> the rows of the security setup's audit
//   search, for a user who holds the security setup right only.
void RegisterSecurityServices(TAppServer& AServer);

// The item whose grant lets a user keep the rights model (items, roles, grants, audit) and
// the permission policy.
inline const QString SecuritySetupItemName = QStringLiteral("frmFrontScreen.SecuritySetup");

// Whether the session's user holds the security setup item (TServerRights).
bool HoldsSecuritySetupRight(TServiceContext& ctx);
// Raises ERightsRefused "You do not have permission!" unless the user holds the right.
void CheckSecuritySetupRight(TServiceContext& ctx);
