#pragma once

#include "Source/security/UfrmBaseFormClass.h"

#include <memory>

class QCheckBox;
class QLineEdit;
class QSpinBox;
class TDataGrid;
class TDataSource;
class TDBLookupComboBox;
class TRivalInsuranceExcess;
class TRivalInsuranceScoring;

// "Rival Scoring Settings": the scheme's rules and bands edited in place, and a test driver
// scored against them.
class TfrmRivalScoringSettings : public TfrmBaseFormClass
{
    Q_OBJECT
public:
    // Neither object is owned.
    TfrmRivalScoringSettings(TRivalInsuranceScoring* ARules, TRivalInsuranceExcess* ABands, QWidget* AOwner = nullptr);
    ~TfrmRivalScoringSettings() override;

    void Save();
    void SaveAndExit();
    void Test();

    TDataGrid* grdRules;
    TDataGrid* grdBands;
    QLineEdit* edDriverName;
    QSpinBox* seAge;
    QSpinBox* seExperience;
    QSpinBox* seIDAge;
    TDBLookupComboBox* lcbEmploymentStatus;
    TDBLookupComboBox* lcbMethodOfPayment;
    QCheckBox* ckCDW;

private:
    TRivalInsuranceScoring* m_rules;
    TRivalInsuranceExcess* m_bands;
    std::unique_ptr<TDataSource> m_ruleSource, m_bandSource, m_statusSource, m_paymentSource;
};
