#pragma once

#include "Source/security/UfrmBaseFormClass.h"

#include <memory>

class QPushButton;
class TDataGrid;
class TDataSource;
class TPersonalInjuryClaim;

// "Additional Drivers": the booking's additional drivers of a claim; "&Select" fills the
// claim's driver from the chosen one.
class TfrmPersonalInjuryClaimReportingAdditionalDrivers : public TfrmBaseFormClass
{
    Q_OBJECT
public:
    TfrmPersonalInjuryClaimReportingAdditionalDrivers(TPersonalInjuryClaim* AClaim, QWidget* AOwner = nullptr);
    ~TfrmPersonalInjuryClaimReportingAdditionalDrivers() override;

    void Select();

    TDataGrid* grdDrivers;
    QPushButton *btnSelect, *btnCancel;

private:
    TPersonalInjuryClaim* m_claim;
    std::unique_ptr<TDataSource> m_source;
};
