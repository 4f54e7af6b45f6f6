#pragma once

#include "UdmBaseDataClass.h"
#include "uGlobalCCServices.h"

#include "Common/uQVExceptions.h"
#include "vcl/DateTime.h"

#include <QString>
#include <QVariant>

#include <functional>

class TkbmMemTable;
class TMWClientQuery;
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

    // The one lookup request: 28 entries, 26 tables loaded ("Setup" and "SECUSERDEFS" are not).
    // Before log-on the server answers the sites only: the log-on loads the tables again.
    void LoadLookupTables();
    void RefreshGroups();
    void RefreshMakeAndModel();
    void RefreshReferrers();
    void RefreshSites();
    void RefreshSecurityTables();

    // EGlobalCC "SetThisSiteID : Invalid Site ID" for a site not in mtSite; nothing is stored then.
    void SetThisSiteID(const QString& ASiteID);
    QString GetThisSiteID() const { return m_thisSiteID; }
    bool ThisSiteIsCRes() const { return m_thisSiteIsCRes; }
    bool ThisSiteReimbursesExcess() const { return m_thisSiteReimbursesExcess; }
    bool IsVirtualSite(const QString& ASiteID);
    QString GetSiteName(const QString& ASiteID);
    QString GetSiteIDList();
    int GetEstimatedMileage(const QString& AGroup, TDateTime AFrom, TDateTime ATo);
    void GetCreditLimitMessages(QString& AWarning, QString& AError) const;
    QString GetApplicationPath();
    bool ForceFormAutoPopup() const { return m_forceFormAutoPopup; }
    bool SecurityAdminEnabled() const { return m_securityAdminEnabled; }
    TComponent* RightsModule() const { return m_rightsModule; }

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

    QString m_thisSiteID;
    bool m_thisSiteIsCRes = false;
    bool m_thisSiteReimbursesExcess = false;
    QString m_applicationPath;
    QString m_creditLimitWarning;
    QString m_creditLimitError;
    bool m_forceFormAutoPopup = true;
    bool m_securityAdminEnabled = false;
    TComponent* m_rightsModule = nullptr;
    TUser* m_users = nullptr;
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
