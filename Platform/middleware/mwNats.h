#pragma once

#include <QByteArray>
#include <QMutex>
#include <QString>

#include <functional>
#include <map>

struct __natsConnection;
struct __natsSubscription;

// A connection to the NATS messaging hub. The system's subjects may hold blanks ("Keep
// Alive"), which NATS cannot carry: ToWireSubject/FromWireSubject map them here, in one place,
// for every publish, subscription and received message.
class TMWNatsConnection
{
public:
    using Handler = std::function<void(const QString& subject, const QByteArray& data)>;

    TMWNatsConnection();
    ~TMWNatsConnection();
    TMWNatsConnection(const TMWNatsConnection&) = delete;
    TMWNatsConnection& operator=(const TMWNatsConnection&) = delete;

    // url as nats://host:port. Raises EMWException when the hub does not answer in time.
    void Connect(const QString& url, int timeoutMs = 2000);
    void Close();
    bool IsConnected() const;
    QString Url() const { return m_url; }

    // Raises EMWException when not connected or the hub refuses.
    void Publish(const QString& subject, const QByteArray& data);
    // The handler runs on the hub client's own thread. Returns an id for Unsubscribe.
    int Subscribe(const QString& subject, Handler handler);
    void Unsubscribe(int id);
    // Waits until the hub has seen everything published so far.
    void Flush(int timeoutMs = 2000);

    // A blank becomes "%20" and "%" becomes "%25" (so the mapping reverses); NATS wildcards
    // and separators are kept.
    static QString ToWireSubject(const QString& subject);
    static QString FromWireSubject(const QString& wire);

private:
    struct Subscription;
    static void OnMessage(__natsConnection*, __natsSubscription*, struct __natsMsg* msg, void* closure);

    __natsConnection* m_conn = nullptr;
    QString m_url;
    QMutex m_mutex;
    std::map<int, Subscription*> m_subs;
    int m_nextId = 1;
};
