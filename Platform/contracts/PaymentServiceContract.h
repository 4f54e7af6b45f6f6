#pragma once

#include "contracts/ServiceContract.h"

// "MethodOfPayment": the payments' server side (empty version).
namespace PaymentServiceContract {

// Whether a method of payment may still be changed: true while no payment or deferred
// payment uses it (without regard to case); false for an empty name.
namespace CanModifyMethodOfPayment {
inline constexpr TServiceFunction Call{"MethodOfPayment", "CanModifyMethodOfPayment"};
enum class Arg { MethodOfPayment, Count };
inline QVariantList Args(const QString& AMethodOfPayment)
{
    return Packed<Arg>({{Arg::MethodOfPayment, AMethodOfPayment}});
}
} // namespace CanModifyMethodOfPayment

} // namespace PaymentServiceContract
