#pragma once

#include "Source/security/UfrmQuorvelForm.h"

class QPushButton;
class TframeInvoiceTemplate;

// "Invoice Templates": the templates frame with save, cancel and close.
class TfrmInvoiceTemplates : public TfrmQuorvelForm
{
    Q_OBJECT
public:
    explicit TfrmInvoiceTemplates(QWidget* AOwner = nullptr);

    static void ShowTemplates();
    // Asks to save pending changes (Yes saves), then closes.
    void CloseWindow();

    TframeInvoiceTemplate* frameInvoiceTemplate;
    QPushButton *btnSave, *btnCancelChanges, *btnClose;
};
