/*
 * Loads, edits and saves the rows that describe attached files; the base class puts a file's bytes
 * into the row, the online class uploads the file and keeps its address there. The attachment
 * loads go through Open, which also empties the two lists of storage objects. An upload is noted
 * in m_uploadsUnsaved and a deleted row's object in m_objectsToDelete; AfterStored settles both
 * once a save is stored, and DiscardUnsavedUploads takes the uploads back after a failed save. For
 * display, InitialiseDisplayDataSet makes the columns and PopulateDisplayDataSet fills them from
 * the loaded rows.
 */
#include "uFileAttachment.h"

#include "uAttachmentMetaList.h"

#include "ClientCommon/uOnlineServiceSettings.h"
#include "ClientCommon/uOnlineStorageHelper.h"
#include "Common/qmUtils.h"
#include "Common/quorvel.common.logging.h"
#include "Common/uMemTableDefinition.h"
#include "Common/uQuorvelDataLayer.h"
#include "Common/uQuorvelDataProvider.h"
#include "Common/uResolveBatch.h"
#include "Source/attributes/uAttributeManager.h"
#include "Source/attributes/uAttributeValue.h"
#include "memtable/DataSet.h"
#include "memtable/Field.h"
#include "memtable/kbmMemTable.h"
#include "middleware/mwClientQuery.h"

#include <QFile>
#include <QFileInfo>
#include <QScopeGuard>
#include <QUrl>

#include <memory>
#include <tuple>
#include <utility>

const QString TFileAttachment::AuditService = QStringLiteral("AUDIT");

namespace {

const QString Blob = QStringLiteral("FILE_ATTACHMENT_BLOB");

} // namespace

TFileAttachment::TFileAttachment(TqmBusinessComponent* AParent, TComponent* AOwner)
    : TQuorvelBusinessObject(AParent, AOwner)
{}

void TFileAttachment::Open(const QString& AQueryName, const QVariantList& AParams, bool AAuditBySession)
{
    TQuorvelDataProvider* provider = GetDataProvider();
    TDataSet* ds = provider->SelectDataset(AQueryName, QString(), false);
    // Rows loaded afresh: pending deletes and unsaved rows of the last load are gone.
    m_objectsToDelete.clear();
    m_uploadsUnsaved.clear();
    // A load that audits by session keeps the service the query already has, and so does a dataset
    // that is not a TMWClientQuery, for which the cast gives null.
    if (auto* query = qobject_cast<TMWClientQuery*>(ds); query && UseAuditService && !AAuditBySession)
        query->SetQueryService(AuditService);
    // An earlier load may have left the dataset open; closing it lets the query run again with the
    // new parameters.
    ds->Close();
    provider->OpenWithParams(ds, AParams);
}

void TFileAttachment::DoAfterAppend()
{
    QString key;
    // This key is a default: AddFileAttachment writes its caller's key over it.
    GeneratePkey(key);
    SetFieldValue(GetKeyFieldName(), key);
}

void TFileAttachment::LoadEmptyFileAttachment()
{
    try {
        Open(QStringLiteral("TFileAttachment.LoadEmptyFileAttachment"), {});
    } catch (const std::exception& e) {
        throw EFileAttachment(
            QStringLiteral("Unable to load file empty attachment by Related Item ID: %1").arg(ExceptionMessage(e)));
    }
}

void TFileAttachment::LoadFileAttachmentByID(const QString& AFileAttachmentId)
{
    try {
        Open(QStringLiteral("TFileAttachment.LoadFileAttachmentByID"), {AFileAttachmentId});
    } catch (const std::exception& e) {
        throw EFileAttachment(QStringLiteral("Unable to load file attachment by File Attachment ID \"%1\": %2")
                                  .arg(AFileAttachmentId, ExceptionMessage(e)));
    }
}

void TFileAttachment::LoadFileAttachmentsByRelatedItem(const QString& AItemId, const QString& AItemType,
                                                       bool AWithBlobs, bool AAuditBySession)
{
    try {
        // With the query that leaves the bytes out, HasBlobField is false, so the base
        // LoadFromFile and SaveToFile raise on these rows.
        Open(AWithBlobs ? QStringLiteral("TFileAttachment.LoadFileAttachmentsByRelatedItemIDAndTypeWithBlobs")
                        : QStringLiteral("TFileAttachment.LoadFileAttachmentsByRelatedItemIDAndTypeNoBlobs"),
             {AItemId, AItemType}, AAuditBySession);
    } catch (const std::exception& e) {
        throw EFileAttachment(QStringLiteral("Unable to load file attachment by Related Item ID \"%1\": %2")
                                  .arg(AItemId, ExceptionMessage(e)));
    }
}

