/*
 * Uploads files to online storage, shrinking JPEG pictures on the way and adding a thumbnail on
 * request. UploadFile chooses the object name and calls UploadPrepared for the main file and again
 * for the thumbnail; that method prepares a temporary copy where needed, gets a token and sends
 * the file. GetTokenDetails keeps the token between uploads and renews it by age, from the storage
 * service or from the server. One shared helper object serves the process, created and deleted
 * under a lock.
 */
#include "uOnlineStorageHelper.h"

#include "uQuorvelAppClientConfigManager.h"

#include "Common/qmUtils.h"
#include "Common/uQuorvelServiceHelper.h"
#include "ui/JPEGImage.h"
#include "contracts/StorageTokenContract.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMutex>
#include <QScopeGuard>
#include <QTemporaryFile>

namespace {
// A QMutex is not recursive: code that holds this lock must not call GetInstance or
// ReleaseInstance, which take it themselves, or the thread waits for itself.
QMutex StorageLock;
} // namespace

// Returns a reference to the pointer itself, so that GetInstance can store a new object in it and
// ReleaseInstance can reset it to null.
TFileStorageHelper*& TFileStorageHelper::Instance()
{
    static TFileStorageHelper* instance = nullptr;
    return instance;
}

TFileStorageHelper* TFileStorageHelper::GetInstance()
{
    return TRackspaceFileStorageHelper::GetInstance();
}

void TFileStorageHelper::ReleaseInstance()
{
    Lock();
    auto unlock = qScopeGuard([] { Unlock(); });
    // Deleting null does nothing, so releasing twice or before first use is harmless. Pointers
    // handed out earlier dangle from here on; the next GetInstance creates a new object.
    delete Instance();
    Instance() = nullptr;
}

void TFileStorageHelper::Lock()
{
    StorageLock.lock();
}

void TFileStorageHelper::Unlock()
{
    StorageLock.unlock();
}

TRackspaceFileStorageHelper::TRackspaceFileStorageHelper()
{
    // Stored as a callable, so the account settings are read when a token is needed and not when
    // the helper is created.
    Account = [] {
        TRackspaceConfigGroup* group = QuorvelAppClientConfigManager()->RackspaceConfigGroup();
        return TRackspaceAccount{group->GetRackspaceUserName(), group->GetRackspaceAPIPkey(),
                                 group->GetRackspaceAuthAddress()};
    };
    Clock = [] { return Now(); };
    ServerToken = [] {
        TQuorvelServiceHelper helper;
        namespace Token = StorageTokenContract::GetToken;
        using Reply = Token::Reply;
        const QVariantList reply = helper.Call(Token::Call, {}).toList();
        // The fields are read by position, so a reply of any other length is refused first; a
        // result that is not a list converts to an empty one and ends here too.
        if (reply.size() != CountOf<Reply>())
            throw Exception(QStringLiteral("File storage is not available: the server gave no storage token"));
        TRackSpaceTokenDetails details;
        details.Token = At(reply, Reply::Token).toString();
        details.StorageTenantId = At(reply, Reply::StorageTenantId).toString();
        details.StorageURL = At(reply, Reply::StorageUrl).toString();
        details.CDNTenantId = At(reply, Reply::CdnTenantId).toString();
        details.CDNManagementURL = At(reply, Reply::CdnManagementUrl).toString();
        return details;
    };
}

TRackspaceFileStorageHelper* TRackspaceFileStorageHelper::GetInstance()
{
    Lock();
    auto unlock = qScopeGuard([] { Unlock(); });
    if (!Instance())
        Instance() = new TRackspaceFileStorageHelper();
    // The cast relies on the shared pointer holding this class, which is what the line above
    // creates.
    return static_cast<TRackspaceFileStorageHelper*>(Instance());
}

void TRackspaceFileStorageHelper::GetTokenDetails(TRackSpaceTokenDetails& ADetails)
{
    const TDateTime now = Clock();
    // An empty token means none has been obtained yet, or the last request gave none; either way
    // the next call asks again whatever the expiry says.
    if (m_token.Token.isEmpty() || now > m_tokenExpiry) {
        const TRackspaceAccount account = Account();
        // The key is the server's secret and never reaches a workstation: the server asks.
        if (!account.ApiKey.isEmpty())
            m_rackSpace.GetToken(account.UserName, account.ApiKey, account.AuthAddress, m_token);
        else if (ServerToken)
            m_token = ServerToken();
        else
            throw Exception(
                QStringLiteral("File storage is not available: the storage account's key is kept by the server"));
        // TDateTime counts in days, so 0.5 is twelve hours: a token obtained at 08:00 is reused up
        // to 20:00. The line is reached only when the request did not raise, so a failure does not
        // extend the old expiry.
        m_tokenExpiry = now + 0.5;
    }
    ADetails = m_token;
}

