/*
 * Sends the company's portal requests and opens portal pages in the browser. A log-in takes one
 * path: WEXPortalUserAccess supplies a valid user, RequestToken posts that user's name and
 * password as ordered JSON, and the trimmed reply is a token or, for the page openers, an address
 * for TWEXBrowser. Without a user or with an empty reply the path ends quietly, while a refusal
 * raises EWEX. The access callbacks and the browser opener are shared by the whole process, and
 * the callbacks have to be bound before a log-in can find a user.
 */
#include "uWEX.h"

#include "uOnlineServiceSettings.h"
#include "uPortalBearer.h"
#include "portal/uWEXPkey.h"

#include "Common/qmUtils.h"
#include "Common/quorvel.common.logging.h"
#include "Common/uQuorvelApplication.h"

#include <QDateTime>
#include <QDesktopServices>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMutex>

// --- helpers

QString WEXOrderedJSON(const QList<QPair<QString, QJsonValue>>& AMembers)
{
    // QJsonObject sorts its members by name, so the text is joined by hand and Qt writes just the
    // single names and values, with their quoting and escaping. An empty list gives "{}". Objects
    // nested in a value still come out sorted by name.
    QStringList members;
    for (const auto& [name, value] : AMembers) {
        // A one-element array gives the value's own JSON text.
        const QByteArray wrapped = QJsonDocument(QJsonArray{value}).toJson(QJsonDocument::Compact);
        const QByteArray key = QJsonDocument(QJsonArray{name}).toJson(QJsonDocument::Compact);
        // Cuts off the brackets of the one-element arrays: ["a"] has 5 characters, and mid(1, 3)
        // leaves "a" with its quotes.
        members.append(QString::fromUtf8(key.mid(1, key.size() - 2)) + u':'
                       + QString::fromUtf8(wrapped.mid(1, wrapped.size() - 2)));
    }
    return u'{' + members.join(u',') + u'}';
}

namespace {

QString TrimLineBreaks(QString AText)
{
    // Takes off "\n" and "\r" in whatever mix they end the text; blanks and inner line breaks
    // stay.
    while (AText.endsWith(u'\n') || AText.endsWith(u'\r'))
        AText.chop(1);
    return AText;
}

// The user's key in portal form: long ids are portal keys already.
QString PortalUserId(const QString& AId, const QString& ACompanyId)
{
    // An id of 10 characters is still encoded with the company suffix, one of 11 is returned as it
    // is.
    return AId.size() > 10 ? AId : TWEXPkey::EncodePkeyWithSuffix(AId, ACompanyId);
}

QJsonObject PairsObject(const QStringList& APairs)
{
    QJsonObject o;
    // The bound i + 1 drops a last name that has no value instead of reading past the end. A
    // repeated name keeps its last value: a, 1, a, 2 gives {"a":"2"}.
    for (qsizetype i = 0; i + 1 < APairs.size(); i += 2)
        o.insert(APairs[i], APairs[i + 1]);
    return o;
}

// Unlike PairsObject this keeps repeated names and the order of adding, since each pair becomes an
// array element of its own.
QJsonArray IdValueArray(const QList<TWEXURLBuilder::TParam>& AParams)
{
    QJsonArray a;
    for (const auto& p : AParams)
        a.append(QJsonObject{{QStringLiteral("id"), p.first}, {QStringLiteral("value"), p.second}});
    return a;
}

QString CurrentSiteId()
{
    // A program without an application (a tool, a test) has no current site.
    return QuorvelApplicationClass() ? QuorvelApplication()->GetCurrentSiteID() : QString();
}

} // namespace

// --- TWEXPortalUserAccess

TWEXPortalUserAccess& WEXPortalUserAccess()
{
    // Created at first use, so binding the callbacks does not depend on the order in which source
    // files initialise their statics.
    static TWEXPortalUserAccess access;
    return access;
}

TIntf<IUser> TWEXPortalUserAccess::ObtainUser(const QString& APrompt) const
{
    TIntf<IUser> user;
    // Callbacks are tested before they are called, because calling an empty std::function throws
    // std::bad_function_call.
    if (StoreCredentials && StoreCredentials() && GetPortalUser)
        user = GetPortalUser();
    // A remembered user that is missing or no longer valid falls through to the one asked for with
    // the prompt.
    if (!user || !user->IsValid())
        user = GetAuthorisedUser ? GetAuthorisedUser(APrompt) : TIntf<IUser>();
    // An invalid user becomes null here, so callers need to test for null only.
    return user && user->IsValid() ? user : TIntf<IUser>();
}

