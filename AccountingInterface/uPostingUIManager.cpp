/*
 * Opens the posting windows as modal dialogs, each form a local object that is destroyed once its
 * dialog has returned the modal result.
 */
#include "AccountingInterface/uPostingUIManager.h"

#include "AccountingInterface/fPostingMain.h"
#include "Source/billing/fDaySheetsPost.h"
#include "ui/Dialogs.h"

TModalResult TPostingUIManager::ShowDaySheetsPost()
{
    TfrmDaySheetsPost form;
    return DialogPresenter().ShowModalForm(form);
}

TPostingUIManager* PostingUIManager()
{
    return TPostingUIManager::GetInstance();
}

TModalResult ShowPostings()
{
    TfrmPostingMain form;
    form.FormCreate();
    return DialogPresenter().ShowModalForm(form);
}
