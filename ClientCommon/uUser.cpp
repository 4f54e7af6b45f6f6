/*
 * Logs users on at the portal and moves user records between portal JSON, a row of an in-memory
 * table and the local secuserdefs table. TUserManager, a singleton, makes a short-lived user
 * object for a log-on or a privilege query. Such an object builds its URL first, because that step
 * also creates its two HTTP calls, then sends a synchronous request and turns the reply into an
 * authenticated user, a list or table rows. Log-on and privilege queries go with the company's
 * credentials, while the record calls carry the logged-on user's token, shared under a mutex, once
 * there is one.
 */
#include "uUser.h"

#include "uOnlineServiceSettings.h"
#include "uWEX.h"
#include "portal/uWEXPkey.h"

#include "Common/uMemTableDefinition.h"
#include "Common/uQuorvelDataLayer.h"
#include "memtable/Field.h"
#include "memtable/kbmMemTable.h"
#include "middleware/mwClientQuery.h"
#include "vcl/StringList.h"

#include <QCryptographicHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QMutex>

#include <memory>

namespace {

// Set by the constructor and cleared by the destructor, so a manager created directly with an
// owner is also the one GetInstance returns.
TUserManager* g_userManager = nullptr;

struct TUserField
{
    const char* Name;
    TFieldType Type;
};

// The columns of the table behind TUser. The accessors and LoadFromJSON find them by these exact
// names, so a renamed column must be changed there as well.
const TUserField UserFields[] = {
    {"USERID", ftString},
    {"OWNSITE", ftString},
    {"SECROLEID", ftString},
    {"FULLNAME", ftString},
    {"INITIALS", ftString},
    {"PWORD", ftString},
    {"ARCHIVED", ftBoolean},
    {"CLIENTNO", ftString},
    {"EXPIRES_ON", ftDateTime},
    {"DEPARTMENT", ftString},
    {"EMAIL_ADDRESS", ftString},
    {"MOBILE_PHONE_NO", ftString},
    {"RESTRICT_LOGON_TO_HOME_SITE", ftBoolean},
    {"MOBILE_USER", ftBoolean},
};

// Strips line breaks from the end only, so that a reply of "null" followed by CR LF compares equal
// to "null"; spaces and inner line breaks stay.
QString Trimmed(const QString& AReply)
{
    QString text = AReply;
    while (text.endsWith(u'\n') || text.endsWith(u'\r'))
        text.chop(1);
    return text;
}

} // namespace

// --- TAuthenticatedUser

TAuthenticatedUser::TAuthenticatedUser(TClock AClock) : m_clock(AClock ? std::move(AClock) : TClock(Now)) {}

// Each call restarts the half hour: a password set at 10:00 is valid up to and including 10:30. An
// empty password moves the time too, but IsValid still refuses the user.
void TAuthenticatedUser::SetPassword(const QString& AValue)
{
    m_password = AValue;
    m_validUntil = IncMinute(m_clock(), 30);
}

bool TAuthenticatedUser::IsValid() const
{
    return m_clock().Value() <= m_validUntil.Value() && !m_userName.isEmpty() && !m_password.isEmpty();
}

// Works only while the validity is still running, so an expired user is not revived. At 10:10 with
// validity until 10:30, 60 seconds gives 10:11. The clock is read once so that the test and the
// new end use the same moment.
void TAuthenticatedUser::CutValidity(int ASeconds)
{
    const TDateTime now = m_clock();
    if (now.Value() < m_validUntil.Value())
        m_validUntil = IncSecond(now, ASeconds);
}

// --- TUserHTTPServiceCall

namespace {
// Guards g_loggedOnToken: the getter copies and the setter assigns under it, so a call on another
// thread cannot read a string that is being replaced.
QMutex g_tokenLock;
QString g_loggedOnToken;
} // namespace

QString TUserHTTPServiceCall::LoggedOnToken()
{
    QMutexLocker lock(&g_tokenLock);
    return g_loggedOnToken;
}

void TUserHTTPServiceCall::SetLoggedOnToken(const QString& AToken)
{
    QMutexLocker lock(&g_tokenLock);
    g_loggedOnToken = AToken;
}

// An unset m_token falls back to the shared token at the time of each request, so a log-on made
// after this object was created is picked up. A set but empty m_token does not fall back and means
// no token.
QString TUserHTTPServiceCall::Token() const
{
    return m_token ? *m_token : LoggedOnToken();
}

