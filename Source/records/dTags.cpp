/*
 * Loads the tag answers of an entity, decides whether they let it pass a usage stage, and
 * maintains the questions themselves. The static checks build a short-lived module and run
 * PromptTags, which loads the rows, tests them strictly and opens the answer window only if
 * needed. The window comes back through AcceptAnswers, which tests leniently and then saves, or
 * leaves the save to a batch. Edits stay in the client-side datasets until one of the resolve
 * calls sends them off. Many methods move the dataset cursors, so callers should not count on the
 * current row surviving a call.
 */
#include "Source/records/dTags.h"

#include "Source/clients/uClient.h"
#include "Source/records/ITagWindows.h"
#include "Source/uimanagers/uQuorvelUIManager.h"
#include "Common/uMemTableDefinition.h"
#include "Common/uQuorvelDataLayer.h"
#include "Common/uResolveBatch.h"
#include "memtable/FieldAccess.h"
#include "memtable/DataSet.h"
#include "memtable/Field.h"
#include "memtable/kbmMemTable.h"
#include "middleware/mwClientQuery.h"

#include <memory>

namespace {

// Indexed by the AStage of CheckClientTagsForStage, whose range check must change together with
// this list. The texts are compared with tag_usage_id in LoadTags.
const char* const Stages[] = {"CONFIRM", "CHECK_OUT", "NEW_CLIENT"};

bool Editing(TDataSet* ADataSet)
{
    return ADataSet->Active() && (ADataSet->State() == dsEdit || ADataSet->State() == dsInsert);
}

QString NewGuid()
{
    QString key;
    TQuorvelDataLayer::NewGuidKey(key);
    return key;
}

// "*" -> "%"; with a "%" a LIKE, otherwise an equality, on the quoted value.
QString PatternCondition(const QString& AColumn, const QString& AValue)
{
    QString value = AValue;
    // "Smi*" becomes "Smi%" and is compared with like, while "Smith" is compared with =. A "%"
    // typed by the user works as a wildcard too.
    value.replace(u'*', u'%');
    return AColumn + (value.contains(u'%') ? QStringLiteral(" like ") : QStringLiteral(" = "))
           + TQuorvelDataLayer::SQLQuotedValue(value);
}

} // namespace

TdmTags::TdmTags(TComponent* AOwner, TMWPooledSimpleClient* AClient) : TdmBaseDataClass(AOwner, AClient)
{
    setObjectName(QStringLiteral("dmTags"));
    m_tagSetup = NewQuery(QStringLiteral("qTagSetup"), QStringLiteral("select * from tag_setup"),
                          QStringLiteral("TAG_SETUP"), QStringLiteral("ID"));
    m_tagUsage = NewQuery(QStringLiteral("qTagUsage"), QStringLiteral("select * from tag_usage"),
                          QStringLiteral("TAG_USAGE"), QStringLiteral("ID"));
    // The key is the pair of both columns, so one question can be linked to several usages but
    // only once to each.
    m_tagSetupUsage = NewQuery(QStringLiteral("qTagSetupUsage"), QStringLiteral("select * from tag_setup_usage"),
                               QStringLiteral("TAG_SETUP_USAGE"), QStringLiteral("TAG_SETUP_ID;TAG_USAGE_ID"));
    m_tags = NewQuery(QStringLiteral("qTags"), QStringLiteral("select * from TAG where entity_id = :entityId"),
                      QStringLiteral("TAG"), QStringLiteral("ID"));
    // Has no text yet, because LoadTags picks one of two each time it loads.
    m_tagSetupForEntity =
        NewQuery(QStringLiteral("qTagSetupForEntity"), QString(), QStringLiteral("TAG_SETUP"), QStringLiteral("ID"));
    m_clientTags = NewQuery(QStringLiteral("qClientTags"), QString(), QString(), QString());
    // This query and the next serve as holders of the base texts: SearchClientTags reads their
    // SQL, extends it and opens qClientTags with the result.
    m_clientTagsWithBookings =
        NewQuery(QStringLiteral("qClientTagsWithBookings"), ClientTagsWithBookingsText(), QString(), QString());
    m_clientTagsWithoutBookings =
        NewQuery(QStringLiteral("qClientTagsWithoutBookings"), ClientTagsWithoutBookingsText(), QString(), QString());
    // Each row starts with the constant NO_CHANGE in tag_update_value, a column that the select
    // adds and the table does not supply.
    m_tagSetupBulkUpdate =
        NewQuery(QStringLiteral("qTagSetupBulkUpdate"),
                 QStringLiteral("select id, tag_name, description, 'NO_CHANGE' as tag_update_value from tag_setup"),
                 QStringLiteral("TAG_SETUP"), QStringLiteral("ID"));
    if (kbmmwPlClient())
        BindToConnection();

    TMemTableManager tables;
    auto memTable = [&](const char* AName) {
        TkbmMemTable* table = tables.NewMemTable(false);
        // The parent takes ownership, so the table is freed with the module.
        table->setParent(this);
        table->setObjectName(QString::fromLatin1(AName));
        tables.AddFieldDef(table, QStringLiteral("ID"), 38, ftString);
        tables.AddFieldDef(table, QStringLiteral("VALUE"), 250, ftString);
        table->Open();
        return table;
    };
    // ID holds the answer as stored in TAG_VALUE and VALUE the text to show. The first, blank row
    // stands for no answer.
    m_required = memTable("mtRequired");
    m_required->AppendRecord({QString(), QString()});
    m_required->AppendRecord({QStringLiteral("YES"), QStringLiteral("Yes")});
    m_required->AppendRecord({QStringLiteral("NO"), QStringLiteral("No")});
    m_required->AppendRecord({QStringLiteral("DONT_KNOW"), QStringLiteral("Don't Know")});
    m_required->First();
    m_tagsAvailable = memTable("mtTagsAvailable");
}

