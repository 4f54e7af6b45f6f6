/*
 * Wraps a NATS client connection: connecting, publishing, subscribing and flushing, with library
 * failures turned into EMWException. Connect comes first, since Publish, Subscribe and Flush raise
 * without a connection. Subjects pass through ToWireSubject on the way out and FromWireSubject on
 * the way in, so callers see them unescaped. Each subscription is a heap object whose address the
 * library hands back to OnMessage; m_subs owns it under an id, and m_mutex guards that map.
 */
#include "middleware/mwNats.h"

#include "middleware/mwExceptions.h"

#include <QMutexLocker>
#include <nats/nats.h>

struct TMWNatsConnection::Subscription
{
    natsSubscription* sub = nullptr;
    Handler handler;
};

namespace {

void check(natsStatus s, const QString& what)
{
    if (s != NATS_OK)
        throw EMWException(QStringLiteral("%1: %2").arg(what, QString::fromUtf8(natsStatus_GetText(s))),
                           MWErrConnectFailed);
}

} // namespace

TMWNatsConnection::TMWNatsConnection() = default;

TMWNatsConnection::~TMWNatsConnection()
{
    Close();
}

// An earlier connection is closed first, and its subscriptions go with it: they are not carried
// over to the new hub.
void TMWNatsConnection::Connect(const QString& url, int timeoutMs)
{
    Close();
    natsOptions* opts = nullptr;
    check(natsOptions_Create(&opts), QStringLiteral("Messaging options"));
    natsStatus s = natsOptions_SetURL(opts, url.toUtf8().constData());
    if (s == NATS_OK)
        s = natsOptions_SetTimeout(opts, timeoutMs);
    // A limit of -1 lets the library go on trying to reconnect without end, with the wait set
    // below of 1000 ms between attempts.
    if (s == NATS_OK)
        s = natsOptions_SetMaxReconnect(opts, -1);
    if (s == NATS_OK)
        s = natsOptions_SetReconnectWait(opts, 1000);
    if (s == NATS_OK)
        s = natsConnection_Connect(&m_conn, opts);
    // The connection keeps its own copy of the options, so they are released here on success and
    // failure alike, before check can raise.
    natsOptions_Destroy(opts);
    if (s != NATS_OK) {
        m_conn = nullptr;
        check(s, QStringLiteral("Cannot connect to the messaging hub at %1").arg(url));
    }
    m_url = url;
}

void TMWNatsConnection::Close()
{
    // The map is emptied under the lock but the subscriptions are ended outside it, so m_mutex is
    // not held during calls into the library.
    std::map<int, Subscription*> subs;
    {
        QMutexLocker lock(&m_mutex);
        subs.swap(m_subs);
    }
    for (auto& [id, sub] : subs) {
        natsSubscription_Unsubscribe(sub->sub);
        natsSubscription_Destroy(sub->sub);
        delete sub;
    }
    if (m_conn) {
        natsConnection_Close(m_conn);
        natsConnection_Destroy(m_conn);
        m_conn = nullptr;
    }
}

bool TMWNatsConnection::IsConnected() const
{
    return m_conn && natsConnection_Status(m_conn) == NATS_CONN_STATUS_CONNECTED;
}

namespace {

// A publisher sends on a few subjects over and over: each thread keeps the wire form of the
// subject it used last, so a repeated subject is not mapped and encoded again.
const QByteArray& wireSubjectBytes(const QString& subject)
{
    struct TLast
    {
        QString subject;
        QByteArray wire;
    };
    // One entry per thread needs no lock. The returned reference holds only until the same thread
    // asks for another subject.
    thread_local TLast last;
    // the same string object again (a constant subject) needs no compare of its letters
    const bool same = subject.constData() == last.subject.constData() && subject.size() == last.subject.size();
    // The kept copy shares the text's buffer, so that buffer cannot be reused for other letters
    // while it is remembered; equal address and size therefore mean equal text. An empty wire form
    // marks the first use.
    if (last.wire.isEmpty() || (!same && last.subject != subject)) {
        last.wire = TMWNatsConnection::ToWireSubject(subject).toUtf8();
        last.subject = subject;
    }
    return last.wire;
}

} // namespace

