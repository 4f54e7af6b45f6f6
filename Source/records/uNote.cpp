/*
 * Loads, changes and saves rows of notes_history through the dataset held by the base class. The
 * load methods and PrepareNewNote go through OpenNotes, which also hooks the field events that
 * keep target site, target company, visibility and assigned user consistent. UpdateNote writes
 * history lines and leaves them in m_appended, from which AddChanges appends them to the stored
 * text by a statement. DoBeforeSave prepares a DATA_SYNC row in m_sync when another hire company
 * is involved; AddChanges puts it in the note's own batch and DoAfterSave drops it.
 */
#include "Source/records/uNote.h"

#include "Common/uResolveBatch.h"

#include "ClientCommon/uOnlineServiceSettings.h"
#include "Common/qmUtils.h"
#include "Common/uGeneralSettingsConfigGroup.h"
#include "Common/uQuorvelApplication.h"
#include "Common/uQuorvelConfigManager.h"
#include "Common/uQuorvelDataLayer.h"
#include "Common/uQuorvelDataProvider.h"
#include "Source/records/uNotesManager.h"
#include "memtable/DataSet.h"
#include "memtable/Field.h"
#include "middleware/mwClientQuery.h"
#include "vcl/DateTimeFormat.h"

#include <QScopeGuard>

namespace {

const QString NotesQuery = QStringLiteral("TNote.LoadNotes");
// Indexed by TNoteEntityKindValue, so the order has to follow the enum.
const char* const KindNames[] = {"UNKNOWN", "BOOKING", "VEHICLE", "CLIENT", "INVOICE", "CREDIT"};

bool Editing(TDataSet* ADataSet)
{
    return ADataSet && ADataSet->Active() && (ADataSet->State() == dsEdit || ADataSet->State() == dsInsert);
}

} // namespace

TNote::TNote(TqmBusinessComponent* AParent, TComponent* AOwner) : TQuorvelBusinessObject(AParent, AOwner) {}

TNote::~TNote() = default;

// ACondition goes straight after "where", so it must be a complete predicate and never empty. The
// overdue column uses the database's time at the moment of the query, not Clock.
QString TNote::SelectText(const QString& ACondition)
{
    // Texts, not numbers: an expression's type is only known from its values, and the
    // query's field layout must not change between an empty result and one with rows.
    return QStringLiteral(
               "select nh.*, case when nh.NOTE_STATUS is not null or nh.ASSIGNED_TO_USER_ID is not null then '-1' else "
               "'0' end as IS_TASK, "
               "case when nh.ACTION_DATETIME is not null and nh.ACTION_DATETIME < CURRENT_TIMESTAMP then '1' else '0' "
               "end as overdue, "
               "nh.entity_pkey as entity_no from notes_history nh where ")
           + ACondition;
}

TMWClientQuery* TNote::OpenNotes(const QString& ACondition, const QVariantList& AParams)
{
    TQuorvelDataProvider* provider = GetDataProvider();
    auto* query = qobject_cast<TMWClientQuery*>(provider->SelectDataset(NotesQuery, QString(), false));
    // The provider may hand back a query that an earlier load left open; it is closed before its
    // SQL is replaced.
    query->Close();
    query->SetSQL(SelectText(ACondition));
    provider->OpenWithParams(query, AParams);
    // Has to follow the open, because HookFields does nothing while the dataset is inactive.
    HookFields();
    return query;
}

void TNote::LoadByKey(const QString& AKey)
{
    OpenNotes(QStringLiteral("nh.notes_history_pkey = :id"), {AKey});
}

// With AAlertsOnly this filters on alert_on_enter_object, while LoadForEntities filters on
// alert_on_enter_booking. A note flagged for one alert alone is therefore missing from the other's
// result.
void TNote::LoadForEntity(const QString& AEntityKey, bool AAlertsOnly)
{
    try {
        OpenNotes(QStringLiteral("nh.entity_pkey = :entityId")
                      + (AAlertsOnly ? QStringLiteral(" and nh.alert_on_enter_object = -1") : QString()),
                  {AEntityKey});
    } catch (const std::exception& e) {
        // Both texts go into one arg() call, so a "%1" inside the key or the cause is not taken
        // for a placeholder.
        throw ENotesManager(
            QStringLiteral("Unable to load Notes for Entity ID \"%1\": %2").arg(AEntityKey, ExceptionMessage(e)));
    }
}

