/*
 * Keeps one driver's answers in step between the answer rows, the one-letter columns of the
 * person's row, and the accident and conviction lists. Construction loads the rows and fills
 * standard questions still unanswered from the person's row; saving copies the other way and then
 * queues the changes. A standard question is reached through LocateStandard, which moves the
 * cursor of the shared answer dataset, so the read or write straight after it acts on that
 * question's row. Methods that must also see rows hidden by a screen's filter lift it for their
 * own duration.
 */
#include "uInsuranceQuestionsUIManager.h"

#include "fInsuranceQuestions.h"

#include "Source/controls/uQuorvelMessage.h"
#include "memtable/DataSet.h"
#include "memtable/Field.h"
#include "middleware/mwClientQuery.h"

#include <QScopeGuard>

namespace {

// The person's column of each standard question, by question number.
const char* const PlainColumns[7] = {"",
                                     "Physical/Mental Defects",
                                     "Previous Convictions",
                                     "Proposals Declined",
                                     "Accidents/Claims",
                                     "Question 5",
                                     "Question 6"};

// The answers as a whole, also the rows a screen filters out.
auto Unfiltered(TDataSet* ADataSet)
{
    // The earlier state is remembered, so a dataset that was not filtered stays unfiltered
    // afterwards.
    const bool filtered = ADataSet->Filtered();
    ADataSet->SetFiltered(false);
    // The caller must hold the guard in a named variable; an unnamed one would be destroyed at
    // once and put the filter back before the rows are read.
    return qScopeGuard([ADataSet, filtered] { ADataSet->SetFiltered(filtered); });
}

} // namespace

TInsuranceQuestionsUIManager::TInsuranceQuestionsUIManager(QObject* AOwner, TInsuranceEntityType AEntityType,
                                                           const QString& ABookingNo, const QString& AClientNo,
                                                           bool AIncludeScheme, TDataSet* APerson)
    : QObject(AOwner), m_entityType(AEntityType), m_bookingNo(ABookingNo), m_clientNo(AClientNo), m_person(APerson)
{
    // Loading reads the booking, client, entity type and person row, so it runs once those members
    // are set.
    LoadInsuranceAnswers(AIncludeScheme);
}

TInsuranceQuestionsUIManager::~TInsuranceQuestionsUIManager() = default;

TDriverInsuranceQuestionAnswers* TInsuranceQuestionsUIManager::Answers()
{
    // Created on first use and kept, so a later load works on the same object. The manager owns
    // it, and the returned pointer dies with the manager.
    if (!m_answers)
        m_answers = std::make_unique<TDriverInsuranceQuestionAnswers>();
    return m_answers.get();
}

void TInsuranceQuestionsUIManager::LoadInsuranceAnswers(bool AIncludeScheme)
{
    if (Answers()->LoadForClient(m_bookingNo, m_clientNo, AIncludeScheme))
        TQuorvelMessage::MessageDlg(QStringLiteral("The inusrance answers have been populated from previous answers. ")
                                        + QStringLiteral("\r\n") + QStringLiteral("Check that they are still valid"),
                                    mtInformation, {mbOK});
    if (!m_person)
        return;
    for (int question = 1; question <= 6; ++question) {
        // An answer the booking already has, or took from an earlier one, wins over the person's
        // column.
        if (!LocateStandard(question) || Answers()->GetAnswer() != iqatUnknown)
            continue;
        const QString column = PersonColumn(question);
        // A missing column ends the load with an exception; questions handled before it have
        // already been posted.
        TField* field = m_person->FindField(column);
        if (!field)
            throw EInsuranceQuestions(QStringLiteral("Field '%1' not found").arg(column));
        Answers()->SetAnswer(AnswerFromText(field->AsString()));
        Answers()->Post();
    }
}

bool TInsuranceQuestionsUIManager::LocateStandard(int AQuestionNo)
{
    TDataSet* answers = Answers()->GetDataset();
    // An inactive dataset counts as not found, so callers need no check of their own.
    return answers->Active()
           && answers->Locate(QStringLiteral("QUESTION_PKEY"), StandardQuestionKey(AQuestionNo), loCaseInsensitive);
}

TInsuranceQuestionAnswerType TInsuranceQuestionsUIManager::StandardAnswer(int AQuestionNo)
{
    const auto restore = Unfiltered(Answers()->GetDataset());
    // The result is computed before the guard is destroyed, so the row is read while the filter is
    // still off.
    return LocateStandard(AQuestionNo) ? Answers()->GetAnswer() : iqatUnknown;
}

