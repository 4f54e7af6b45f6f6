/*
 * Edits the list of questions and which of them are linked to one group. Two queries hold the
 * questions and the group's links; m_assigned repeats the linked keys in memory and drives the
 * filter that hides linked questions from the available list, while m_lookup carries every
 * question regardless of links. LoadGroup has to run first, as it opens both queries and sets the
 * group key that new links receive. Adding and removing keep the link query, m_assigned and the
 * filter in step, and SaveChanges sends the changed queries together.
 */
#include "udmGroupQuestions.h"

#include "ufrmGroupQuestions.h"

#include "ClientCommon/uGlobalCC.h"
#include "Common/uMemTableDefinition.h"
#include "Common/uQuorvelDataLayer.h"
#include "memtable/DataSet.h"
#include "memtable/Field.h"
#include "memtable/FieldAccess.h"
#include "memtable/kbmMemTable.h"
#include "middleware/mwClientQuery.h"
#include "ui/Dialogs.h"

namespace {

// The same column name is used in the questions, the links and the lookup table.
const QString QuestionKey = QStringLiteral("GROUP_QUESTIONS_PKEY");

// Completes a row still being typed; a closed or merely browsing dataset is left alone.
void PostIfEditing(TDataSet* ADataSet)
{
    if (ADataSet->Active() && (ADataSet->State() == dsEdit || ADataSet->State() == dsInsert))
        ADataSet->Post();
}

} // namespace

TdmGroupQuestions::TdmGroupQuestions(TComponent* AOwner, TMWPooledSimpleClient* AClient)
    : TdmBaseDataClass(AOwner, AClient), m_lookup(MemTableManager()->NewMemTable(false))
{
    m_questions = QuorvelDataLayer()->CreateQuery(this, QString());
    m_questions->setObjectName(QStringLiteral("qQuestions"));
    m_questions->SetSQL(QStringLiteral("select * from GROUP_QUESTIONS"));
    m_questions->SetTableName(QStringLiteral("GROUP_QUESTIONS"));
    m_questions->SetKeyFields(QuestionKey);
    m_questionsLink = QuorvelDataLayer()->CreateQuery(this, QString());
    m_questionsLink->setObjectName(QStringLiteral("qQuestionsLink"));
    m_questionsLink->SetSQL(
        QStringLiteral("select * from GROUP_QUESTIONS_LINK WHERE GROUP_QUESTIONS_LINK.GROUP_PKEY = :iGroup"));
    m_questionsLink->SetTableName(QStringLiteral("GROUP_QUESTIONS_LINK"));
    m_questionsLink->SetKeyFields(QStringLiteral("GROUP_QUESTIONS_LINK_PKEY"));
    // The module can be built without a client, and then nothing is bound here.
    if (kbmmwPlClient())
        BindToConnection();
    MemTableManager()->AddFieldDef(m_lookup.get(), QuestionKey, 10, ftString);
    MemTableManager()->AddFieldDef(m_lookup.get(), QStringLiteral("QUESTION"), 300, ftString);
    m_lookup->Open();
    // Linked questions leave the available list.
    m_questions->SetOnFilterRecord([this](TDataSet* ADataSet, bool& AAccept) {
        // Tested against the list as it stands when the filter runs, so a change to m_assigned
        // shows only after the filter is applied again.
        AAccept = !AssignedList().contains(FieldText(ADataSet, QuestionKey));
    });
    // Without this the lookup would keep the old wording of an edited question.
    m_questions->AfterPost = [this](TDataSet*) { RefreshLookup(); };
}

TdmGroupQuestions::~TdmGroupQuestions()
{
    // Closed while the members still exist, because the filter handler of m_questions reads
    // m_assigned.
    m_questionsLink->Close();
    m_questions->Close();
}

const QStringList& TdmGroupQuestions::AssignedList()
{
    // Created on first use, which is why methods that change m_assigned call this beforehand.
    if (!m_assigned)
        m_assigned = std::make_unique<QStringList>();
    return *m_assigned;
}

void TdmGroupQuestions::RefreshLookup()
{
    m_questions->DisableControls();
    // With the filter on, linked questions would be skipped and missing from the lookup.
    m_questions->SetFiltered(false);
    m_lookup->EmptyTable();
    // Remembered because the loop below leaves the cursor at the end.
    const QString current = m_questions->Active() ? FieldText(m_questions, QuestionKey) : QString();
    if (m_questions->Active()) {
        for (m_questions->First(); !m_questions->Eof(); m_questions->Next()) {
            m_lookup->Append();
            m_lookup->FieldByName(QuestionKey)->SetAsString(FieldText(m_questions, QuestionKey));
            m_lookup->FieldByName(QStringLiteral("QUESTION"))->SetAsString(FieldText(m_questions, QStringLiteral("QUESTION")));
            m_lookup->Post();
        }
    }
    m_questions->SetFiltered(true);
    // A question that was just linked is now hidden by the filter, so the search may find nothing;
    // its result is not needed.
    if (m_questions->Active() && !current.isEmpty())
        m_questions->Locate(QuestionKey, current);
    m_questions->EnableControls();
}