void TMWNatsConnection::Publish(const QString& subject, const QByteArray& data)
{
    if (!m_conn)
        throw EMWException(QStringLiteral("Not connected to the messaging hub"), MWErrNoConnection);
    const natsStatus s =
        natsConnection_Publish(m_conn, wireSubjectBytes(subject).constData(), data.constData(), int(data.size()));
    // The test is repeated outside check so that the error text is built only after a failure, not
    // for each message.
    if (s != NATS_OK)
        check(s, QStringLiteral("Publishing on %1").arg(subject));
}

void TMWNatsConnection::OnMessage(natsConnection*, natsSubscription*, natsMsg* msg, void* closure)
{
    auto* sub = static_cast<Subscription*>(closure);
    const QString subject = FromWireSubject(QString::fromUtf8(natsMsg_GetSubject(msg)));
    const QByteArray data(natsMsg_GetData(msg), natsMsg_GetDataLength(msg));
    // The message belongs to this callback and must be freed here. Subject and data were copied
    // above, so the handler does not depend on it.
    natsMsg_Destroy(msg);
    sub->handler(subject, data);
}

int TMWNatsConnection::Subscribe(const QString& subject, Handler handler)
{
    if (!m_conn)
        throw EMWException(QStringLiteral("Not connected to the messaging hub"), MWErrNoConnection);
    auto* sub = new Subscription;
    sub->handler = std::move(handler);
    const natsStatus s = natsConnection_Subscribe(&sub->sub, m_conn, ToWireSubject(subject).toUtf8().constData(),
                                                  &TMWNatsConnection::OnMessage, sub);
    if (s != NATS_OK) {
        // check raises below, and the object has not reached m_subs yet, so nothing else would
        // free it.
        delete sub;
        check(s, QStringLiteral("Subscribing to %1").arg(subject));
    }
    QMutexLocker lock(&m_mutex);
    const int id = m_nextId++;
    m_subs[id] = sub;
    return id;
}

// An unknown id, or one already removed, is ignored. Erasing the entry under the lock means that
// only one caller gets to free the object.
void TMWNatsConnection::Unsubscribe(int id)
{
    Subscription* sub = nullptr;
    {
        QMutexLocker lock(&m_mutex);
        auto it = m_subs.find(id);
        if (it == m_subs.end())
            return;
        sub = it->second;
        m_subs.erase(it);
    }
    natsSubscription_Unsubscribe(sub->sub);
    natsSubscription_Destroy(sub->sub);
    delete sub;
}

void TMWNatsConnection::Flush(int timeoutMs)
{
    if (!m_conn)
        throw EMWException(QStringLiteral("Not connected to the messaging hub"), MWErrNoConnection);
    check(natsConnection_FlushTimeout(m_conn, timeoutMs), QStringLiteral("Flushing the messaging hub"));
}

QString TMWNatsConnection::ToWireSubject(const QString& subject)
{
    QString out;
    out.reserve(subject.size());
    // The percent sign is escaped too, or a subject that really holds "%20" would come back with a
    // blank: "a%20b" travels as "a%2520b".
    for (const QChar c : subject) {
        if (c == u'%')
            out += QStringLiteral("%25");
        else if (c == u' ')
            out += QStringLiteral("%20");
        else if (c == u'\t')
            out += QStringLiteral("%09");
        else if (c == u'\r')
            out += QStringLiteral("%0D");
        else if (c == u'\n')
            out += QStringLiteral("%0A");
        else
            out += c;
    }
    return out;
}

QString TMWNatsConnection::FromWireSubject(const QString& wire)
{
    QString out;
    out.reserve(wire.size());
    for (qsizetype i = 0; i < wire.size(); ++i) {
        // Two characters must follow the percent sign. In "Keep%20Alive" it stands at index 4,
        // "20" read as hexadecimal gives 32, a blank, and the loop goes on at index 7. A sequence
        // that does not parse is kept as it is.
        if (wire[i] == u'%' && i + 2 < wire.size() + 0 && i + 2 <= wire.size() - 1) {
            bool ok = false;
            const int code = wire.mid(i + 1, 2).toInt(&ok, 16);
            if (ok) {
                out += QChar(code);
                i += 2;
                continue;
            }
        }
        out += wire[i];
    }
    return out;
}
