#pragma once

#include "Common/uQuorvelBusinessObject.h"
#include "Common/uQuorvelDataLayer.h"
#include "vcl/Exceptions.h"

#include <QList>

#include <memory>

class TMWClientQuery;

VCL_DECLARE_EXCEPTION(EInsuranceQuestions, Exception)

// Who asks a question: the system's standard six, the insurance scheme per driver or per
// booking, or the hire company.
enum TInsuranceQuestionType { iqtUnknown = 0, iqtQuorvel = 1, iqtVISDriver = 2, iqtVISBooking = 3, iqtUser = 4 };
enum TInsuranceQuestionAnswerType { iqatUnknown = 0, iqatYes = 1, iqatNo = 2 };

// The keys of the six standard questions; the question number is the last digit.
QString StandardQuestionKey(int AQuestionNo);

// The question catalogue (INSURANCE_QUESTIONS).
class TInsuranceQuestion : public TQuorvelBusinessObject
{
    Q_OBJECT
public:
    using TQuorvelBusinessObject::TQuorvelBusinessObject;

    QString GetKeyFieldName() override { return QStringLiteral("INSURANCE_QUESTIONS_PKEY"); }
    // Every question, active or not.
    void LoadAll();
    // The active questions of the types.
    void LoadAllActive(const QList<TInsuranceQuestionType>& ATypes);
    // A hire company's question, active, desired answer yes.
    void NewQuestion();
    bool IsActive();
    void SetActive(bool AActive);
    bool IsUserQuestion();
    void Save();

    // "QUESTION_TYPE in (1,4)": the condition added to the loading queries.
    static QString TypeCondition(const QList<TInsuranceQuestionType>& ATypes);
};

// The answers given for one booking (INSURANCE_QUESTION_ANSWERS).
class TBookingInsuranceQuestionAnswers : public TQuorvelBusinessObject
{
    Q_OBJECT
public:
    using TQuorvelBusinessObject::TQuorvelBusinessObject;

    QString GetKeyFieldName() override { return QStringLiteral("INSURANCE_QUESTION_ANSWER_PKEY"); }
    // The booking's own answers, completed with a blank row for each active booking question.
    void LoadAllForBooking(const QString& ABookingNo);
    // A row for every active question of the types that has none; true when a new row took
    // the client's previous answer.
    bool AddMissingAnswers(const QList<TInsuranceQuestionType>& ATypes, const QString& ABookingNo,
                           const QString& AClientNo);
    TInsuranceQuestionAnswerType GetAnswer();
    void SetAnswer(TInsuranceQuestionAnswerType AAnswer);
    // The client's earlier answer to the question, 0 when none.
    TInsuranceQuestionAnswerType GetPreviousAnswer(const QString& AQuestionKey);
    // The client's earlier answers, newest first; none for a booking.
    virtual TDataSet* GetPreviousAnswers() { return nullptr; }

protected:
    // The current query leaves QUESTION out of what is written back.
    void KeepQuestionTextLocal();
};

// One driver's answers on a booking, with the driver's accidents and convictions.
class TDriverInsuranceQuestionAnswers : public TBookingInsuranceQuestionAnswers
{
    Q_OBJECT
public:
    using TBookingInsuranceQuestionAnswers::TBookingInsuranceQuestionAnswers;
    ~TDriverInsuranceQuestionAnswers() override;

    // Loads and completes the driver's answers (standard and hire company's questions, and the
    // scheme's when AIncludeScheme), then opens the accidents and convictions; true when
    // answers were taken from previous ones.
    bool LoadForClient(const QString& ABookingNo, const QString& AClientNo, bool AIncludeScheme);
    TDataSet* GetPreviousAnswers() override;

    TMWClientQuery* Accidents();
    TMWClientQuery* Convictions();
    void OpenAccidents(const QString& AClientNo);
    void OpenConvictions(const QString& AClientNo);
    void AddAccident();
    void AddConviction();
    // Posts the answers, convictions and accidents and adds each with changes to the array.
    void AddToResolveArray(TResolveArray& AResolveArray);

    QString ClientNo() const { return m_clientNo; }

private:
    TMWClientQuery* List(TMWClientQuery*& AList, const char* AQueryName);

    QString m_clientNo;
    TMWClientQuery* m_accidents = nullptr;
    TMWClientQuery* m_convictions = nullptr;
    TMWClientQuery* m_previous = nullptr;
};
