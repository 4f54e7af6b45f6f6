/*
 * Manages the kinds of document asked of clients and the documents each client holds, whose files
 * lie in online storage under the name kept in NOTES. Loading a client's documents adds a row for
 * each type it lacks, and the rows are saved at once or wait for a client that is not stored yet.
 * HasRequiredAttachments then checks those rows against the enforced types. Files follow their
 * rows: a deleted row's file is removed after the delete is applied, and files of a client that
 * was never stored are removed by DiscardUnstored.
 */
#include "uClientAttachment.h"

#include "ClientCommon/uOnlineServiceSettings.h"
#include "ClientCommon/uOnlineStorageHelper.h"
#include "ClientCommon/uQuorvelAppClientConfigManager.h"
#include "Common/qmUtils.h"
#include "Common/uClientDetailsSettingsConfigGroup.h"
#include "Common/uQuorvelDataLayer.h"
#include "Common/uQuorvelDataProvider.h"
#include "memtable/DataSet.h"
#include "memtable/Field.h"
#include "middleware/mwClientQuery.h"

#include <memory>
#include <utility>

// --- types

void TClientAttachmentType::DoAfterAppend()
{
    QString key;
    GeneratePkey(key);
    SetFieldValue(GetKeyFieldName(), key.toLower());
    SetFieldValue(QStringLiteral("CLIENT_ATTACHMENT_TYPE_NAME"), QString());
    SetFieldValue(QStringLiteral("EXPIRES_AFTER"), QString());
    // A new type starts out enforced for both roles.
    SetFieldValue(QStringLiteral("ENFORCE_FOR_CLIENT"), -1);
    SetFieldValue(QStringLiteral("ENFORCE_FOR_ADD_DRIVER"), -1);
}

void TClientAttachmentType::Load()
{
    try {
        TDataSet* ds = GetDataProvider()->SelectDataset(QStringLiteral("TClientAttachmentType.Load"), QString(), false);
        // Closed first so that the open below runs the query again and does not keep rows from an
        // earlier load.
        ds->Close();
        GetDataProvider()->OpenWithParams(ds, {});
    } catch (const std::exception& e) {
        throw EQuorvelBusinessObject(QStringLiteral("Unable to load Attachments : %1").arg(ExceptionMessage(e)));
    }
}

bool TClientAttachmentType::GetAllowOverride()
{
    return GetFieldAsInteger(QStringLiteral("ALLOW_OVERRIDE")) != 0;
}
bool TClientAttachmentType::GetEnforceForClient()
{
    return GetFieldAsInteger(QStringLiteral("ENFORCE_FOR_CLIENT")) != 0;
}
bool TClientAttachmentType::GetEnforceForAddDriver()
{
    return GetFieldAsInteger(QStringLiteral("ENFORCE_FOR_ADD_DRIVER")) != 0;
}
QString TClientAttachmentType::GetExpiresAfter()
{
    return GetFieldAsString(QStringLiteral("EXPIRES_AFTER"));
}
void TClientAttachmentType::SetExpiresAfter(const QString& AValue)
{
    SetFieldValue(QStringLiteral("EXPIRES_AFTER"), AValue);
}
void TClientAttachmentType::SetClientAttachmentTypeName(const QString& AValue)
{
    SetFieldValue(QStringLiteral("CLIENT_ATTACHMENT_TYPE_NAME"), AValue);
}
void TClientAttachmentType::SetEnforceForAddDriver(bool AValue)
{
    SetFieldValue(QStringLiteral("ENFORCE_FOR_ADD_DRIVER"), AValue ? -1 : 0);
}

TDateTime TClientAttachmentType::ExpiryFor(bool AHasType, const QString& AExpiresAfter, TDateTime ANow)
{
    // The time of day is dropped, so a result counted from today falls on midnight.
    const TDateTime today = ANow.DatePart();
    if (!AHasType)
        return IncMonth(today, 3);
    const QStringList parts = AExpiresAfter.split(u' ');
    // Exactly one space is expected: an empty text splits into one part and "2  Weeks" with two
    // spaces into three, and both return ANow.
    if (parts.size() != 2)
        return ANow;
    bool ok = false;
    int n = parts[0].toInt(&ok);
    // "x Days" therefore counts as 0 days and gives today's midnight.
    if (!ok)
        n = 0;
    const QString unit = parts[1].toLower();
    if (unit == QLatin1String("days"))
        return IncDay(today, n);
    // "2 Weeks" stored on 1 March at 15:30 adds 14 days to midnight and expires on 15 March at
    // 00:00.
    if (unit == QLatin1String("weeks"))
        return IncDay(today, 7.0 * n);
    if (unit == QLatin1String("months"))
        return IncMonth(today, n);
    if (unit == QLatin1String("years"))
        return IncYear(today, n);
    return ANow;
}

// --- documents

