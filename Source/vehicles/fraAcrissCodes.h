#pragma once

#include "Common/uValidationResult.h"

#include <QFrame>

#include <memory>

class TDataGrid;
class TDataSource;
class TKTNAcrissCode;

// The broker network's codes with the hire company's ages and availability type per code.
class TframeAcrissCodes : public QFrame
{
    Q_OBJECT
public:
    explicit TframeAcrissCodes(QWidget* AParent = nullptr);
    ~TframeAcrissCodes() override;

    void Init(TKTNAcrissCode* ACodes);
    // Warns about site availability, then checks the ages.
    void Validate(TValidationResult& AResult);
    void Save();

    TDataGrid* grdCodes;

private:
    TKTNAcrissCode* m_codes = nullptr;
    std::unique_ptr<TDataSource> m_source;
};
