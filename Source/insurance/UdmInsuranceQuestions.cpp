/*
 * Holds the data behind the insurance questions: two editable lists filtered by client, a list of
 * medical conditions to pick from, and access to the answer columns of a row owned by someone
 * else. SetClientNo opens the two lists, inserts and deletes then change them locally, and
 * SaveAnswers sends the collected changes together. The answer row follows a different path: its
 * fields are filled in here, but posting it is left to its owner. Both LoadAnswers and SaveAnswers
 * find their columns through AnswerColumn, so reading and writing agree on the names.
 */
#include "UdmInsuranceQuestions.h"

#include "uInsuranceAnswers.h"

#include "Common/uQuorvelDataLayer.h"
#include "memtable/DataSet.h"
#include "memtable/Field.h"
#include "middleware/mwClientQuery.h"

namespace {

const QString AccidentsSql = QStringLiteral(
    "select \"Accident Claim No\", UPDATEDAT, UPDATEDSITEID, \"Client No\", \"Date\", \"Amount Own Damage\", \"Third "
    "Party Damage\", "
    "\"Outstanding Claim\" from \"Accident Claim\" where \"Client No\" = :iClientNo");
const QString ConvictionsSql =
    QStringLiteral("select * from \"Client Conviction Code\" where \"Client No\" = :iClientNo");
const QString MedicalSql = QStringLiteral("select MEDICAL.CONDITION, MEDICAL.ID from MEDICAL");

// Completes a row still being entered so that it counts among the dataset's changes; a closed or
// merely browsed dataset is left alone.
void PostIfEditing(TDataSet* ADataSet)
{
    if (ADataSet->Active() && (ADataSet->State() == dsEdit || ADataSet->State() == dsInsert))
        ADataSet->Post();
}

} // namespace

TdmInsuranceQuestions::TdmInsuranceQuestions(TComponent* AOwner, TMWPooledSimpleClient* AClient)
    : TdmBaseDataClass(AOwner, AClient)
{
    m_accidents = NewQuery(QStringLiteral("qAccidents"), AccidentsSql, QStringLiteral("Accident Claim"),
                           QStringLiteral("Accident Claim No"));
    m_convictions = NewQuery(QStringLiteral("qConvictions"), ConvictionsSql, QStringLiteral("Client Conviction Code"),
                             QStringLiteral("Conviction No"));
    // Table and key stay empty because SaveAnswers never sends this list for storing.
    m_medical = NewQuery(QStringLiteral("qMedical"), MedicalSql, QString(), QString());
    if (kbmmwPlClient())
        BindToConnection();
    // The handler reads m_clientNo when a row is inserted, not when it is installed, so new rows
    // belong to the client last given to SetClientNo. The key is assigned here as well, before the
    // user fills in the other fields.
    m_accidents->AfterInsert = [this](TDataSet* ADataSet) {
        ADataSet->FieldByName(QStringLiteral("Accident Claim No"))->SetAsString(GetNextID());
        ADataSet->FieldByName(QStringLiteral("Client No"))->SetAsString(m_clientNo);
    };
    m_convictions->AfterInsert = [this](TDataSet* ADataSet) {
        ADataSet->FieldByName(QStringLiteral("Conviction No"))->SetAsString(GetNextID());
        ADataSet->FieldByName(QStringLiteral("Client No"))->SetAsString(m_clientNo);
    };
}

TdmInsuranceQuestions::~TdmInsuranceQuestions()
{
    m_accidents->Close();
    m_convictions->Close();
}

TMWClientQuery* TdmInsuranceQuestions::NewQuery(const QString& AName, const QString& ASql, const QString& ATable,
                                                const QString& AKey)
{
    TMWClientQuery* query = QuorvelDataLayer()->CreateQuery(this, QString());
    query->setObjectName(AName);
    query->SetSQL(ASql);
    query->SetTableName(ATable);
    query->SetKeyFields(AKey);
    return query;
}

void TdmInsuranceQuestions::SetClientNo(const QString& AClientNo)
{
    m_clientNo = AClientNo;
    for (TMWClientQuery* list : {m_accidents, m_convictions}) {
        // The client number becomes the iClientNo parameter of both selects. Call SaveAnswers
        // first if edits to the previous client's lists must be kept, since nothing here sends
        // them.
        list->Close();
        QuorvelDataLayer()->OpenQuery(list, {AClientNo}, true, 0);
    }
}