void TClientAttachment::LoadAttachments(const QString& AClientNo, bool AStore)
{
    // State of the previous client is cleared before anything can fail. Deletes that were queued
    // but never applied are forgotten too, so the files of rows still in the database are kept.
    m_storesWithClient = false;
    m_objectsToDelete.clear();
    TDataSet* ds = nullptr;
    try {
        // A fresh dataset each time: the rows and fields of an earlier load are replaced as a whole.
        GetDataProvider()->RemoveDataset(QStringLiteral("TClientAttachment.LoadAttachments"));
        // EXPIRED is an expression: an embedded database gives it a type only once rows come
        // back, so field layouts remembered from an empty answer must not be reused.
        TMWClientQuery::ClearFieldDefsCache();
        ds = GetDataProvider()->SelectDataset(QStringLiteral("TClientAttachment.LoadAttachments"), QString(), true);
        ds->Close();
        GetDataProvider()->OpenWithParams(ds, {AClientNo});
        // EXPIRED is computed by the query and is no column to write back: without flags it stays
        // out of the updates, and not being required it cannot block the post of a new row.
        if (TField* expired = ds->FindField(QStringLiteral("EXPIRED"))) {
            expired->SetProviderFlags({});
            expired->SetRequired(false);
        }
    } catch (const std::exception& e) {
        throw EQuorvelBusinessObject(
            QStringLiteral("Unable to load Attachments \"%1\": %2").arg(AClientNo, ExceptionMessage(e)));
    }
    if (!ds->Active())
        return;
    std::unique_ptr<TClientAttachmentType> types(ClientAttachmentManager()->NewClientAttachmentType());
    types->Load();
    TDataSet* t = types->GetDataset();
    for (t->First(); !t->Eof(); t->Next()) {
        const QString typeId = t->FieldByName(QStringLiteral("CLIENT_ATTACHMENT_TYPE_ID"))->AsString();
        // A row of this type is enough, even one without a file, so loading again adds no second
        // placeholder.
        if (ds->Locate(QStringLiteral("ATTACHMENT_TYPE_ID"), typeId))
            continue;
        QString key;
        GeneratePkey(key);
        ds->Append();
        ds->FieldByName(QStringLiteral("CLIENT_ATTACHMENT_ID"))->SetAsString(key);
        ds->FieldByName(QStringLiteral("CLIENT_NO"))->SetAsString(AClientNo);
        ds->FieldByName(QStringLiteral("ATTACHMENT_TYPE_ID"))->SetAsString(typeId);
        // The placeholder takes over the type's rule for clients, which later decides whether
        // HasRequiredAttachments looks at its expiry date.
        ds->FieldByName(QStringLiteral("FORCE_EXPIRY"))->SetAsInteger(types->GetEnforceForClient() ? -1 : 0);
        if (TField* expired = ds->FindField(QStringLiteral("EXPIRED")))
            expired->SetAsInteger(0);
        ds->Post();
    }
    // A client not stored yet must not get rows of its own before it exists.
    m_storesWithClient = !AStore;
    // Must follow the assignment above, since the flag decides whether this call saves or leaves
    // the rows waiting.
    SaveNowOrWithClient();
}

void TClientAttachment::SaveNowOrWithClient()
{
    if (!m_storesWithClient)
        Save();
}

void TClientAttachment::DiscardUnstored()
{
    if (!m_storesWithClient)
        return;
    // Cleared before the remaining checks, so a second call does nothing.
    m_storesWithClient = false;
    TDataSet* ds = GetDataset();
    if (!ds || !ds->Active())
        return;
    // An unfinished edit is given up before the loop starts moving through the rows.
    if (ds->State() == dsEdit || ds->State() == dsInsert)
        ds->Cancel();
    for (ds->First(); !ds->Eof(); ds->Next()) {
        const QString objectName = GetNotes();
        if (objectName.isEmpty())
            continue;
        try {
            // One file that cannot be deleted must not keep the others from being tried or the
            // rows from being dropped.
            DeleteStoredObject(objectName);
        } catch (const std::exception&) {}
    }
    ds->Close();
}

