#pragma once

#include "UdmBaseDataClass.h"
#include "uGlobalCC.h"
#include "uUser.h"

#include "Common/uQVExceptions.h"
#include "vcl/Interfaces.h"

#include <QHash>
#include <QString>
#include <QStringList>

#include <functional>

class TkbmMemTable;
class TMWClientQuery;
class TStringList;

// The working record of one check.
struct TAuditCheckRec
{
    int ItemKey = 0;
    bool Password = false;
    bool Audit = false;
    QString NoteTypeKey;
    bool Notes = false;
    QString Warning;
};

// A new note the note window takes for a checked operation.
struct TSecurityNoteRequest
{
    QString SiteId;
    QString EntityKey;
    QString UserId;
    QString NoteTypeKey;
    int EntityKind = 0;
};

// The rights data module: may the person at the keyboard do this now? It lives in the lookup
// cache, copies the security items and roles from it, reads the grants from the server and
// writes one audit row per audited check.
class TdmSecurity : public TdmBaseDataClass, public IGlobalCCRightsModule
{
    Q_OBJECT
public:
    // Result codes of a check.
    enum TResultCode {
        rcAllowed = 0,
        rcPasswordNotFound = 1,
        rcNoPermission = 2,
        rcKeyNotFound = 3,
        rcWrongSite = 4,
        rcCouldNotLogon = 5,
        rcNoteFailed = 6,
        rcWarningAborted = 7,
        rcUserNotValid = 8
    };
    static QString ResultMessage(int ACode);

    // The password form: the desktop users, the message and the default name in; false when
    // cancelled. Registered by the login forms.
    using TPasswordForm =
        std::function<bool(const QStringList& AUsers, const QString& AMessage, QString& AUserName, QString& APassword)>;
    static TPasswordForm& PasswordForm();
    // The Yes/No box of an item's warning; true for Yes.
    using TWarningBox = std::function<bool(const QString& AText)>;
    static TWarningBox& WarningBox();
    // The note window of a demanded note. Registered by the notes unit.
    using TNoteWindow = std::function<void(const TSecurityNoteRequest& ARequest)>;
    static TNoteWindow& NoteWindow();
    // The site checks run for (the current log-on site).
    static std::function<QString()>& CurrentSite();

    explicit TdmSecurity(TGlobalCC* ACache);
    ~TdmSecurity() override;

    TkbmMemTable* qCheckItems;
    TkbmMemTable* qSecRole;
    TMWClientQuery* qRoleDefs;
    TMWClientQuery* qAuditHistory;
    TMWClientQuery* qSaveNotes;

    bool CheckSecurity(const QString& AFormName, const QString& AFormCaption, const QString& AItemName,
                       const QString& AFullCaption, const QString& ATopicId, const QString& ATopic, bool AForceSecurity,
                       bool AForceNote, bool AForceAudit);
    // Raises the code's message on a refusal that has one; false for every refusal.
    bool CheckSecurityItem(const QString& AItemName, const QString& AIgnoredSite, const QString& APromptMessage,
                           const QString& ATopic, const QString& ATopicId, const QString& ASite, bool AForceSecurity,
                           bool AForceNote, bool AForceAudit, const QString& AFormCaption = QString(),
                           const QString& ACompCaption = QString(), const QString& AExtraA = QString(),
                           const QString& AExtraB = QString());
    // The rights check of the security setup item, the right the server asks before it takes
    // a change of the rights model or of the permission policy: for the logged-on user of
    // the program's rights module. EQVException "The rights are not loaded yet" without one.
    static bool CheckSecuritySetupRight(const QString& APromptMessage);
    // The same check for the item of another set-up window, on opening it.
    static bool CheckSetupItemRight(const QString& AItemName, const QString& APromptMessage,
                                    const QString& AFormCaption, const QString& ACompCaption);
    bool CheckAccess(const QString& AItemName, const QString& APromptMessage, const QString& ATopic,
                     const QString& ATopicId, const QString& ASite, bool AForceSecurity, bool AForceNote,
                     bool AForceAudit, const QString& AFormCaption, const QString& ACompCaption, const QString& AExtraA,
                     const QString& AExtraB);

    TIntf<IUser> GetAuthorisedUser(const QString& APromptMessage);
    // EQVException "User not authorised" when cancelled; the authentication's own message
    // for a refused password.
    TIntf<IUser> PromptForUser(const QString& APromptMessage);
    bool CanEditAllSites();
    void WriteAudit(const TIntf<IUser>& AUser, const QString& AItemName, const QString& ASite, const QString& ATopic,
                    const QString& ATopicId, const QString& AMessage, int ACode, const QString& AExtraA,
                    const QString& AExtraB);
    void AuditAction(const QString& AItemName, const QString& ASite, const QString& ATopic, const QString& ATopicId,
                     const QString& AMessage);
    bool IsAuditedOrPassworded(const QString& AItemName);
    QString AskPassword(const QString& APrompt);

    TIntf<IUser> GetLoggedInUser();
    TIntf<IUser> GetRememberedUser();
    TIntf<IUser> GetPortalUser();
    void SetLoggedInUser(const TIntf<IUser>& AUser);
    void SetRememberedUser(const TIntf<IUser>& AUser);
    void RememberPortalUser(const TIntf<IUser>& AUser, int AMinutes);
    void ForgetPortalUser();
    void ApplyFormTimeout(const QString& AFormName);

    TUser* GetUsers() override;
    TStringList* GetDesktopUsers();
    void FreeDesktopUsers();

    // Code 0 when the role (or a role above it) holds a grant of the item, or the role is an
    // administrator role; 2 otherwise (also for an unknown item or one granted to no role);
    // 8 for a user that is not valid.
    int CheckRoleGrant(const TIntf<IUser>& AUser, const TAuditCheckRec& ARec);
    // Whether the logged-on user's role holds the item, asking nothing and writing nothing
    // (menus are enabled by it; the check itself still runs when the item is used). False for
    // an unknown item or when nobody is logged on.
    bool IsGranted(const QString& AItemName);

private:
    bool LookupItem(const QString& AItemName, const QString& AFormCaption, const QString& ACompCaption,
                    TAuditCheckRec& ARec);
    int GrantCodeForRole(const QString& ARoleId, const TAuditCheckRec& ARec);
    bool IsAdminRole(const QString& ARoleId);
    QString RoleName(const QString& ARoleId);
    QString ItemText(const QString& AItemName, const char* AField);
    int PromptNoteOrWarning(const QString& ATopicId, const QString& ATopic, bool AForceNote, const TAuditCheckRec& ARec,
                            const QString& AUserId, int ACode);
    TIntf<IUser> NewEmptyUser() const;

    TIntf<IUser> m_rememberedUser;
    TIntf<IUser> m_loggedInUser;
    TIntf<IUser> m_portalUser;
    QString m_lastAuthorisedUserName;
    QString m_loggedInUserName;
    TStringList* m_desktopUsers = nullptr;
    TQuorvelUser* m_companyUsers = nullptr;
    QHash<QString, QString> m_formTimeouts;
};

// The rights module of the program's lookup cache; nullptr before the tables are loaded.
TdmSecurity* GetSecurity();
