#pragma once

#include "Source/security/UfrmBaseFormClass.h"

#include <memory>

class QPushButton;
class TDataGrid;
class TDataSource;
class TConvictionCode;

// The list of conviction codes; New and Edit open the edit window on a row.
class TfrmConvictionCodesList : public TfrmBaseFormClass
{
    Q_OBJECT
public:
    explicit TfrmConvictionCodesList(TConvictionCode* ACodes, QWidget* AOwner = nullptr);
    ~TfrmConvictionCodesList() override;

    void NewCode();
    void EditCode();

    TDataGrid* grdCodes = nullptr;
    QPushButton* btnNew = nullptr;
    QPushButton* btnEdit = nullptr;
    QPushButton* btnClose = nullptr;

private:
    TConvictionCode* m_codes;
    std::unique_ptr<TDataSource> m_source;
};
