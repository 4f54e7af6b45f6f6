/*
 * Opens the conviction code list and the single-code window as modal forms.
 */
#include "uConvictionCodesUIManager.h"

#include "UfrmConvictionCodesList.h"
#include "UfrmConvictionCodesView.h"
#include "uConvictionCodes.h"

#include "ui/Dialogs.h"

#include <memory>

void TConvictionCodesUIManager::ShowConvictionCodes()
{
    // Declared before the form, so the codes outlive the form that points to them.
    std::unique_ptr<TConvictionCode> codes(TConvictionCodeManager::GetInstance()->NewConvictionCode());
    codes->LoadAll();
    TfrmConvictionCodesList form(codes.get());
    DialogPresenter().ShowModalForm(form);
}

void TConvictionCodesUIManager::ShowConvictionCode(TConvictionCode* ACode)
{
    TfrmConvictionCodesView form(ACode);
    DialogPresenter().ShowModalForm(form);
}