void TNote::LoadForEntities(const QString& AKey1, const QString& AKey2, const QString& AKey3, bool AAlertsOnly)
{
    QString list;
    // Empty keys are skipped: "B1", "" and "C7" give a list of two values. The keys become part of
    // the SQL text, which is why OpenNotes gets no parameters below.
    for (const QString& key : {AKey1, AKey2, AKey3})
        if (!key.isEmpty())
            TQuorvelDataLayer::AppendQuotedValue(list, key);
    // Without this check the condition would read "in ()", which standard SQL does not accept.
    if (list.isEmpty())
        throw ENotesManager(QStringLiteral("No entity given to load notes for"));
    OpenNotes(QStringLiteral("nh.entity_pkey in (%1)").arg(list)
                  + (AAlertsOnly ? QStringLiteral(" and nh.alert_on_enter_booking = -1") : QString()),
              {});
}

void TNote::PrepareNewNote()
{
    try {
        // The key "NEW_NOTE" is meant to match no row: the query just opens the dataset with its
        // fields, so that Append has something to add the new row to.
        OpenNotes(QStringLiteral("nh.notes_history_pkey = :id"), {QStringLiteral("NEW_NOTE")});
        Append();
    } catch (const std::exception& e) {
        throw ENotesManager(QStringLiteral("Unable to create new note : %1").arg(ExceptionMessage(e)));
    }
}

void TNote::AddToNote(const QString& AText, const QString& AAuthor)
{
    UpdateNote(AText, AAuthor, nullptr, nullptr, nullptr);
}

// Text is added at the end, with the line break in front, so even an empty note starts with a
// break. UpdateNote relies on the earlier text staying an unchanged prefix.
void TNote::AddLine(const QString& ALine)
{
    SetFieldValue(QStringLiteral("note"), GetNoteText() + QStringLiteral("\r\n") + ALine);
}

void TNote::UpdateNote(const QString& AText, const QString& AAuthor, const TNotePropertyUpdate* AStatusUpdate,
                       const TNotePropertyUpdate* AUserUpdate, const TNotePropertyUpdate* ASiteUpdate)
{
    // Pending edits are posted first, so the state and text read below belong to a settled row.
    if (Editing(GetDataset()))
        Post();
    TDataSet* notes = GetDataset();
    // A row not yet in the database is usInserted. Its whole text travels with the insert, so
    // m_appended must stay empty for it; otherwise AddChanges would hold the text back and update
    // a row by key instead.
    const bool stored = notes && notes->Active() && !notes->IsEmpty() && notes->UpdateStatus() != usInserted;
    const QString before = GetNoteText();
    // The empty line separates this entry from the text above. With author "Ann" and text
    // "Called", the note gains a blank line, then "Ann : " with the time, then "Called"; without
    // an author the second line holds the time alone.
    AddLine(QString());
    AddLine((AAuthor.isEmpty() ? QString() : AAuthor + QStringLiteral(" : ")) + DateTimeToStr(Clock()));
    // The status is compared by its display texts, whereas reassign compares the new key with the
    // value in the field.
    if (AStatusUpdate && AStatusUpdate->OldText != AStatusUpdate->NewText) {
        AddLine(QStringLiteral("Status Update from %1 to %2").arg(AStatusUpdate->OldText, AStatusUpdate->NewText));
        SetNoteStatus(AStatusUpdate->NewText);
    }
    // Writes the history line and reports whether the caller must set the field. From "Ann" to
    // "Bob" gives "User changed from Ann to Bob"; with no old text it is "User changed to Bob"; an
    // empty new key gives "Note has been unassigned from Ann". A null update or an unchanged key
    // writes nothing.
    auto reassign = [this](const TNotePropertyUpdate* AUpdate, const QString& ACurrent, const QString& AWhat) {
        if (!AUpdate || AUpdate->NewValue == ACurrent)
            return false;
        if (AUpdate->NewValue.isEmpty())
            AddLine(QStringLiteral("Note has been unassigned from ") + AUpdate->OldText);
        else
            AddLine(AWhat + QStringLiteral(" changed")
                    + (AUpdate->OldText.isEmpty() ? QString() : QStringLiteral(" from ") + AUpdate->OldText)
                    + QStringLiteral(" to ") + AUpdate->NewText);
        return true;
    };
    if (reassign(AUserUpdate, GetAssignedToUserID(), QStringLiteral("User")))
        SetAssignedToUserID(AUserUpdate->NewValue);
    // The site comes after the user on purpose of effect: a site key with a company part raises
    // visibility to 1 through the hooks, and that clears the assigned user, including one set just
    // above.
    if (reassign(ASiteUpdate, GetTargetSiteID(), QStringLiteral("Site")))
        SetTargetSiteID(ASiteUpdate->NewValue);
    AddLine(AText);
    // Everything behind the old text is what this call added. If "A" became "A", a break and "B",
    // m_appended holds the break and "B".
    const QString after = GetNoteText();
    if (stored && after.startsWith(before))
        m_appended = after.mid(before.size());
    // Runs when Save throws as well, so a later save cannot append the same lines a second time.
    auto clear = qScopeGuard([this] { m_appended.clear(); });
    Save();
}

