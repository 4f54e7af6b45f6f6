#pragma once

#include "Common/qmExceptions.h"
#include "Common/uQuorvelBusinessObject.h"

#include <QStringList>

class TkbmMemTable;
class TResolveBatch;

VCL_DECLARE_EXCEPTION(EFileAttachment, EQuorvelBusinessObject)

// Files attached to a record, identified by the record's id and a kind word ("NOTE",
// "VEHICLE"). This kind keeps the file's bytes in the row; its queries go to the audit query
// service.
class TFileAttachment : public TQuorvelBusinessObject
{
    Q_OBJECT
public:
    explicit TFileAttachment(TqmBusinessComponent* AParent = nullptr, TComponent* AOwner = nullptr);

    static const QString AuditService;

    QString GetKeyFieldName() override { return QStringLiteral("FILE_ATTACHMENT_ID"); }

    void LoadEmptyFileAttachment();
    void LoadFileAttachmentByID(const QString& AFileAttachmentId);
    void LoadFileAttachmentsByRelatedItem(const QString& AItemId, const QString& AItemType, bool AWithBlobs,
                                          bool AAuditBySession = false);
    bool HasBlobField();
    virtual void LoadFromFile(const QString& AFileName);
    void SaveToFile(const QString& AFileName);
    // Appends and posts a row for the file. Exception before any row when the file does not
    // exist; a step that fails (the upload) cancels the row and its failure reaches the caller.
    void AddFileAttachment(const QString& AFileName, const QString& ARelatedItemId, const QStringList& AMetaPairs,
                           const QString& ATypeHdrId, const QString& ANewKey, const QString& ARelatedItemType);
    // The added and deleted rows join the caller's save.
    virtual void AddToSave(TResolveBatch& ABatch);

    QString GetFileAttachmentName();
    void SetFileAttachmentName(const QString& AValue);
    void SetRelatedItemID(const QString& AValue);
    void SetRelatedItemType(const QString& AValue);
    QString GetFileAttachmentURL();
    void SetFileAttachmentURL(const QString& AValue);
    void SetFileAttachmentThumbURL(const QString& AValue);
    void SetFileAttachmentMeta(const QString& AValue);
    QString GetFileAttachmentTypeHdrID();
    void SetFileAttachmentTypeHdrID(const QString& AValue);

    bool UseAuditService = true;

protected:
    void DoAfterAppend() override;
    void Open(const QString& AQueryName, const QVariantList& AParams, bool AAuditBySession = false);

    // Stored objects of rows deleted since the last save: they go once the delete is stored.
    QStringList m_objectsToDelete;
    // Objects uploaded for rows not stored yet.
    QStringList m_uploadsUnsaved;
};

// Attachments whose files live in the cloud storage: loading a file uploads it, and a
// display table shows an item's attachments with their attribute values.
class TOnlineStorageFileAttachment : public TFileAttachment
{
    Q_OBJECT
public:
    using TFileAttachment::TFileAttachment;
    ~TOnlineStorageFileAttachment() override;

    static constexpr int PictureWidth = 1024;
    static constexpr int ThumbnailWidth = 250;

    // EFileAttachment "Cannot upload file : <reason>" when the storage refuses.
    void LoadFromFile(const QString& AFileName) override;
    // Deletes the stored object of the current row (its address's last part); false when
    // there is none or the storage refuses.
    bool DeleteStoredFile();
    // After a save that failed: removes the objects uploaded for the rows it did not store and
    // reloads nothing; the caller drops those rows. The number removed.
    int DiscardUnsavedUploads();
    // As the base; the stored files of deleted rows go once the save is stored.
    void AddToSave(TResolveBatch& ABatch) override;

    void InitialiseDisplayDataSet(const QString& AItemId);
    void PopulateDisplayDataSet();
    TkbmMemTable* GetDisplayDataSet() const { return m_display; }

protected:
    // A deleted row's object is queued, not deleted: a refused delete must keep it.
    void DoDelete() override;
    void DoApplyUpdates() override;

private:
    static bool DeleteObject(const QString& AObjectName);
    void AfterStored();

    TkbmMemTable* m_display = nullptr;
    QString m_displayItemId;
};

// The kinds of document an attachment can be; a kind's key is also the entity type of its
// attachments' attributes.
class TFileAttachmentTypeHdr : public TQuorvelBusinessObject
{
    Q_OBJECT
public:
    using TQuorvelBusinessObject::TQuorvelBusinessObject;

    QString GetKeyFieldName() override { return QStringLiteral("FILE_ATTACHMENT_TYPE_HDR_ID"); }
    void LoadAll();

protected:
    void DoAfterAppend() override;
};

class TFileAttachmentManager : public TQuorvelBusinessObjectManager
{
    Q_OBJECT
public:
    explicit TFileAttachmentManager(TComponent* AOwner = nullptr)
        : TQuorvelBusinessObjectManager(AOwner, staticMetaObject)
    {}

    static TFileAttachmentManager* GetInstance();
    TQuorvelBusinessObject* CreateBusinessObject() override { return new TFileAttachment(); }
    TOnlineStorageFileAttachment* NewFileAttachment() { return new TOnlineStorageFileAttachment(); }
    TFileAttachmentTypeHdr* NewFileAttachmentTypeHdr() { return new TFileAttachmentTypeHdr(); }
    bool ItemHasAttachments(const QString& AItemId, const QString& AItemType);

    bool UseAuditService = true;
};

TFileAttachmentManager* FileAttachmentManager();
