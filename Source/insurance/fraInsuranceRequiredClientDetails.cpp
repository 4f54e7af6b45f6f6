/*
 * Puts one driver's details and insurance questions on screen and tells whether the mandatory ones
 * are filled. The constructor builds data-aware controls that reach their rows only through three
 * data sources, which stay empty until Bind supplies the datasets. Bind also has the required
 * fields marked, and IsComplete later runs the mandatory check over the same widget tree. The
 * datasets and the question manager belong to the caller, so the destructor only lets go of them.
 */
#include "fraInsuranceRequiredClientDetails.h"

#include "fraInsuranceQuestions.h"
#include "Source/security/uCheckMandatory.h"
#include "memtable/DataSource.h"
#include "ui/DBCtrls.h"
#include "ui/DBDateTimeEdit.h"

#include <QFormLayout>
#include <QVBoxLayout>

TframeInsuranceRequiredClientDetails::TframeInsuranceRequiredClientDetails(QWidget* AParent)
    : QWidget(AParent), m_driver(new TDataSource()), m_licenceTypes(new TDataSource()), m_occupations(new TDataSource())
{
    setObjectName(QStringLiteral("frameInsuranceRequiredClientDetails"));
    const auto edit = [this](const char* AName, const char* AField) {
        auto* e = new TDBEdit(this);
        e->setObjectName(QString::fromLatin1(AName));
        e->SetDataField(QString::fromLatin1(AField));
        e->SetDataSource(m_driver);
        return e;
    };
    const auto date = [this](const char* AName, const char* AField) {
        auto* e = new TDBDateTimeEdit(this);
        e->setObjectName(QString::fromLatin1(AName));
        e->SetDataField(QString::fromLatin1(AField));
        e->SetDataSource(m_driver);
        return e;
    };
    // AField is the driver column that receives the choice, AKey the list column it is matched
    // with and AShown the one the user reads: cbLicenceType keeps an ID in LicenceType and shows
    // its DESCRIPTION.
    const auto lookup = [this](const char* AName, const char* AField, TDataSource* AList, const char* AKey,
                               const char* AShown) {
        auto* c = new TDBLookupComboBox(this);
        c->setObjectName(QString::fromLatin1(AName));
        c->SetDataField(QString::fromLatin1(AField));
        c->SetDataSource(m_driver);
        c->SetListSource(AList);
        c->SetKeyField(QString::fromLatin1(AKey));
        c->SetListField(QString::fromLatin1(AShown));
        return c;
    };
    edtName = edit("edtName", "Name");
    edtName->SetReadOnly(true);
    edtDOB = date("edtDOB", "DOB");
    edtPostCode = edit("edtPostCode", "Contact Post Code");
    cbOccupation =
        lookup("cbOccupation", "INSURANCE_OCCUPATION_PKEY", m_occupations, "INSURANCE_OCCUPATION_PKEY", "OCCUPATION");
    cbLicenceType = lookup("cbLicenceType", "LicenceType", m_licenceTypes, "ID", "DESCRIPTION");
    edtValidityGroups = edit("edtValidityGroups", "Validity Groups");
    edtValidityGroups->SetCharCase(ecUpperCase);
    edtDateOfTest = date("edtDateOfTest", "Date of Test");
    frameQuestions = new TframeInsuranceQuestions(this);

    auto* fields = new QFormLayout;
    fields->addRow(QStringLiteral("Driver Name"), edtName);
    fields->addRow(QStringLiteral("Date of Birth"), edtDOB);
    fields->addRow(QStringLiteral("PostCode"), edtPostCode);
    fields->addRow(QStringLiteral("Occupation"), cbOccupation);
    fields->addRow(QStringLiteral("Type of Licence"), cbLicenceType);
    fields->addRow(QStringLiteral("Validity Groups"), edtValidityGroups);
    fields->addRow(QStringLiteral("Date Test Passed"), edtDateOfTest);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(fields);
    layout->addWidget(frameQuestions, 1);
}

TframeInsuranceRequiredClientDetails::~TframeInsuranceRequiredClientDetails()
{
    // The controls are child widgets that QWidget deletes after this body, so the caller's objects
    // are detached before the data sources go.
    frameQuestions->SetManager(nullptr);
    m_driver->SetDataSet(nullptr);
    m_licenceTypes->SetDataSet(nullptr);
    m_occupations->SetDataSet(nullptr);
    delete m_driver;
    delete m_licenceTypes;
    delete m_occupations;
}

void TframeInsuranceRequiredClientDetails::Bind(TDataSet* ADriver, TDataSet* ALicenceTypes, TDataSet* AOccupations,
                                                TInsuranceQuestionsUIManager* AQuestions)
{
    m_driver->SetDataSet(ADriver);
    m_licenceTypes->SetDataSet(ALicenceTypes);
    m_occupations->SetDataSet(AOccupations);
    // Marking follows the attaching of the driver row, because that row's fields say what is
    // Required.
    TCheckMandatory::MarkRequiredFields(this);
    frameQuestions->SetManager(AQuestions);
    // Only the driver row decides this: null lists still count as bound, and a later Bind with a
    // null driver makes IsComplete answer false again.
    m_bound = ADriver != nullptr;
}

bool TframeInsuranceRequiredClientDetails::IsComplete()
{
    // Without a driver row the answer is false, not a pass over controls that show nothing.
    if (!m_bound)
        return false;
    TValidationResult result;
    TCheckMandatory::CheckControls(this, result);
    return result.Ok;
}