void TUserHTTPServiceCall::AddAPIAuth(THTTPRequest& ARequest)
{
    ARequest.AddHeader(QStringLiteral("companyId"), m_companyId);
    ARequest.AddHeader(QStringLiteral("apiKey"), OnlineServiceSettings().GetWEXUserApiKey());
    // The portal decides by who logged on, not by the company's credentials.
    if (const QString token = Token(); !token.isEmpty())
        ARequest.SetHeader(QStringLiteral("Authorization"), QStringLiteral("Bearer ") + token);
}

void TUserHTTPServiceCall::PrepareHTTP(TSecureHTTP& AClient)
{
    // The same test as in AddAPIAuth: with a token the bearer header authorises the request,
    // without one the company id and its hash do.
    if (!Token().isEmpty())
        return;
    AClient.SetUserName(m_companyId);
    AClient.SetPassword(WEXHashPassword(m_companyId));
}

// --- TUser

TUser::TUser(TComponent* AOwner) : TComponent(AOwner), m_table(MemTableManager()->NewMemTable(true))
{
    // Parented before anything can throw: if the constructor fails below, the base class still
    // deletes the table along with its other children.
    m_table->setParent(this);
    try {
        for (const TUserField& f : UserFields)
            MemTableManager()->AddFieldDef(m_table, QString::fromLatin1(f.Name), 255, f.Type);
        m_table->Open();
    } catch (const Exception& e) {
        throw EUserManager(QStringLiteral("Unable to load User : %1").arg(e.Message()));
    }
}

TUser::~TUser() = default;

// One prompt for all user objects. The caller registers it by assigning to the returned reference;
// until then it is empty and Authenticate refuses a password equal to the user name.
std::function<bool(const TIntf<IUser>&)>& TUser::NewPasswordPrompt()
{
    static std::function<bool(const TIntf<IUser>&)> prompt;
    return prompt;
}

// While this is empty, new authenticated users fall back to Now. Each takes its own copy, so a
// later change does not affect users already made.
TAuthenticatedUser::TClock& TUser::UserClock()
{
    static TAuthenticatedUser::TClock clock;
    return clock;
}

// Fetches the company id once and creates both calls with it. m_call and m_logOnCall are null
// until this has run, so a method must call this or URL before it uses either of them.
QString TUser::CompanyId()
{
    if (m_companyId.isEmpty())
        m_companyId = OnlineServiceSettings().GetCompanyDetailsPkey();
    if (!m_call) {
        m_call = new TUserHTTPServiceCall(m_companyId, this);
        m_logOnCall = new TUserHTTPServiceCall(m_companyId, this);
        // Sets an empty token rather than leaving it unset, so that this call stays with the
        // company's credentials even after somebody has logged on.
        m_logOnCall->SetToken(QString());
    }
    return m_companyId;
}

// Puts the service address and the company id in front of AParts. Through CompanyId it also makes
// the calls ready for use.
QString TUser::URL(const QStringList& AParts)
{
    return THTTPServiceCall::BuildURL(QStringList{OnlineServiceSettings().GetWEXRestServiceURL(), CompanyId()}
                                      + AParts);
}