bool TFileAttachment::HasBlobField()
{
    TDataSet* ds = GetDataset();
    // No dataset at all counts as no blob field, so callers need no null test of their own.
    return ds && ds->FindField(Blob);
}

void TFileAttachment::LoadFromFile(const QString& AFileName)
{
    if (!HasBlobField())
        throw EFileAttachment(QStringLiteral(
            "Unable to load attachment from file, attachment blob field was not loaded with the dataset."));
    QFile file(AFileName);
    if (!file.open(QIODevice::ReadOnly))
        throw EFileAttachment(QStringLiteral("Unable to read \"%1\": %2").arg(AFileName, file.errorString()));
    // The whole file is read into memory and replaces the blob of the current row;
    // AddFileAttachment calls this between Append and Post.
    GetDataset()->FieldByName(Blob)->SetAsBytes(file.readAll());
}

void TFileAttachment::SaveToFile(const QString& AFileName)
{
    if (!HasBlobField())
        throw EFileAttachment(QStringLiteral(
            "Unable to save attachment to file, attachment blob field was not loaded with the dataset."));
    QFile file(AFileName);
    // The blob check comes first, so a missing column leaves an existing file untouched. Truncate
    // then empties that file, so a shorter attachment keeps no tail of the old content.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        throw EFileAttachment(QStringLiteral("Unable to write \"%1\": %2").arg(AFileName, file.errorString()));
    file.write(GetDataset()->FieldByName(Blob)->AsBytes());
}

void TFileAttachment::AddFileAttachment(const QString& AFileName, const QString& ARelatedItemId,
                                        const QStringList& AMetaPairs, const QString& ATypeHdrId,
                                        const QString& ANewKey, const QString& ARelatedItemType)
{
    if (!QFileInfo::exists(AFileName))
        throw Exception(QStringLiteral("Unable to add file attachment, file \"%1\" does not exist").arg(AFileName));
    // The pairs are converted before Append, so a failure here has no row to cancel.
    const QString meta = TXMLAttachmentMetaList::FromPairs(AMetaPairs);
    Append();
    // A failed step leaves no half-made row behind; the failure itself goes on to the caller.
    auto cancel = qScopeGuard([this] { Cancel(); });
    // Replaces the generated key, so the caller can refer to the attachment by a key it already
    // knows.
    SetFieldValue(GetKeyFieldName(), ANewKey);
    // The folder is dropped: reports/plan.pdf is stored as plan.pdf.
    SetFileAttachmentName(QFileInfo(AFileName).fileName());
    SetRelatedItemID(ARelatedItemId);
    SetRelatedItemType(ARelatedItemType);
    // This call is virtual: the base fills the blob, the online class uploads and sets the
    // addresses. When a later step fails after an upload, the guard cancels the row but the object
    // stays in m_uploadsUnsaved, where DiscardUnsavedUploads finds it.
    LoadFromFile(AFileName);
    SetFileAttachmentMeta(meta);
    SetFileAttachmentTypeHdrID(ATypeHdrId);
    Post();
    // Dismissed last, so that a failure in Post is still covered by the guard.
    cancel.dismiss();
}

void TFileAttachment::AddToSave(TResolveBatch& ABatch)
{
    // A dataset that is not open has no changes to store and stays out of the batch.
    if (TDataSet* ds = GetDataset(); ds && ds->Active())
        ABatch.Add(ds);
}

QString TFileAttachment::GetFileAttachmentName()
{
    return GetFieldAsString(QStringLiteral("FILE_ATTACHMENT_NAME"));
}
void TFileAttachment::SetFileAttachmentName(const QString& AValue)
{
    SetFieldValue(QStringLiteral("FILE_ATTACHMENT_NAME"), AValue);
}
void TFileAttachment::SetRelatedItemID(const QString& AValue)
{
    SetFieldValue(QStringLiteral("RELATED_ITEM_ID"), AValue);
}
void TFileAttachment::SetRelatedItemType(const QString& AValue)
{
    SetFieldValue(QStringLiteral("RELATED_ITEM_TYPE"), AValue);
}
QString TFileAttachment::GetFileAttachmentURL()
{
    return GetFieldAsString(QStringLiteral("FILE_ATTACHMENT_URL"));
}
void TFileAttachment::SetFileAttachmentURL(const QString& AValue)
{
    SetFieldValue(QStringLiteral("FILE_ATTACHMENT_URL"), AValue);
}
void TFileAttachment::SetFileAttachmentThumbURL(const QString& AValue)
{
    SetFieldValue(QStringLiteral("FILE_ATTACHMENT_THUMB_URL"), AValue);
}
void TFileAttachment::SetFileAttachmentMeta(const QString& AValue)
{
    SetFieldValue(QStringLiteral("FILE_ATTACHMENT_META"), AValue);
}
QString TFileAttachment::GetFileAttachmentTypeHdrID()
{
    return GetFieldAsString(QStringLiteral("FILE_ATTACHMENT_TYPE_HDR_ID"));
}
void TFileAttachment::SetFileAttachmentTypeHdrID(const QString& AValue)
{
    SetFieldValue(QStringLiteral("FILE_ATTACHMENT_TYPE_HDR_ID"), AValue);
}