TdmTags::~TdmTags() = default;

TMWClientQuery* TdmTags::NewQuery(const QString& AName, const QString& ASql, const QString& ATable,
                                  const QString& AKeys)
{
    TMWClientQuery* query = QuorvelDataLayer()->CreateQuery(this, QString());
    query->setObjectName(AName);
    query->SetSQL(ASql);
    query->SetTableName(ATable);
    query->SetKeyFields(AKeys);
    return query;
}

void TdmTags::Reopen(TMWClientQuery* AQuery, const QVariantList& AParams)
{
    // Closed first, so that the new parameters and any new text are used for a fresh read.
    AQuery->Close();
    QuorvelDataLayer()->OpenQuery(AQuery, AParams, true, rlkTenThousand);
}

// Ends after the from clause on purpose: SearchClientTags appends the tag join, then the where
// clause. Anything added here must leave room for both.
QString TdmTags::ClientTagsWithoutBookingsText()
{
    return QStringLiteral(
        "select first :recordcount c.\"Client No\" as CLIENT_NO, c.\"Name2\" || ' ' || c.\"Name\" as CLIENT_NAME, "
        "tags_to_string(c.\"Client No\") as TAGS, null as BOOKING_NO, null as BOOKING_FROM_DT, null as BOOKING_TO_DT "
        "from \"Client\" c");
}

QString TdmTags::ClientTagsWithBookingsText()
{
    // The booking's planned check-out and check-in days stand for its period.
    return QStringLiteral(
        "select first :recordcount c.\"Client No\" as CLIENT_NO, c.\"Name2\" || ' ' || c.\"Name\" as CLIENT_NAME, "
        "tags_to_string(c.\"Client No\") as TAGS, max(b.\"Booking No\") as BOOKING_NO, max(b.\"Required CO Date\") as "
        "BOOKING_FROM_DT, "
        "max(b.\"Required CI Date\") as BOOKING_TO_DT from \"Client\" c inner join \"Booking\" b on b.\"Client No\" = "
        "c.\"Client No\" "
        "and b.\"Required CO Date\" > :iFromDate and b.\"Required CO Date\" < :iToDate");
}

bool TdmTags::CheckClientTagsForStage(const QString& AClientNo, const QString& AClientName, int AStage)
{
    // Keeps the index inside Stages, for example 3 is refused before the array is read.
    if (AStage < 0 || AStage > 2)
        return false;
    return PromptClientTags(AClientNo, AClientName, QString::fromLatin1(Stages[AStage]), false);
}