// Checks the reply in order: a user at all, active, allowed at the site, password not equal to the
// name. The result is returned only after the last check; each refusal is an exception.
TIntf<IUser> TUser::Authenticate(const QString& AUserName, const QString& APassword, const QString& ASiteId)
{
    const QString url = URL({QStringLiteral("user"), QStringLiteral("authenticateUser")});
    const QJsonObject request{{QStringLiteral("hireCompanyId"), CompanyId()},
                              {QStringLiteral("username"), AUserName},
                              {QStringLiteral("password"), APassword}};
    // Each account answers for itself only.
    const QString reply =
        m_logOnCall->Post(url, QString::fromUtf8(QJsonDocument(request).toJson(QJsonDocument::Compact)), hctJSON,
                          nullptr, nullptr, false, TimeOutMs);
    const QString text = Trimmed(reply);
    if (text.isEmpty() || text == QLatin1String("null"))
        throw EQVException(QStringLiteral("User not Authorised"));
    const QJsonObject user = QJsonDocument::fromJson(text.toUtf8()).object();
    // Text that is not a JSON object, such as an array or broken JSON, parses to an empty object
    // and is refused here.
    if (user.isEmpty())
        throw EQVException(QStringLiteral("User not Authorised"));
    // A reply without "active" counts as active here, whereas LoadFromJSON marks such a user as
    // archived.
    if (!user.value(QStringLiteral("active")).toBool(true))
        throw EQVException(QStringLiteral("You are no longer an active user."));
    // Without a site id no site check is made. On a new object, as TUserManager uses, the table is
    // empty and the portal's flag alone decides.
    if (!ASiteId.isEmpty()) {
        // The portal's own flag decides, or the flag of this object's current row.
        const bool restricted = user.value(QStringLiteral("restrictLogonToHomeSites")).toBool()
                                || (!m_table->IsEmpty() && GetRestrictLogonToHomeSite());
        // The first site is the home site. With an empty list the home is empty and differs from
        // ASiteId, so a restricted user without sites is refused.
        const QJsonArray sites = user.value(QStringLiteral("siteIds")).toArray();
        const QString home = sites.isEmpty() ? QString() : TWEXPkey::SplitPkey(sites.first().toString()).Pkey;
        if (restricted && home != ASiteId)
            throw EQVException(QStringLiteral("You are not allowed to login into the selected site."));
    }
    TIntf<IUser> result = new TAuthenticatedUser(UserClock());
    result->SetId(TWEXPkey::SplitPkey(user.value(QStringLiteral("id")).toString()).Pkey);
    result->SetUserName(user.value(QStringLiteral("username")).toString());
    // Keeps the password as typed, not one from the reply, and starts the 30 minutes of validity.
    result->SetPassword(APassword);
    result->SetRoleId(user.value(QStringLiteral("roleId")).toString());
    result->SetToken(user.value(QStringLiteral("token")).toString());
    // Ignores case, so "Smith" with password "smith" must change it, although PasswordIsUserName
    // would call them different. The result already holds its token at this point, so the prompt
    // can hand that to ChangePassword before anybody counts as logged on.
    if (AUserName.compare(APassword, Qt::CaseInsensitive) == 0) {
        const auto& prompt = NewPasswordPrompt();
        if (!prompt || !prompt(result))
            throw EQVException(QStringLiteral("You must change your password before logging in!"));
    }
    return result;
}

// Uses the log-on call, so it needs no logged-on user. A reply that is not a JSON array gives an
// empty list, not null.
TStringList* TUser::GetUserNamesByPrivilege(const QString& APrivilege)
{
    const QString url = URL({QStringLiteral("user"), QStringLiteral("getUsernamesByPrivilege"), APrivilege});
    const QString text = m_logOnCall->Get(url, hctJSON, nullptr, nullptr, false, TimeOutMs);
    auto list = std::make_unique<TStringList>();
    for (const QJsonValue& v : QJsonDocument::fromJson(text.toUtf8()).array())
        list->Add(v.toString());
    return list.release();
}

void TUser::LoadUsersForCompany()
{
    const QString url = URL({QStringLiteral("user"), QStringLiteral("getUsersForCompany")});
    const QString text = m_call->Get(url, hctJSON, nullptr, nullptr, false, TimeOutMs);
    // Closed only after the reply has arrived, so an exception from the request leaves the rows
    // loaded before in place.
    m_table->Close();
    m_table->Open();
    for (const QJsonValue& v : QJsonDocument::fromJson(text.toUtf8()).array())
        LoadFromJSON(v.toObject());
}

// Appends the user to the rows already present; unlike LoadUsersForCompany it does not reopen the
// table first.
void TUser::LoadUser(const QString& AUserKey)
{
    const QString url = URL({QStringLiteral("user"), QStringLiteral("getUser"), AUserKey});
    const QString text = Trimmed(m_call->Get(url, hctJSON, nullptr, nullptr, false, TimeOutMs));
    if (text.isEmpty())
        throw EQVException(QStringLiteral("User not Authorised"));
    LoadFromJSON(QJsonDocument::fromJson(text.toUtf8()).object());
}

// Sends the current row, so the fields must be filled beforehand. It writes no local copy, unlike
// UpdateOnPortal.
void TUser::CreateOnPortal()
{
    // A new user starts with the password its administrator chose, never a guessable one.
    if (GetPword().isEmpty())
        throw EQVException(QStringLiteral("A new user needs an initial password"));
    const QString url = URL({QStringLiteral("/user/createUser")});
    const QString reply = m_call->Post(url, QString::fromUtf8(QJsonDocument(ToJSON()).toJson(QJsonDocument::Compact)),
                                       hctJSON, nullptr, nullptr, false, TimeOutMs);
    if (Trimmed(reply).isEmpty())
        throw EQVException(QStringLiteral("Failed to create User"));
}