// --- online storage

TOnlineStorageFileAttachment::~TOnlineStorageFileAttachment()
{
    // The display table belongs to this object: a pointer from GetDisplayDataSet is dead after
    // this, and also after the next InitialiseDisplayDataSet.
    delete m_display;
}

// Uploads first and touches the row only when the storage has accepted the file, so a failed
// upload leaves the row's addresses as they were.
void TOnlineStorageFileAttachment::LoadFromFile(const QString& AFileName)
{
    TFileStorageResponse response;
    try {
        TFileStorageHelper::GetInstance()->UploadFile(OnlineServiceSettings().GetCompanyDetailsPkey(), AFileName,
                                                      QString(), PictureWidth, ThumbnailWidth, response);
    } catch (const std::exception& e) {
        throw EFileAttachment(QStringLiteral("Cannot upload file : ") + ExceptionMessage(e));
    }
    // The storage can also refuse without raising; the response body then serves as the reason.
    if (response.Failed)
        throw EFileAttachment(QStringLiteral("Cannot upload file : ") + response.Body);
    SetFileAttachmentURL(response.URL);
    SetFileAttachmentThumbURL(response.ThumbnailURL);
    // The object's name is the last part of the address path: one ending in docs/ab12.pdf gives
    // ab12.pdf. DoDelete derives the name in the same way, which is how it recognises an unsaved
    // upload.
    if (const QString object = QUrl(response.URL).fileName(); !object.isEmpty())
        m_uploadsUnsaved.append(object);
    if (HasBlobField()) {
        TField* blob = GetDataset()->FieldByName(QStringLiteral("FILE_ATTACHMENT_BLOB"));
        // Where the blob column is loaded it gets a short marker in place of the bytes; a row that
        // has the marker already is not written again.
        if (blob->AsBytes() != QByteArrayLiteral("Uploaded"))
            blob->SetAsBytes(QByteArrayLiteral("Uploaded"));
    }
}

// The company's key given here must be the one LoadFromFile uploads under, or the object would not
// be found. A token is asked for on each call.
bool TOnlineStorageFileAttachment::DeleteObject(const QString& AObjectName)
{
    TRackspaceFileStorageHelper* storage = TRackspaceFileStorageHelper::GetInstance();
    TRackSpaceTokenDetails token;
    storage->GetTokenDetails(token);
    return storage->RackSpace().DeleteObject(token, OnlineServiceSettings().GetCompanyDetailsPkey(), AObjectName);
}

// Acts on the storage at once, without the queue DoDelete uses, and does not change the row.
bool TOnlineStorageFileAttachment::DeleteStoredFile()
{
    const QString objectName = QUrl(GetFileAttachmentURL()).fileName();
    return !objectName.isEmpty() && DeleteObject(objectName);
}

void TOnlineStorageFileAttachment::DoDelete()
{
    // The address is read before the delete, since afterwards the current row is another one or
    // none. The lists are changed after the base delete, so they stay as they were if it raises.
    const QString objectName = QUrl(GetFileAttachmentURL()).fileName();
    TFileAttachment::DoDelete();
    if (objectName.isEmpty())
        return;
    // A row uploaded and deleted before any save was never stored: its object can go now.
    if (m_uploadsUnsaved.removeAll(objectName) > 0)
        DeleteObject(objectName);
    else
        m_objectsToDelete.append(objectName);
}

// The path for a save of this object by itself; a save through a batch reaches AfterStored by the
// callback that AddToSave registers.
void TOnlineStorageFileAttachment::DoApplyUpdates()
{
    TFileAttachment::DoApplyUpdates(); // a refusal raises: the queued objects stay
    AfterStored();
}

