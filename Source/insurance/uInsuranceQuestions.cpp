/*
 * Loads the insurance question catalogue and keeps the answers given for a booking or for one
 * driver. Loading answers opens the stored rows, compares them with the active catalogue questions
 * of the wanted types, appends a row for each question that lacks one, and resolves the new rows
 * to the server. For a driver, a new row may start with an earlier answer, and the accident and
 * conviction lists are opened as well. Later edits to the driver's data are gathered from all
 * three datasets into one resolve array. Load failures are rethrown as EInsuranceQuestions.
 */
#include "uInsuranceQuestions.h"

#include "Common/qmUtils.h"
#include "Common/uQuorvelApplication.h"
#include "Common/uQuorvelConfigManager.h"
#include "Common/uQuorvelDataProvider.h"
#include "Common/uVISSettingsConfigGroup.h"
#include "memtable/DataSet.h"
#include "memtable/Field.h"
#include "middleware/mwClientQuery.h"
#include "vcl/DateTime.h"

#include <QScopeGuard>
#include <QStringList>

namespace {

const QString AnswerLoadError = QStringLiteral("Unable to load Insurance Question Answer %1");

TMWClientQuery* AsQuery(TDataSet* ADataSet)
{
    // A dataset of another kind, or a null one, fails here with a clear message instead of being
    // used as a query later.
    auto* query = qobject_cast<TMWClientQuery*>(ADataSet);
    if (!query)
        throw EInsuranceQuestions(QStringLiteral("The insurance questions need a query of the data layer"));
    return query;
}

void PostIfEditing(TDataSet* ADataSet)
{
    // Does nothing for a null or closed dataset or one that is only browsing, so callers need not
    // check first.
    if (ADataSet && ADataSet->Active() && (ADataSet->State() == dsEdit || ADataSet->State() == dsInsert))
        ADataSet->Post();
}

// Opens the named query with the type condition added to its own WHERE clause.
TMWClientQuery* OpenWithTypes(TQuorvelBusinessObject* AObject, const QString& AQueryName,
                              const QList<TInsuranceQuestionType>& ATypes, const QVariantList& AParams)
{
    TMWClientQuery* query = AsQuery(AObject->GetDataProvider()->SelectDataset(AQueryName, QString(), false));
    // The order matters: the query is closed, prepared with the type condition, and only then
    // opened with its parameters.
    query->Close();
    QuorvelDataLayer()->PrepareQuery(query, AQueryName, TInsuranceQuestion::TypeCondition(ATypes));
    AObject->GetDataProvider()->OpenWithParams(query, AParams);
    return query;
}

} // namespace

QString StandardQuestionKey(int AQuestionNo)
{
    return QStringLiteral("00000000-0000-0000-0000-00000000000") + QString::number(AQuestionNo);
}

// --- the catalogue

QString TInsuranceQuestion::TypeCondition(const QList<TInsuranceQuestionType>& ATypes)
{
    QStringList values;
    // Types numbered 1 and 3 would give "QUESTION_TYPE in (1,3)". Only enum numbers enter the
    // text, so no quoting is needed.
    for (TInsuranceQuestionType type : ATypes)
        values.append(QString::number(int(type)));
    // No type asks no question, rather than every question.
    return QStringLiteral("QUESTION_TYPE in (") + (values.isEmpty() ? QStringLiteral("-1") : values.join(u',')) + u')';
}

void TInsuranceQuestion::LoadAll()
{
    try {
        TDataSet* ds = GetDataProvider()->SelectDataset(QStringLiteral("TInsuranceQuestion.LoadAll"), QString(), false);
        ds->Close();
        GetDataProvider()->OpenWithParams(ds, {});
    } catch (const std::exception& e) {
        throw EInsuranceQuestions(QStringLiteral("Unable to load Insurance Questions %1").arg(ExceptionMessage(e)));
    }
}

void TInsuranceQuestion::LoadAllActive(const QList<TInsuranceQuestionType>& ATypes)
{
    try {
        OpenWithTypes(this, QStringLiteral("TInsuranceQuestions.LoadAllActive"), ATypes, {});
    } catch (const std::exception& e) {
        throw EInsuranceQuestions(QStringLiteral("Unable to load Insurance Questions %1").arg(ExceptionMessage(e)));
    }
}