void TUser::UpdateOnPortal()
{
    const QString url = URL({QStringLiteral("user"), QStringLiteral("updateUser")});
    m_call->Post(url, QString::fromUtf8(QJsonDocument(ToJSON()).toJson(QJsonDocument::Compact)), hctJSON, nullptr,
                 nullptr, false, TimeOutMs);
    // Comes after the post, so an exception from the portal call leaves the local record as it
    // was.
    SaveLocal();
}

// Needs no TUser object: it makes its own call, which lives for this one request.
bool TWEXUser::ChangePassword(const QString& AUserKey, const QString& ANewPassword, const QString& AToken)
{
    const QString company = OnlineServiceSettings().GetCompanyDetailsPkey();
    TUserHTTPServiceCall call(company);
    // An empty AToken must not be set, as that would switch off the fallback to the logged-on
    // user's token.
    if (!AToken.isEmpty())
        call.SetToken(AToken);
    const QJsonObject body{{QStringLiteral("hireCompanyId"), company},
                           {QStringLiteral("userId"), TWEXPkey::EncodePkey(AUserKey)},
                           {QStringLiteral("password"), ANewPassword}};
    QString reply = call.Post(THTTPServiceCall::BuildURL({OnlineServiceSettings().GetWEXRestServiceURL(), company,
                                                          QStringLiteral("user"), QStringLiteral("changePassword")}),
                              QString::fromUtf8(QJsonDocument(body).toJson(QJsonDocument::Compact)), hctJSON, nullptr,
                              nullptr, false, TUser::TimeOutMs);
    // The answer is compared as text: "True" followed by CR LF becomes "true" and succeeds, and
    // any other reply returns false.
    reply.remove(QStringLiteral("\r\n"));
    return reply.toLower() == QLatin1String("true");
}

bool TUser::ChangePassword(const QString& AUserKey, const QString& ANewPassword, const QString& AToken)
{
    // The portal keeps the only password hash; the client's copy of the user keeps none.
    return TWEXUser::ChangePassword(AUserKey, ANewPassword, AToken);
}

void TUser::DisplayCreateUserPage()
{
    TDisplayWEXUI::GetInstance()->DisplayPage(QStringLiteral("DISPLAY_USER_CREATE"),
                                              QStringLiteral("Enter Password to Create a New User"), QString(), {}, {});
}

// Leaves the new row in insert state with its three flags false instead of null; the caller fills
// in the rest and posts.
void TUser::AppendRow()
{
    m_table->Append();
    m_table->FieldByName(QStringLiteral("MOBILE_USER"))->SetAsBoolean(false);
    m_table->FieldByName(QStringLiteral("RESTRICT_LOGON_TO_HOME_SITE"))->SetAsBoolean(false);
    m_table->FieldByName(QStringLiteral("ARCHIVED"))->SetAsBoolean(false);
}

// Adds one posted row for AUser. USERID keeps the id in the portal's form, which ToJSON sends back
// unchanged and SaveLocal reduces to the bare key.
void TUser::LoadFromJSON(const QJsonObject& AUser)
{
    auto set = [this](const char* AField, const QString& AValue) {
        m_table->FieldByName(QString::fromLatin1(AField))->SetAsString(AValue);
    };
    AppendRow();
    set("USERID", AUser.value(QStringLiteral("id")).toString());
    // The portal may send the word "null" as the name; then first and last name are joined, so
    // "Ann" and "Lee" give "Ann Lee".
    const QString name = AUser.value(QStringLiteral("username")).toString();
    set("FULLNAME", name == QLatin1String("null") ? AUser.value(QStringLiteral("firstName")).toString() + u' '
                                                        + AUser.value(QStringLiteral("lastName")).toString()
                                                  : name);
    set("PWORD", AUser.value(QStringLiteral("password")).toString());
    set("SECROLEID", AUser.value(QStringLiteral("roleId")).toString());
    // Only the first site is kept, as its bare key. With no sites OWNSITE stays unset and
    // GetOwnSite returns an empty string.
    const QJsonArray sites = AUser.value(QStringLiteral("siteIds")).toArray();
    if (!sites.isEmpty())
        set("OWNSITE", TWEXPkey::SplitPkey(sites.first().toString()).Pkey);
    m_table->FieldByName(QStringLiteral("ARCHIVED"))->SetAsBoolean(!AUser.value(QStringLiteral("active")).toBool());
    const QString email = AUser.value(QStringLiteral("email")).toString();
    // The word "null" in any case means no address, so the field is left unset rather than storing
    // that word.
    if (email.compare(QLatin1String("null"), Qt::CaseInsensitive) != 0)
        set("EMAIL_ADDRESS", email);
    m_table->FieldByName(QStringLiteral("MOBILE_USER"))
        ->SetAsBoolean(AUser.value(QStringLiteral("mobileUser")).toBool());
    set("MOBILE_PHONE_NO", AUser.value(QStringLiteral("contactPhoneNo")).toString());
    m_table->FieldByName(QStringLiteral("RESTRICT_LOGON_TO_HOME_SITE"))
        ->SetAsBoolean(AUser.value(QStringLiteral("restrictLogonToHomeSites")).toBool());
    m_table->Post();
}

