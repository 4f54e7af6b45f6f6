/*
 * Shows the text of a std::exception; a throw of another type still reaches the caller.
 */
#include "uShowErrors.h"

#include "Common/qmUtils.h"
#include "ui/Dialogs.h"

#include <exception>

void RunShowingErrors(const std::function<void()>& AAction)
{
    try {
        AAction();
    } catch (const std::exception& e) {
        ShowMessage(ExceptionMessage(e));
    }
}
