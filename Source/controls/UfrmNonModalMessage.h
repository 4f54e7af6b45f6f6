#pragma once

#include "ui/Forms.h"

class QLabel;

// A "please wait" message that stays up while the program works.
class TfrmNonModalMessage : public TForm
{
    Q_OBJECT
public:
    explicit TfrmNonModalMessage(QWidget* AParent = nullptr);

    QLabel* lblMessage;
};

// Shows the window without waiting and paints it at once.
void ShowNonModalMessage(TfrmNonModalMessage* AForm, const QString& AText);
void HideNonModalMessage(TfrmNonModalMessage* AForm);
