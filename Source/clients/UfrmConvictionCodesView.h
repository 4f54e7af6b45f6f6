#pragma once

#include "Source/security/UfrmBaseFormClass.h"

#include <memory>

class QPushButton;
class TDBEdit;
class TDBSpinEdit;
class TDataSource;
class TConvictionCode;

// Edits the current conviction code; closing with unsaved changes asks whether to save them.
class TfrmConvictionCodesView : public TfrmBaseFormClass
{
    Q_OBJECT
public:
    explicit TfrmConvictionCodesView(TConvictionCode* ACode, QWidget* AOwner = nullptr);
    ~TfrmConvictionCodesView() override;

    void Save();
    void CloseView();

    TDBEdit* edtCode = nullptr;
    TDBEdit* edtDescription = nullptr;
    TDBSpinEdit* edtPoints = nullptr;
    QPushButton* btnSave = nullptr;
    QPushButton* btnClose = nullptr;

private:
    TConvictionCode* m_code;
    std::unique_ptr<TDataSource> m_source;
};