bool TClientAttachment::HasRequiredAttachments(int ARole)
{
    if (!QuorvelAppClientConfigManager()->ClientDetailsSettingsConfigGroup()->GetClientAttachmentsEnabled())
        return true;
    TDataSet* ds = GetDataset();
    // Documents that were not loaded count as missing. This test comes before the one on the role,
    // so even a role without requirements gets false here.
    if (!ds || !ds->Active())
        return false;
    if (ARole != roleHirer && ARole != roleAdditionalDriver)
        return true;
    std::unique_ptr<TClientAttachmentType> types(ClientAttachmentManager()->NewClientAttachmentType());
    types->Load();
    const TDateTime now = Clock();
    bool result = true;
    TDataSet* t = types->GetDataset();
    for (t->First(); !t->Eof(); t->Next()) {
        const bool enforced = ARole == roleHirer ? types->GetEnforceForClient() : types->GetEnforceForAddDriver();
        if (!enforced)
            continue;
        const QString typeId = t->FieldByName(QStringLiteral("CLIENT_ATTACHMENT_TYPE_ID"))->AsString();
        // Locate also makes the found row current, and the getters below read that row; they must
        // stay after it.
        if (ds->IsEmpty() || !ds->Locate(QStringLiteral("ATTACHMENT_TYPE_ID"), typeId)) {
            result = false;
            continue;
        }
        // An enforced document must be stored; FORCE_EXPIRY off waives only its expiry.
        if (GetAttachmentURL().isEmpty() && GetNotes().isEmpty()) {
            result = false;
            continue;
        }
        // A missing date fails, and so does one equal to now. A document expiring on 10 March at
        // 00:00 is already refused at 09:00 that day, so 9 March is its last good day.
        if (GetForceExpiry()) {
            TField* expires = ds->FieldByName(QStringLiteral("EXPIRES_ON"));
            if (expires->IsNull() || !(now < expires->AsDateTime()))
                result = false;
        }
    }
    return result;
}

bool TClientAttachment::DeleteStoredObject(const QString& AObjectName)
{
    TRackspaceFileStorageHelper* storage = TRackspaceFileStorageHelper::GetInstance();
    TRackSpaceTokenDetails token;
    storage->GetTokenDetails(token);
    return storage->RackSpace().DeleteObject(token, OnlineServiceSettings().GetCompanyDetailsPkey(), AObjectName);
}

void TClientAttachment::DoDelete()
{
    // Read before the inherited delete, because afterwards the current row is no longer the
    // deleted one.
    const QString objectName = GetNotes();
    TQuorvelBusinessObject::DoDelete();
    if (!objectName.isEmpty())
        m_objectsToDelete.append(objectName);
}

void TClientAttachment::DoApplyUpdates()
{
    TQuorvelBusinessObject::DoApplyUpdates(); // a refusal raises: the queued objects stay
    // The exchange empties the queue before the first delete, so each name is tried once and a
    // failed one is not tried again at the next save.
    for (const QString& object : std::exchange(m_objectsToDelete, {})) {
        // The rows are gone; an object the storage keeps is only wasted space, never a dead link.
        try {
            DeleteStoredObject(object);
        } catch (const std::exception&) {}
    }
}

void TClientAttachment::DoDeleteAll()
{
    TDataSet* ds = GetDataset();
    if (!ds || !ds->Active())
        return;
    ds->First();
    // Goes through DoDelete so that each row's file is queued; the loop ends because every call
    // takes one row away.
    while (!ds->IsEmpty())
        DoDelete();
}

QString TClientAttachment::GetAttachmentTypeID()
{
    return GetFieldAsString(QStringLiteral("ATTACHMENT_TYPE_ID"));
}
QString TClientAttachment::GetAttachmentURL()
{
    return GetFieldAsString(QStringLiteral("ATTACHMENT_URL"));
}
QString TClientAttachment::GetNotes()
{
    return GetFieldAsString(QStringLiteral("NOTES"));
}
TDateTime TClientAttachment::GetExpiresOn()
{
    return GetFieldAsDateTime(QStringLiteral("EXPIRES_ON"));
}
bool TClientAttachment::GetForceExpiry()
{
    return GetFieldAsInteger(QStringLiteral("FORCE_EXPIRY")) != 0;
}
void TClientAttachment::SetClientNo(const QString& AValue)
{
    SetFieldValue(QStringLiteral("CLIENT_NO"), AValue);
}
void TClientAttachment::SetAttachmentTypeID(const QString& AValue)
{
    SetFieldValue(QStringLiteral("ATTACHMENT_TYPE_ID"), AValue);
}
void TClientAttachment::SetAttachmentURL(const QString& AValue)
{
    SetFieldValue(QStringLiteral("ATTACHMENT_URL"), AValue);
}
void TClientAttachment::SetExpiresOn(TDateTime AValue)
{
    SetFieldValue(QStringLiteral("EXPIRES_ON"), QVariant::fromValue(AValue));
}
void TClientAttachment::SetForceExpiry(bool AValue)
{
    SetFieldValue(QStringLiteral("FORCE_EXPIRY"), AValue ? -1 : 0);
}
void TClientAttachment::SetNotes(const QString& AValue)
{
    SetFieldValue(QStringLiteral("NOTES"), AValue);
}

// --- manager

TClientAttachmentManager::TClientAttachmentManager(TComponent* AOwner)
    : TQuorvelBusinessObjectManager(AOwner, staticMetaObject)
{}

TClientAttachmentManager* TClientAttachmentManager::GetInstance()
{
    return TQmComponentManager::GetInstance<TClientAttachmentManager>();
}

TClientAttachmentManager* ClientAttachmentManager()
{
    return TClientAttachmentManager::GetInstance();
}
