#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

// One POST to an outside service over HTTP or HTTPS (peer and host verified), under a time
// limit for the connection and the whole exchange.
struct TOutsidePostResult
{
    bool Answered = false; // false: no HTTP answer came (Error says why)
    long Status = 0;
    QByteArray Body;
    QString Error;
};

TOutsidePostResult PostToOutsideService(const QString& AUrl, const QByteArray& ABody, const QList<QByteArray>& AHeaders,
                                        long ATimeoutMs);
