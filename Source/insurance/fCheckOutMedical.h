#pragma once

#include "Source/security/UfrmBaseFormClass.h"

#include <memory>

class TDataGrid;
class TDataSet;
class TDataSource;
class TdmInsuranceQuestions;

// "Medical Conditions": picks a condition from a list (CONDITION, ID); OK leaves the chosen
// row current. The opener opens and closes the list.
class TfrmCheckOutMedical : public TfrmBaseFormClass
{
    Q_OBJECT
public:
    explicit TfrmCheckOutMedical(TDataSet* AConditions, QWidget* AParent = nullptr);
    ~TfrmCheckOutMedical() override;
    static TfrmCheckOutMedical* CreateWithQuestions(TdmInsuranceQuestions* AQuestions);

    TDataGrid* grdConditions = nullptr;

private:
    std::unique_ptr<TDataSource> m_source;
};