int TNote::EntityKindFromName(const QString& AText)
{
    const QString text = AText.trimmed().toUpper();
    if (text == QLatin1String("VEHICLE"))
        return nekVehicle;
    if (text == QLatin1String("CLIENT"))
        return nekClient;
    if (text == QLatin1String("CREDIT"))
        return nekCredit;
    if (text == QLatin1String("INVOICE"))
        return nekInvoice;
    // The mapping does not round-trip for kind 0: EntityKindName writes "UNKNOWN", which is read
    // back here as nekBooking, as is an empty name.
    return nekBooking;
}

QString TNote::EntityKindName(int AKind)
{
    // The range check guards the array: -1 and 6 both give "UNKNOWN".
    return QString::fromLatin1(KindNames[AKind >= nekUnknown && AKind <= nekCredit ? AKind : nekUnknown]);
}

int TNote::GetEntityKind()
{
    return TNotesManager::EntityKindOf(GetEntityName());
}

QString TNote::CompanyKey()
{
    return OnlineServiceSettings().GetCompanyDetailsPkey();
}

// A note without a hire company counts as the own company's.
bool TNote::IsOwnNote()
{
    const QString company = GetHireCompanyID();
    return company.isEmpty() || company == CompanyKey();
}

bool TNote::CanEdit()
{
    return QuorvelConfigManager()->GeneralSettingsConfigGroup()->GetGeneralNoteAllowEdit() && IsOwnNote();
}

QString TNote::LocationCompany(const QString& ASiteID)
{
    // The last underscore splits the key: "12_AB_C9" gives "C9", while "12" and "12_" give an
    // empty text.
    const qsizetype split = ASiteID.lastIndexOf(u'_');
    return split < 0 ? QString() : ASiteID.mid(split + 1);
}

