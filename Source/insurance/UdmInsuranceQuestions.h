#pragma once

#include "ClientCommon/UdmBaseDataClass.h"

#include <QString>

class TDataSet;
class TInsuranceAnswers;
class TMWClientQuery;

// The insurance questions of one client or driver: the accidents and convictions of the
// client, the medical conditions to choose from, and the six one-letter answers on the row
// its user gives (a client row, an additional-driver row, or the booking row "qryBooking").
class TdmInsuranceQuestions : public TdmBaseDataClass
{
    Q_OBJECT
public:
    explicit TdmInsuranceQuestions(TComponent* AOwner = nullptr, TMWPooledSimpleClient* AClient = nullptr);
    ~TdmInsuranceQuestions() override;

    TMWClientQuery* qAccidents() const { return m_accidents; }
    TMWClientQuery* qConvictions() const { return m_convictions; }
    TMWClientQuery* qMedical() const { return m_medical; }

    // The client whose lists are kept; opens both lists for it.
    void SetClientNo(const QString& AClientNo);
    QString ClientNo() const { return m_clientNo; }
    // The row with the answer columns; not owned.
    void SetAnswerDataSet(TDataSet* ADataSet) { m_answerDataSet = ADataSet; }
    TDataSet* AnswerDataSet() const { return m_answerDataSet; }
    // The name of the person asked, for the window's caption.
    QString PersonName;

    // The answer column of the question; the first four carry "Client " on the booking row.
    QString AnswerColumn(int AQuestion) const;
    // The six stored answers, a blank for each empty column; empty when no row is open.
    QString LoadAnswers();
    // Writes the six answers and the medical condition into the answer row (left in edit for
    // its owner to post) and stores the convictions and accidents in one transaction.
    void SaveAnswers(const TInsuranceAnswers& AAnswers);

    void AddAccident();
    void DeleteAccident();
    void AddConviction();
    void DeleteConviction();

    void OpenMedicalConditions();
    void CloseMedicalConditions();
    QString GetMedicalConditionID();

    void SetCancelled() { m_cancelled = true; }
    bool Cancelled() const { return m_cancelled; }

private:
    TMWClientQuery* NewQuery(const QString& AName, const QString& ASql, const QString& ATable, const QString& AKey);

    TMWClientQuery* m_accidents;
    TMWClientQuery* m_convictions;
    TMWClientQuery* m_medical;
    TDataSet* m_answerDataSet = nullptr;
    QString m_clientNo;
    bool m_cancelled = false;
};