bool TRackspaceFileStorageHelper::IsJpeg(const QString& AFileName)
{
    // Only the extension decides, in any case: "A.JPG" counts as a JPEG and the file's content is
    // not looked at.
    const QString ext = TRackSpace::ExtensionOf(AFileName).toLower();
    return ext == QLatin1String(".jpg") || ext == QLatin1String(".jpeg");
}

// True means APreparedName is a temporary copy that the caller must delete; false means it is the
// original file, which must be left alone.
bool TRackspaceFileStorageHelper::PrepareImageFile(const QString& AFileName, const QString& ASuffix, int AMaxWidth,
                                                   QString& APreparedName)
{
    APreparedName = AFileName;
    if (!IsJpeg(AFileName))
        return false;
    TJPEGImage picture;
    picture.LoadFromFile(AFileName);
    // Pictures are only ever made narrower, with the height in proportion: at a limit of 1500,
    // 3000 x 2000 becomes 1500 x 1000, while a width of 800 stays.
    if (picture.Width() > AMaxWidth)
        picture.Assign(picture.Bitmap().scaledToWidth(AMaxWidth, Qt::SmoothTransformation));
    // A JPEG within the limit is written anew as well, so every JPEG is uploaded from a temporary
    // copy.
    TJPEGImage output;
    output.Assign(picture.Bitmap());
    // A name of its own: a picture that already lies in the temporary folder is never
    // written over.
    const QString ext = TRackSpace::ExtensionOf(AFileName);
    QTemporaryFile file(GetTempDirectory() + QFileInfo(AFileName).completeBaseName() + ASuffix
                        + QStringLiteral("-XXXXXX") + ext);
    // Otherwise the QTemporaryFile would delete the copy on leaving this method, before the caller
    // could upload it.
    file.setAutoRemove(false);
    if (!file.open())
        throw Exception(QStringLiteral("Cannot create a temporary copy of %1").arg(AFileName));
    // The name is read after open, since only then has the XXXXXX part been replaced and the file
    // created.
    const QString name = file.fileName();
    file.close();
    // Covers a failure in SaveToFile; once the picture is written the guard is dismissed and the
    // copy passes to the caller.
    auto remove = qScopeGuard([&name] { QFile::remove(name); });
    output.SaveToFile(name);
    remove.dismiss();
    APreparedName = name;
    return true;
}

QString TRackspaceFileStorageHelper::UploadPrepared(const QString& AContainer, const QString& AFileName,
                                                    const QString& ASuffix, int AWidth, const QString& ATargetName,
                                                    TRackSpaceResponse& AResponse, TStorageVisibility AVisibility)
{
    QString prepared;
    const bool copy = PrepareImageFile(AFileName, ASuffix, AWidth, prepared);
    // The temporary copy goes whether the upload succeeds or not.
    auto removeCopy = qScopeGuard([&] {
        // Without this test the guard would delete the user's own file when it was uploaded as it
        // is.
        if (copy)
            QFile::remove(prepared);
    });
    TRackSpaceTokenDetails details;
    GetTokenDetails(details);
    m_rackSpace.UploadFile(details, AContainer, prepared, ATargetName, AResponse, AVisibility);
    return AResponse.URL;
}

void TRackspaceFileStorageHelper::UploadFile(const QString& AContainer, const QString& AFileName,
                                             const QString& AFolder, int AMaxWidth, int AThumbWidth,
                                             TFileStorageResponse& AResponse, TStorageVisibility AVisibility)
{
    AResponse = TFileStorageResponse();
    // Any exception from here on leaves Failed set for a caller that catches it and looks at the
    // response.
    auto failed = qScopeGuard([&AResponse] { AResponse.Failed = true; });
    if (AMaxWidth <= 0)
        throw Exception(QStringLiteral("The largest width of an upload must be positive"));
    // Objects are named by a fresh GUID and not by the file, so two uploads of "photo.jpg" do not
    // overwrite each other.
    QString name = CreateGUIDString(false, true);
    if (!AFolder.isEmpty())
        name = AFolder + u'/' + name;

    TRackSpaceResponse upload;
    UploadPrepared(AContainer, AFileName, QString(), AMaxWidth, name, upload, AVisibility);
    AResponse.Failed = upload.Failed;
    AResponse.Body = upload.Body;
    AResponse.URL = upload.URL;
    AResponse.ObjectName = upload.ObjectName;

    // A thumbnail needs a width other than 0, a main upload that gave a URL, and a JPEG. It is
    // made from the original file, not from the reduced copy. If this step raises, Failed becomes
    // true although URL already names the stored main file.
    if (AThumbWidth != 0 && !AResponse.URL.isEmpty() && IsJpeg(AFileName)) {
        TRackSpaceResponse thumb;
        AResponse.ThumbnailURL = UploadPrepared(AContainer, AFileName, QStringLiteral("_thumb"), AThumbWidth,
                                                name + QStringLiteral("_thumb"), thumb, AVisibility);
    }
    // Reached without an exception, so Failed keeps the value reported by the main upload.
    failed.dismiss();
}