void TInsuranceQuestionsUIManager::SetStandardAnswer(int AQuestionNo, TInsuranceQuestionAnswerType AAnswer)
{
    const auto restore = Unfiltered(Answers()->GetDataset());
    if (!LocateStandard(AQuestionNo))
        return;
    Answers()->SetAnswer(AAnswer);
    Answers()->Post();
}

QString TInsuranceQuestionsUIManager::QuestionTextOf(int AQuestionNo)
{
    const auto restore = Unfiltered(Answers()->GetDataset());
    return LocateStandard(AQuestionNo) ? Answers()->GetFieldAsString(QStringLiteral("QUESTION")) : QString();
}

QString TInsuranceQuestionsUIManager::AccidentsQuestionText()
{
    return QuestionTextOf(4);
}

QString TInsuranceQuestionsUIManager::ConvictionsQuestionText()
{
    return QuestionTextOf(2);
}

void TInsuranceQuestionsUIManager::SetAccidentClaimsFromList()
{
    TDataSet* list = Answers()->Accidents();
    // The list decides and replaces whatever answer question 4 had: one accident gives yes, an
    // empty or unopened list gives no.
    SetAccidentClaimsAnswer(list->Active() && !list->IsEmpty() ? iqatYes : iqatNo);
}

void TInsuranceQuestionsUIManager::SetPreviousConvictionsFromList()
{
    TDataSet* list = Answers()->Convictions();
    // Question 2 follows the conviction list by the same rule.
    SetPreviousConvictionsAnswer(list->Active() && !list->IsEmpty() ? iqatYes : iqatNo);
}

bool TInsuranceQuestionsUIManager::AllQuestionsAnswered()
{
    TDataSet* answers = Answers()->GetDataset();
    // With no open answer dataset there is nothing left to answer, so this counts as complete.
    if (!answers->Active())
        return true;
    // Hidden rows count too, and the guard restores the filter on the early return as well as at
    // the end.
    const auto restore = Unfiltered(answers);
    for (answers->First(); !answers->Eof(); answers->Next())
        if (Answers()->GetAnswer() == iqatUnknown)
            return false;
    return true;
}

bool TInsuranceQuestionsUIManager::ShowQuestions(const QString& AName)
{
    TfrmInsuranceQuestions form(this, AName);
    return form.ShowModal() == mrOk;
}

void TInsuranceQuestionsUIManager::SaveInsuranceAnswers(TResolveArray& AResolveArray)
{
    if (m_person) {
        const auto restore = Unfiltered(Answers()->GetDataset());
        // Questions without a row leave their column as it was, while an unknown answer is written
        // as empty text.
        for (int question = 1; question <= 6; ++question)
            if (LocateStandard(question))
                TQuorvelDataLayer::SetFieldValue(m_person, PersonColumn(question), AnswerToText(Answers()->GetAnswer()),
                                                 true);
        // An empty id means none was set here, and the row keeps the value it has.
        if (!m_medicalConditionId.isEmpty())
            TQuorvelDataLayer::SetFieldValue(m_person, QStringLiteral("MedicalConditionID"), m_medicalConditionId,
                                             true);
    }
    Answers()->AddToResolveArray(AResolveArray);
}

TInsuranceQuestionAnswerType TInsuranceQuestionsUIManager::AnswerFromText(const QString& AText)
{
    // The comparison is exact: a small "y" or a blank column gives unknown. AnswerToText reverses
    // it, so yes becomes "Y" and reads back as yes.
    return AText == QLatin1String("Y") ? iqatYes : AText == QLatin1String("N") ? iqatNo : iqatUnknown;
}

QString TInsuranceQuestionsUIManager::AnswerToText(TInsuranceQuestionAnswerType AAnswer)
{
    return AAnswer == iqatYes ? QStringLiteral("Y") : AAnswer == iqatNo ? QStringLiteral("N") : QString();
}

QString TInsuranceQuestionsUIManager::ColumnName(const QString& APlainName) const
{
    // The plain name "Accidents/Claims" becomes "Client Accidents/Claims" for a booking client and
    // stays as it is for an additional driver.
    switch (m_entityType) {
    case ietBookingClient: return QStringLiteral("Client ") + APlainName;
    case ietAdditionalDriver: return APlainName;
    default: throw EInsuranceQuestions(QStringLiteral("Unknown Insurance Entity Type"));
    }
}

QString TInsuranceQuestionsUIManager::PersonColumn(int AQuestionNo) const
{
    // The number indexes the array directly, and its blank entry 0 lets question 1 sit at index 1.
    // Questions 5 and 6 have the same column name for both entity types, so they skip ColumnName
    // and its exception.
    const QString plain = QString::fromLatin1(PlainColumns[AQuestionNo]);
    return AQuestionNo <= 4 ? ColumnName(plain) : plain;
}
