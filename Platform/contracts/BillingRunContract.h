#pragma once

#include "contracts/ServiceContract.h"

// "BILLING_RUN_SERVICE" (empty version and function, no arguments): the billing run now, for
// an operator.
namespace BillingRunContract {
inline constexpr TServiceFunction Call{"BILLING_RUN_SERVICE", ""};
// The bills raised, the schedules that failed and their errors, one a line.
enum class Reply { Bills, Failed, Errors, Count };
} // namespace BillingRunContract
