/*
 * Shows fetched pages in a text view and keeps a browser-like history: a list of addresses and the
 * index of the current one. Clicked links go through Navigate, which extends the history, while
 * GoBack and GoForward only move the index and call Show directly, so BeforeNavigate is not asked
 * again. Show fetches on the calling thread and ends by reporting which of the two directions is
 * available.
 */
#include "uWebPane.h"

#include "ClientCommon/uSecureHTTP.h"

#include <QBuffer>
#include <QUrl>

TWebPane::TWebPane(QWidget* AParent) : QTextBrowser(AParent)
{
    setObjectName(QStringLiteral("WebBrowser1"));
    // Otherwise QTextBrowser would load a clicked link itself, bypassing the history and
    // BeforeNavigate.
    setOpenLinks(false);
    connect(this, &QTextBrowser::anchorClicked, this, [this](const QUrl& ALink) {
        const QUrl base(LocationURL());
        Navigate(base.resolved(ALink).toString());
    });
}

TWebPane::TFetcher& TWebPane::Fetcher()
{
    static TFetcher fetcher = [](const QString& AURL) {
        TSecureHTTP client;
        client.SetTimeOut(20000);
        client.GetHttp().AllowRedirects = true;
        QBuffer body;
        body.open(QIODevice::WriteOnly);
        client.GetToStream(AURL, &body);
        return body.data();
    };
    return fetcher;
}

void TWebPane::Navigate(const QString& AURL)
{
    bool cancel = false;
    if (BeforeNavigate)
        BeforeNavigate(AURL, cancel);
    if (cancel)
        return;
    // Drops the addresses ahead of the current one: with A, B, C and position 0, navigating to D
    // leaves A, D and position 1. A cancelled navigation has returned before this and leaves the
    // history untouched.
    m_history = m_history.mid(0, m_position + 1);
    m_history.append(AURL);
    m_position = int(m_history.size()) - 1;
    Show(AURL);
}

void TWebPane::GoBack()
{
    if (!CanGoBack())
        return;
    --m_position;
    Show(m_history[m_position]);
}

void TWebPane::GoForward()
{
    if (!CanGoForward())
        return;
    ++m_position;
    Show(m_history[m_position]);
}

void TWebPane::Show(const QString& AURL)
{
    const QUrl url(AURL);
    const QString scheme = url.scheme().toLower();
    // Only web pages are fetched; no local file is read through the pane.
    if (scheme != QLatin1String("http") && scheme != QLatin1String("https")) {
        setPlainText(tr("Cannot show %1").arg(AURL));
    } else {
        try {
            const QByteArray page = Fetcher()(AURL);
            setHtml(QString::fromUtf8(page));
        } catch (const std::exception& e) {
            setPlainText(tr("Cannot show %1\n%2").arg(AURL, QString::fromUtf8(e.what())));
        }
    }
    NotifyState();
}

void TWebPane::NotifyState()
{
    emit CommandStateChange(1, CanGoForward());
    emit CommandStateChange(2, CanGoBack());
}
