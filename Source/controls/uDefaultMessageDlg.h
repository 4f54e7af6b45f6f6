#pragma once

#include "ui/Dialogs.h"

// A message box with a caption, a help context and a default button chosen by its result:
// every button of that result is the default one, and no button is when none has it.
class TDefaultMessageDlg
{
public:
    static TModalResult MessageDlgWithDefault(const QString& ACaption, const QString& AText, TMsgDlgType ADlgType,
                                              TMsgDlgButtons AButtons, TModalResult ADefaultResult, int AHelpContext);
};