// Ties the fields together through change events. Choosing site "5_C9" sets target company "C9"
// and visibility 1, and visibility 1 in turn clears the assigned user. m_reacting marks changes
// made by the handlers themselves, so that clearing a site does not start the site handler again.
void TNote::HookFields()
{
    TDataSet* ds = GetDataset();
    if (!ds || !ds->Active())
        return;
    if (TField* site = ds->FindField(QStringLiteral("TARGET_SITE_ID"))) {
        site->OnChange = [this](TField* AField) {
            if (m_reacting)
                return;
            m_reacting = true;
            const QString company = LocationCompany(AField->AsString());
            // A site without a company part leaves target company and visibility as they are.
            if (!company.isEmpty()) {
                SetFieldAsString(QStringLiteral("TARGET_HIRE_COMPANY_ID"), company, nullptr, true);
                SetVisibility(1);
            }
            m_reacting = false;
        };
    }
    if (TField* visibility = ds->FindField(QStringLiteral("NOTE_VISIBILITY"))) {
        visibility->OnChange = [this](TField* AField) {
            // During a reaction a change to 0 is ignored, but a change to 1 goes on, because the
            // site handler depends on it to clear the assigned user.
            if (m_reacting && AField->AsInteger() == 0)
                return;
            // This handler can run inside the site handler, so the earlier flag is restored rather
            // than set to false.
            const bool wasReacting = m_reacting;
            m_reacting = true;
            if (AField->AsInteger() == 0) {
                // Going back to 0 drops the target company, and the site too if its key names a
                // company. A site key without one is kept.
                if (!GetTargetHireCompanyID().isEmpty()) {
                    SetFieldValue(QStringLiteral("TARGET_HIRE_COMPANY_ID"), QVariant::fromValue(nullptr));
                    if (!LocationCompany(GetTargetSiteID()).isEmpty())
                        SetFieldValue(QStringLiteral("TARGET_SITE_ID"), QVariant::fromValue(nullptr));
                }
            } else if (AField->AsInteger() == 1) {
                SetFieldValue(QStringLiteral("ASSIGNED_TO_USER_ID"), QVariant::fromValue(nullptr));
            }
            m_reacting = wasReacting;
        };
    }
}

// True when the note is addressed to a company or was entered by another one. A note of the own
// company without a target company needs no DATA_SYNC row.
bool TNote::SyncNeeded()
{
    const QString company = GetHireCompanyID();
    return !GetTargetHireCompanyID().isEmpty() || (!company.isEmpty() && company != CompanyKey());
}

void TNote::DoBeforeSave()
{
    TQuorvelBusinessObject::DoBeforeSave();
    // A row left by a save that failed must not go into this one.
    m_sync.reset();
    if (!SyncNeeded())
        return;
    TQuorvelDataLayer* layer = QuorvelDataLayer();
    m_sync.reset(layer->CreateRawQuery(true));
    layer->SetTableName(m_sync.get(), QStringLiteral("DATA_SYNC"));
    layer->SetKeyFields(m_sync.get(), QStringLiteral("ID"));
    // The condition is never true, so the query fetches the column layout without rows, ready for
    // the Append below.
    layer->SetSQL(m_sync.get(), QStringLiteral("select * from DATA_SYNC ds where 1 = 2"));
    layer->OpenQuery(m_sync.get(), {}, true, rlkFromComment);
    m_sync->Append();
    m_sync->FieldByName(QStringLiteral("ID"))->SetValue(-1);
    m_sync->FieldByName(QStringLiteral("ENTITY_NAME"))->SetValue(QStringLiteral("BROKER_NOTE_SYNC"));
    m_sync->FieldByName(QStringLiteral("ENTITY_ID"))->SetValue(GetPkey());
    m_sync->Post();
}

void TNote::DoApplyUpdates()
{
    TResolveBatch batch;
    AddChanges(batch);
    batch.Resolve();
}

// Does the steps of a save inside a batch that the caller resolves later. The callback captures
// this and the batch gets a raw pointer to m_sync, so the note must outlive the batch's resolving.
void TNote::AddToSave(TResolveBatch& ABatch)
{
    DoBeforeSave();
    AddChanges(ABatch);
    ABatch.AfterStored([this] { DoAfterSave(); });
}

