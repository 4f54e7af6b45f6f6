/*
 * Holds the display names of the numeric codes stored in a contract type, from which the UI
 * manager builds its lookup lists.
 */
#pragma once

#include <QString>

// The names of the stored values of a contract type, indexed by the value (0 "Unknown").
namespace ContractTypeConsts {

inline const QString TariffTypeNames[] = {QStringLiteral("Unknown"), QStringLiteral("Calculated"),
                                          QStringLiteral("Manual")};
inline const QString RivalStatusNames[] = {QStringLiteral("Unknown"), QStringLiteral("Default Insurance On"),
                                           QStringLiteral("Default Insurance Off"),
                                           QStringLiteral("Use System Setting")};
inline const QString VORStatusNames[] = {QStringLiteral("Unknown"), QStringLiteral("Default VOR On"),
                                         QStringLiteral("Default VOR Off"), QStringLiteral("Use Client Setting")};

// Each count must equal its array's length, entry 0 included. A count of 3 gives a lookup list the
// ids 1 and 2; a larger count would read past the array.
inline constexpr int TariffTypeCount = 3;
inline constexpr int RivalStatusCount = 4;
inline constexpr int VORStatusCount = 4;

} // namespace ContractTypeConsts
