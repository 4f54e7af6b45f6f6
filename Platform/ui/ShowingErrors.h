#pragma once

#include "ui/Dialogs.h"
#include "vcl/Exceptions.h"

#include <utility>

// A window action whose refusal is shown in a message box; the window stays as it is.
template <typename F>
auto ShowingErrors(F AAction)
{
    return [AAction = std::move(AAction)] {
        try {
            AAction();
        } catch (const Exception& e) {
            MessageDlg(e.Message(), mtError, {mbOK});
        }
    };
}