void TNote::AddChanges(TResolveBatch& ABatch)
{
    TDataSet* notes = GetDataset();
    // An edit still open is posted so that it is among the changes the batch takes.
    if (Editing(notes))
        Post();
    TQuorvelDataLayer* layer = QuorvelDataLayer();
    // Appended lines go onto the text as stored, in the same transaction: two users adding
    // to one note keep both their lines. The dataset then writes the note's other fields only.
    TField* text = notes ? notes->FindField(QStringLiteral("note")) : nullptr;
    if (!m_appended.isEmpty() && text) {
        // With its flags emptied, the text column is left out of the dataset's own update. The
        // flags are restored by a shared_ptr deleter, which runs even though the pointer is null,
        // once the batch lets go of it.
        const TProviderFlags textFlags = text->ProviderFlags();
        text->SetProviderFlags({});
        // The text's flags come back when the batch ends, stored or not.
        ABatch.Keep(std::shared_ptr<void>(nullptr, [text, textFlags](void*) { text->SetProviderFlags(textFlags); }));
        std::shared_ptr<TMWClientQuery> append(layer->CreateRawQuery(true));
        // In SQL, null joined with a text is null, so without coalesce a note with no stored text
        // would lose the new lines.
        layer->SetSQL(append.get(), QStringLiteral("update notes_history set note = coalesce(note, '') || :lines "
                                                   "where notes_history_pkey = :id"));
        append->SetTransactionOperation(TMWClientQuery::mwtoExecute);
        append->ParamByName(QStringLiteral("lines")).Value = m_appended;
        append->ParamByName(QStringLiteral("id")).Value = GetPkey();
        // The resolver asks every item for key fields; a statement resolves no rows.
        layer->SetKeyFields(append.get(), QStringLiteral("notes_history_pkey"));
        ABatch.Add(notes);
        ABatch.AddStatement(append.get());
        // AddStatement gets a raw pointer; this shared ownership keeps the query alive after the
        // method returns.
        ABatch.Keep(append);
    } else {
        ABatch.Add(notes);
    }
    // Sharing the batch ties the sync row to the save of the note it refers to.
    if (m_sync)
        ABatch.Add(m_sync.get());
}

void TNote::DoAfterSave()
{
    m_sync.reset();
}

// Fills the defaults of a new row. One generated key serves as both primary key and reference
// number, and the hire company is the own one, so IsOwnNote holds from the start.
void TNote::DoAfterAppend()
{
    const QString key = QuorvelApplication()->GetNextID(QStringLiteral("#"));
    SetPkey(key);
    SetReferenceNo(key);
    SetVisibility(0);
    // Null rather than an empty text, because IS_TASK tests "is not null": an empty status could
    // make every new note a task.
    SetFieldValue(QStringLiteral("NOTE_STATUS"), QVariant::fromValue(nullptr));
    SetAlertOnEnterBooking(false);
    SetAlertOnEnterObject(false);
    SetDateEntered(Clock());
    SetHireCompanyID(CompanyKey());
    SetFieldValue(QStringLiteral("TARGET_HIRE_COMPANY_EDITABLE"), false);
    m_newNote = true;
}

QString TNote::GetReferenceNo()
{
    return GetFieldAsString(QStringLiteral("reference_no"));
}
QString TNote::GetEntityName()
{
    return GetFieldAsString(QStringLiteral("entity_name"));
}
QString TNote::GetEntityKey()
{
    return GetFieldAsString(QStringLiteral("entity_pkey"));
}
QString TNote::GetNoteTypeID()
{
    return GetFieldAsString(QStringLiteral("notes_history_type_pkey"));
}
TDateTime TNote::GetDateEntered()
{
    return GetFieldAsDateTime(QStringLiteral("dateentered"));
}
QString TNote::GetNoteText()
{
    return GetFieldAsString(QStringLiteral("note"));
}
QString TNote::GetTakenAtSiteID()
{
    return GetFieldAsString(QStringLiteral("taken_at_site_details_id"));
}
QString TNote::GetUserID()
{
    return GetFieldAsString(QStringLiteral("secuserdefs_pkey"));
}
bool TNote::GetAlertOnEnterBooking()
{
    // -1 stands for true here, as in the alert filters of the load methods.
    return GetFieldAsInteger(QStringLiteral("alert_on_enter_booking")) == -1;
}
bool TNote::GetAlertOnEnterObject()
{
    return GetFieldAsInteger(QStringLiteral("alert_on_enter_object")) == -1;
}
QString TNote::GetNoteStatus()
{
    return GetFieldAsString(QStringLiteral("NOTE_STATUS"));
}
int TNote::GetVisibility()
{
    return GetFieldAsInteger(QStringLiteral("NOTE_VISIBILITY"));
}
QString TNote::GetAssignedToUserID()
{
    return GetFieldAsString(QStringLiteral("ASSIGNED_TO_USER_ID"));
}
TDateTime TNote::GetActionDateTime()
{
    return GetFieldAsDateTime(QStringLiteral("ACTION_DATETIME"));
}
QString TNote::GetTargetSiteID()
{
    return GetFieldAsString(QStringLiteral("TARGET_SITE_ID"));
}
QString TNote::GetTargetHireCompanyID()
{
    return GetFieldAsString(QStringLiteral("TARGET_HIRE_COMPANY_ID"));
}
QString TNote::GetHireCompanyID()
{
    return GetFieldAsString(QStringLiteral("HIRE_COMPANY_ID"));
}

