#pragma once

#include "Common/qmExceptions.h"
#include "Source/security/UfrmBaseFormClass.h"

#include <memory>

class QCheckBox;
class QPushButton;
class QTimeEdit;
class TDataSource;
class TDBEdit;
class TDBLookupComboBox;
class TTariffPeriod;

VCL_DECLARE_EXCEPTION(EfrmEditTariffTemplatePeriod, Exception)

// "Tariff Period": one period of a template; the times are written back on OK.
class TfrmEditTariffTemplatePeriod : public TfrmBaseFormClass
{
    Q_OBJECT
public:
    explicit TfrmEditTariffTemplatePeriod(QWidget* AOwner = nullptr);
    ~TfrmEditTariffTemplatePeriod() override;

    int Execute(TTariffPeriod* APeriod);
    void UpdateControls();
    // Stays open (raising for a specific period without a time or day range) or closes with OK.
    void Confirm();

    TDBEdit* edtDescription = nullptr;
    TDBLookupComboBox* cboUnitType = nullptr;
    TDBEdit* edtUpto = nullptr;
    QCheckBox* chkDaysValid = nullptr;
    TDBLookupComboBox* cboFromDay = nullptr;
    TDBLookupComboBox* cboToDay = nullptr;
    QCheckBox* chkTimeValid = nullptr;
    QTimeEdit* tmFromStart = nullptr;
    QTimeEdit* tmFromEnd = nullptr;
    QTimeEdit* tmToStart = nullptr;
    QTimeEdit* tmToEnd = nullptr;
    QPushButton* btnOK = nullptr;
    QPushButton* btnCancel = nullptr;

private:
    void ApplyTimes();
    void EnableGroups();

    TTariffPeriod* m_period = nullptr;
    std::unique_ptr<TDataSource> m_source, m_unitSource, m_fromDaySource, m_toDaySource;
};