// Builds the portal's form of the current row, reversing LoadFromJSON: ARCHIVED is turned back
// into "active", FULLNAME goes out as "username", and the bare OWNSITE key gets the company suffix
// again as the single entry of "siteIds".
QJsonObject TUser::ToJSON() const
{
    const QString company = OnlineServiceSettings().GetCompanyDetailsPkey();
    return QJsonObject{
        {QStringLiteral("id"), GetUserId()},
        {QStringLiteral("quorvelPkey"), GetUserId()},
        {QStringLiteral("username"), GetFullName()},
        {QStringLiteral("password"), GetPword()},
        {QStringLiteral("roleId"), GetSecRoleId()},
        {QStringLiteral("active"), !GetArchived()},
        {QStringLiteral("email"), GetEmailAddress()},
        {QStringLiteral("mobileUser"), GetMobileUser()},
        {QStringLiteral("restrictLogonToHomeSites"), GetRestrictLogonToHomeSite()},
        {QStringLiteral("siteIds"), QJsonArray{TWEXPkey::EncodePkeyWithSuffix(GetOwnSite(), company)}},
        {QStringLiteral("hireCompanyId"), company},
        {QStringLiteral("contactPhoneNo"), GetMobilePhoneNo()},
    };
}

// Updates the row with the same USERID or inserts a new one, so saving twice makes no duplicate.
// PWORD is not among the columns.
void TUser::SaveLocal()
{
    std::unique_ptr<TMWClientQuery> query(QuorvelDataLayer()->CreateQuery(nullptr, QString()));
    query->SetSQL(QStringLiteral(
        "update or insert into secuserdefs (USERID, FULLNAME,  SECROLEID, OWNSITE, EMAIL_ADDRESS, "
        "RESTRICT_LOGON_TO_HOME_SITE, MOBILE_USER)  values (:USERID, :FULLNAME,  :SECROLEID, :OWNSITE, :EMAIL_ADDRESS, "
        ":RESTRICT_LOGON_TO_HOME_SITE, :MOBILE_USER) matching (USERID)"));
    query->ParamByName(QStringLiteral("USERID")).Value = TWEXPkey::SplitPkey(GetUserId()).Pkey;
    query->ParamByName(QStringLiteral("FULLNAME")).Value = GetFullName();
    query->ParamByName(QStringLiteral("SECROLEID")).Value = GetSecRoleId();
    query->ParamByName(QStringLiteral("OWNSITE")).Value = GetOwnSite();
    query->ParamByName(QStringLiteral("EMAIL_ADDRESS")).Value = GetEmailAddress();
    // Flags are stored as numbers here, -1 for true and 0 for false.
    query->ParamByName(QStringLiteral("RESTRICT_LOGON_TO_HOME_SITE")).Value = GetRestrictLogonToHomeSite() ? -1 : 0;
    query->ParamByName(QStringLiteral("MOBILE_USER")).Value = GetMobileUser() ? -1 : 0;
    query->ExecSQL();
}

// Takes each character that starts the name or follows a space, so "ann  van lee" gives "AVL" and
// a double space adds nothing. A hyphen starts no new initial. The row is left in edit state for
// the caller to post.
void TUser::MakeInitials()
{
    const QString name = GetFullName();
    QString initials;
    for (int i = 0; i < name.size(); ++i)
        if ((i == 0 || name[i - 1] == u' ') && name[i] != u' ')
            initials += name[i].toUpper();
    SetText("INITIALS", initials);
}