void TNote::SetEntityKind(int AKind)
{
    SetFieldValue(QStringLiteral("entity_name"), EntityKindName(AKind));
}
// Naming a company also raises visibility to 1, which clears the assigned user through the hook.
// An empty value leaves visibility alone.
void TNote::SetTargetHireCompanyID(const QString& AValue)
{
    SetFieldAsString(QStringLiteral("TARGET_HIRE_COMPANY_ID"), AValue, nullptr, true);
    if (!AValue.isEmpty())
        SetVisibility(1);
}
void TNote::SetVisibility(int AValue)
{
    SetFieldValue(QStringLiteral("NOTE_VISIBILITY"), AValue);
}
void TNote::SetAlertOnEnterBooking(bool AValue)
{
    SetFieldValue(QStringLiteral("alert_on_enter_booking"), TQuorvelDataLayer::BoolToDBBool(AValue));
}
void TNote::SetAlertOnEnterObject(bool AValue)
{
    SetFieldValue(QStringLiteral("alert_on_enter_object"), TQuorvelDataLayer::BoolToDBBool(AValue));
}
void TNote::SetActionDateTime(TDateTime AValue)
{
    SetFieldValue(QStringLiteral("ACTION_DATETIME"), QVariant::fromValue(AValue));
}
void TNote::SetNoteStatus(const QString& AValue)
{
    SetFieldAsString(QStringLiteral("NOTE_STATUS"), AValue, nullptr, true);
}
void TNote::SetAssignedToUserID(const QString& AValue)
{
    SetFieldAsString(QStringLiteral("ASSIGNED_TO_USER_ID"), AValue, nullptr, true);
}
// Fires the site hook, so target company, visibility and assigned user may change along with it.
void TNote::SetTargetSiteID(const QString& AValue)
{
    SetFieldAsString(QStringLiteral("TARGET_SITE_ID"), AValue, nullptr, true);
}
void TNote::SetNoteText(const QString& AValue)
{
    SetFieldValue(QStringLiteral("note"), AValue);
}
void TNote::SetUserID(const QString& AValue)
{
    SetFieldValue(QStringLiteral("secuserdefs_pkey"), AValue);
}
void TNote::SetTakenAtSiteID(const QString& AValue)
{
    SetFieldValue(QStringLiteral("taken_at_site_details_id"), AValue);
}
void TNote::SetNoteTypeID(const QString& AValue)
{
    SetFieldValue(QStringLiteral("notes_history_type_pkey"), AValue);
}
void TNote::SetEntityKey(const QString& AValue)
{
    SetFieldValue(QStringLiteral("entity_pkey"), AValue);
}
void TNote::SetHireCompanyID(const QString& AValue)
{
    SetFieldValue(QStringLiteral("HIRE_COMPANY_ID"), AValue);
}
void TNote::SetReferenceNo(const QString& AValue)
{
    SetFieldValue(QStringLiteral("reference_no"), AValue);
}
void TNote::SetDateEntered(TDateTime AValue)
{
    SetFieldValue(QStringLiteral("dateentered"), QVariant::fromValue(AValue));
}
