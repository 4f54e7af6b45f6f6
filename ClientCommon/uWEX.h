#pragma once

#include "uHTTPServiceCall.h"
#include "uUser.h"

#include "Common/uQVExceptions.h"
#include "vcl/Currency.h"
#include "vcl/DateTime.h"
#include "vcl/Interfaces.h"

#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <functional>

VCL_DECLARE_EXCEPTION(EWEX, EQVException)

// A one-time portal login: the token and the user's key in portal form.
struct TWEXLogonToken
{
    QString Token;
    QString UserId;
};

// How portal calls find the person they act for. The security module binds these in the
// composition root; until then no user is valid and nothing is sent.
struct TWEXPortalUserAccess
{
    std::function<TIntf<IUser>()> GetPortalUser; // the remembered user
    std::function<TIntf<IUser>(const QString& AMessage)> GetAuthorisedUser;
    std::function<void(const TIntf<IUser>&, int AMinutes)> RememberPortalUser;
    std::function<void()> ForgetPortalUser;
    std::function<bool()> StoreCredentials; // WEX_STORE_WEX_USER_CREDENTIALS, default false
    std::function<int()> ValidForMinutes;   // WEX_STORED_WEX_USER_VALID_FOR_N_MINUTES, default 120

    // The remembered user when credentials are stored and it is valid, else one asked for
    // with the prompt; null unless valid.
    TIntf<IUser> ObtainUser(const QString& APrompt) const;
    void Remember(const TIntf<IUser>& AUser) const;
    void Forget() const;
};
TWEXPortalUserAccess& WEXPortalUserAccess();

// Opens a web page in the user's browser. Only absolute http and https addresses are
// opened, never through a shell; anything else raises EWEX.
class TWEXBrowser
{
public:
    using TOpener = std::function<bool(const QUrl&)>;
    static void Open(const QString& AURL);
    // The system's browser by default; tests put their own.
    static TOpener& Opener();
};

// The portal's REST calls for bookings, settings, log-in tokens and portal users. Every
// request, also the fuel-charge PUT, acts for the logged-on user: "Authorization: Bearer" with
// that user's log-on token (the company's secret stays on the server); before log-on nothing
// is sent and the call fails saying so. Amounts travel with "." as
// decimal separator whatever the workstation's format. Synchronous calls raise a failure
// as an Exception with the portal's message.
class TWEX : public THTTPServiceCall
{
    Q_OBJECT
public:
    static constexpr int TimeOutMs = 20000;

    explicit TWEX(QObject* AParent = nullptr);

    void AddFuelCharge(const QString& ABookingKey, int ANumber, Currency AAmount);
    // Asynchronous: the handler receives the reply on this object's thread.
    void GetEnquiryEnabled(const THTTPSuccessHandler& ASuccess);
    void ForceUpdateOfWEXData(const QString& ABookingKey);
    void GetBookingExtensionQuote(const QString& ABookingNo, TDateTime AEndDate, QString& AReply);
    void GetQuoteSummary(const QString& ABookingKey, QString& AReply);
    // The unresolved tracker alerts of the sites in the comma text; a failed call raises.
    int CountUnresolvedTrackerAlerts(const QString& ASiteIds);
    // The client id already in portal-key form; a non-empty reply is the failure text.
    void CreatePortalUser(const QString& AClientId, const QString& AEmail, const QString& AFirstName,
                          const QString& ALastName, const QString& APhone, QString& AReply);
    void UpdateBookingQuote(const QString& ABookingNo, const QString& AGroup, TDateTime AStart, TDateTime AEnd,
                            int ADriverCount, QString& AReply);
    // False when no valid user was obtained. A 401 reply raises EWEX "User not Authorised";
    // another failure forgets the remembered portal user and gives false.
    bool AuthenticateUserAndGetLoginToken(const QString& ALoginPrompt, TWEXLogonToken& AToken);

    static QString HashPassword(const QString& AText);
    // TimeOutMs unless set.
    int TimeOut() const { return m_timeOutMs; }
    void SetTimeOut(int AMilliseconds) { m_timeOutMs = AMilliseconds; }
    // "<portal address><company id>/" + the parts.
    QString PortalURL(const QStringList& AParts) const;
    QString CompanyId() const { return m_companyId; }
    // The portal key of a record of this company.
    QString PortalKey(const QString& AKey) const;

    // A token request: the reply with trailing line breaks trimmed, or empty after a
    // failure that is not a refusal (see AuthenticateUserAndGetLoginToken).
    QString RequestToken(const QString& AURL, const QString& APayload, const TIntf<IUser>& AUser);

protected:
    void AddAPIAuth(THTTPRequest& ARequest) override;
    void PrepareHTTP(TSecureHTTP& AClient) override;

private:
    QString m_companyId;
    int m_timeOutMs = TimeOutMs;
};

// Opens portal pages through a one-time login token.
class TDisplayWEXUI
{
public:
    static TDisplayWEXUI* GetInstance();
    static void FreeInstance();

    // The parameter lists alternate names and values; EWEX "Invalid Args Passed" when one
    // has an odd length. An empty site id is the application's current site.
    void DisplayPage(const QString& ATargetName, const QString& ALoginPrompt, const QString& ASiteId,
                     const QStringList& ATargetParams, const QStringList& AReplacementParams);
    QString EncodePkey(const QString& AKey) const;
    // The web bookings site: "https://" + the portal's answer.
    QString GetQvlwebURL();
    static void OpenInBrowser(const QString& AURL);

private:
    TDisplayWEXUI();
    TWEX* m_call;
    QString m_companyId;
};

class IWEXURLBuilder : public virtual IInterface
{
public:
    virtual IWEXURLBuilder* AddReplacementParam(const QString& AName, const QString& AValue) = 0;
    virtual IWEXURLBuilder* AddQueryParam(const QString& AName, const QString& AValue) = 0;
    virtual void OpenForCompany(const QString& ATargetName, const QString& ALoginPrompt) = 0;
    virtual void OpenForUser(const QString& ACompanyId, const QString& ATargetName, const QString& ALoginPrompt) = 0;
    virtual void LaunchURL(const QString& AURL) = 0;
};

// A portal page opened with parameters: replacement parameters go to the portal with the
// token request, query parameters onto the address that comes back.
class TWEXURLBuilder : public TInterfacedObject, public IWEXURLBuilder
{
public:
    using TParam = QPair<QString, QString>;

    static TIntf<IWEXURLBuilder> New();

    IWEXURLBuilder* AddReplacementParam(const QString& AName, const QString& AValue) override;
    IWEXURLBuilder* AddQueryParam(const QString& AName, const QString& AValue) override;
    void OpenForCompany(const QString& ATargetName, const QString& ALoginPrompt) override;
    void OpenForUser(const QString& ACompanyId, const QString& ATargetName, const QString& ALoginPrompt) override;
    // The query parameters (names and values percent-encoded) after "?"; none: unchanged.
    void LaunchURL(const QString& AURL) override;
    QString WithQuery(const QString& AURL) const;

private:
    QList<TParam> m_query;
    QList<TParam> m_replacement;
};

// Makes portal keys of this company's records.
class TWEXHelper
{
public:
    static TWEXHelper* GetInstance();
    static void FreeInstance();
    QString EncodePkey(const QString& AKey) const;

private:
    TWEXHelper();
    QString m_companyId;
};

// JSON text with the members in the order given (the portal reads them in that order).
QString WEXOrderedJSON(const QList<QPair<QString, QJsonValue>>& AMembers);
