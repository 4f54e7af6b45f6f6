#pragma once

#include <QWidget>

class QCheckBox;
class QLabel;
class QProgressBar;

// The small window that shows the progress of a connect: a busy indicator, a bold status
// text and the "Cancel connect" box. It stays on top, without a title bar, half translucent.
class TfrmConnectingDialog : public QWidget
{
    Q_OBJECT
public:
    explicit TfrmConnectingDialog(QWidget* parent = nullptr);

    // Shows the text, starts the indicator, shows the window (not modal) and lets pending
    // events run.
    void SetStatus(const QString& AText);
    QString Status() const;
    bool CancelConnect() const;

signals:
    void CancelConnectChanged(bool checked);

private:
    QProgressBar* m_animation;
    QLabel* m_status;
    QCheckBox* m_cancel;
};
