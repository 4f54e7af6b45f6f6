#pragma once

#include "uRackSpace.h"

#include "Common/qmConfigSetting.h"
#include "Common/uQuorvelConfigRepositoryNames.h"
#include "vcl/DateTime.h"

#include <functional>

// The account of the cloud storage service. The API key is a deployment secret: it has no
// value in the program and is set on the server.
class TRackspaceConfigGroup : public TConfigGroup
{
    Q_OBJECT
public:
    using TConfigGroup::TConfigGroup;

    QM_SETTING_R(QString, RackspaceAPIPkey, "RACKSPACE_API_PKEY", QuorvelDBSettings, "")
    QM_SETTING_R(QString, RackspaceAuthAddress, "RACKSPACE_AUTH_ADDRESS", QuorvelDBSettings,
                 "https://identity.api.rackspacecloud.com/v2.0/tokens")
    QM_SETTING_R(QString, RackspaceUserName, "RACKSPACE_USER_NAME", QuorvelDBSettings, "quorvel")
};

struct TFileStorageResponse
{
    bool Failed = false;
    QString Body;
    QString URL;
    QString ThumbnailURL;
    QString ObjectName;
};

// The process-wide storage of attachment files.
class TFileStorageHelper
{
public:
    virtual ~TFileStorageHelper() = default;

    static TFileStorageHelper* GetInstance();
    static void ReleaseInstance();
    static void Lock();
    static void Unlock();

    // MaxWidth must be positive; ThumbWidth 0 makes no thumbnail. A failure raises and leaves
    // Failed set; the local file is never changed.
    virtual void UploadFile(const QString& AContainer, const QString& AFileName, const QString& AFolder, int AMaxWidth,
                            int AThumbWidth, TFileStorageResponse& AResponse,
                            TStorageVisibility AVisibility = TStorageVisibility::Public) = 0;

protected:
    static TFileStorageHelper*& Instance();
};

// The account a token is asked for with.
struct TRackspaceAccount
{
    QString UserName;
    QString ApiKey;
    QString AuthAddress;
};

// Uploads through TRackSpace with a token kept for 12 hours; JPEG pictures are shrunk to the
// caller's width before they go, through temporary copies that are deleted afterwards.
class TRackspaceFileStorageHelper : public TFileStorageHelper
{
public:
    TRackspaceFileStorageHelper();

    static TRackspaceFileStorageHelper* GetInstance();

    void UploadFile(const QString& AContainer, const QString& AFileName, const QString& AFolder, int AMaxWidth,
                    int AThumbWidth, TFileStorageResponse& AResponse,
                    TStorageVisibility AVisibility = TStorageVisibility::Public) override;
    void GetTokenDetails(TRackSpaceTokenDetails& ADetails);
    // A JPEG file (".jpg" or ".jpeg" in any case) is written shrunk to at most AMaxWidth pixels
    // wide into a new file of the temporary folder, named after the file + ASuffix with the
    // extension as written; true then. Any other file is used as it is.
    static bool PrepareImageFile(const QString& AFileName, const QString& ASuffix, int AMaxWidth,
                                 QString& APreparedName);
    static bool IsJpeg(const QString& AFileName);

    // The account from the configuration manager's TRackspaceConfigGroup unless set.
    std::function<TRackspaceAccount()> Account;
    // The token the server asks for with the account's key, which only the server holds
    // (service "OnlineStorageService" "GetToken") unless set; used when the account has no key.
    std::function<TRackSpaceTokenDetails()> ServerToken;
    // The current time, for the token's expiry.
    std::function<TDateTime()> Clock;
    TRackSpace& RackSpace() { return m_rackSpace; }

private:
    QString UploadPrepared(const QString& AContainer, const QString& AFileName, const QString& ASuffix, int AWidth,
                           const QString& ATargetName, TRackSpaceResponse& AResponse, TStorageVisibility AVisibility);

    TDateTime m_tokenExpiry;
    TRackSpace m_rackSpace;
    TRackSpaceTokenDetails m_token;
};
