#pragma once

#include "uHTTPServiceCall.h"

#include "Common/uQVExceptions.h"
#include "vcl/Classes.h"
#include "vcl/DateTime.h"
#include "vcl/Interfaces.h"

#include <QJsonObject>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>

class TkbmMemTable;
class TStringList;

VCL_DECLARE_EXCEPTION(EUserManager, EQVException)

// The authenticated user passed between log-on, rights checks and portal calls.
class IUser : public virtual IInterface
{
public:
    virtual QString GetId() const = 0;
    virtual QString GetPassword() const = 0;
    virtual QString GetUserName() const = 0;
    virtual void SetId(const QString& AValue) = 0;
    // Also makes the user valid for 30 minutes from now.
    virtual void SetPassword(const QString& AValue) = 0;
    virtual void SetUserName(const QString& AValue) = 0;
    virtual QString GetRoleId() const = 0;
    virtual void SetRoleId(const QString& AValue) = 0;
    virtual TDateTime GetValidUntil() const = 0;
    // Now is not later than ValidUntil, and user name and password are not empty.
    virtual bool IsValid() const = 0;
    // User name and password equal, exactly.
    virtual bool PasswordIsUserName() const = 0;
    // Before ValidUntil: ValidUntil becomes now + ASeconds.
    virtual void CutValidity(int ASeconds) = 0;
    // The portal's token of this user's log-on, which authorises the user's later portal calls
    // (memory only, never logged); empty when none was given.
    virtual QString GetToken() const = 0;
    virtual void SetToken(const QString& AValue) = 0;
};

// The password lives in memory only. A new user is not valid until a password is set.
class TAuthenticatedUser : public TInterfacedObject, public IUser
{
public:
    using TClock = std::function<TDateTime()>;
    explicit TAuthenticatedUser(TClock AClock = nullptr);

    QString GetId() const override { return m_id; }
    QString GetPassword() const override { return m_password; }
    QString GetUserName() const override { return m_userName; }
    void SetId(const QString& AValue) override { m_id = AValue; }
    void SetPassword(const QString& AValue) override;
    void SetUserName(const QString& AValue) override { m_userName = AValue; }
    QString GetRoleId() const override { return m_roleId; }
    void SetRoleId(const QString& AValue) override { m_roleId = AValue; }
    TDateTime GetValidUntil() const override { return m_validUntil; }
    bool IsValid() const override;
    bool PasswordIsUserName() const override { return m_userName == m_password; }
    void CutValidity(int ASeconds) override;
    QString GetToken() const override { return m_token; }
    void SetToken(const QString& AValue) override { m_token = AValue; }

private:
    TClock m_clock;
    QString m_token;
    QString m_id;
    QString m_userName;
    QString m_password;
    QString m_roleId;
    TDateTime m_validUntil;
};

// The portal's user calls: header lines "companyId:" and "apiKey:" (WEX_USER_API_KEY), basic
// authentication with the company id and its portal hash; with a log-on token (the one given,
// else the logged-on user's), "Authorization: Bearer" and the token in place of the basic one.
class TUserHTTPServiceCall : public THTTPServiceCall
{
    Q_OBJECT
public:
    explicit TUserHTTPServiceCall(const QString& ACompanyId, QObject* AParent = nullptr)
        : THTTPServiceCall(AParent), m_companyId(ACompanyId)
    {}

    // The token this call sends in place of the logged-on user's; an empty one sends none (the
    // log-on form's calls go with the company's credentials).
    void SetToken(const QString& AToken) { m_token = AToken; }
    // The token of the user logged on at this workstation; empty before log-on.
    static QString LoggedOnToken();
    static void SetLoggedOnToken(const QString& AToken);

protected:
    void AddAPIAuth(THTTPRequest& ARequest) override;
    void PrepareHTTP(TSecureHTTP& AClient) override;

private:
    QString Token() const;

    QString m_companyId;
    std::optional<QString> m_token;
};