void TWEXPortalUserAccess::Remember(const TIntf<IUser>& AUser) const
{
    // The 120 minutes apply only while ValidForMinutes is unbound.
    if (StoreCredentials && StoreCredentials() && RememberPortalUser)
        RememberPortalUser(AUser, ValidForMinutes ? ValidForMinutes() : 120);
}

void TWEXPortalUserAccess::Forget() const
{
    // Does not look at StoreCredentials, so a user remembered earlier can be dropped after storing
    // was switched off.
    if (ForgetPortalUser)
        ForgetPortalUser();
}

// --- TWEXBrowser

TWEXBrowser::TOpener& TWEXBrowser::Opener()
{
    // Callers get a reference, so an assignment to it changes the opener for later calls of Open
    // in the whole process.
    static TOpener opener = [](const QUrl& AUrl) { return QDesktopServices::openUrl(AUrl); };
    return opener;
}

void TWEXBrowser::Open(const QString& AURL)
{
    // StrictMode leaves a malformed address invalid, where the default mode would try to repair
    // it.
    const QUrl url(AURL.trimmed(), QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    // A portal address carries its log-on token in the query: a message shows the address without it.
    const auto shown = [&] {
        // An invalid QUrl has no parts that could be removed, so the raw text is cut at its first
        // "?" and then at its first "#".
        return url.isValid() ? url.toString(QUrl::RemoveUserInfo | QUrl::RemoveQuery | QUrl::RemoveFragment)
                             : AURL.trimmed().section(u'?', 0, 0).section(u'#', 0, 0);
    };
    // The host test turns away text such as "http:page", which has an accepted scheme but names no
    // server.
    if (!url.isValid() || url.host().isEmpty() || (scheme != QLatin1String("http") && scheme != QLatin1String("https")))
        throw EWEX(QStringLiteral("Not a web address: %1").arg(shown()));
    if (!Opener()(url))
        throw EWEX(QStringLiteral("The browser could not open %1").arg(shown()));
}

// --- TWEX

TWEX::TWEX(QObject* AParent) : THTTPServiceCall(AParent), m_companyId(OnlineServiceSettings().GetCompanyDetailsPkey())
{}

void TWEX::AddAPIAuth(THTTPRequest& ARequest)
{
    AddLoggedOnUserBearer(ARequest, QStringLiteral("The online portal's company call"));
}

// Left empty: the authorisation goes onto the request in AddAPIAuth, and the client itself gets
// nothing extra.
void TWEX::PrepareHTTP(TSecureHTTP&) {}

QString TWEX::HashPassword(const QString& AText)
{
    return WEXHashPassword(AText);
}

// The company id comes right after the service address, so the result belongs to the company read
// when this object was constructed.
QString TWEX::PortalURL(const QStringList& AParts) const
{
    return BuildURL(QStringList{OnlineServiceSettings().GetWEXRestServiceURL(), m_companyId} + AParts);
}

QString TWEX::PortalKey(const QString& AKey) const
{
    return TWEXPkey::EncodePkeyWithSuffix(AKey, m_companyId);
}

// Booking, number and amount all travel as parts of the address, and the caller gets no reply
// text.
void TWEX::AddFuelCharge(const QString& ABookingKey, int ANumber, Currency AAmount)
{
    // Currency's own text: "." as separator and every decimal it holds.
    PutText(PortalURL({QStringLiteral("booking"), QStringLiteral("addFuelCharge"), PortalKey(ABookingKey),
                       QString::number(ANumber), AAmount.ToString()}),
            m_timeOutMs);
}

void TWEX::GetEnquiryEnabled(const THTTPSuccessHandler& ASuccess)
{
    // The true before the time-out makes this call asynchronous; the synchronous calls pass false
    // there and use the returned text.
    Get(PortalURL({QStringLiteral("settings"), QStringLiteral("enquiryEnabled")}), hctJSON, ASuccess, nullptr, true,
        m_timeOutMs);
}

void TWEX::ForceUpdateOfWEXData(const QString& ABookingKey)
{
    // Waits for the call to finish but drops the reply.
    Get(PortalURL({QStringLiteral("booking"), QStringLiteral("forceUpdateOfWEXData"), PortalKey(ABookingKey)}), hctJSON,
        nullptr, nullptr, false, m_timeOutMs);
}

void TWEX::GetBookingExtensionQuote(const QString& ABookingNo, TDateTime AEndDate, QString& AReply)
{
    // The portal gets milliseconds since 1 January 1970 UTC as a JSON number: one minute after
    // that start is 60000. UpdateBookingQuote sends ISO text instead.
    const qint64 endMs = AEndDate.ToQDateTime().toUTC().toMSecsSinceEpoch();
    AReply = Post(PortalURL({QStringLiteral("booking"), QStringLiteral("getBookingExtensionQuote")}),
                  WEXOrderedJSON({{QStringLiteral("bookingNo"), ABookingNo},
                                  {QStringLiteral("hireCompanyId"), m_companyId},
                                  {QStringLiteral("endDate"), QJsonValue(endMs)}}),
                  hctJSON, nullptr, nullptr, false, m_timeOutMs);
}

void TWEX::GetQuoteSummary(const QString& ABookingKey, QString& AReply)
{
    AReply = Get(PortalURL({QStringLiteral("booking"), QStringLiteral("getQuoteSummary"), PortalKey(ABookingKey)}),
                 hctJSON, nullptr, nullptr, false, m_timeOutMs);
}

int TWEX::CountUnresolvedTrackerAlerts(const QString& ASiteIds)
{
    QStringList keys;
    // Empty parts are skipped, so "A,,B" gives two keys, which are later joined with a comma into
    // a single part of the address.
    for (const QString& site : ASiteIds.split(u',', Qt::SkipEmptyParts))
        keys << PortalKey(site.trimmed());
    // With no site left the answer is 0 and no request is sent.
    if (keys.isEmpty())
        return 0;
    const QString reply = Get(PortalURL({QStringLiteral("tracker"), QStringLiteral("countUnresolvedAlerts"), keys.join(u',')}),
                              hctJSON, nullptr, nullptr, false, m_timeOutMs)
                              .trimmed();
    // Only a whole number from 0 up counts as an answer. An empty reply, "-1" or other text
    // raises, so that a failure is not mistaken for zero alerts; the message quotes at most 80
    // characters of it.
    bool ok = false;
    const int count = reply.toInt(&ok);
    if (!ok || count < 0)
        throw EWEX(QStringLiteral("The online portal gave no tracker alert count: ") + reply.left(80));
    return count;
}

void TWEX::CreatePortalUser(const QString& AClientId, const QString& AEmail, const QString& AFirstName,
                            const QString& ALastName, const QString& APhone, QString& AReply)
{
    // The body names no company, unlike those of the quote calls; the company id is in the address
    // through PortalURL.
    AReply = Post(PortalURL({QStringLiteral("portal"), QStringLiteral("createUser")}),
                  WEXOrderedJSON({{QStringLiteral("clientId"), AClientId},
                                  {QStringLiteral("emailAddress"), AEmail},
                                  {QStringLiteral("contactPhoneNo"), APhone},
                                  {QStringLiteral("firstName"), AFirstName},
                                  {QStringLiteral("lastName"), ALastName}}),
                  hctJSON, nullptr, nullptr, false, m_timeOutMs);
}

void TWEX::UpdateBookingQuote(const QString& ABookingNo, const QString& AGroup, TDateTime AStart, TDateTime AEnd,
                              int ADriverCount, QString& AReply)
{
    AReply = Post(PortalURL({QStringLiteral("booking"), QStringLiteral("updateBookingQuote")}),
                  WEXOrderedJSON({{QStringLiteral("bookingNo"), ABookingNo},
                                  {QStringLiteral("hireCompanyId"), m_companyId},
                                  {QStringLiteral("group"), AGroup},
                                  {QStringLiteral("startDateISO"), DateTimeToISO8601(AStart, QStringLiteral("T"))},
                                  {QStringLiteral("endDateISO"), DateTimeToISO8601(AEnd, QStringLiteral("T"))},
                                  {QStringLiteral("driverCount"), ADriverCount}}),
                  hctJSON, nullptr, nullptr, false, m_timeOutMs);
}

QString TWEX::RequestToken(const QString& AURL, const QString& APayload, const TIntf<IUser>& AUser)
{
    QString reply;
    try {
        // The reply is used as a token or an address, and a trailing line break would become part
        // of it.
        reply = TrimLineBreaks(Post(AURL, APayload, hctJSON, nullptr, nullptr, false, m_timeOutMs));
    } catch (const Exception& e) {
        if (e.Message().contains(QLatin1String("401")))
            throw EWEX(QStringLiteral("User not Authorised"));
        TQuorvelLogger::GetLogger()->Info(QStringLiteral("Portal login token : %1").arg(e.Message()));
        WEXPortalUserAccess().Forget();
        // Empty text is the callers' sign to stop without a token.
        return QString();
    }
    // Reached only when the post returned without an exception, so a failed log-in does not get
    // its user remembered.
    WEXPortalUserAccess().Remember(AUser);
    return reply;
}

// AToken is written only on the way to true; after false or an exception the caller's struct keeps
// its old contents.
bool TWEX::AuthenticateUserAndGetLoginToken(const QString& ALoginPrompt, TWEXLogonToken& AToken)
{
    const TIntf<IUser> user = WEXPortalUserAccess().ObtainUser(ALoginPrompt);
    if (!user)
        return false;
    const QString token =
        RequestToken(PortalURL({QStringLiteral("login"), QStringLiteral("authenticateUserAndGetloginToken")}),
                     WEXOrderedJSON({{QStringLiteral("hireCompanyId"), m_companyId},
                                     {QStringLiteral("username"), user->GetUserName()},
                                     {QStringLiteral("password"), user->GetPassword()}}),
                     user);
    if (token.isEmpty())
        return false;
    AToken.Token = token;
    AToken.UserId = PortalUserId(user->GetId(), m_companyId);
    return true;
}

// --- TDisplayWEXUI

namespace {
// One lock serves both singletons. QMutex is not recursive by default, so a constructor that runs
// under it must not call GetInstance or FreeInstance of either class.
QMutex WEXSingletonLock;
TDisplayWEXUI* DisplayWEXUIInstance = nullptr;
TWEXHelper* WEXHelperInstance = nullptr;
} // namespace

// The company id is read through m_call, so m_call has to stay declared before m_companyId:
// members are initialised in the order of their declaration.
TDisplayWEXUI::TDisplayWEXUI() : m_call(new TWEX()), m_companyId(m_call->CompanyId()) {}

TDisplayWEXUI* TDisplayWEXUI::GetInstance()
{
    QMutexLocker lock(&WEXSingletonLock);
    if (!DisplayWEXUIInstance)
        DisplayWEXUIInstance = new TDisplayWEXUI();
    return DisplayWEXUIInstance;
}

void TDisplayWEXUI::FreeInstance()
{
    QMutexLocker lock(&WEXSingletonLock);
    // The class has no destructor that frees m_call, so it is deleted here while its holder still
    // exists. Pointers handed out by GetInstance are invalid afterwards.
    if (DisplayWEXUIInstance)
        delete DisplayWEXUIInstance->m_call;
    delete DisplayWEXUIInstance;
    DisplayWEXUIInstance = nullptr;
}

QString TDisplayWEXUI::EncodePkey(const QString& AKey) const
{
    return TWEXPkey::EncodePkeyWithSuffix(AKey, m_companyId);
}

void TDisplayWEXUI::DisplayPage(const QString& ATargetName, const QString& ALoginPrompt, const QString& ASiteId,
                                const QStringList& ATargetParams, const QStringList& AReplacementParams)
{
    // Checked before the user is asked for, so a wrong call raises without a prompt. PairsObject
    // would silently lose the last name of an odd list.
    if (ATargetParams.size() % 2 != 0 || AReplacementParams.size() % 2 != 0)
        throw EWEX(QStringLiteral("Invalid Args Passed"));
    const TIntf<IUser> user = WEXPortalUserAccess().ObtainUser(ALoginPrompt);
    if (!user)
        return;
    const QString site = ASiteId.isEmpty() ? CurrentSiteId() : ASiteId;
    QList<QPair<QString, QJsonValue>> members{{QStringLiteral("password"), user->GetPassword()},
                                              {QStringLiteral("hireCompanyId"), m_companyId},
                                              {QStringLiteral("username"), user->GetUserName()},
                                              {QStringLiteral("targetName"), ATargetName},
                                              {QStringLiteral("loggedInSiteId"), EncodePkey(site)}};
    // One filled list is enough to send both members: target parameters a, 1 alone give {"a":"1"}
    // and an empty "replacementParams" object. With both lists empty neither member is sent.
    if (!ATargetParams.isEmpty() || !AReplacementParams.isEmpty()) {
        members.append({QStringLiteral("replacementParams"), PairsObject(AReplacementParams)});
        members.append({QStringLiteral("targetParams"), PairsObject(ATargetParams)});
    }
    const QString url = m_call->RequestToken(m_call->PortalURL({QStringLiteral("login"), QStringLiteral("loginToken")}),
                                             WEXOrderedJSON(members), user);
    // The reply is itself the address to open. Empty text is held back here because Open would
    // raise EWEX for it.
    if (!url.isEmpty())
        OpenInBrowser(url);
}

QString TDisplayWEXUI::GetQvlwebURL()
{
    const QString reply =
        TrimLineBreaks(m_call->Get(m_call->PortalURL({QStringLiteral("login"), QStringLiteral("getQvlwebUrl")}),
                                   hctJSON, nullptr, nullptr, false, m_call->TimeOut()));
    // The reply has to come without a scheme, since one is put before it.
    return QStringLiteral("https://") + reply;
}

void TDisplayWEXUI::OpenInBrowser(const QString& AURL)
{
    TWEXBrowser::Open(AURL);
}

// --- TWEXURLBuilder

TIntf<IWEXURLBuilder> TWEXURLBuilder::New()
{
    return TIntf<IWEXURLBuilder>(new TWEXURLBuilder());
}

IWEXURLBuilder* TWEXURLBuilder::AddReplacementParam(const QString& AName, const QString& AValue)
{
    m_replacement.append({AName, AValue});
    // The raw pointer is for chaining and holds no reference, so the TIntf from New must outlive
    // the chain.
    return this;
}

IWEXURLBuilder* TWEXURLBuilder::AddQueryParam(const QString& AName, const QString& AValue)
{
    m_query.append({AName, AValue});
    return this;
}

void TWEXURLBuilder::OpenForCompany(const QString& ATargetName, const QString& ALoginPrompt)
{
    OpenForUser(OnlineServiceSettings().GetCompanyDetailsPkey(), ATargetName, ALoginPrompt);
}

void TWEXURLBuilder::OpenForUser(const QString& ACompanyId, const QString& ATargetName, const QString& ALoginPrompt)
{
    const TIntf<IUser> user = WEXPortalUserAccess().ObtainUser(ALoginPrompt);
    if (!user)
        return;
    TWEX call;
    // The address is put together here because PortalURL would insert the company of the TWEX
    // object, and ACompanyId may be another one.
    const QString url = call.RequestToken(
        OnlineServiceSettings().GetWEXRestServiceURL() + u'/' + ACompanyId + QStringLiteral("/login/loginTokenParams"),
        WEXOrderedJSON({{QStringLiteral("hashedPassword"), user->GetPassword()},
                        {QStringLiteral("hireCompanyId"), ACompanyId},
                        {QStringLiteral("username"), user->GetUserName()},
                        {QStringLiteral("targetName"), ATargetName},
                        {QStringLiteral("replacementParams"), IdValueArray(m_replacement)},
                        {QStringLiteral("queryParams"), IdValueArray(m_query)},
                        {QStringLiteral("loggedInSiteId"), CurrentSiteId()}}),
        user);
    if (!url.isEmpty())
        LaunchURL(url);
}

QString TWEXURLBuilder::WithQuery(const QString& AURL) const
{
    if (m_query.isEmpty())
        return AURL;
    QStringList pairs;
    // Encoding each name and value by itself keeps a "&" or "=" inside them from splitting the
    // pair: "a b" with "1&2" becomes a%20b=1%262.
    for (const auto& p : m_query)
        pairs.append(QString::fromLatin1(QUrl::toPercentEncoding(p.first)) + u'='
                     + QString::fromLatin1(QUrl::toPercentEncoding(p.second)));
    return AURL + u'?' + pairs.join(u'&');
}

void TWEXURLBuilder::LaunchURL(const QString& AURL)
{
    // Trimmed before the query is added; a trailing blank would otherwise land in the middle,
    // where the trimming in Open no longer reaches it.
    const QString url = WithQuery(AURL.trimmed());
    TQuorvelLogger::GetLogger()->Info(QStringLiteral("Launch URL : %1").arg(url));
    TWEXBrowser::Open(url);
}

// --- TWEXHelper

TWEXHelper::TWEXHelper() : m_companyId(OnlineServiceSettings().GetCompanyDetailsPkey()) {}

TWEXHelper* TWEXHelper::GetInstance()
{
    QMutexLocker lock(&WEXSingletonLock);
    // The constructor reads the company id once, so a changed id takes effect only after
    // FreeInstance and a new GetInstance.
    if (!WEXHelperInstance)
        WEXHelperInstance = new TWEXHelper();
    return WEXHelperInstance;
}

void TWEXHelper::FreeInstance()
{
    QMutexLocker lock(&WEXSingletonLock);
    delete WEXHelperInstance;
    // Null lets the next GetInstance build a new object and makes a second FreeInstance harmless,
    // as deleting null does nothing.
    WEXHelperInstance = nullptr;
}

QString TWEXHelper::EncodePkey(const QString& AKey) const
{
    return TWEXPkey::EncodePkeyWithSuffix(AKey, m_companyId);
}
