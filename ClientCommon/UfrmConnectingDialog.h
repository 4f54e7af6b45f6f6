#pragma once

#include <QWidget>

class QLabel;
class QProgressBar;
class QPushButton;

// The small window that shows the progress of a connect: a busy indicator, a bold status
// text and the "Cancel connect" button. It stays on top, without a title bar, half translucent.
class TfrmConnectingDialog : public QWidget
{
    Q_OBJECT
public:
    explicit TfrmConnectingDialog(QWidget* parent = nullptr);

    // Shows the text, starts the indicator, shows the window (not modal) and lets pending
    // events run.
    void SetStatus(const QString& AText);
    QString Status() const;
    // True once the user has pressed "Cancel connect".
    bool CancelConnect() const { return m_cancelRequested; }

signals:
    // The user pressed "Cancel connect" (once per dialog).
    void CancelRequested();

private:
    void RequestCancel();

    QProgressBar* m_animation;
    QLabel* m_status;
    QPushButton* m_cancel;
    QString m_text;
    bool m_cancelRequested = false;
};