void TOnlineStorageFileAttachment::AddToSave(TResolveBatch& ABatch)
{
    TFileAttachment::AddToSave(ABatch);
    // The callback holds this pointer, so the object must outlive the batch's save.
    ABatch.AfterStored([this] { AfterStored(); });
}

void TOnlineStorageFileAttachment::AfterStored()
{
    // The rows are stored now, so DiscardUnsavedUploads must no longer remove their files.
    m_uploadsUnsaved.clear();
    // The queue is emptied before the loop, so each object is tried once and a later save does not
    // ask for it again.
    const QStringList objects = std::exchange(m_objectsToDelete, {});
    for (const QString& object : objects) {
        // The rows are gone; an object the storage keeps is only wasted space, never a dead link.
        try {
            // A refusal comes back as false and other failures as exceptions; both are logged and
            // the loop goes on, because the save itself has already succeeded.
            if (!DeleteObject(object))
                TQuorvelLogger::GetLogger()->Error(QStringLiteral("The stored file %1 was not deleted").arg(object));
        } catch (const std::exception& e) {
            TQuorvelLogger::GetLogger()->Error(
                QStringLiteral("The stored file %1 was not deleted: %2").arg(object, ExceptionMessage(e)));
        }
    }
}

int TOnlineStorageFileAttachment::DiscardUnsavedUploads()
{
    int removed = 0;
    // The list is emptied as the loop takes it over, so a second call does not try the same
    // objects again. One that cannot be deleted is passed over and not counted: three uploads with
    // one refused give 2.
    for (const QString& object : std::exchange(m_uploadsUnsaved, {})) {
        try {
            removed += DeleteObject(object) ? 1 : 0;
        } catch (const std::exception&) {}
    }
    return removed;
}

void TOnlineStorageFileAttachment::InitialiseDisplayDataSet(const QString& AItemId)
{
    // Kept so that PopulateDisplayDataSet can make the table itself when there is none.
    m_displayItemId = AItemId;
    delete m_display;
    // Cleared at once because the query below can raise; the destructor or the next call would
    // otherwise delete the old table a second time.
    m_display = nullptr;
    struct TColumn
    {
        QString Name;
        QString Label;
        bool Visible;
        // The width used by FILE_ATTACHMENT_ID and the attribute columns, which give none of their
        // own.
        int Size = 50;
    };
    // The name and the address keep their table widths: a cut address opens nothing.
    QList<TColumn> columns = {{QStringLiteral("FILE_ATTACHMENT_ID"), QString(), false},
                              {QStringLiteral("FILE_ATTACHMENT_NAME"), QStringLiteral("Attachment Name"), true, 255},
                              {QStringLiteral("FILE_ATTACHMENT_URL"), QString(), false, 500}};
    std::unique_ptr<TMWClientQuery> query(QuorvelDataLayer()->CreateQuery(
        nullptr, QStringLiteral("TOnlineStorageFileAttachment.InitialiseDisplayDataSet")));
    if (UseAuditService)
        query->SetQueryService(AuditService);
    QuorvelDataLayer()->OpenQuery(query.get(), {AItemId}, true, 0);
    // One column follows for each row of the query. A FIELD_NAME of 12 makes column F_12, and
    // PopulateDisplayDataSet looks for that name when a value has ATTRIBUTE_DEFINITION_ID 12, so
    // the prefix must be the same in both places.
    for (query->First(); !query->Eof(); query->Next())
        columns.append({QStringLiteral("F_") + query->FieldByName(QStringLiteral("FIELD_NAME"))->AsString(),
                        query->FieldByName(QStringLiteral("DISPLAY_NAME"))->AsString(), true});
    TMemTableManager tables;
    m_display = tables.NewMemTable(true);
    // The names are defined in lower case but looked up as written above, which relies on field
    // lookup ignoring case.
    for (const TColumn& c : columns)
        tables.AddFieldDef(m_display, c.Name.toLower(), c.Size, ftString);
    // Opened before the loop below, as labels and visibility are set on the fields of the open
    // table.
    m_display->Open();
    for (const TColumn& c : columns) {
        TField* field = m_display->FieldByName(c.Name);
        if (!c.Label.isEmpty())
            field->SetDisplayLabel(c.Label);
        field->SetVisible(c.Visible);
    }
}

