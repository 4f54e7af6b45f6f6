#pragma once

#include "Source/security/UfrmBaseFormClass.h"

#include <memory>

class QPushButton;
class TDBEdit;
class TDBMemo;
class TDataGrid;
class TDataSource;
class TdmClient;

// The account types: a grid of them and the current one's fields below it.
class TfrmAccountType : public TfrmBaseFormClass
{
    Q_OBJECT
public:
    explicit TfrmAccountType(TdmClient* ADataModule, QWidget* AOwner = nullptr);
    ~TfrmAccountType() override;

    // OK applies the changes once the mandatory fields hold values; Cancel discards them.
    void Confirm();
    void CancelChanges();

    TDataGrid* grdAccountTypes = nullptr;
    TDBEdit* edtAccountType = nullptr;
    TDBEdit* edtCat1 = nullptr;
    TDBEdit* edtCat2 = nullptr;
    TDBMemo* memDescription = nullptr;
    QPushButton* btnNew = nullptr;
    QPushButton* btnOK = nullptr;
    QPushButton* btnCancel = nullptr;

private:
    TdmClient* m_dm;
    std::unique_ptr<TDataSource> m_source;
};
