#pragma once

#include <QPointer>
#include <QWidget>

#include <memory>

class QCheckBox;
class QPlainTextEdit;
class QPushButton;
class TDataGrid;
class TDBLookupComboBox;
class TDataSet;
class TDataSource;
#include "uInsuranceQuestionsUIManager.h"

// One driver's accidents, convictions and yes/no questions, bound to the driver's questions
// manager. The accidents and convictions questions are answered only by their lists' "Done".
class TframeInsuranceQuestions : public QWidget
{
    Q_OBJECT
public:
    explicit TframeInsuranceQuestions(QWidget* AParent = nullptr);
    ~TframeInsuranceQuestions() override;

    void SetManager(TInsuranceQuestionsUIManager* AManager);
    TInsuranceQuestionsUIManager* Manager() const { return m_manager; }
    void RefreshQuestions();
    // A "Done" click: yes when the list has rows, else no. While "Done" is ticked, every change
    // of its list answers again from the list.
    void AccidentsDone();
    void ConvictionsDone();
    // The answer of the current question row; a yes to the defects question asks for the
    // medical condition.
    void SetCurrentAnswer(int AAnswer);
    // Ends any edit in the grids.
    void PostEdits();

    QPlainTextEdit* memAccidents = nullptr;
    QPlainTextEdit* memConvictions = nullptr;
    QCheckBox* chkAccidentsDone = nullptr;
    QCheckBox* chkConvictionsDone = nullptr;
    TDataGrid* grdAccidents = nullptr;
    TDataGrid* grdConvictions = nullptr;
    TDataGrid* grdQuestions = nullptr;
    TDBLookupComboBox* cbConvictionCode = nullptr;
    QPushButton* btnYes = nullptr;
    QPushButton* btnNo = nullptr;

    // "code - description" of a conviction code's key in the list (CODE_PKEY, Code, Description);
    // the key itself when the list does not hold it.
    static QString ConvictionCodeText(TDataSet* ACodes, const QString& AKey);

private:
    void PickMedicalCondition();
    static void DeleteCurrent(TDataSource* ASource);
    // Yes when the list holds a row (one being added counts), else no.
    static TInsuranceQuestionAnswerType AnswerOfList(TDataSet* AList);
    void FollowList(TDataSet* AList, QCheckBox* ADone, int AQuestionNo);
    // "SP30 - Exceeding ..." for a code's key; the key itself when unknown.
    QString CodeText(const QString& AKey) const;

    // A manager may go before the frame that shows it.
    QPointer<TInsuranceQuestionsUIManager> m_manager;
    std::unique_ptr<TDataSource> m_accidents;
    std::unique_ptr<TDataSource> m_convictions;
    std::unique_ptr<TDataSource> m_questions;
    std::unique_ptr<TDataSource> m_codes;
    QList<QMetaObject::Connection> m_listWatch;
};
