#pragma once

#include "Source/security/UfrmBaseFormClass.h"

class QTimeEdit;
class TDataSource;
class TdmClient;

// "Client Insurance": the client's own motor insurance (insurer, broker, policy) in the
// client module's qClientIns. The module opens it (TdmClient::EditInsurance) and stores the
// row on OK; OK is refused while a mandatory field is empty.
class TfrmClientInsurance : public TfrmBaseFormClass
{
    Q_OBJECT
public:
    explicit TfrmClientInsurance(TdmClient* ADataModule, QWidget* AParent = nullptr);
    ~TfrmClientInsurance() override;

    // Writes both times back as "hh:nn" and closes with OK unless a mandatory field is empty.
    void Ok();

    QTimeEdit* edtStartTime = nullptr;
    QTimeEdit* edtEndTime = nullptr;

protected:
    void showEvent(QShowEvent* AEvent) override;

private:
    TdmClient* m_dm;
    TDataSource* m_source;
};
