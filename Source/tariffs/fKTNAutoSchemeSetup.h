#pragma once

#include "Source/security/UfrmBaseFormClass.h"

#include <memory>

class QCheckBox;
class QComboBox;
class QDoubleSpinBox;
class QPushButton;
class QSpinBox;
class TKTNAutoScheme;
class TKTNAutoSchemeLookupData;

// "KTN Auto Scheme Setup": the hire company's settings for the network's auto scheme.
class TfrmKTNAutoSchemeSetup : public TfrmBaseFormClass
{
    Q_OBJECT
public:
    // Loads the scheme and its lookup data.
    explicit TfrmKTNAutoSchemeSetup(QWidget* AParent = nullptr);
    ~TfrmKTNAutoSchemeSetup() override;

    // Writes the controls to the scheme, saves it and closes.
    void Save();

    QSpinBox* seFleetMaxAgeCar = nullptr;
    QSpinBox* seFleetMaxAgeVan = nullptr;
    QSpinBox* seFleetMaxAgeTruck = nullptr;
    QCheckBox* chkDelColProvided = nullptr;
    QDoubleSpinBox* edtDelColMinPerMile = nullptr;
    QCheckBox* chkGrossProvided = nullptr;
    QDoubleSpinBox* seGrossMaxCommission = nullptr;
    QCheckBox* chkNetProvided = nullptr;
    QComboBox* cboNetMinTariffRate = nullptr;
    QCheckBox* chkInvoiceHirer = nullptr;
    QCheckBox* chkInvoiceBroker = nullptr;
    QCheckBox* chkCreditPreHire = nullptr;
    QCheckBox* chkCreditProvided = nullptr;
    QComboBox* cboCreditDays = nullptr;
    QSpinBox* seMaxCreditLevel = nullptr;
    QPushButton* btnSave = nullptr;
    QPushButton* btnExit = nullptr;

private:
    void ShowScheme();

    std::unique_ptr<TKTNAutoScheme> m_scheme;
    std::unique_ptr<TKTNAutoSchemeLookupData> m_lookup;
};
