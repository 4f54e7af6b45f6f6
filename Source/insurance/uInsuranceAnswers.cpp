/*
 * Keeps the answers as one fixed-length text with a character per question, so a question's number
 * is also its position. Writes go through SetAnswer, which keeps the length unchanged.
 */
#include "uInsuranceAnswers.h"

#include <QStringList>

QString TInsuranceAnswers::ColumnName(int AQuestion)
{
    static const QStringList names = {QStringLiteral("Proposals Declined"), QStringLiteral("Physical/Mental Defects"),
                                      QStringLiteral("Accidents/Claims"),   QStringLiteral("Previous Convictions"),
                                      QStringLiteral("Question 5"),         QStringLiteral("Question 6")};
    return names.value(AQuestion);
}

QString TInsuranceAnswers::Answer(int AQuestion) const
{
    // An invalid number gives an empty text, which IsAnswered treats as not answered.
    return AQuestion >= 0 && AQuestion < QuestionCount ? QString(m_answers[AQuestion]) : QString();
}

void TInsuranceAnswers::SetAnswer(int AQuestion, const QString& AAnswer)
{
    if (AQuestion < 0 || AQuestion >= QuestionCount)
        return;
    // The match is exact: "y" and "Yes" both become a blank.
    m_answers[AQuestion] = AAnswer == QLatin1String("Y") || AAnswer == QLatin1String("N") ? AAnswer[0] : QChar(u' ');
}

bool TInsuranceAnswers::IsAnswered(int AQuestion) const
{
    const QString answer = Answer(AQuestion);
    return answer == QLatin1String("Y") || answer == QLatin1String("N");
}

bool TInsuranceAnswers::AllAnswered() const
{
    for (int i = 0; i < QuestionCount; ++i)
        if (!IsAnswered(i))
            return false;
    return true;
}

QString TInsuranceAnswers::Text() const
{
    return m_answers;
}

void TInsuranceAnswers::SetText(const QString& AText)
{
    // Past the end of the text mid gives an empty string, so "YN" sets the first two answers and
    // blanks the other four.
    for (int i = 0; i < QuestionCount; ++i)
        SetAnswer(i, AText.mid(i, 1));
}
