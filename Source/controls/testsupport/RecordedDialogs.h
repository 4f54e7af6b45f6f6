#pragma once

#include "ui/Dialogs.h"

#include <QStringList>

// A layer for fixtures: a scripted presenter in force for the fixture's lifetime that keeps the
// text of each message box in Messages and answers it OK, or Yes where the box offers Yes when
// made with YesWhereOffered. A test sets m_presenter.OnForm, or an OnMessage of its own, for more.
class TRecordedDialogs
{
public:
    enum class TAnswer
    {
        Ok,
        YesWhereOffered
    };
    explicit TRecordedDialogs(TAnswer AAnswer = TAnswer::Ok);

protected:
    TScriptedDialogPresenter m_presenter;
    QStringList Messages;

private:
    TDialogPresenterScope m_scope{m_presenter};
};