void TInsuranceQuestion::NewQuestion()
{
    // The new row is left unposted with its defaults, a user question that is active and expects
    // yes; Save posts it.
    Append();
    QString key;
    GeneratePkey(key);
    SetFieldValue(QStringLiteral("INSURANCE_QUESTIONS_PKEY"), key);
    SetFieldValue(QStringLiteral("QUESTION_TYPE"), int(iqtUser));
    SetFieldValue(QStringLiteral("QUESTION_SUCCESS_ANSWER"), int(iqatYes));
    SetFieldValue(QStringLiteral("QUESTION_IS_ACTIVE"), -1);
}

bool TInsuranceQuestion::IsActive()
{
    // Only -1 means active; 0 or any other number reads as inactive.
    return GetFieldAsInteger(QStringLiteral("QUESTION_IS_ACTIVE")) == -1;
}

void TInsuranceQuestion::SetActive(bool AActive)
{
    SetFieldValue(QStringLiteral("QUESTION_IS_ACTIVE"), AActive ? -1 : 0);
}

bool TInsuranceQuestion::IsUserQuestion()
{
    return GetFieldAsInteger(QStringLiteral("QUESTION_TYPE")) == iqtUser;
}

void TInsuranceQuestion::Save()
{
    TDataSet* ds = GetDataset();
    PostIfEditing(ds);
    QuorvelDataLayer()->ResolveDatasets({ds});
}

// --- the answers of a booking

void TBookingInsuranceQuestionAnswers::KeepQuestionTextLocal()
{
    // These two columns are copied from the catalogue for display, so clearing their flags keeps
    // them out of the updates sent for an answer row. It has to happen before the rows are
    // resolved. A query without either column is accepted.
    for (const char* name : {"QUESTION", "QUESTION_TYPE"})
        if (TField* field = GetDataset()->FindField(QString::fromLatin1(name)))
            field->SetProviderFlags({});
}

void TBookingInsuranceQuestionAnswers::LoadAllForBooking(const QString& ABookingNo)
{
    try {
        TDataSet* ds = GetDataProvider()->SelectDataset(QStringLiteral("TInsuranceQuestionAnswers.LoadAllForBooking"),
                                                        QString(), false);
        ds->Close();
        GetDataProvider()->OpenWithParams(ds, {ABookingNo});
        KeepQuestionTextLocal();
        // With an empty client number no client is written and no earlier answer is looked up, so
        // the result would be false and is not used.
        AddMissingAnswers({iqtVISBooking}, ABookingNo, QString());
        // The new unanswered rows are on the server before anyone answers them.
        QuorvelDataLayer()->ResolveDatasets({ds});
    } catch (const std::exception& e) {
        throw EInsuranceQuestions(AnswerLoadError.arg(ExceptionMessage(e)));
    }
}