bool TdmTags::PromptClientTags(const QString& AClientNo, const QString& AClientName, const QString& AUsage, bool AForce)
{
    if (AClientNo.trimmed().isEmpty())
        return true; // no client named: nothing to answer
    std::unique_ptr<TClient> client(TClientManager::GetInstance()->LoadClient(AClientNo));
    if (!client)
        return false; // a number no client has cannot pass the stage
    // Clients of this type are never asked, even when AForce is set.
    if (client->GetFieldAsString(QStringLiteral("Client Type")) == QLatin1String("C"))
        return true;
    const QString name = AClientName.isEmpty() ? client->GetName2() + u' ' + client->GetName() : AClientName;
    // A module of its own starts with nothing loaded, so the answers are read afresh and no
    // caller's dataset is disturbed.
    TdmTags dm;
    return dm.PromptTags(AClientNo, QStringLiteral("CLIENT"), name, AUsage, AForce) == mrOk;
}

bool TdmTags::CheckNewClientTags(const QString& AClientNo, const QString& AClientName)
{
    TdmTags dm;
    return dm.PromptTags(AClientNo, QStringLiteral("CLIENT"), AClientName, QStringLiteral("NEW_CLIENT"), false) == mrOk;
}

bool TdmTags::CheckNewClientTags(const QString& AClientNo, const QString& AClientName,
                                 std::function<void(TResolveBatch&)>& AAnswers)
{
    // Cleared first, so a caller that passes in a used function does not run the answers of an
    // earlier client again.
    AAnswers = nullptr;
    // Shared and not on the stack, because the function handed out still needs the datasets after
    // this method has returned.
    auto dm = std::make_shared<TdmTags>();
    dm->m_deferSave = true;
    if (dm->PromptTags(AClientNo, QStringLiteral("CLIENT"), AClientName, QStringLiteral("NEW_CLIENT"), false) != mrOk)
        return false;
    // When no answer was missing the window never opened and m_accepted is still false. The result
    // is then true with AAnswers empty, so callers must test it before calling.
    if (dm->m_accepted)
        AAnswers = [dm](TResolveBatch& ABatch) {
            // The dataset added next belongs to dm, so the batch is given dm as well. Otherwise
            // the rows could be gone before the batch is resolved, once the caller drops the
            // function.
            ABatch.Keep(dm);
            dm->AddTagsToSave(ABatch);
        };
    return true;
}

void TdmTags::ShowTagSetup()
{
    ITagWindows* windows = TUIManagerRegistry::Require<ITagWindows>();
    // The module lives only for this call, so the window must be done with it when ShowTagSetup
    // returns.
    TdmTags dm;
    dm.OpenTagSetup();
    windows->ShowTagSetup(&dm);
}

void TdmTags::ShowTagBulkUpdate()
{
    ITagWindows* windows = TUIManagerRegistry::Require<ITagWindows>();
    TdmTags dm;
    windows->ShowTagBulkUpdate(&dm);
}

void TdmTags::LoadTags(const QString& AEntityID, const QString& AEntityType, const QString& AUsage)
{
    // Rows already loaded for the same entity are kept, together with answers not yet saved. An
    // empty dataset is always read again.
    if (m_tags->Active() && !m_tags->IsEmpty() && m_loadedEntity == AEntityID
        && FieldText(m_tags, "ENTITY_ID") == AEntityID)
        return;
    Reopen(m_tags, {AEntityID});
    m_tagSetupForEntity->Close();
    // With a usage, only the questions linked to it are loaded, along with their required flag for
    // that usage. Without one, every question of the entity type is taken.
    if (!AUsage.isEmpty()) {
        m_tagSetupForEntity->SetSQL(QStringLiteral(
            "select ts.id, ts.tag_name, ts.description, ts.question_text, ts.weblink, ts.validity, tsu.required "
            "from tag_setup ts inner join tag_setup_usage tsu on tsu.tag_setup_id = ts.id "
            "where tsu.tag_usage_id = :usage and ts.entity_type = :entitytype"));
        // The values follow the order in which the parameters appear in the text: usage, then
        // entity type.
        Reopen(m_tagSetupForEntity, {AUsage, AEntityType});
    } else {
        m_tagSetupForEntity->SetSQL(QStringLiteral("select * from tag_setup where entity_type = :entitytype"));
        Reopen(m_tagSetupForEntity, {AEntityType});
    }
    m_requiredSetups.clear();
    for (m_tagSetupForEntity->First(); !m_tagSetupForEntity->Eof(); m_tagSetupForEntity->Next()) {
        const QString setupID = FieldText(m_tagSetupForEntity, "ID");
        // Every question needs a row for the grid to show and the check to find. With three
        // questions and one stored answer, two rows are appended with an empty TAG_VALUE, and they
        // exist only in the dataset until it is resolved.
        if (!m_tags->Locate(QStringLiteral("TAG_SETUP_ID"), setupID)) {
            m_tags->Append();
            m_tags->FieldByName(QStringLiteral("ID"))->SetValue(NewGuid());
            m_tags->FieldByName(QStringLiteral("ENTITY_ID"))->SetValue(AEntityID);
            m_tags->FieldByName(QStringLiteral("TAG_SETUP_ID"))->SetValue(setupID);
            m_tags->Post();
        }
        if (FieldText(m_tagSetupForEntity, "REQUIRED") == QLatin1String("YES"))
            m_requiredSetups.insert(setupID);
    }
    m_tags->First();
    m_loadedEntity = AEntityID;
    // From here on a change of TAG_VALUE dates the answer, whoever makes it. The handler is set
    // after the loop, so it sits on the field of the dataset just opened.
    if (TField* value = m_tags->FindField(QStringLiteral("TAG_VALUE")))
        value->OnChange = [this](TField*) { StampTagDate(); };
}

