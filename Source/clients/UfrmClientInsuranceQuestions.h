#pragma once

#include "Source/insurance/uInsuranceAnswers.h"
#include "Source/security/UfrmBaseFormClass.h"

#include <memory>

class QButtonGroup;
class QGroupBox;
class QLabel;
class QRadioButton;
class TDataGrid;
class TDataSource;
class TdmInsuranceQuestions;

// "Insurance Questions": the six standard questions for one client or driver of the
// insurance questions module. Questions 1, 2, 5 and 6 take Yes or No; accidents and
// convictions are answered by their lists and a "Done" click.
class TfrmClientInsuranceQuestions : public TfrmBaseFormClass
{
    Q_OBJECT
public:
    explicit TfrmClientInsuranceQuestions(TdmInsuranceQuestions* AQuestions, QWidget* AParent = nullptr);
    ~TfrmClientInsuranceQuestions() override;

    const TInsuranceAnswers& Answers() const { return m_answers; }
    // Records the Yes (true) or No choice of question 1, 2, 5 or 6; question 2's yes asks for
    // the medical condition first, and a cancelled choice leaves the question unanswered.
    void Choose(int AQuestionNo, bool AYes);
    // "Done" under accidents (3) or convictions (4): yes when the list has rows, else no.
    void Done(int AQuestionNo);
    // OK: refuses while a question is unanswered, else stores the answers and closes.
    void Ok();
    void CancelQuestions();

    QGroupBox* rgQuestion1 = nullptr;
    QGroupBox* rgQuestion2 = nullptr;
    QGroupBox* rgQuestion5 = nullptr;
    QGroupBox* rgQuestion6 = nullptr;
    QRadioButton* rbAccidentsDone = nullptr;
    QRadioButton* rbConvictionsDone = nullptr;
    TDataGrid* grdAccidents = nullptr;
    TDataGrid* grdConvictions = nullptr;

private:
    QGroupBox* YesNoGroup(int AQuestionNo, const QString& AText);
    QButtonGroup* ButtonsOf(int AQuestionNo) const;
    static int Slot(int AQuestionNo) { return AQuestionNo - 1; }

    TdmInsuranceQuestions* m_questions;
    TInsuranceAnswers m_answers;
    std::unique_ptr<TDataSource> m_accidents;
    std::unique_ptr<TDataSource> m_convictions;
    QButtonGroup* m_buttons[6] = {};
    bool m_loading = true;
};
