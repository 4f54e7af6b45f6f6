#pragma once

#include "ui/Dialogs.h"

// The program's message boxes; all modal, all answering the modal result of the pressed button.
class TQuorvelMessage
{
public:
    static TModalResult ShowMessageDialog(const QString& AText, TMsgDlgType ADlgType, TMsgDlgButtons AButtons,
                                          TMsgDlgBtn ADefaultButton);
    // Default button OK when offered, else Yes, else Retry.
    static TModalResult MessageDlg(const QString& AText, TMsgDlgType ADlgType, TMsgDlgButtons AButtons);
    static TModalResult ShowError(const QString& AText);
    static TModalResult ShowInformation(const QString& AText);
};
