#pragma once

// The rights model's server service (empty version).
inline constexpr char SECURITY_SERVICE_NAME[] = "srvSecurity";
// [item name, form caption, component caption]: registers an item the server does not know.
inline constexpr char CHECK_SECURITY_ITEM_FUNCTION[] = "CHECKSECITEM";
