#pragma once

#include "ui/Forms.h"

class QPlainTextEdit;
class TSecurityButton;

// A Yes/No question in its own small window.
class TfrmYesNoMessage : public TForm
{
    Q_OBJECT
public:
    explicit TfrmYesNoMessage(QWidget* AParent = nullptr);

    bool Answer() const { return m_answer; }
    QString Question() const;
    void SetQuestion(const QString& AQuestion);

    QPlainTextEdit* mmoQuestion;
    TSecurityButton* btnYes;
    TSecurityButton* btnNo;

private:
    bool m_answer = false;
};

// True only when "Yes" was pressed.
bool AskYesNo(const QString& AQuestion);