QString TdmInsuranceQuestions::AnswerColumn(int AQuestion) const
{
    const QString name = TInsuranceAnswers::ColumnName(AQuestion);
    const bool booking = m_answerDataSet && m_answerDataSet->objectName() == QLatin1String("qryBooking");
    return booking && AQuestion < TInsuranceAnswers::Question5 ? QStringLiteral("Client ") + name : name;
}

QString TdmInsuranceQuestions::LoadAnswers()
{
    if (!m_answerDataSet || !m_answerDataSet->Active())
        return QString();
    QString text;
    for (int i = 0; i < TInsuranceAnswers::QuestionCount; ++i) {
        TField* field = m_answerDataSet->FindField(AnswerColumn(i));
        const QString value = field ? field->AsString() : QString();
        // Exactly one character per question keeps position equal to question number: values "Y",
        // empty and "No" become "Y N". A column missing from the row also counts as blank.
        text += value.isEmpty() ? QStringLiteral(" ") : value.left(1);
    }
    return text;
}

void TdmInsuranceQuestions::SaveAnswers(const TInsuranceAnswers& AAnswers)
{
    if (m_answerDataSet && m_answerDataSet->Active()) {
        EditDataset(m_answerDataSet);
        for (int i = 0; i < TInsuranceAnswers::QuestionCount; ++i)
            if (TField* field = m_answerDataSet->FindField(AnswerColumn(i)))
                field->SetAsString(AAnswers.Answer(i));
        if (TField* medical = m_answerDataSet->FindField(QStringLiteral("MedicalConditionID"))) {
            // No chosen condition is stored as null, not as an empty text.
            if (AAnswers.MedicalConditionID.isEmpty())
                medical->Clear();
            else
                medical->SetAsString(AAnswers.MedicalConditionID);
        }
    }
    TResolveArray resolve;
    QList<TMWClientQuery*> sent;
    // A row still in edit is posted first, or its values would be missing from the changes. Only
    // open lists with changes are gathered, and sent remembers them for the step after storing.
    for (TMWClientQuery* list : {m_convictions, m_accidents}) {
        PostIfEditing(list);
        if (list->Active() && list->HasChanges()) {
            QuorvelDataLayer()->AddChangedToResolveArray(list, resolve, false);
            sent.append(list);
        }
    }
    if (resolve.isEmpty())
        return;
    QuorvelDataLayer()->ResolveDatasetArray(resolve);
    // Runs only once the resolve has returned. If that throws, the lists keep their pending
    // changes and a later save can send them again.
    for (TMWClientQuery* list : sent)
        list->CheckPoint();
}

void TdmInsuranceQuestions::AddAccident()
{
    PostIfEditing(m_accidents);
    m_accidents->Append();
}

void TdmInsuranceQuestions::DeleteAccident()
{
    // Removes the current row from the local list only; the deletion reaches the server with the
    // next SaveAnswers.
    if (m_accidents->Active() && !m_accidents->IsEmpty())
        m_accidents->Delete();
}

void TdmInsuranceQuestions::AddConviction()
{
    PostIfEditing(m_convictions);
    m_convictions->Append();
}

void TdmInsuranceQuestions::DeleteConviction()
{
    if (m_convictions->Active() && !m_convictions->IsEmpty())
        m_convictions->Delete();
}

void TdmInsuranceQuestions::OpenMedicalConditions()
{
    // An open list is reused, so repeated calls cost no further query until
    // CloseMedicalConditions.
    if (!m_medical->Active())
        QuorvelDataLayer()->OpenQuery(m_medical, {}, true, 0);
}

void TdmInsuranceQuestions::CloseMedicalConditions()
{
    m_medical->Close();
}

QString TdmInsuranceQuestions::GetMedicalConditionID()
{
    // Takes the ID from the row the list currently stands on, so it must be read before
    // CloseMedicalConditions; a closed or empty list gives an empty string.
    return m_medical->Active() && !m_medical->IsEmpty() ? m_medical->FieldByName(QStringLiteral("ID"))->AsString()
                                                        : QString();
}
