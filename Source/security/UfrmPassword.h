#pragma once

#include "UfrmQuorvelForm.h"

#include <QString>
#include <QStringList>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

// The password re-entry of the rights check: a user of the list identifies again.
class TfrmPassword : public TfrmQuorvelForm
{
    Q_OBJECT
public:
    TfrmPassword(const QStringList& AUserNames, const QString& AMessage, QWidget* AOwner = nullptr);

    // Shows the form with AUserName preset; on OK true with the chosen name and the typed password.
    static bool Execute(const QStringList& AUserNames, const QString& AMessage, QString& APassword, QString& AUserName);

    QLabel* lblMessage;
    QComboBox* cbUserNames;
    QLineEdit* edPassword;
    QCheckBox* ckShowPassword;
    QPushButton* pkOK;
    QPushButton* pbCancel;

    QString Message() const { return m_message; }
    QString Password() const { return m_password; }

protected:
    void showEvent(QShowEvent* AEvent) override;

private:
    void UpdateOK();

    QString m_message;
    QString m_password;
};
