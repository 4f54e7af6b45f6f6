/*
 * Forwards to the global function of the same name, giving it a home in a class.
 */
#include "Source/controls/uDefaultMessageDlg.h"

TModalResult TDefaultMessageDlg::MessageDlgWithDefault(const QString& ACaption, const QString& AText,
                                                       TMsgDlgType ADlgType, TMsgDlgButtons AButtons,
                                                       TModalResult ADefaultResult, int AHelpContext)
{
    // The leading colons matter: without them the method would call itself without end.
    return ::MessageDlgWithDefault(ACaption, AText, ADlgType, AButtons, ADefaultResult, AHelpContext);
}