void TOnlineStorageFileAttachment::PopulateDisplayDataSet()
{
    // Makes the table for the item id last given to InitialiseDisplayDataSet, for instance when
    // that call failed halfway.
    if (!m_display)
        InitialiseDisplayDataSet(m_displayItemId);
    // Reopening makes the fields again: their labels and visibility go with them.
    QList<std::tuple<QString, QString, bool>> looks;
    for (int i = 0; i < m_display->Fields().Count(); ++i) {
        TField* f = m_display->Fields()[i];
        looks.append({f->FieldName(), f->DisplayLabel(), f->Visible()});
    }
    // Closing and reopening empties the memory table, so rows of an earlier fill do not appear
    // twice.
    m_display->Close();
    m_display->Open();
    for (const auto& [name, label, visible] : looks) {
        TField* f = m_display->FieldByName(name);
        f->SetDisplayLabel(label);
        f->SetVisible(visible);
    }
    TDataSet* rows = GetDataset();
    // Without open attachment rows the display table stays open and empty, with its columns in
    // place.
    if (!rows || !rows->Active())
        return;
    std::unique_ptr<TAttributeValue> values = AttributeManager()->NewAttributeValue();
    // This walk moves the attachment dataset's own cursor and leaves it past the last row; code
    // that needs a current row afterwards must position it again.
    for (rows->First(); !rows->Eof(); rows->Next()) {
        const QString id = rows->FieldByName(QStringLiteral("FILE_ATTACHMENT_ID"))->AsString();
        m_display->Append();
        m_display->FieldByName(QStringLiteral("FILE_ATTACHMENT_ID"))->SetAsString(id);
        m_display->FieldByName(QStringLiteral("FILE_ATTACHMENT_NAME"))
            ->SetAsString(rows->FieldByName(QStringLiteral("FILE_ATTACHMENT_NAME"))->AsString());
        m_display->FieldByName(QStringLiteral("FILE_ATTACHMENT_URL"))
            ->SetAsString(rows->FieldByName(QStringLiteral("FILE_ATTACHMENT_URL"))->AsString());
        // The attribute values are loaded anew for each attachment, with its id as the entity and
        // its type key as the entity type.
        values->LoadByEntity(id, rows->FieldByName(QStringLiteral("FILE_ATTACHMENT_TYPE_HDR_ID"))->AsString());
        TDataSet* v = values->GetDataset();
        // A value without a matching column is skipped, as FindField then gives null; a column
        // without a value stays unset.
        for (v->First(); !v->Eof(); v->Next())
            if (TField* column = m_display->FindField(
                    QStringLiteral("F_") + v->FieldByName(QStringLiteral("ATTRIBUTE_DEFINITION_ID"))->AsString()))
                column->SetAsString(v->FieldByName(QStringLiteral("ATTRIBUTE_VALUE"))->AsString());
        m_display->Post();
    }
    m_display->First();
}

// --- types and the manager

void TFileAttachmentTypeHdr::DoAfterAppend()
{
    QString key;
    GeneratePkey(key);
    // Type keys are put in lower case, while attachment keys are kept as generated.
    SetFieldValue(GetKeyFieldName(), key.toLower());
}

void TFileAttachmentTypeHdr::LoadAll()
{
    try {
        TQuorvelDataProvider* provider = GetDataProvider();
        TDataSet* ds = provider->SelectDataset(QStringLiteral("TFileAttachmentTypeHdr.LoadAll"), QString(), false);
        // The types have no switch like UseAuditService: their query goes to the audit service
        // whenever the cast succeeds.
        if (auto* query = qobject_cast<TMWClientQuery*>(ds))
            query->SetQueryService(TFileAttachment::AuditService);
        ds->Close();
        provider->OpenWithParams(ds, {});
    } catch (const std::exception& e) {
        throw EFileAttachment(
            QStringLiteral("Unable to load file attachment by File Attachment : %1").arg(ExceptionMessage(e)));
    }
}

TFileAttachmentManager* TFileAttachmentManager::GetInstance()
{
    return TQmComponentManager::GetInstance<TFileAttachmentManager>();
}

bool TFileAttachmentManager::ItemHasAttachments(const QString& AItemId, const QString& AItemType)
{
    std::unique_ptr<TMWClientQuery> query(
        QuorvelDataLayer()->CreateQuery(nullptr, QStringLiteral("TFileAttachmentManager.ItemHasAttachments")));
    // This is the manager's own flag; changing it on an attachment object has no effect here.
    if (UseAuditService)
        query->SetQueryService(TFileAttachment::AuditService);
    QuorvelDataLayer()->OpenQuery(query.get(), {AItemId, AItemType}, true, 0);
    // The first column of the first row is read as a number: no row or 0 gives false, 3 gives
    // true.
    return !query->IsEmpty() && query->Fields()[0]->AsInteger() > 0;
}

TFileAttachmentManager* FileAttachmentManager()
{
    return TFileAttachmentManager::GetInstance();
}
