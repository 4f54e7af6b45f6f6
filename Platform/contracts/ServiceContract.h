#pragma once

#include <QString>
#include <QVariant>
#include <QVariantList>

#include <initializer_list>
#include <utility>

// One function of a named server service, spelled once for the client that calls it and the
// server that registers it. An empty name stands for none (a service answered as a whole, or
// the empty version), as both sides have always sent it.
struct TServiceFunction
{
    const char* ServiceName;
    const char* FunctionName;
    const char* VersionName = "";

    QString Service() const { return QString::fromLatin1(ServiceName); }
    QString Function() const { return NameOrNull(FunctionName); }
    QString Version() const { return NameOrNull(VersionName); }

private:
    static QString NameOrNull(const char* AName);
};

// Positions of a call's arguments or of its reply: an enum class whose last member is Count.
template <typename Pos>
constexpr int Position(Pos APos)
{
    return static_cast<int>(APos);
}

template <typename Pos>
constexpr int CountOf()
{
    return static_cast<int>(Pos::Count);
}

// A list of every position of Pos, each value at the place it names; a position not given
// stays unassigned.
template <typename Pos>
QVariantList Packed(std::initializer_list<std::pair<Pos, QVariant>> AValues)
{
    QVariantList list(CountOf<Pos>());
    for (const auto& [pos, value] : AValues)
        list[Position(pos)] = value;
    return list;
}

// The value at APos; unassigned when the list is shorter.
template <typename Pos>
QVariant At(const QVariantList& AList, Pos APos)
{
    return AList.value(Position(APos));
}

// Whether the list holds every position of Pos.
template <typename Pos>
bool Complete(const QVariantList& AList)
{
    return AList.size() >= CountOf<Pos>();
}
