/*
 * Declares a modal editor whose controls are bound to the contract type's dataset through data
 * sources owned by the window, while the manager and the contract type belong to the caller and
 * must outlive it.
 */
#pragma once

#include "Source/security/UfrmBaseFormClass.h"

#include <memory>

class QAction;
class QWidget;
class TContractType;
class TContractTypeUIManager;
class TDBCheckBox;
class TDBEdit;
class TDBLookupComboBox;
class TDataSource;
class TToolBar;

// Edits the current contract type, or only shows it; "View R.A.s" opens its rental
// agreements in either mode.
class TfrmContractTypesEdit : public TfrmBaseFormClass
{
    Q_OBJECT
public:
    // Both are borrowed.
    TfrmContractTypesEdit(TContractTypeUIManager* AManager, TContractType* AContractType, bool AReadOnly,
                          QWidget* AOwner = nullptr);
    ~TfrmContractTypesEdit() override;

    // Does nothing in read-only mode, where actSave is disabled.
    void Save();
    void ViewRAs();
    void CloseEditor();

    TToolBar* tbEdit = nullptr;
    QAction* actSave = nullptr;
    QAction* actViewRAs = nullptr;
    QAction* actClose = nullptr;
    // Holds the bound controls, so that read-only mode can disable them together.
    QWidget* pnlFields = nullptr;
    TDBEdit* edtName = nullptr;
    TDBLookupComboBox* lcbTariffType = nullptr;
    TDBLookupComboBox* lcbRivalInsurance = nullptr;
    TDBLookupComboBox* lcbVOR = nullptr;
    TDBCheckBox* chkGenerateInvoice = nullptr;
    TDBCheckBox* chkActive = nullptr;
    TDBCheckBox* chkUseRANo = nullptr;

public slots:
    void reject() override;

private:
    TContractTypeUIManager* m_manager;
    TContractType* m_contractType;
    std::unique_ptr<TDataSource> m_source;
    // The lookup sources wrap lists that stay with the manager.
    std::unique_ptr<TDataSource> m_tariffTypes;
    std::unique_ptr<TDataSource> m_rivalStatuses;
    std::unique_ptr<TDataSource> m_vorStatuses;
    // True once CloseEditor has asked its question; from then on reject() goes to the base class.
    bool m_closing = false;
};
