#pragma once

#include <QString>

class TClientAdditionalDrivers;

// What the client windows' facade offers the client data module; registered by the client
// UI manager when it is built.
class IClientUIManager
{
public:
    virtual ~IClientUIManager() = default;
    // The chosen client's number in select mode, empty when none; ATypeFilter "P", "C" or empty.
    virtual QString SelectClient(bool ASelectMode, const QString& ASearchText, const QString& ATypeFilter) = 0;
    virtual void EditClient(const QString& AClientNo, bool AAllowAccountEdit) = 0;
    // The standing driver list window on the list of the client.
    virtual bool EditAdditionalDrivers(TClientAdditionalDrivers* AList, const QString& AClientNo) = 0;
};
