#pragma once

#include <QWidget>

class QDateEdit;
class TDataSet;
class TDataSource;
class TDBEdit;
class TDBLookupComboBox;
class TDBDateTimeEdit;
class TframeInsuranceQuestions;
class TInsuranceQuestionsUIManager;

// The details of one driver that a per-hire insurance requires (name, birth, post code,
// occupation, licence), with the driver's insurance questions. Fields of the driver row that
// are Required are painted yellow and must be filled.
class TframeInsuranceRequiredClientDetails : public QWidget
{
    Q_OBJECT
public:
    explicit TframeInsuranceRequiredClientDetails(QWidget* AParent = nullptr);
    ~TframeInsuranceRequiredClientDetails() override;

    // The driver row ("Name", "DOB", "Contact Post Code", INSURANCE_OCCUPATION_PKEY,
    // "LicenceType", "Validity Groups", "Date of Test"), the licence types (ID, DESCRIPTION),
    // the occupations (INSURANCE_OCCUPATION_PKEY, OCCUPATION) and the driver's questions.
    void Bind(TDataSet* ADriver, TDataSet* ALicenceTypes, TDataSet* AOccupations,
              TInsuranceQuestionsUIManager* AQuestions);
    // False while not bound, or at the first empty mandatory control.
    bool IsComplete();

    TDBEdit* edtName = nullptr;
    TDBDateTimeEdit* edtDOB = nullptr;
    TDBEdit* edtPostCode = nullptr;
    TDBLookupComboBox* cbOccupation = nullptr;
    TDBLookupComboBox* cbLicenceType = nullptr;
    TDBEdit* edtValidityGroups = nullptr;
    TDBDateTimeEdit* edtDateOfTest = nullptr;
    TframeInsuranceQuestions* frameQuestions = nullptr;

private:
    TDataSource* m_driver;
    TDataSource* m_licenceTypes;
    TDataSource* m_occupations;
    bool m_bound = false;
};
