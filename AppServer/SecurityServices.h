#pragma once

class TAppServer;

// The rights model's service "srvSecurity" (empty version):
//   "CHECKSECITEM" [item name, form caption, component caption] -> true; registers an item
//   the server does not know yet (no password, audit or note demand, no grant), so that the
//   security setup can grant it. A known item is left as it is.
void RegisterSecurityServices(TAppServer& AServer);
