#pragma once

#include <QByteArray>
#include <QMetaType>

#include <memory>

// A reply of bytes made piece by piece while it is sent (rows read from a cursor). A service
// returns it as QVariant::fromValue(TReplyStreamPtr); the connection seals each piece in a
// frame of its own, and the client receives the same bytes as one reply.
class TReplyStream
{
public:
    virtual ~TReplyStream() = default;
    // The next piece of at most maxBytes. Sets last with the final piece (which may be empty).
    // Raises Exception when the bytes cannot be made; the reply then ends as that error.
    virtual QByteArray Next(qsizetype maxBytes, bool& last) = 0;
};

using TReplyStreamPtr = std::shared_ptr<TReplyStream>;
Q_DECLARE_METATYPE(TReplyStreamPtr)
