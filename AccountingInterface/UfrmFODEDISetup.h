#pragma once

#include "Source/security/UfrmToolBarForm.h"

#include <memory>

class QAction;
class QLineEdit;
class TDescItem;

// "Fleet on Demand EDI Setup": the items counted as damage and as fines, the taking part
// clients and the address of the interchange.
class TfrmFODEDISetup : public TfrmToolBarForm
{
    Q_OBJECT
public:
    explicit TfrmFODEDISetup(QWidget* AOwner = nullptr);
    ~TfrmFODEDISetup() override;

    void LoadSettings();
    void PickDamageItems();
    void PickFineItems();
    // Appends the picked client's number to the comma text.
    void PickClient();
    // Checks the address, then writes the four settings.
    void OK();

    QLineEdit* edDamageItems;
    QLineEdit* edFineItems;
    QLineEdit* edClientNos;
    QLineEdit* edEmail;
    QAction* acOK;
    QAction* acCancel;

private:
    std::unique_ptr<TDescItem> m_items;
};

void ShowFODEDISetup();
