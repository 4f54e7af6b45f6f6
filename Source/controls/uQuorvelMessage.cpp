/*
 * Forwards message requests to the dialog functions; the error and information boxes offer OK
 * alone.
 */
#include "Source/controls/uQuorvelMessage.h"

TModalResult TQuorvelMessage::ShowMessageDialog(const QString& AText, TMsgDlgType ADlgType, TMsgDlgButtons AButtons,
                                                TMsgDlgBtn ADefaultButton)
{
    return MessageDlgWithDefault(QString(), AText, ADlgType, AButtons, ModalResultOf(ADefaultButton));
}

TModalResult TQuorvelMessage::MessageDlg(const QString& AText, TMsgDlgType ADlgType, TMsgDlgButtons AButtons)
{
    // The leading :: selects the global function; without it the call would find this method again
    // and recurse without end.
    return ::MessageDlg(AText, ADlgType, AButtons);
}

TModalResult TQuorvelMessage::ShowError(const QString& AText)
{
    return ShowMessageDialog(AText, mtError, {mbOK}, mbOK);
}

TModalResult TQuorvelMessage::ShowInformation(const QString& AText)
{
    return ShowMessageDialog(AText, mtInformation, {mbOK}, mbOK);
}
