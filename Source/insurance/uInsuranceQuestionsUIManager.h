#pragma once

#include "uInsuranceQuestions.h"

#include "vcl/Classes.h"

#include <QObject>

class TDataSet;

enum TInsuranceEntityType { ietUnknown = 0, ietBookingClient = 1, ietAdditionalDriver = 2 };

// One driver's insurance questions on one booking: loads the answers when made, completes
// unanswered standard questions from the one-letter columns of the person's row, opens the
// questions window, and writes the answers back to that row and to the server.
class TInsuranceQuestionsUIManager : public QObject
{
    Q_OBJECT
public:
    // APerson (may be nullptr, not owned) is the row with the one-letter answer columns.
    TInsuranceQuestionsUIManager(QObject* AOwner, TInsuranceEntityType AEntityType, const QString& ABookingNo,
                                 const QString& AClientNo, bool AIncludeScheme, TDataSet* APerson);
    ~TInsuranceQuestionsUIManager() override;

    void LoadInsuranceAnswers(bool AIncludeScheme);
    TDriverInsuranceQuestionAnswers* Answers();

    TInsuranceQuestionAnswerType PhysicalMentalAnswer() { return StandardAnswer(1); }
    TInsuranceQuestionAnswerType PreviousConvictionsAnswer() { return StandardAnswer(2); }
    TInsuranceQuestionAnswerType ProposalsDeclinedAnswer() { return StandardAnswer(3); }
    TInsuranceQuestionAnswerType AccidentClaimsAnswer() { return StandardAnswer(4); }
    TInsuranceQuestionAnswerType Question5Answer() { return StandardAnswer(5); }
    TInsuranceQuestionAnswerType Question6Answer() { return StandardAnswer(6); }
    void SetPhysicalMentalAnswer(TInsuranceQuestionAnswerType A) { SetStandardAnswer(1, A); }
    void SetPreviousConvictionsAnswer(TInsuranceQuestionAnswerType A) { SetStandardAnswer(2, A); }
    void SetProposalsDeclinedAnswer(TInsuranceQuestionAnswerType A) { SetStandardAnswer(3, A); }
    void SetAccidentClaimsAnswer(TInsuranceQuestionAnswerType A) { SetStandardAnswer(4, A); }
    void SetQuestion5Answer(TInsuranceQuestionAnswerType A) { SetStandardAnswer(5, A); }
    void SetQuestion6Answer(TInsuranceQuestionAnswerType A) { SetStandardAnswer(6, A); }
    // The answer row of standard question 1..6; 0 (and no write) when the row is absent.
    TInsuranceQuestionAnswerType StandardAnswer(int AQuestionNo);
    void SetStandardAnswer(int AQuestionNo, TInsuranceQuestionAnswerType AAnswer);

    QString MedicalConditionID() const { return m_medicalConditionId; }
    void SetMedicalConditionID(const QString& AId) { m_medicalConditionId = AId; }
    QString AccidentsQuestionText();
    QString ConvictionsQuestionText();
    void SetAccidentClaimsFromList();
    void SetPreviousConvictionsFromList();
    // False at the first answer row still unanswered.
    bool AllQuestionsAnswered();
    // The questions window, captioned for the person; true when closed with OK.
    bool ShowQuestions(const QString& AName);
    // Writes the answers into the person's row and adds the answer, conviction and accident
    // changes to the array.
    void SaveInsuranceAnswers(TResolveArray& AResolveArray);

    static TInsuranceQuestionAnswerType AnswerFromText(const QString& AText);
    static QString AnswerToText(TInsuranceQuestionAnswerType AAnswer);
    // The person's column of a standard question: "Client " first on the booking row.
    QString ColumnName(const QString& APlainName) const;
    // The person's column of standard question 1..6.
    QString PersonColumn(int AQuestionNo) const;

    TInsuranceEntityType EntityType() const { return m_entityType; }
    QString ClientNo() const { return m_clientNo; }
    QString BookingNo() const { return m_bookingNo; }

private:
    bool LocateStandard(int AQuestionNo);
    QString QuestionTextOf(int AQuestionNo);

    TInsuranceEntityType m_entityType;
    QString m_bookingNo;
    QString m_clientNo;
    TDataSet* m_person;
    QString m_medicalConditionId;
    std::unique_ptr<TDriverInsuranceQuestionAnswers> m_answers;
};
