#pragma once

#include <QByteArray>
#include <QString>
#include <QVariant>
#include <QVariantList>

// What a frame carries. A request is a session log-on or a call of a named service (the
// query service, the batch open and every other service are calls); a reply is a Variant
// or the server's error message.
struct TMWRequest
{
    enum Kind : quint8 { LogOn = 1, Call = 2 };

    Kind kind = Call;
    QString session; // the token the log-on gave; empty for the log-on itself
    QString service;
    QString version;
    QString function;
    QVariantList args;

    QByteArray Encode() const;
    static TMWRequest Decode(const QByteArray& payload); // EMWProtocolError
};

struct TMWReply
{
    enum Status : quint8 {
        Ok = 0,
        ServerError = 1,    // the service raised; value holds its message
        SessionRefused = 2, // no such session (a restarted server): the connection is lost
    };

    Status status = Ok;
    QVariant value;

    QByteArray Encode() const;
    static TMWReply Decode(const QByteArray& payload); // EMWProtocolError
};