bool TdmTags::CurrentTagRequired()
{
    return m_tags->Active() && m_requiredSetups.contains(FieldText(m_tags, "TAG_SETUP_ID"));
}

QString TdmTags::CurrentQuestionText()
{
    // Returns an empty text while the questions are not loaded.
    if (!m_tagSetupForEntity->Active())
        return QString();
    return m_tagSetupForEntity
        ->Lookup(QStringLiteral("ID"), FieldText(m_tags, "TAG_SETUP_ID"), QStringLiteral("QUESTION_TEXT"))
        .toString();
}

bool TdmTags::CheckAnswers(bool ALenientDontKnow, QString& AMissing)
{
    AMissing.clear();
    // The loop leaves the current row, so a pending edit is posted first and takes part in the
    // check.
    if (Editing(m_tags))
        m_tags->Post();
    for (m_tags->First(); !m_tags->Eof(); m_tags->Next()) {
        // CurrentTagRequired and CurrentQuestionText both read the current row of m_tags, which is
        // why the loop moves the dataset's own cursor.
        if (!CurrentTagRequired())
            continue;
        const QString value = FieldText(m_tags, "TAG_VALUE");
        // A required question answered DONT_KNOW is missing in the strict check of PromptTags but
        // passes the lenient one of AcceptAnswers. The user can thus continue with it, yet is
        // asked again at the next prompt.
        if (value.isEmpty() || (!ALenientDontKnow && value == QLatin1String("DONT_KNOW")))
            AMissing += CurrentQuestionText() + QStringLiteral("\r\n");
    }
    m_tags->First();
    return AMissing.isEmpty();
}

TModalResult TdmTags::PromptTags(const QString& AEntityID, const QString& AEntityType, const QString& ACaption,
                                 const QString& AUsage, bool AForce)
{
    LoadTags(AEntityID, AEntityType, AUsage);
    QString missing;
    // AForce skips the check, so the window opens even when every required answer is there.
    // Otherwise mrOk is returned without any window.
    if (!AForce && CheckAnswers(false, missing))
        return mrOk;
    return TUIManagerRegistry::Require<ITagWindows>()->ShowTagAnswers(this, ACaption);
}

bool TdmTags::AcceptAnswers(QString& AMissing)
{
    if (!CheckAnswers(true, AMissing))
        return false;
    // Marks that answers went through the window. The deferred CheckNewClientTags reads this to
    // decide whether there is anything to add to the client's save.
    m_accepted = true;
    if (!m_deferSave)
        SaveTags();
    return true;
}

void TdmTags::StampTagDate()
{
    // Clearing an answer leaves its old date in place.
    if (!m_tags->Active() || FieldText(m_tags, "TAG_VALUE").isEmpty())
        return;
    TField* dated = m_tags->FieldByName(QStringLiteral("DATED"));
    const TDateTime now = Clock();
    // Nothing is written when the stamp would stay the same, which spares a second edit for
    // changes at the same moment.
    if (!dated->IsNull() && dated->AsDateTime() == now)
        return;
    // Called from an OnChange while the row is being edited, the method leaves Post to whoever
    // began that edit. Posting here would end the edit under the caller. Only an edit begun here
    // is posted here.
    const bool wasEditing = Editing(m_tags);
    if (!wasEditing)
        m_tags->Edit();
    dated->SetValue(QVariant::fromValue(now));
    if (!wasEditing)
        m_tags->Post();
}

