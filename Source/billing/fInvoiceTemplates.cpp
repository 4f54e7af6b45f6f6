/*
 * Wraps an invoice template frame in a modal window with buttons to save, cancel changes and
 * close. The frame holds the pending edits; the window only forwards clicks to it. Saving and
 * cancelling leave the window open, while closing goes through CloseWindow, which first deals with
 * unsaved work.
 */
#include "Source/billing/fInvoiceTemplates.h"

#include "Source/billing/fraInvoiceTemplate.h"
#include "Source/billing/uBillingDialogs.h"
#include "ui/Dialogs.h"
#include "vcl/Exceptions.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

namespace {} // namespace

TfrmInvoiceTemplates::TfrmInvoiceTemplates(QWidget* AOwner) : TfrmQuorvelForm(AOwner)
{
    setObjectName(QStringLiteral("frmInvoiceTemplates"));
    SetCaption(QStringLiteral("Invoice Templates"));
    resize(800, 600);
    frameInvoiceTemplate = new TframeInvoiceTemplate(this);
    btnSave = new QPushButton(QStringLiteral("Save Changes"), this);
    btnCancelChanges = new QPushButton(QStringLiteral("Cancel Changes"), this);
    btnClose = new QPushButton(QStringLiteral("Close"), this);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    for (QPushButton* b : {btnSave, btnCancelChanges, btnClose})
        buttons->addWidget(b);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(frameInvoiceTemplate, 1);
    layout->addLayout(buttons);
    connect(btnSave, &QPushButton::clicked, this, ShowingErrors([this] { frameInvoiceTemplate->Save(); }));
    connect(btnCancelChanges, &QPushButton::clicked, this, ShowingErrors([this] { frameInvoiceTemplate->Reload(); }));
    connect(btnClose, &QPushButton::clicked, this, ShowingErrors([this] { CloseWindow(); }));
}

void TfrmInvoiceTemplates::CloseWindow()
{
    // The question is put only when changes are pending. Yes saves and No closes without saving.
    // If Save throws, SetModalResult is not reached and the window stays open with the edits.
    if (frameInvoiceTemplate->ChangesPending()
        && MessageDlg(QStringLiteral("Do you wish to save your changes?"), mtConfirmation, {mbYes, mbNo}) == mrYes)
        frameInvoiceTemplate->Save();
    SetModalResult(mrOk);
}

void TfrmInvoiceTemplates::ShowTemplates()
{
    // The window lives on the stack, so it exists only until ShowModal returns.
    TfrmInvoiceTemplates window;
    window.frameInvoiceTemplate->Prepare();
    window.frameInvoiceTemplate->Reload();
    window.ShowModal();
}
