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

// Whether the session's user may keep the rights model, decided as the client's rights check
// decides: an administrator role ("admin"/"administrator"), a grant of the security setup
// item to the user's role or a role above it, or an item that no role holds. The user's
// role is the one of the portal's user service; a user without one holds nothing.
bool HoldsSecuritySetupRight(TServiceContext& ctx);

// The tables of the rights model and of the permission policy: client statements only read
// them, and a resolve into one needs HoldsSecuritySetupRight.
bool IsRightsTable(const QString& ATable);
// Raises Exception "You do not have permission!" unless the user holds the right.
void CheckSecuritySetupRight(TServiceContext& ctx);