void TdmTags::SaveTags()
{
    // An open edit is posted first so that it is part of what is sent.
    if (Editing(m_tags))
        m_tags->Post();
    QuorvelDataLayer()->ResolveDatasets({m_tags});
}

void TdmTags::AddTagsToSave(TResolveBatch& ABatch)
{
    ABatch.Add(m_tags);
}

void TdmTags::OpenTagSetup()
{
    // Only closed datasets are opened, so repeated calls keep the edits of those already open.
    for (TMWClientQuery* q : {m_tagUsage, m_tagSetup, m_tagSetupUsage})
        if (!q->Active())
            Reopen(q, {});
}

void TdmTags::RefreshTagSetup()
{
    Reopen(m_tagSetup, {});
}

void TdmTags::NewTagSetup()
{
    OpenTagSetup();
    // The key is made on the client, so the usage rows can refer to the question before either is
    // stored. Nothing is sent until SaveTagSetup.
    const QString id = NewGuid();
    m_tagSetup->Append();
    m_tagSetup->FieldByName(QStringLiteral("ID"))->SetValue(id);
    m_tagSetup->FieldByName(QStringLiteral("ENTITY_TYPE"))->SetValue(QStringLiteral("CLIENT"));
    m_tagSetup->Post();
    AddMissingUsages(id);
}

void TdmTags::AddMissingUsages(const QString& ATagSetupID)
{
    OpenTagSetup();
    for (m_tagUsage->First(); !m_tagUsage->Eof(); m_tagUsage->Next()) {
        const QString usage = FieldText(m_tagUsage, "ID");
        // Existing links are left as they are, so the method can be called again at will. With
        // three usages and one link present, two are added.
        if (m_tagSetupUsage->Locate(QStringLiteral("TAG_SETUP_ID;TAG_USAGE_ID"), QVariantList{ATagSetupID, usage}))
            continue;
        m_tagSetupUsage->Append();
        m_tagSetupUsage->FieldByName(QStringLiteral("TAG_SETUP_ID"))->SetValue(ATagSetupID);
        m_tagSetupUsage->FieldByName(QStringLiteral("TAG_USAGE_ID"))->SetValue(usage);
        // A new link starts with the usage's own default and can then be changed for this question
        // alone.
        m_tagSetupUsage->FieldByName(QStringLiteral("REQUIRED"))
            ->SetValue(m_tagUsage->FieldByName(QStringLiteral("REQUIRED"))->Value());
        m_tagSetupUsage->Post();
    }
}

void TdmTags::DeleteTagSetup()
{
    if (!m_tagSetup->Active() || m_tagSetup->IsEmpty())
        return;
    // Read before any deletion, since afterwards the current row is another one.
    const QString id = FieldText(m_tagSetup, "ID");
    // The question goes with its usages and every answer given to it, in one transaction.
    TQuorvelDataLayer* layer = QuorvelDataLayer();
    // Answers of all entities are needed here, not just those in m_tags, so a separate query
    // fetches them. It is freed on return and must therefore be resolved within this method.
    std::unique_ptr<TMWClientQuery> answers(layer->CreateRawQuery(true));
    layer->SetTableName(answers.get(), QStringLiteral("TAG"));
    layer->SetKeyFields(answers.get(), QStringLiteral("ID"));
    answers->SetParamCheck(true);
    layer->SetSQL(answers.get(), QStringLiteral("select * from TAG where TAG_SETUP_ID = :id"));
    layer->OpenQuery(answers.get(), {id}, true, rlkHundredThousand);
    while (!answers->IsEmpty())
        answers->Delete();
    if (m_tagSetupUsage->Active())
        while (m_tagSetupUsage->Locate(QStringLiteral("TAG_SETUP_ID"), id))
            m_tagSetupUsage->Delete();
    m_tagSetup->Delete();
    TResolveArray resolve;
    // The datasets are passed on whole, so other pending changes to questions and links are sent
    // together with the deletion. A closed dataset is left out.
    for (TMWClientQuery* q : {m_tagSetup, m_tagSetupUsage, answers.get()})
        if (q->Active())
            layer->AddToResolveArray(q, resolve);
    if (!resolve.isEmpty())
        layer->ResolveDatasetArray(resolve);
}