// Switching the filter off and on sends the rows through the handler again. The lookup needs no
// rebuild, since it does not depend on links.
void TdmGroupQuestions::ReapplyFilter()
{
    m_questions->DisableControls();
    m_questions->SetFiltered(false);
    m_questions->SetFiltered(true);
    m_questions->EnableControls();
}

void TdmGroupQuestions::LoadGroup(const QString& AGroupKey)
{
    m_groupKey = AGroupKey;
    AssignedList();
    // Emptied before the questions open, so keys from a previously loaded group cannot hide any of
    // them.
    m_assigned->clear();
    m_questions->Close();
    QuorvelDataLayer()->OpenQuery(m_questions, {}, true, 0);
    RefreshLookup();
    m_questionsLink->Close();
    QuorvelDataLayer()->OpenQuery(m_questionsLink, {AGroupKey}, true, 0);
    for (m_questionsLink->First(); !m_questionsLink->Eof(); m_questionsLink->Next())
        m_assigned->append(FieldText(m_questionsLink, QuestionKey));
    m_questionsLink->First();
    // Only now does m_assigned hold this group's links: with five questions and two linked, the
    // lookup has five rows and the available list three.
    RefreshLookup();
}

void TdmGroupQuestions::EditGroupQuestions(const QString& AGroupKey)
{
    LoadGroup(AGroupKey);
    TfrmGroupQuestions window(this);
    DialogPresenter().ShowModalForm(window);
}

void TdmGroupQuestions::NewQuestion()
{
    PostIfEditing(m_questions);
    // The row stays unposted for the user to fill in; the next new question, link or save posts
    // it.
    m_questions->Append();
    m_questions->FieldByName(QuestionKey)->SetAsString(GetNextID());
}

void TdmGroupQuestions::AddQuestionToGroup()
{
    // A question still being typed must be a finished row before a link can refer to it.
    PostIfEditing(m_questions);
    if (!m_questions->Active() || m_questions->IsEmpty())
        return;
    const QString question = FieldText(m_questions, QuestionKey);
    m_questionsLink->Append();
    m_questionsLink->FieldByName(QStringLiteral("GROUP_QUESTIONS_LINK_PKEY"))->SetAsString(GetNextID());
    m_questionsLink->FieldByName(QuestionKey)->SetAsString(question);
    m_questionsLink->FieldByName(QStringLiteral("GROUP_PKEY"))->SetAsString(m_groupKey);
    m_questionsLink->Post();
    AssignedList();
    // No test for a duplicate link is made here; hiding the question from the available list is
    // what keeps it from being picked again.
    m_assigned->append(question);
    RefreshLookup();
}

void TdmGroupQuestions::RemoveQuestionFromGroup()
{
    if (!m_questionsLink->Active() || m_questionsLink->IsEmpty())
        return;
    // Read before the delete, after which the cursor no longer stands on this link.
    const QString question = FieldText(m_questionsLink, QuestionKey);
    m_questionsLink->Delete();
    AssignedList();
    m_assigned->removeAll(question);
    ReapplyFilter();
}

void TdmGroupQuestions::SaveChanges()
{
    // Posting comes before the test for changes, so that a row still being edited is counted.
    PostIfEditing(m_questions);
    PostIfEditing(m_questionsLink);
    // Only lists with changes go: a save of nothing is no transaction.
    TResolveArray changed;
    // Questions stand ahead of links in the array, so a new question precedes the link that names
    // it.
    for (TMWClientQuery* list : {m_questions, m_questionsLink})
        if (list->HasChanges())
            changed.append(list);
    if (!changed.isEmpty())
        QuorvelDataLayer()->ResolveDatasetArray(changed);
    // The next check-out asks what was saved here.
    if (TGlobalCC* cache = GlobalCC(); cache && cache->qGroupQuestions) {
        // Closing and opening makes the cached query read again; this happens even when nothing
        // had changed.
        cache->qGroupQuestions->Close();
        cache->qGroupQuestions->Open();
    }
}

void TGroupQuestionsEditor::ShowGroupQuestions(const QString& AGroup)
{
    // Lives only for this call. Its destructor just closes the queries, so edits that did not go
    // through SaveChanges are lost.
    TdmGroupQuestions module;
    module.EditGroupQuestions(AGroup);
}