// A portal user record over an in-memory table of the company's users (one row per user),
// with the portal's user calls. Calls are synchronous JSON with a time-out of 20000 ms.
class TUser : public TComponent
{
    Q_OBJECT
public:
    static constexpr int TimeOutMs = 20000;

    explicit TUser(TComponent* AOwner = nullptr);
    ~TUser() override;

    TkbmMemTable* CurrentDataSet() const { return m_table; }

    // EQVException "User not Authorised", "You are no longer an active user.", "You are not
    // allowed to login into the selected site." or "You must change your password before
    // logging in!".
    TIntf<IUser> Authenticate(const QString& AUserName, const QString& APassword, const QString& ASiteId = QString());
    // A new list owned by the caller.
    TStringList* GetUserNamesByPrivilege(const QString& APrivilege);
    void LoadUsersForCompany();
    void LoadUser(const QString& AUserKey);
    // The row's PWORD must hold the initial password the administrator chose.
    void CreateOnPortal();
    // Sends the row to the portal, then keeps the client's copy (no password).
    void UpdateOnPortal();
    // True when the portal took the new password. The call is authorised by AToken (the
    // log-on that must change its password), else by the logged-on user's token.
    static bool ChangePassword(const QString& AUserKey, const QString& ANewPassword, const QString& AToken = QString());
    // The portal's page where a new user is made, behind a password prompt.
    static void DisplayCreateUserPage();

    void LoadFromJSON(const QJsonObject& AUser);
    QJsonObject ToJSON() const;
    void SaveLocal();
    void MakeInitials();

    QString GetFullName() const;
    void SetFullName(const QString& AValue);
    QString GetInitials() const;
    QString GetPword() const;
    void SetPword(const QString& AValue);
    QString GetSecRoleId() const;
    QString GetOwnSite() const;
    QString GetEmailAddress() const;
    QString GetMobilePhoneNo() const;
    QString GetUserId() const;
    bool GetArchived() const;
    bool GetMobileUser() const;
    bool GetRestrictLogonToHomeSite() const;

    // Asks the user for a new password when it equals the user name (the new-password form,
    // registered by the login forms); true when confirmed. Without one the log-on is refused.
    static std::function<bool(const TIntf<IUser>&)>& NewPasswordPrompt();
    // The clock of new authenticated users (tests drive it).
    static TAuthenticatedUser::TClock& UserClock();

protected:
    QString CompanyId();
    QString URL(const QStringList& AParts);
    void AppendRow();

private:
    QString GetText(const char* AField) const;
    // Puts the row into edit state when it is not editing; the caller posts.
    void SetText(const char* AField, const QString& AValue);
    bool GetFlag(const char* AField) const;

    TkbmMemTable* m_table;
    TUserHTTPServiceCall* m_call = nullptr;
    TUserHTTPServiceCall* m_logOnCall = nullptr; // without a token
    QString m_companyId;
};

// What the user manager hands out.
class TQuorvelUser : public TUser
{
    Q_OBJECT
public:
    using TUser::TUser;
};

// The portal's password change.
class TWEXUser
{
public:
    static bool ChangePassword(const QString& AUserKey, const QString& ANewPassword, const QString& AToken = QString());
};

class TUserManager : public TComponent
{
    Q_OBJECT
public:
    // EUserManager "Singleton violation for TUserManager" for a second one.
    explicit TUserManager(TComponent* AOwner = nullptr);
    ~TUserManager() override;

    static TUserManager* GetInstance();
    static void FreeInstance();

    TQuorvelUser* NewUser();
    TIntf<IUser> Authenticate(const QString& AUserName, const QString& APassword, const QString& ASiteId = QString());
    TStringList* GetUserNamesByPrivilege(const QString& APrivilege);
    // SHA-512 of (the first 20 characters of the company id without "-") and the text, as 128
    // upper-case hexadecimal characters.
    QString HashPassword(const QString& AText);

private:
    QString m_companyId;
};