void TdmTags::SaveTagSetup()
{
    TQuorvelDataLayer* layer = QuorvelDataLayer();
    TResolveArray resolve;
    // Questions and links go in one array, so a new question and its links are resolved together.
    for (TMWClientQuery* q : {m_tagSetup, m_tagSetupUsage})
        if (q->Active())
            layer->AddToResolveArray(q, resolve);
    if (!resolve.isEmpty())
        layer->ResolveDatasetArray(resolve);
}

TMWClientQuery* TdmTags::SearchClientTags(const QString& ATagSetupID, const QString& AOperator,
                                          const QString& ATagValue, bool AWithBookings, TDateTime AFromDate,
                                          TDateTime AToDate, bool AIncludeEnquiries, const QString& AClientNo,
                                          const QString& AClientName)
{
    // Works on a copy, so the base text stays unchanged for the next search.
    QString sql = (AWithBookings ? m_clientTagsWithBookings : m_clientTagsWithoutBookings)->SQL();
    // Apply to each search: only clients without a redaction mark and of type P are found.
    QStringList conditions = {QStringLiteral("c.\"BVRLARiscMSG\" is null"), QStringLiteral("c.\"Client Type\" = 'P'")};
    // The tag filter needs question, operator and value together. If one is empty, the other two
    // are ignored and clients are found whatever their answers.
    if (!ATagSetupID.isEmpty() && !AOperator.isEmpty() && !ATagValue.isEmpty()) {
        // The question is tested in the join and not in the where clause. A client who has no
        // answer to it thus stays in the result with t.tag_value null, which the "<>" condition
        // relies on. Any other operator is treated as equality.
        sql += QStringLiteral(" left outer join tag t on t.entity_id = c.\"Client No\" and t.tag_setup_id = ")
               + TQuorvelDataLayer::SQLQuotedValue(ATagSetupID);
        const QString value = TQuorvelDataLayer::SQLQuotedValue(ATagValue);
        // A client without an answer row differs from every value.
        conditions.append(AOperator == QLatin1String("<>")
                              ? QStringLiteral("(t.tag_value is null or t.tag_value <> %1)").arg(value)
                              : QStringLiteral("t.tag_value = %1").arg(value));
    }
    if (!AClientNo.isEmpty())
        conditions.append(PatternCondition(QStringLiteral("c.\"Client No\""), AClientNo));
    if (!AClientName.isEmpty())
        conditions.append(PatternCondition(QStringLiteral("c.\"Name\""), AClientName));
    // The alias b exists only in the text with bookings, so AIncludeEnquiries has no effect
    // without them.
    if (AWithBookings && !AIncludeEnquiries)
        conditions.append(QStringLiteral("b.\"Status\" <> 'ENQUIRY'"));
    sql += QStringLiteral(" where ") + conditions.join(QStringLiteral(" and "));
    // Given by position: the first value fills :recordcount, and with bookings the two dates fill
    // :iFromDate and :iToDate. A parameter added to a base text must be added here at the same
    // place.
    QVariantList params = {5000};
    if (AWithBookings) {
        sql += QStringLiteral(" group by c.\"Client No\", c.\"Name2\", c.\"Name\"");
        params << QVariant::fromValue(AFromDate) << QVariant::fromValue(AToDate);
    }
    // One query serves all searches, so a new search replaces the rows an earlier caller may still
    // be showing. The module keeps ownership of it.
    m_clientTags->Close();
    m_clientTags->SetSQL(sql);
    QuorvelDataLayer()->OpenQuery(m_clientTags, params, true, rlkTenThousand);
    return m_clientTags;
}

TkbmMemTable* TdmTags::GetTagsAvailable(bool AWithBlank)
{
    if (!m_tagSetup->Active())
        Reopen(m_tagSetup, {});
    // The same table is refilled and returned each time, so a list taken earlier changes with it.
    m_tagsAvailable->EmptyTable();
    // The blank row has an empty ID, which SearchClientTags takes as no tag filter.
    if (AWithBlank)
        m_tagsAvailable->AppendRecord({QString(), QString()});
    // Walks the shared qTagSetup and leaves it at its end, so a window bound to that dataset loses
    // its row.
    for (m_tagSetup->First(); !m_tagSetup->Eof(); m_tagSetup->Next())
        m_tagsAvailable->AppendRecord({FieldText(m_tagSetup, "ID"), FieldText(m_tagSetup, "TAG_NAME")});
    m_tagsAvailable->First();
    return m_tagsAvailable;
}
