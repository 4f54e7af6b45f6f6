#pragma once

#include "UdmBaseDataClass.h"

#include "Common/uQVExceptions.h"
#include "vcl/DateTime.h"

#include <QString>
#include <QVariant>

#include <functional>

class TkbmMemTable;
class TMWClientQuery;
class TRaveSystem;
class TUser;

VCL_DECLARE_EXCEPTION(EGlobalCC, EQVException)

// What the cache asks of the rights data module, which the security unit registers.
class IGlobalCCRightsModule
{
public:
    virtual ~IGlobalCCRightsModule() = default;
    // The company's user list, reloaded from the portal.
    virtual TUser* GetUsers() = 0;
};

// The process-wide cache of the small reference tables every screen reads, and questions
// about sites. Its members' names are part of the interface (GlobalCC()->mtSite).
class TGlobalCC : public TdmBaseDataClass
{
    Q_OBJECT
public:
    // Makes the rights data module (a component owned by the cache that also implements
    // IGlobalCCRightsModule); registered by the security unit.
    using TRightsModuleClass = std::function<TComponent*(TGlobalCC* AOwner)>;
    static void RegisterRightsModuleClass(TRightsModuleClass AClass);

    explicit TGlobalCC(TComponent* AOwner = nullptr, TMWPooledSimpleClient* AClient = nullptr);
    ~TGlobalCC() override;

    // Loaded from the server.
    TkbmMemTable *mtGroup, *mtGroupNonArchived, *mtSource, *mtSite, *mtSiteNonArchived, *mtManageSites, *mtSecRole,
        *mtSecItems, *mtCresRejectReasons, *mtDescItems, *mtMakeModel, *mtLicenceType, *mtRAs, *mtNotesType,
        *mtConvictionCodes, *mtVehCategory, *mtFuel, *mtTransmission, *mtGroupType, *mtVehCategoryType,
        *mtCorporateDataConfig, *mtCheckOutID, *mtItemCategory, *mtMethodOfPayment, *mtReferrer, *mtLockReasons,
        *mtRates, *mtMobileUsers;
    // Filled by the cache itself.
    TkbmMemTable *mtSecUserDefs, *mtUserNonArchived, *mtTaskStatus;
    // The permission policy's tables.
    TMWClientQuery *qGroupAccess, *qGroupMembers, *qGroups, *qPermissions, *qSecUser, *qUserAccess;
    TMWClientQuery *qGroupQuestions, *qryCreditManagement;
    // The sites the log-on site manages; the users of SECUSERDEFS that are not archived.
    TMWClientQuery *qManageSites, *qrySecUserDefs;
    // The output system every local report runs through.
    TRaveSystem* rvRaveSystem;

    // The one lookup request: 28 entries, 26 tables loaded ("Setup" and "SECUSERDEFS" are not).
    // Before log-on the server answers the sites only: the log-on loads the tables again.
    void LoadLookupTables();
    void RefreshGroups();
    void RefreshMakeAndModel();
    void RefreshReferrers();
    void RefreshSites();
    void RefreshSecurityTables();
    // The six permission policy tables again from the server, with nothing left to save.
    void RefreshSecurityPack();
    // mtSecUserDefs again from SECUSERDEFS (users that are not archived).
    void ReloadUserDefs();

