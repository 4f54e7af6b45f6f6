/*
 * Shows and hides a small message window that the caller owns, handling pending events each time
 * so the screen changes before the caller goes on working.
 */
#include "Source/controls/UfrmNonModalMessage.h"

#include <QCoreApplication>
#include <QLabel>

TfrmNonModalMessage::TfrmNonModalMessage(QWidget* AParent) : TForm(AParent)
{
    setObjectName(QStringLiteral("frmNonModalMessage"));
    SetCaption(QStringLiteral("Message"));
    // These flags ask for a title bar without a close button.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    setFixedSize(305, 102);
    lblMessage = new QLabel(this);
    lblMessage->setObjectName(QStringLiteral("lblMessage"));
    lblMessage->setGeometry(8, 6, 289, 89);
    lblMessage->setWordWrap(true);
}

void ShowNonModalMessage(TfrmNonModalMessage* AForm, const QString& AText)
{
    AForm->lblMessage->setText(AText);
    AForm->show();
    // Other pending events are handled here too, so slots may run before this returns.
    QCoreApplication::processEvents();
}

void HideNonModalMessage(TfrmNonModalMessage* AForm)
{
    AForm->hide();
    QCoreApplication::processEvents();
}
