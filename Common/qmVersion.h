#pragma once

#include <QString>

#include <array>
#include <compare>
#include <optional>

// A four-part version "major.minor.release.build", compared part by part as numbers, so
// that 4.12.0.10 is newer than 4.12.0.9 and 4.12.0.1 is not 4.12.0.10.
class TVersionNumber
{
public:
    constexpr TVersionNumber() = default;
    constexpr TVersionNumber(quint32 AMajor, quint32 AMinor, quint32 ARelease, quint32 ABuild)
        : m_parts{AMajor, AMinor, ARelease, ABuild}
    {}

    // Exactly four parts of decimal digits separated by "." (blanks around the whole text
    // are ignored); anything else is no version.
    static std::optional<TVersionNumber> Parse(const QString& AText);

    quint32 Part(int AIndex) const { return m_parts[size_t(AIndex)]; }
    QString ToString() const;

    auto operator<=>(const TVersionNumber&) const = default;

private:
    std::array<quint32, 4> m_parts{};
};
