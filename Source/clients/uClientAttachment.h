#pragma once

#include "Common/qmExceptions.h"
#include "Common/uQuorvelBusinessObject.h"
#include "vcl/DateTime.h"

#include <functional>

// The kinds of document a hire company asks its clients and drivers for, each with its
// validity ("3 Months") and whether it is enforced.
class TClientAttachmentType : public TQuorvelBusinessObject
{
    Q_OBJECT
public:
    using TQuorvelBusinessObject::TQuorvelBusinessObject;

    QString GetKeyFieldName() override { return QStringLiteral("CLIENT_ATTACHMENT_TYPE_ID"); }
    // EQuorvelBusinessObject "Unable to load Attachments : %s".
    void Load();

    bool GetAllowOverride();
    bool GetEnforceForClient();
    bool GetEnforceForAddDriver();
    QString GetExpiresAfter();
    void SetExpiresAfter(const QString& AValue);
    void SetClientAttachmentTypeName(const QString& AValue);
    void SetEnforceForAddDriver(bool AValue);

    // The expiry of a document stored at ANow: with a type, today plus the number of its
    // EXPIRES_AFTER ("2 Weeks") in days, weeks, months or years, at midnight, or ANow for a
    // text that is not a number and one of those units; without a type today plus 3 months.
    static TDateTime ExpiryFor(bool AHasType, const QString& AExpiresAfter, TDateTime ANow);

protected:
    void DoAfterAppend() override;
};

// The documents of one client: one row per document type, a placeholder until a file is
// stored. Deleting a row deletes its stored file.
class TClientAttachment : public TQuorvelBusinessObject
{
    Q_OBJECT
public:
    using TQuorvelBusinessObject::TQuorvelBusinessObject;

    enum { roleHirer = 0, roleAdditionalDriver = 3 };

    QString GetKeyFieldName() override { return QStringLiteral("CLIENT_ATTACHMENT_ID"); }

    // Loads the client's rows, adds a placeholder for every type without one and stores them.
    // For a client not stored yet (AStore false) the rows wait for the client's own save,
    // which carries them (StoresWithClient). EQuorvelBusinessObject "Unable to load
    // Attachments "%s": %s".
    void LoadAttachments(const QString& AClientNo, bool AStore = true);
    // Whether the rows wait for the client row's save instead of being stored on their own.
    bool StoresWithClient() const { return m_storesWithClient; }
    // Stores the rows now, or leaves them to the client's save when they wait for it.
    void SaveNowOrWithClient();
    // The client's save has stored the rows with the client row.
    void StoredWithClient() { m_storesWithClient = false; }
    // The client was never stored: the files uploaded for its waiting rows are deleted and
    // the rows dropped.
    void DiscardUnstored();
    // Whether the client (role 0) or driver (role 3) holds every document enforced for the
    // role; a document whose FORCE_EXPIRY is set must also not have expired.
    bool HasRequiredAttachments(int ARole);
    // Deletes the stored object AObjectName of the company's container; false when refused.
    static bool DeleteStoredObject(const QString& AObjectName);

    QString GetAttachmentTypeID();
    QString GetAttachmentURL();
    QString GetNotes();
    TDateTime GetExpiresOn();
    bool GetForceExpiry();
    void SetClientNo(const QString& AValue);
    void SetAttachmentTypeID(const QString& AValue);
    void SetAttachmentURL(const QString& AValue);
    void SetExpiresOn(TDateTime AValue);
    void SetForceExpiry(bool AValue);
    void SetNotes(const QString& AValue);

    // The moment "now" of the check; the system clock unless a caller drives it.
    std::function<TDateTime()> Clock = [] { return ::Now(); };

protected:
    // A deleted row's object is queued and goes once the delete is stored.
    void DoDelete() override;
    void DoDeleteAll() override;
    void DoApplyUpdates() override;

private:
    bool m_storesWithClient = false;
    QStringList m_objectsToDelete;
};

class TClientAttachmentManager : public TQuorvelBusinessObjectManager
{
    Q_OBJECT
public:
    explicit TClientAttachmentManager(TComponent* AOwner = nullptr);

    static TClientAttachmentManager* GetInstance();
    TQuorvelBusinessObject* CreateBusinessObject() override { return new TClientAttachment(); }
    TClientAttachment* NewClientAttachment() { return new TClientAttachment(); }
    TClientAttachmentType* NewClientAttachmentType() { return new TClientAttachmentType(); }
};

TClientAttachmentManager* ClientAttachmentManager();
