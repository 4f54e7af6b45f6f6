#pragma once

#include "ui/Controls.h"

#include <QString>

// The tag screens' bulk update for clients picked elsewhere; registered by the tag screens.
class IClientTagBulkUpdate
{
public:
    virtual ~IClientTagBulkUpdate() = default;
    // AClientNumbers: the client numbers joined by ", "; OK when the answers were written.
    virtual TModalResult ShowTagBulkUpdateForClients(const QString& AClientNumbers) = 0;
};
