/*
 * Shows a caught command error in a message box and builds captioned, named buttons.
 */
#include "uBookingScreenCommands.h"

#include "Common/qmUtils.h"
#include "Source/controls/uQuorvelButton.h"
#include "ui/Dialogs.h"

void ShowCommandError(const std::exception& AError)
{
    ShowMessage(ExceptionMessage(AError));
}

TQuorvelButton* NewCommandButton(QWidget* AParent, const char* ACaption, const char* AName)
{
    auto* button = new TQuorvelButton(AParent);
    // The caption is read as UTF-8, the component name as Latin-1.
    button->setText(QString::fromUtf8(ACaption));
    button->setObjectName(QString::fromLatin1(AName));
    return button;
}