void TUser::SetText(const char* AField, const QString& AValue)
{
    // A row already being edited or inserted is left as it is, so several setters can collect
    // their changes for one post.
    if (m_table->State() != dsEdit && m_table->State() != dsInsert)
        m_table->Edit();
    m_table->FieldByName(QString::fromLatin1(AField))->SetAsString(AValue);
}

// An empty table and a null field both read as an empty string, so the getters work before any
// user has been loaded.
QString TUser::GetText(const char* AField) const
{
    if (m_table->IsEmpty())
        return QString();
    const TField* field = m_table->FieldByName(QString::fromLatin1(AField));
    return field->IsNull() ? QString() : field->AsString();
}

// No row or a null field reads as false; an empty table thus gives GetArchived false.
bool TUser::GetFlag(const char* AField) const
{
    if (m_table->IsEmpty())
        return false;
    const TField* field = m_table->FieldByName(QString::fromLatin1(AField));
    return !field->IsNull() && field->AsBoolean();
}

QString TUser::GetFullName() const
{
    return GetText("FULLNAME");
}
void TUser::SetFullName(const QString& AValue)
{
    SetText("FULLNAME", AValue);
}
QString TUser::GetInitials() const
{
    return GetText("INITIALS");
}
QString TUser::GetPword() const
{
    return GetText("PWORD");
}
void TUser::SetPword(const QString& AValue)
{
    SetText("PWORD", AValue);
}
QString TUser::GetSecRoleId() const
{
    return GetText("SECROLEID");
}
QString TUser::GetOwnSite() const
{
    return GetText("OWNSITE");
}
QString TUser::GetEmailAddress() const
{
    return GetText("EMAIL_ADDRESS");
}
QString TUser::GetMobilePhoneNo() const
{
    return GetText("MOBILE_PHONE_NO");
}
QString TUser::GetUserId() const
{
    return GetText("USERID");
}
bool TUser::GetArchived() const
{
    return GetFlag("ARCHIVED");
}
bool TUser::GetMobileUser() const
{
    return GetFlag("MOBILE_USER");
}
bool TUser::GetRestrictLogonToHomeSite() const
{
    return GetFlag("RESTRICT_LOGON_TO_HOME_SITE");
}

// --- TUserManager

TUserManager::TUserManager(TComponent* AOwner) : TComponent(AOwner)
{
    // Throws before g_userManager is touched, so the first manager stays registered.
    if (g_userManager)
        throw EUserManager(QStringLiteral("Singleton violation for TUserManager"));
    g_userManager = this;
}

TUserManager::~TUserManager()
{
    if (g_userManager == this)
        g_userManager = nullptr;
}

TUserManager* TUserManager::GetInstance()
{
    // The constructor registers the new object itself, which is why the result of new is not
    // stored here.
    if (!g_userManager)
        new TUserManager();
    return g_userManager;
}

// Does nothing without a manager. The destructor clears the pointer, so a later GetInstance
// creates a new one.
void TUserManager::FreeInstance()
{
    delete g_userManager;
}

// Made without an owner, so the caller must delete it or give it a parent.
TQuorvelUser* TUserManager::NewUser()
{
    return new TQuorvelUser();
}

TIntf<IUser> TUserManager::Authenticate(const QString& AUserName, const QString& APassword, const QString& ASiteId)
{
    // The temporary object can go at the end: the returned user holds its own data and clock.
    TQuorvelUser user;
    return user.Authenticate(AUserName, APassword, ASiteId);
}

TStringList* TUserManager::GetUserNamesByPrivilege(const QString& APrivilege)
{
    TQuorvelUser user;
    return user.GetUserNamesByPrivilege(APrivilege);
}

QString TUserManager::HashPassword(const QString& AText)
{
    if (m_companyId.isEmpty())
        m_companyId = OnlineServiceSettings().GetCompanyDetailsPkey();
    // Cuts to 20 characters first and removes the dashes after, so the prefix may be shorter:
    // "1234-5678-90AB-CDEF-GHIJ" gives "1234567890ABCDEF". Swapping the two steps would change the
    // hashes.
    const QString prefix = m_companyId.left(20).remove(u'-');
    return QString::fromLatin1(
        QCryptographicHash::hash((prefix + AText).toUtf8(), QCryptographicHash::Sha512).toHex().toUpper());
}
