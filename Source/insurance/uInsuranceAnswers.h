#pragma once

#include <QString>

// The six standard insurance answers of a client or driver, each "Y", "N" or a blank (not
// answered), and the medical condition chosen with a yes to the defects question.
class TInsuranceAnswers
{
public:
    enum TQuestion {
        ProposalsDeclined = 0,
        PhysicalMental,
        Accidents,
        Convictions,
        Question5,
        Question6,
        QuestionCount
    };

    // The column of a person's row that carries the answer: "Proposals Declined",
    // "Physical/Mental Defects", "Accidents/Claims", "Previous Convictions", "Question 5",
    // "Question 6".
    static QString ColumnName(int AQuestion);

    QString Answer(int AQuestion) const;
    // Anything but "Y" or "N" is kept as a blank.
    void SetAnswer(int AQuestion, const QString& AAnswer);
    bool IsAnswered(int AQuestion) const;
    bool AllAnswered() const;
    // The six answers as one text, a blank for each not answered.
    QString Text() const;
    // Reads a text in the same order; a short text leaves the missing answers blank.
    void SetText(const QString& AText);

    QString MedicalConditionID;

private:
    QString m_answers = QStringLiteral("      ");
};
