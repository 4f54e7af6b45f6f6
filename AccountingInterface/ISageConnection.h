#pragma once

#include <QString>

// A connection to the accounting package's company data, registered by the package's
// integration; a workstation without it cannot test a connection.
class ISageConnection
{
public:
    virtual ~ISageConnection() = default;
    // Drops any current connection first; raises with the package's message on failure.
    virtual void ConnectSage(const QString& AUserName, const QString& APassword, const QString& ADataPath,
                             int AVersion) = 0;
    virtual void DisconnectSage() = 0;
};
