/*
 * Shows each tag screen as a modal form that lives on the stack for the length of the call, and
 * hands its modal result back to the caller.
 */
#include "Source/records/uTagWindows.h"

#include "Source/records/UfrmTagBulkUpdate.h"
#include "Source/records/UfrmTagSetup.h"
#include "Source/records/UfrmTagUpdate.h"
#include "Source/records/UfrmTagViewData.h"
#include "Source/records/dTags.h"
#include "ui/Dialogs.h"

TTagWindows* TTagWindows::GetInstance()
{
    // Made on the first call and kept until the program ends; callers must not delete it.
    static TTagWindows windows;
    return &windows;
}

TModalResult TTagWindows::ShowTagAnswers(TdmTags* ADataModule, const QString& AEntityCaption)
{
    TfrmTagViewData form(ADataModule, AEntityCaption);
    return DialogPresenter().ShowModalForm(form);
}

TModalResult TTagWindows::ShowTagSetup(TdmTags* ADataModule)
{
    TfrmTagSetup form(ADataModule);
    return DialogPresenter().ShowModalForm(form);
}

TModalResult TTagWindows::ShowTagBulkUpdate(TdmTags* ADataModule)
{
    TfrmTagUpdate form(ADataModule);
    return DialogPresenter().ShowModalForm(form);
}

TModalResult TTagWindows::ShowTagBulkUpdateForClients(const QString& AClientNumbers)
{
    // Declared before the form that points to it, so it is destroyed after the form.
    TdmTags tags;
    TfrmTagBulkUpdate form(&tags, AClientNumbers);
    return DialogPresenter().ShowModalForm(form);
}
