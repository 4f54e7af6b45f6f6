#pragma once

#include "ui/Forms.h"

#include <QStringList>

class QLabel;
class QHBoxLayout;
class QPlainTextEdit;
class QPushButton;
class TSecurityButton;

// Information with a list of details and, when there is one, a log file to look at.
class TfrmExtendedInformationDlg : public TForm
{
    Q_OBJECT
public:
    explicit TfrmExtendedInformationDlg(QWidget* AParent = nullptr);
    ~TfrmExtendedInformationDlg() override;

    QString LogFilePath() const { return m_logFilePath; }

    QLabel* imgIcon;
    QLabel* lblInfoString;
    QPlainTextEdit* memExtraInfo;
    QPushButton* btnOK;
    QPushButton* btnCancel;
    TSecurityButton* btnViewLog;

    // The dialog while it is shown, nullptr otherwise.
    static TfrmExtendedInformationDlg* Instance();

private:
    friend TModalResult ShowExtendedInformationDlg(const QString&, const QStringList&, bool, const QString&);
    void ViewLog();

    QHBoxLayout* m_buttons;
    QString m_logFilePath;
};

TModalResult ShowExtendedInformationDlg(const QString& AMessage, const QStringList& ADetails, bool AShowCancel,
                                        const QString& ALogFilePath);