    // EGlobalCC "SetThisSiteID : Invalid Site ID" for a site not in mtSite; nothing is stored then.
    void SetThisSiteID(const QString& ASiteID);
    QString GetThisSiteID() const { return m_thisSiteID; }
    bool ThisSiteIsCRes() const { return m_thisSiteIsCRes; }
    bool ThisSiteReimbursesExcess() const { return m_thisSiteReimbursesExcess; }
    bool IsVirtualSite(const QString& ASiteID);
    QString GetSiteName(const QString& ASiteID);
    QString GetSiteIDList();
    // The log-on site and the sites it manages, each once, joined by commas; with
    // AAsPortalKeys each as a portal key with the company details key as suffix.
    QString GetManagedSiteIDs(bool AAsPortalKeys);
    // The site's BROKER_SCHEME_ID when it has one, else GENERAL_BROKER_SCHEME_ID.
    QString GetBrokerSchemeID(const QString& ASiteID);
    // Asks each check-out question of the group (Yes/No warning boxes); the first answer
    // that is not Yes raises uWEXHttp::EQVException and later questions are not asked.
    void CheckGroupQuestions(const QString& AGroupKey);
    // The named queries "ISO_Country.All" and "TAcrissCode.All", opened on first use and
    // kept; the broker network's codes are the copy of the latter with KTN_ACRISS_GROUP -1.
    TkbmMemTable* GetISOCountries();
    TkbmMemTable* GetAcrissCodes();
    TkbmMemTable* GetKTNAcrissCodes();
    int GetEstimatedMileage(const QString& AGroup, TDateTime AFrom, TDateTime ATo);
    void GetCreditLimitMessages(QString& AWarning, QString& AError) const;
    QString GetApplicationPath();
    // The user's own folder for files the program writes (exports, saved layouts), made when
    // missing, with a trailing "/": the program's folder may not be writable.
    static QString GetUserFilesPath();
    bool ForceFormAutoPopup() const { return m_forceFormAutoPopup; }
    bool SecurityAdminEnabled() const { return m_securityAdminEnabled; }
    TComponent* RightsModule() const { return m_rightsModule; }
    // Opens qManageSites for the log-on site (or the given one); nothing when it is already
    // open for that site.
    void OpenManagedSites() { OpenManagedSites(m_thisSiteID); }
    void OpenManagedSites(const QString& ASiteID);
    // Starts the portal settings group's enquiry check.
    void RefreshWEXEnquiryEnabled();

    static const QStringList& LookupEntries();

    // FORCE_FORM_AUTO_POPUP and SECURITY__ADMIN_ENABLED, read at creation; bound by the
    // composition root to the general client settings group (default true and false).
    static std::function<bool()>& ReadForceFormAutoPopup();
    static std::function<bool()>& ReadSecurityAdminEnabled();

private:
    QVariantList Request(const QStringList& AEntries);
    // An empty, null or non-array element leaves the table as it is.
    static void LoadElement(TkbmMemTable* ATable, const QVariant& AElement);
    TkbmMemTable* NewTable(const char* AName);
    void OpenAndSortSites();
    void LoadSecurityPack();
    void LoadCreditLimitTexts();
    void FillUserDefs();
    void FillUserDefsFromServer();

    QString m_thisSiteID;
    QString m_managedSitesSite; // the site qManageSites was last opened for
    bool m_thisSiteIsCRes = false;
    bool m_thisSiteReimbursesExcess = false;
    QString m_applicationPath;
    QString m_creditLimitWarning;
    QString m_creditLimitError;
    bool m_forceFormAutoPopup = true;
    bool m_securityAdminEnabled = false;
    TComponent* m_rightsModule = nullptr;
    TUser* m_users = nullptr;
    TMWClientQuery* m_isoCountries = nullptr;
    TMWClientQuery* m_acrissCodes = nullptr;
    TkbmMemTable* m_ktnAcrissCodes = nullptr;
};

// The instance the main routine made; nullptr before.
TGlobalCC* GlobalCC();

// Opens the editor form of a data module: the form class is found by the data module's
// class, shown modally and freed; true when it closed with OK.
class TFormManager
{
public:
    // Shows the form on the data module; the modal result's OK is true.
    using TFormFactory = std::function<bool(TComponent* ADataModule)>;
    // Registered by the subsystem that owns the data module class.
    static void RegisterForm(const QString& ADataModuleClass, TFormFactory AFactory);
    // False without showing anything when no form is registered for the class.
    bool ShowForm(TComponent* ADataModule);
};

// The program's form manager, made by the main routine; nullptr outside it.
TFormManager*& FormManager();
