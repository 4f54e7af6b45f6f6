#pragma once

#include "Source/security/UfrmBaseFormClass.h"

#include <memory>

class QPushButton;
class TDBEdit;
class TDataSource;
class TdmSetup;

// One source of business of the set-up's source list; the set-up saves it.
class TfrmSourceOfBook : public TfrmBaseFormClass
{
    Q_OBJECT
public:
    explicit TfrmSourceOfBook(TdmSetup* ASetup, QWidget* AOwner = nullptr);
    ~TfrmSourceOfBook() override;

    void Confirm();

    TDBEdit* edtDescription = nullptr;
    QPushButton* btnOK = nullptr;
    QPushButton* btnCancel = nullptr;

private:
    TdmSetup* m_setup;
    std::unique_ptr<TDataSource> m_source;
};
