#pragma once

#include <QStringList>
#include <QTextBrowser>

#include <functional>

// The web pane of the help and browser windows: a Qt view without a browser engine. It
// fetches http(s) pages itself and shows their HTML; links are followed inside the pane.
// Before each navigation BeforeNavigate may cancel it (the caller then handles the address).
class TWebPane : public QTextBrowser
{
    Q_OBJECT
public:
    // Fetches one page; the program's is a GET through the secure HTTP client.
    using TFetcher = std::function<QByteArray(const QString& AURL)>;

    explicit TWebPane(QWidget* AParent = nullptr);

    void Navigate(const QString& AURL);
    void GoBack();
    void GoForward();
    void Stop() {}
    bool CanGoBack() const { return m_position > 0; }
    bool CanGoForward() const { return m_position + 1 < m_history.size(); }
    QString LocationURL() const { return m_position < 0 ? QString() : m_history[m_position]; }

    std::function<void(const QString& AURL, bool& ACancel)> BeforeNavigate;
    static TFetcher& Fetcher();

signals:
    // Command 1 is Forward, 2 Back.
    void CommandStateChange(int ACommand, bool AEnabled);

private:
    void Show(const QString& AURL);
    void NotifyState();

    QStringList m_history;
    int m_position = -1;
};
