#pragma once

#include "ui/Dialogs.h"

#include <QStringList>

#include <memory>

// The dialogs of a test: message texts recorded and answered Yes (or OK), forms by OnForm.
struct TRecordedDialogs
{
    TScriptedDialogPresenter Presenter;
    std::unique_ptr<TDialogPresenterScope> Scope;
    QStringList Shown;

    void Install()
    {
        Scope = std::make_unique<TDialogPresenterScope>(Presenter);
        Presenter.OnMessage = [this](const TMessageRequest& ARequest) {
            Shown.append(ARequest.Text);
            return ARequest.Buttons.Contains(mbYes) ? mrYes : mrOk;
        };
    }
    void Remove() { Scope.reset(); }
};
