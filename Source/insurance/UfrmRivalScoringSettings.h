#pragma once

#include "Source/security/UfrmBaseFormClass.h"

#include <memory>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QSpinBox;
class TDataGrid;
class TDataSource;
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
    // Show EMPLOYMENT_STATUS_STRING of the cached lists; the item data is EMPLOYMENT_STATUS_ID.
    QComboBox* lcbEmploymentStatus;
    QComboBox* lcbMethodOfPayment;
    QCheckBox* ckCDW;

private:
    TRivalInsuranceScoring* m_rules;
    TRivalInsuranceExcess* m_bands;
    std::unique_ptr<TDataSource> m_ruleSource, m_bandSource;
};