bool TBookingInsuranceQuestionAnswers::AddMissingAnswers(const QList<TInsuranceQuestionType>& ATypes,
                                                         const QString& ABookingNo, const QString& AClientNo)
{
    // Gives every active question of ATypes a row in the open answers dataset. Existing rows are
    // left as they are, even when unanswered. Returns true when at least one new row took a yes or
    // no from an earlier answer.
    TInsuranceQuestion questions;
    questions.LoadAllActive(ATypes);
    TDataSet* catalogue = questions.GetDataset();
    TDataSet* answers = GetDataset();
    bool fromPrevious = false;
    for (catalogue->First(); !catalogue->Eof(); catalogue->Next()) {
        const QString key = catalogue->FieldByName(QStringLiteral("INSURANCE_QUESTIONS_PKEY"))->AsString();
        // Keys are compared without regard to case, so the same GUID in other letter case does not
        // lead to a second row. With questions A, B and C and a stored answer for A, only B and C
        // are appended.
        if (answers->Locate(QStringLiteral("QUESTION_PKEY"), key, loCaseInsensitive))
            continue;
        QString answerKey;
        GeneratePkey(answerKey);
        answers->Append();
        answers->FieldByName(QStringLiteral("INSURANCE_QUESTION_ANSWER_PKEY"))->SetAsString(answerKey);
        answers->FieldByName(QStringLiteral("QUESTION_PKEY"))->SetAsString(key);
        answers->FieldByName(QStringLiteral("BOOKING_NO"))->SetAsString(ABookingNo);
        answers->FieldByName(QStringLiteral("ANSWER"))->SetAsInteger(iqatUnknown);
        if (TField* at = answers->FindField(QStringLiteral("UPDATEDAT")))
            at->SetAsDateTime(Now());
        if (TField* text = answers->FindField(QStringLiteral("QUESTION")))
            text->SetAsString(catalogue->FieldByName(QStringLiteral("QUESTION"))->AsString());
        if (TField* type = answers->FindField(QStringLiteral("QUESTION_TYPE")))
            type->SetAsInteger(catalogue->FieldByName(QStringLiteral("QUESTION_TYPE"))->AsInteger());
        if (!AClientNo.isEmpty()) {
            answers->FieldByName(QStringLiteral("CLIENT_NO"))->SetAsString(AClientNo);
            // An earlier answer that is missing or not a plain yes or no leaves the new row at
            // unknown.
            const TInsuranceQuestionAnswerType previous = GetPreviousAnswer(key);
            if (previous != iqatUnknown) {
                answers->FieldByName(QStringLiteral("ANSWER"))->SetAsInteger(previous);
                fromPrevious = true;
            }
        }
        answers->Post();
    }
    return fromPrevious;
}

TInsuranceQuestionAnswerType TBookingInsuranceQuestionAnswers::GetAnswer()
{
    const int answer = GetFieldAsInteger(QStringLiteral("ANSWER"));
    // Any stored number other than yes or no is reported as unknown, so callers only meet the
    // three enum values.
    return answer == iqatYes || answer == iqatNo ? TInsuranceQuestionAnswerType(answer) : iqatUnknown;
}

void TBookingInsuranceQuestionAnswers::SetAnswer(TInsuranceQuestionAnswerType AAnswer)
{
    SetFieldValue(QStringLiteral("ANSWER"), int(AAnswer));
}

TInsuranceQuestionAnswerType TBookingInsuranceQuestionAnswers::GetPreviousAnswer(const QString& AQuestionKey)
{
    TDataSet* previous = GetPreviousAnswers();
    // No earlier answers, whether switched off, not open or empty, is not an error and simply
    // reads as unknown.
    if (!previous || !previous->Active() || previous->IsEmpty())
        return iqatUnknown;
    if (!previous->Locate(QStringLiteral("QUESTION_PKEY"), AQuestionKey, loCaseInsensitive))
        return iqatUnknown;
    const int answer = previous->FieldByName(QStringLiteral("ANSWER"))->AsInteger();
    return answer == iqatYes || answer == iqatNo ? TInsuranceQuestionAnswerType(answer) : iqatUnknown;
}

// --- one driver's answers

TDriverInsuranceQuestionAnswers::~TDriverInsuranceQuestionAnswers()
{
    // This query is created without an owner, unlike the accident and conviction lists, so it must
    // be deleted here.
    delete m_previous;
}

bool TDriverInsuranceQuestionAnswers::LoadForClient(const QString& ABookingNo, const QString& AClientNo,
                                                    bool AIncludeScheme)
{
    try {
        // Set before anything else because the earlier-answer lookup and the new accident and
        // conviction rows read it.
        m_clientNo = AClientNo;
        GetDataset()->Close();
        // The same list filters the stored answers and the catalogue. If the two differed, answers
        // left out of the query would look missing and be appended again.
        const QList<TInsuranceQuestionType> types =
            AIncludeScheme ? QList<TInsuranceQuestionType>{iqtQuorvel, iqtVISDriver, iqtUser}
                           : QList<TInsuranceQuestionType>{iqtQuorvel, iqtUser};
        TMWClientQuery* answers = OpenWithTypes(this, QStringLiteral("TInsuranceQuestionAnswers.LoadAllForClient"),
                                                types, {ABookingNo, AClientNo});
        KeepQuestionTextLocal();
        const bool fromPrevious = AddMissingAnswers(types, ABookingNo, AClientNo);
        QuorvelDataLayer()->ResolveDatasets({answers});
        // The answers have been resolved by now, so a failure in opening either list still raises
        // the error but does not undo them.
        OpenAccidents(AClientNo);
        OpenConvictions(AClientNo);
        return fromPrevious;
    } catch (const std::exception& e) {
        throw EInsuranceQuestions(AnswerLoadError.arg(ExceptionMessage(e)));
    }
}

