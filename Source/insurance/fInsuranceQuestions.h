#pragma once

#include "Source/security/UfrmBaseFormClass.h"

class TframeInsuranceQuestions;
class TInsuranceQuestionsUIManager;

// "Insurance questions for <name>": the questions frame over one driver's manager. OK stores
// the answers in one transaction, refusing while a question is unanswered.
class TfrmInsuranceQuestions : public TfrmBaseFormClass
{
    Q_OBJECT
public:
    TfrmInsuranceQuestions(TInsuranceQuestionsUIManager* AManager, const QString& AName, QWidget* AParent = nullptr);

    void Ok();

    TframeInsuranceQuestions* frameQuestions = nullptr;

private:
    TInsuranceQuestionsUIManager* m_manager;
};