TDataSet* TDriverInsuranceQuestionAnswers::GetPreviousAnswers()
{
    // A setting of zero or less turns the reuse of earlier answers off. Otherwise the query
    // receives the client and today's date less that many days: with 30 days and day number 45000
    // it gets 44970.
    const int days =
        QuorvelConfigManager()->VISSettingsConfigGroup()->GetVISPopulateAnswersFromPreviousAnswersDaysAllowed();
    if (days <= 0)
        return nullptr;
    if (!m_previous) {
        m_previous = QuorvelDataLayer()->CreateQuery(
            nullptr, QStringLiteral("TDriverInsuranceQuestionAnswers.GetPreviousAnswers"));
        QuorvelDataLayer()->OpenQuery(m_previous, {m_clientNo, QVariant::fromValue(TDateTime(Date().Value() - days))},
                                      true, 0);
    }
    return m_previous;
}

TMWClientQuery* TDriverInsuranceQuestionAnswers::List(TMWClientQuery*& AList, const char* AQueryName)
{
    // Creates the query on first use and stores it through the reference. This object owns it, and
    // it is still closed when returned.
    if (!AList)
        AList = QuorvelDataLayer()->CreateQuery(this, QString::fromLatin1(AQueryName));
    return AList;
}

TMWClientQuery* TDriverInsuranceQuestionAnswers::Accidents()
{
    return List(m_accidents, "TInsuranceQuestionAnswers.LoadAccidents");
}

TMWClientQuery* TDriverInsuranceQuestionAnswers::Convictions()
{
    return List(m_convictions, "TInsuranceQuestionAnswers.LoadAllConvictions");
}

void TDriverInsuranceQuestionAnswers::OpenAccidents(const QString& AClientNo)
{
    Accidents()->Close();
    QuorvelDataLayer()->OpenQuery(Accidents(), {AClientNo}, true, 0);
}

void TDriverInsuranceQuestionAnswers::OpenConvictions(const QString& AClientNo)
{
    Convictions()->Close();
    QuorvelDataLayer()->OpenQuery(Convictions(), {AClientNo}, true, 0);
}

void TDriverInsuranceQuestionAnswers::AddAccident()
{
    // Posts a row still being edited before starting the next one. The new row takes the client
    // from LoadForClient, which must have run, and stays unposted until another row is added or
    // AddToResolveArray posts it.
    PostIfEditing(Accidents());
    Accidents()->Append();
    Accidents()
        ->FieldByName(QStringLiteral("Accident Claim No"))
        ->SetAsString(QuorvelApplication()->GetNextID(QStringLiteral("#")));
    Accidents()->FieldByName(QStringLiteral("Client No"))->SetAsString(m_clientNo);
}

void TDriverInsuranceQuestionAnswers::AddConviction()
{
    // Works as AddAccident does, on the conviction list and with its own number column.
    PostIfEditing(Convictions());
    Convictions()->Append();
    Convictions()
        ->FieldByName(QStringLiteral("Conviction No"))
        ->SetAsString(QuorvelApplication()->GetNextID(QStringLiteral("#")));
    Convictions()->FieldByName(QStringLiteral("Client No"))->SetAsString(m_clientNo);
}

void TDriverInsuranceQuestionAnswers::AddToResolveArray(TResolveArray& AResolveArray)
{
    // Only gathers the changes; storing them is left to the caller that resolves the array. Asking
    // for a list creates it if need be, so one that was not opened arrives here closed and is
    // skipped.
    for (TDataSet* ds : {GetDataset(), static_cast<TDataSet*>(Convictions()), static_cast<TDataSet*>(Accidents())}) {
        PostIfEditing(ds);
        if (ds->Active())
            QuorvelDataLayer()->AddChangedToResolveArray(ds, AResolveArray, false);
    }
}
