/*
 * Keeps reference data from the server in memory tables that the rest of the client reads through
 * one shared object. The constructor makes the tables and queries, reads the credit-limit texts
 * and policy tables, and then publishes the instance. A lookup load sends a single request,
 * spreads the reply over the tables by position, sorts some of them and rebuilds the rights module
 * before filling the user tables. The site, group and broker questions are answered by moving the
 * cursors of those shared tables, so a call can change the current row another caller was using.
 * Data module classes are also mapped to the forms that edit them.
 */
#include "uGlobalCC.h"

#include "ClientCommon/uRaveSystem.h"

#include "uQuorvelAppClientConfigManager.h"
#include "uUser.h"
#include "uOnlineServiceSettings.h"
#include "uWEXConfigGroup.h"
#include "uWEXHttp.h"
#include "portal/uWEXPkey.h"

#include "Common/quorvel.common.logging.h"
#include "Common/uMemTableDefinition.h"
#include "Common/uQuorvelConfigManager.h"
#include "Common/uGeneralSettingsConfigGroup.h"
#include "Common/uQuorvelDataLayer.h"
#include "memtable/Field.h"
#include "memtable/kbmMemTable.h"
#include "middleware/mwClientQuery.h"
#include "middleware/mwPooledSimpleClient.h"
#include "ui/Dialogs.h"
#include "vcl/Rounding.h"
#include "contracts/LookupCacheContract.h"

#include <QCoreApplication>
#include <QDir>
#include <QStandardPaths>
#include <QHash>
#include <QScopeGuard>

#include <cmath>
#include <memory>

namespace {

// Set as the last step of the constructor and cleared by the destructor, so code that runs while
// the cache is being built still gets nullptr from GlobalCC().
TGlobalCC* g_globalCC = nullptr;

TGlobalCC::TRightsModuleClass& RightsModuleClass()
{
    static TGlobalCC::TRightsModuleClass c;
    return c;
}

// The map is created on the first call, so a registration that runs during static initialisation
// still finds a constructed map.
QHash<QString, TFormManager::TFormFactory>& Forms()
{
    static QHash<QString, TFormManager::TFormFactory> forms;
    return forms;
}

const QString RatesStatement = QStringLiteral("select distinct t.\"Rate\" from tariff t");
const QString MobileUsersStatement = QStringLiteral(
    "select s.fullname, s.userid, sd.\"Site Name\", sd.\"Site ID\" from secuserdefs s left outer join \"Site Details\" "
    "sd "
    "on sd.\"Site ID\" = s.ownsite where (s.mobile_user <> 0) and (s.archived = 0)");

const QString DefaultCreditLimitWarning =
    QStringLiteral("This booking will take the Account over its Credit Limit. Do you wish to proceed?");
const QString DefaultCreditLimitError =
    QStringLiteral("This booking will take the Account over its Credit Limit. Do you wish to override?");

// The order of these fields is a contract: FillUserDefs and FillUserDefsFromServer append rows by
// position as FULLNAME, SECROLEID, USERID, OWNSITE, INITIALS, ARCHIVED. Moving a field here
// without changing those rows would put values in the wrong columns.
void DefineUserDefs(TkbmMemTable* ATable)
{
    for (const char* name : {"FULLNAME", "SECROLEID", "USERID", "OWNSITE", "INITIALS"})
        MemTableManager()->AddFieldDef(ATable, QString::fromLatin1(name), 255, ftString);
    MemTableManager()->AddFieldDef(ATable, QStringLiteral("ARCHIVED"), 0, ftSmallint);
}

} // namespace

TGlobalCC* GlobalCC()
{
    return g_globalCC;
}

void TGlobalCC::RegisterRightsModuleClass(TRightsModuleClass AClass)
{
    RightsModuleClass() = std::move(AClass);
}

// Returns a reference so that the caller can assign the reader. The constructor calls it once and
// stores the result, so it must be bound before the cache is created; binding it later has no
// effect on that instance.
std::function<bool()>& TGlobalCC::ReadForceFormAutoPopup()
{
    static std::function<bool()> reader;
    return reader;
}

std::function<bool()>& TGlobalCC::ReadSecurityAdminEnabled()
{
    static std::function<bool()> reader;
    return reader;
}

// The position of an entry is the index of its answer in the reply, and LoadLookupTables refers to
// answers by those numbers. Inserting an entry in the middle shifts those after it: a new one
// before "Source" would make index 2 stop meaning sources. The last two entries are SQL statements
// instead of table names.
const QStringList& TGlobalCC::LookupEntries()
{
    static const QStringList entries = {QStringLiteral("Group"),
                                        QStringLiteral("Setup"),
                                        QStringLiteral("Source"),
                                        QStringLiteral("Site Details"),
                                        QStringLiteral("SITE_MANAGE"),
                                        QStringLiteral("SECUSERDEFS"),
                                        QStringLiteral("SECROLE"),
                                        QStringLiteral("SECCONITEMS"),
                                        QStringLiteral("BOOK_CRES_ACTION_REASONS"),
                                        QStringLiteral("DESCITEM"),
                                        QStringLiteral("Make and Model"),
                                        QStringLiteral("LICENCE_TYPE"),
                                        QStringLiteral("RENTAL_AGREEMENTS"),
                                        QStringLiteral("notes_history_type"),
                                        QStringLiteral("Conviction Codes"),
                                        QStringLiteral("VEH_CATEGORY"),
                                        QStringLiteral("FUEL"),
                                        QStringLiteral("TRANSMISSION"),
                                        QStringLiteral("GROUP_TYPE"),
                                        QStringLiteral("VEHICLE_CATEGORY_TYPE"),
                                        QStringLiteral("CORPORATE_DATA_CONFIG"),
                                        QStringLiteral("CHECKOUT_IDENTIFICATION"),
                                        QStringLiteral("ITEMCAT"),
                                        QStringLiteral("MethodOfPayment"),
                                        QStringLiteral("REFERRER"),
                                        QStringLiteral("BOOKING_LOCK_REASON"),
                                        RatesStatement,
                                        MobileUsersStatement};
    return entries;
}

TkbmMemTable* TGlobalCC::NewTable(const char* AName)
{
    TkbmMemTable* table = MemTableManager()->NewMemTable(true);
    // Parenting the table to the cache ties its lifetime to it, which is why the destructor does
    // not delete these tables.
    table->setParent(this);
    table->setObjectName(QString::fromLatin1(AName));
    return table;
}

TGlobalCC::TGlobalCC(TComponent* AOwner, TMWPooledSimpleClient* AClient) : TdmBaseDataClass(AOwner, AClient)
{
    setObjectName(QStringLiteral("GlobalCC"));
    rvRaveSystem = new TRaveSystem(this);
// The macro uses the member's name twice, as the variable and as the object name:
// QV_TABLE(mtGroup) becomes mtGroup = NewTable("mtGroup"). Renaming a member therefore renames the
// object too.
#define QV_TABLE(name) name = NewTable(#name)
    QV_TABLE(mtGroup);
    QV_TABLE(mtGroupNonArchived);
    QV_TABLE(mtSource);
    QV_TABLE(mtSite);
    QV_TABLE(mtSiteNonArchived);
    QV_TABLE(mtManageSites);
    QV_TABLE(mtSecRole);
    QV_TABLE(mtSecItems);
    QV_TABLE(mtCresRejectReasons);
    QV_TABLE(mtDescItems);
    QV_TABLE(mtMakeModel);
    QV_TABLE(mtLicenceType);
    QV_TABLE(mtRAs);
    QV_TABLE(mtNotesType);
    QV_TABLE(mtConvictionCodes);
    QV_TABLE(mtVehCategory);
    QV_TABLE(mtFuel);
    QV_TABLE(mtTransmission);
    QV_TABLE(mtGroupType);
    QV_TABLE(mtVehCategoryType);
    QV_TABLE(mtCorporateDataConfig);
    QV_TABLE(mtCheckOutID);
    QV_TABLE(mtItemCategory);
    QV_TABLE(mtMethodOfPayment);
    QV_TABLE(mtReferrer);
    QV_TABLE(mtLockReasons);
    QV_TABLE(mtRates);
    QV_TABLE(mtMobileUsers);
    QV_TABLE(mtSecUserDefs);
    QV_TABLE(mtUserNonArchived);
    QV_TABLE(mtTaskStatus);
#undef QV_TABLE
    // The non-archived tables are loaded with the same rows as their full counterparts; the filter
    // merely hides the archived ones. A null status counts as not archived.
    mtGroupNonArchived->SetFilter(QStringLiteral("(GROUP_STATUS = 0) or (GROUP_STATUS IS NULL)"));
    mtGroupNonArchived->SetFiltered(true);
    mtSiteNonArchived->SetFilter(QStringLiteral("(ARCHIVED = 0) or (ARCHIVED  IS NULL)"));
    mtSiteNonArchived->SetFiltered(true);
    DefineUserDefs(mtSecUserDefs);
    DefineUserDefs(mtUserNonArchived);
    mtUserNonArchived->SetFilter(QStringLiteral("(ARCHIVED = 0) or (ARCHIVED  IS NULL)"));
    mtUserNonArchived->SetFiltered(true);

    auto query = [this](const char* AName) {
        auto* q = new TMWClientQuery(this);
        q->setObjectName(QString::fromLatin1(AName));
        q->SetClient(kbmmwPlClient());
        return q;
    };
    // These queries get no SQL because their rows arrive as byte arrays through
    // RefreshSecurityPack. The table and key names still tie each one to its server table.
    auto packQuery = [&query](const char* AName, const char* ATable, const char* AKeys) {
        TMWClientQuery* q = query(AName);
        q->SetTableName(QString::fromLatin1(ATable));
        q->SetKeyFields(QString::fromLatin1(AKeys));
        return q;
    };
    qGroupAccess = packQuery("qGroupAccess", "SECURITY_GROUPACCESS", "GROUPNAME");
    qGroupMembers = packQuery("qGroupMembers", "SECURITY_GROUPMEMBERS", "USERNAME;GROUPNAME");
    qGroups = packQuery("qGroups", "SECURITY_GROUPS", "GROUPID");
    qPermissions = packQuery("qPermissions", "SECURITY_PERMISSIONS", "PERMISSION");
    qSecUser = packQuery("qSecUser", "SECURITY_SECUSER", "LOGINNAME");
    qUserAccess = packQuery("qUserAccess", "SECURITY_USERACCESS", "LOGINNAME");
    qGroupQuestions = query("qGroupQuestions");
    qGroupQuestions->SetSQL(
        QStringLiteral("select GROUP_QUESTIONS.QUESTION, GROUP_QUESTIONS_LINK.GROUP_PKEY from GROUP_QUESTIONS join "
                       "GROUP_QUESTIONS_LINK "
                       "on GROUP_QUESTIONS_LINK.GROUP_QUESTIONS_PKEY = GROUP_QUESTIONS.GROUP_QUESTIONS_PKEY"));
    qryCreditManagement = query("qryCreditManagement");
    qryCreditManagement->SetSQL(
        QStringLiteral("select top 1 PKey, CREDIT_LIMIT_ERROR, CREDIT_LIMIT_WARNING from Setup"));
    // The key and table name are needed because LoadCreditLimitTexts edits the row and resolves it
    // back to Setup, so PKey has to stay in the select list.
    qryCreditManagement->SetKeyFields(QStringLiteral("PKey"));
    qryCreditManagement->SetTableName(QStringLiteral("Setup"));
    qManageSites = query("qManageSites");
    // SITEID has no value yet; OpenManagedSites fills it before opening the query.
    qManageSites->SetSQL(QStringLiteral(
        "select m.SITE_MANAGE_ID, m.UPDATEDAT, m.SITE_ID, m.MANAGED_SITE_ID, s.\"Site Name\" from SITE_MANAGE m "
        "join \"Site Details\" s on s.\"Site ID\" = m.MANAGED_SITE_ID where m.SITE_ID = :SITEID order by "
        "m.MANAGED_SITE_ID"));
    qManageSites->SetKeyFields(QStringLiteral("SITE_MANAGE_ID"));
    qManageSites->SetTableName(QStringLiteral("SITE_MANAGE"));
    qrySecUserDefs = query("qrySecUserDefs");
    qrySecUserDefs->SetSQL(
        QStringLiteral("select FULLNAME, SECROLEID, USERID, OWNSITE, INITIALS from SECUSERDEFS where (ARCHIVED is "
                       "null) or (ARCHIVED = 0)"));

    // Has to come after qryCreditManagement is set up above. A refused read is caught inside, so
    // it does not stop the cache from being created.
    LoadCreditLimitTexts();
    // The first pair of parentheses fetches the stored reader, the second calls it. An unbound
    // reader is empty, and calling it would throw, hence the test and the fallback value.
    m_forceFormAutoPopup = ReadForceFormAutoPopup() ? ReadForceFormAutoPopup()() : true;
    m_securityAdminEnabled = ReadSecurityAdminEnabled() ? ReadSecurityAdminEnabled()() : false;
    LoadSecurityPack();

    // This table is a fixed list that no server load touches. The fields must be defined before
    // Open, and the blank status with order 0 gives pick lists an empty choice ahead of NEW, IN
    // PROGRESS and COMPLETED.
    MemTableManager()->AddFieldDef(mtTaskStatus, QStringLiteral("STATUS"), 255, ftString);
    MemTableManager()->AddFieldDef(mtTaskStatus, QStringLiteral("ORDER"), 0, ftSmallint);
    mtTaskStatus->Open();
    mtTaskStatus->AppendRecord({QString(), 0});
    mtTaskStatus->AppendRecord({QStringLiteral("NEW"), 1});
    mtTaskStatus->AppendRecord({QStringLiteral("IN PROGRESS"), 2});
    mtTaskStatus->AppendRecord({QStringLiteral("COMPLETED"), 3});
    // Appending leaves the cursor on the last row, so it is put back on the blank one.
    mtTaskStatus->First();
    g_globalCC = this;
}

TGlobalCC::~TGlobalCC()
{
    // These three are created without an owner, so nothing else would free them. Deleting a null
    // pointer is harmless when one was never asked for.
    delete m_ktnAcrissCodes;
    delete m_acrissCodes;
    delete m_isoCountries;
    // A second instance may have replaced this one as the shared cache; clearing the pointer
    // unconditionally would then hide a live object.
    if (g_globalCC == this)
        g_globalCC = nullptr;
}

// Sends the entries as the arguments of one server call and returns the answers in the same order.
// The result has at least as many elements as AEntries, which is what lets callers index it
// directly: if six are asked and two come back, elements 2 to 5 are null variants.
QVariantList TGlobalCC::Request(const QStringList& AEntries)
{
    if (!kbmmwPlClient())
        throw EGlobalCC(QStringLiteral("The lookup cache has no server connection"));
    const TServiceFunction& refresh = LookupCacheContract::RefreshData;
    const QVariant reply = kbmmwPlClient()->Request(refresh.Service(), refresh.Version(), refresh.Function(),
                                                    QVariantList(AEntries.begin(), AEntries.end()));
    // A reply that is not a list converts to an empty one, and the padding below then turns it
    // into nulls throughout.
    QVariantList elements = reply.toList();
    // A short reply leaves the missing entries' tables as they are.
    while (elements.size() < AEntries.size())
        elements.append(QVariant());
    return elements;
}

void TGlobalCC::LoadElement(TkbmMemTable* ATable, const QVariant& AElement)
{
    // The check comes before the table is emptied, so a missing answer cannot wipe data loaded
    // earlier.
    if (AElement.metaType().id() != QMetaType::QByteArray || AElement.toByteArray().isEmpty())
        return;
    if (ATable->Active())
        ATable->EmptyTable();
    ATable->LoadFromByteArray(AElement.toByteArray());
    // The load may leave the table closed; callers test Active before sorting or searching, so it
    // is opened here.
    if (!ATable->Active())
        ATable->Open();
}

// Skips a table that is closed or has no fields, as happens when its load brought nothing, because
// there is then no "Site ID" column to sort on.
void TGlobalCC::OpenAndSortSites()
{
    for (TkbmMemTable* t : {mtSite, mtSiteNonArchived})
        if (t->Active() && t->FieldCount() > 0)
            t->SortOn(QStringLiteral("Site ID"), ixCaseInsensitive);
}

// Loads the whole set, then the parts that depend on it. It can be called again, before and after
// log-on: tables are replaced in place, so pointers to them stay valid, but the rights module is
// destroyed and rebuilt, so a pointer from RightsModule() must not be kept across calls.
void TGlobalCC::LoadLookupTables()
{
    const QVariantList reply = Request(LookupEntries());
    struct TTarget
    {
        TkbmMemTable* Table;
        int Element;
        const char* SortField;
    };
    // Element is the index into LookupEntries. Indexes 1 and 5 have no row here, and 27 is loaded
    // separately at the end. Groups and sites each feed two tables from one element. A null
    // SortField leaves the order as it was sent; the site tables are sorted afterwards by
    // OpenAndSortSites.
    const TTarget targets[] = {
        {mtGroup, 0, "Group"},
        {mtGroupNonArchived, 0, "Group"},
        {mtSource, 2, "Description"},
        {mtSite, 3, nullptr},
        {mtSiteNonArchived, 3, nullptr},
        {mtManageSites, 4, nullptr},
        {mtSecRole, 6, nullptr},
        {mtSecItems, 7, nullptr},
        {mtCresRejectReasons, 8, nullptr},
        {mtDescItems, 9, nullptr},
        {mtMakeModel, 10, nullptr},
        {mtLicenceType, 11, nullptr},
        {mtRAs, 12, nullptr},
        {mtNotesType, 13, nullptr},
        {mtConvictionCodes, 14, nullptr},
        {mtVehCategory, 15, nullptr},
        {mtFuel, 16, nullptr},
        {mtTransmission, 17, nullptr},
        {mtGroupType, 18, nullptr},
        {mtVehCategoryType, 19, nullptr},
        {mtCorporateDataConfig, 20, nullptr},
        {mtCheckOutID, 21, nullptr},
        {mtItemCategory, 22, nullptr},
        {mtMethodOfPayment, 23, nullptr},
        {mtReferrer, 24, nullptr},
        {mtLockReasons, 25, nullptr},
        {mtRates, 26, nullptr},
    };
    for (const TTarget& t : targets) {
        LoadElement(t.Table, reply[t.Element]);
        if (t.SortField && t.Table->Active() && t.Table->FieldCount() > 0)
            t.Table->SortOn(QString::fromLatin1(t.SortField), ixCaseInsensitive);
        // The first two columns are written by position below, so a table with fewer is left
        // alone.
        if (t.Table == mtLockReasons && mtLockReasons->Active() && mtLockReasons->FieldCount() >= 2) {
            // Pick lists offer an empty reason first.
            mtLockReasons->First();
            // Insert puts the new row at the cursor, so the First before it is what places the
            // blank reason at the top.
            mtLockReasons->Insert();
            mtLockReasons->Fields()[0]->SetAsString(QString());
            mtLockReasons->Fields()[1]->SetAsString(QString());
            mtLockReasons->Post();
        }
    }
    OpenAndSortSites();

    delete m_rightsModule;
    // With no class registered the pointer is null, and FillUserDefs falls back to the cache's own
    // user list.
    m_rightsModule = RightsModuleClass() ? RightsModuleClass()(this) : nullptr;
    // Closed first so that Open reads the questions from the server again instead of keeping the
    // earlier rows.
    qGroupQuestions->Close();
    try {
        qGroupQuestions->Open();
    } catch (const Exception& e) {
        // Before log-on the server answers the sites only; the questions come with the reload
        // after log-on.
        TQuorvelLogger::GetLogger()->Info(QStringLiteral("The group questions were not loaded: ") + e.Message());
    }
    LoadElement(mtMobileUsers, reply[27]);
    // Comes after the rights module has been rebuilt, because that module is the first place the
    // user list is asked for.
    FillUserDefs();
}

void TGlobalCC::OpenManagedSites(const QString& ASiteID)
{
    // Both conditions matter: the same site with a closed query still has to be read, and an open
    // query for another site holds the wrong rows.
    if (qManageSites->Active() && m_managedSitesSite == ASiteID)
        return;
    qManageSites->Close();
    qManageSites->ParamByName(QStringLiteral("SITEID")).Value = ASiteID;
    qManageSites->Open();
    // Stored once Open has succeeded. If Open throws, the query stays closed, so the next call
    // tries again whatever site is remembered here.
    m_managedSitesSite = ASiteID;
}

void TGlobalCC::RefreshWEXEnquiryEnabled()
{
    QuorvelAppClientConfigManager()->WEXConfigGroup()->RefreshWEXEnquiryEnabled();
}

// Tries three sources in turn: the rights module's users, then a list the cache loads itself, and,
// if either of those throws, the server query. The source is settled before the tables are
// cleared.
void TGlobalCC::FillUserDefs()
{
    TUser* users = nullptr;
    try {
        // The cast gives null both for a missing module and for one that does not implement the
        // interface, so either case leads to the cache's own list.
        if (auto* rights = dynamic_cast<IGlobalCCRightsModule*>(m_rightsModule))
            users = rights->GetUsers();
        if (!users) {
            // The list object is made once, owned by the cache, and reloaded on later calls.
            if (!m_users)
                m_users = new TQuorvelUser(this);
            m_users->LoadUsersForCompany();
            users = m_users;
        }
    } catch (const Exception& e) {
        // The portal lists the company's users to an administrator only: everyone else gets
        // the server's copy of the users that are not archived.
        TQuorvelLogger::GetLogger()->Info(QStringLiteral("The portal's user list was not loaded: ") + e.Message());
        FillUserDefsFromServer();
        return;
    }
    // Closing and reopening drops the rows of the previous load, so a reload does not append the
    // same users a second time.
    for (TkbmMemTable* t : {mtSecUserDefs, mtUserNonArchived}) {
        t->Close();
        t->Open();
    }
    TkbmMemTable* list = users->CurrentDataSet();
    for (list->First(); !list->Eof(); list->Next()) {
        auto text = [list](const char* AField) { return list->FieldByName(QString::fromLatin1(AField))->AsString(); };
        const TField* archived = list->FieldByName(QStringLiteral("ARCHIVED"));
        // A null flag counts as not archived, in line with the filter on mtUserNonArchived.
        const bool isArchived = !archived->IsNull() && archived->AsBoolean();
        // The values follow the field order of DefineUserDefs. ARCHIVED is stored as a number, so
        // an archived user's row ends in -1 and goes into mtSecUserDefs alone, while a current
        // user's row ends in 0 and goes into both tables.
        const QVariantList row{text("FULLNAME"), text("SECROLEID"), text("USERID"),
                               text("OWNSITE"),  text("INITIALS"),  isArchived ? -1 : 0};
        mtSecUserDefs->AppendRecord(row);
        if (!isArchived)
            mtUserNonArchived->AppendRecord(row);
    }
}

void TGlobalCC::FillUserDefsFromServer()
{
    // Done before the read, so a refused query leaves both tables open and empty rather than
    // holding the users of an earlier load.
    for (TkbmMemTable* t : {mtSecUserDefs, mtUserNonArchived}) {
        t->Close();
        t->Open();
    }
    try {
        qrySecUserDefs->Close();
        qrySecUserDefs->Open();
    } catch (const Exception& e) {
        // Before log-on the server refuses the read: the user tables stay empty until then.
        TQuorvelLogger::GetLogger()->Info(QStringLiteral("The users were not loaded: ") + e.Message());
        return;
    }
    // Closes the query on normal return and also when a row below throws.
    auto close = qScopeGuard([this] { qrySecUserDefs->Close(); });
    for (qrySecUserDefs->First(); !qrySecUserDefs->Eof(); qrySecUserDefs->Next()) {
        QVariantList row;
        for (const char* field : {"FULLNAME", "SECROLEID", "USERID", "OWNSITE", "INITIALS"}) {
            const TField* f = qrySecUserDefs->FieldByName(QString::fromLatin1(field));
            row.append(f->IsNull() ? QString() : f->AsString());
        }
        // The query returns no ARCHIVED column because its condition already leaves archived users
        // out; 0 fills the sixth field.
        row.append(0);
        mtSecUserDefs->AppendRecord(row);
        mtUserNonArchived->AppendRecord(row);
    }
}

// Keeps a refused read from failing the constructor. Code that calls RefreshSecurityPack directly
// gets the exception instead.
void TGlobalCC::LoadSecurityPack()
{
    // Before anyone has logged on the server refuses data; the policy tables stay empty then
    // (the policy restricts nothing) and the rights check does not depend on them.
    try {
        RefreshSecurityPack();
    } catch (const Exception& e) {
        TQuorvelLogger::GetLogger()->Info(QStringLiteral("The permission policy tables were not loaded: ")
                                          + e.Message());
    }
}

void TGlobalCC::RefreshSecurityPack()
{
    const QVariantList reply = Request({QStringLiteral("SECURITY_GROUPACCESS"), QStringLiteral("SECURITY_GROUPMEMBERS"),
                                        QStringLiteral("SECURITY_GROUPS"), QStringLiteral("SECURITY_PERMISSIONS"),
                                        QStringLiteral("SECURITY_SECUSER"), QStringLiteral("SECURITY_USERACCESS")});
    if (reply.size() < 6)
        throw EGlobalCC(QStringLiteral("The server sent %1 of the 6 permission policy tables").arg(reply.size()));
    // This order must match the names in the request: element 4 answers SECURITY_SECUSER and is
    // loaded into qSecUser. A mismatch would put one table's rows into another query.
    TMWClientQuery* queries[] = {qGroupAccess, qGroupMembers, qGroups, qPermissions, qSecUser, qUserAccess};
    for (int i = 0; i < 6; ++i) {
        LoadElement(queries[i], reply[i]);
        if (queries[i]->Active())
            queries[i]->CheckPoint();
    }
}

void TGlobalCC::LoadCreditLimitTexts()
{
    // The defaults go in first, so each way out of this method, including an empty Setup table or
    // an exception, leaves two usable texts.
    m_creditLimitWarning = DefaultCreditLimitWarning;
    m_creditLimitError = DefaultCreditLimitError;
    try {
        qryCreditManagement->Close();
        qryCreditManagement->Open();
        auto close = qScopeGuard([this] { qryCreditManagement->Close(); });
        if (qryCreditManagement->IsEmpty())
            return;
        TField* warning = qryCreditManagement->FieldByName(QStringLiteral("CREDIT_LIMIT_WARNING"));
        TField* error = qryCreditManagement->FieldByName(QStringLiteral("CREDIT_LIMIT_ERROR"));
        const QString storedWarning = warning->IsNull() ? QString() : warning->AsString();
        const QString storedError = error->IsNull() ? QString() : error->AsString();
        if (!storedWarning.isEmpty())
            m_creditLimitWarning = storedWarning;
        if (!storedError.isEmpty())
            m_creditLimitError = storedError;
        // One missing text is enough to write both fields back. If the warning is empty and the
        // error is "X", the default warning is saved and "X" is written again unchanged, so later
        // reads find both filled.
        if (storedWarning.isEmpty() || storedError.isEmpty()) {
            qryCreditManagement->Edit();
            warning->SetAsString(m_creditLimitWarning);
            error->SetAsString(m_creditLimitError);
            qryCreditManagement->Post();
            // Post changes the local row; Resolve sends it to the server. If that fails the
            // exception is caught below, and the texts already set in memory remain in use.
            kbmMWClientTransactionResolver1()->Resolve({qryCreditManagement});
        }
    } catch (const Exception& e) {
        // Before log-on the server refuses the read: the default texts stand.
        TQuorvelLogger::GetLogger()->Info(QStringLiteral("The credit-limit texts were not loaded: ") + e.Message());
    }
}

// Makes one request and loads its answer into both group tables. The sort is repeated because
// newly loaded rows come in the server's order.
void TGlobalCC::RefreshGroups()
{
    const QVariantList reply = Request({QStringLiteral("Group")});
    for (TkbmMemTable* t : {mtGroup, mtGroupNonArchived}) {
        LoadElement(t, reply[0]);
        if (t->Active() && t->FieldCount() > 0)
            t->SortOn(QStringLiteral("Group"), ixCaseInsensitive);
    }
}

void TGlobalCC::RefreshMakeAndModel()
{
    // Indexing with [0] is valid even for an empty reply, because Request pads it; the table then
    // keeps its present rows.
    LoadElement(mtMakeModel, Request({QStringLiteral("Make and Model")})[0]);
}

void TGlobalCC::RefreshReferrers()
{
    LoadElement(mtReferrer, Request({QStringLiteral("REFERRER")})[0]);
}

void TGlobalCC::RefreshSites()
{
    LoadElement(mtSite, Request({QStringLiteral("Site Details")})[0]);
    OpenAndSortSites();
}

void TGlobalCC::RefreshSecurityTables()
{
    const QVariantList reply = Request({QStringLiteral("SECUSERDEFS"), QStringLiteral("SECROLE"),
                                        QStringLiteral("SECCONITEMS"), MobileUsersStatement});
    LoadElement(mtSecUserDefs, reply[0]);
    LoadElement(mtSecRole, reply[1]);
    LoadElement(mtSecItems, reply[2]);
    LoadElement(mtMobileUsers, reply[3]);
}

void TGlobalCC::ReloadUserDefs()
{
    // A failure here reaches the caller, unlike in FillUserDefsFromServer. As the query is opened
    // before mtSecUserDefs is emptied, a refused read leaves the existing users in place.
    qrySecUserDefs->Close();
    qrySecUserDefs->Open();
    auto close = qScopeGuard([this] { qrySecUserDefs->Close(); });
    if (!mtSecUserDefs->Active())
        mtSecUserDefs->Open();
    mtSecUserDefs->EmptyTable();
    for (qrySecUserDefs->First(); !qrySecUserDefs->Eof(); qrySecUserDefs->Next()) {
        QVariantList row;
        for (const char* field : {"FULLNAME", "SECROLEID", "USERID", "OWNSITE", "INITIALS"}) {
            const TField* f = qrySecUserDefs->FieldByName(QString::fromLatin1(field));
            row.append(f->IsNull() ? QString() : f->AsString());
        }
        row.append(0);
        mtSecUserDefs->AppendRecord(row);
    }
}

// Builds the list with the log-on site first and the managed sites after it in ID order. If the
// site is A and it manages A and B, the plain result is "A,B". SetThisSiteID has to come first,
// otherwise the first item is empty.
QString TGlobalCC::GetManagedSiteIDs(bool AAsPortalKeys)
{
    const QString company = AAsPortalKeys ? OnlineServiceSettings().GetCompanyDetailsPkey() : QString();
    auto encoded = [&](const QString& ASite) {
        return AAsPortalKeys ? TWEXPkey::EncodePkeyWithSuffix(ASite, company) : ASite;
    };
    QStringList sites{encoded(m_thisSiteID)};
    OpenManagedSites();
    for (qManageSites->First(); !qManageSites->Eof(); qManageSites->Next()) {
        const QString site = encoded(qManageSites->FieldByName(QStringLiteral("MANAGED_SITE_ID"))->AsString());
        // The comparison is made on the encoded form, the same form the list holds, so duplicates
        // are found in both modes.
        if (!sites.contains(site))
            sites.append(site);
    }
    return sites.join(u',');
}

// Falls back to the general setting in four cases: the site is not found, the column is absent, or
// its value is null or empty. Without a settings object the result is an empty string.
QString TGlobalCC::GetBrokerSchemeID(const QString& ASiteID)
{
    if (mtSite->Active() && mtSite->Locate(QStringLiteral("Site ID"), ASiteID)) {
        const TField* scheme = mtSite->FindField(QStringLiteral("BROKER_SCHEME_ID"));
        if (scheme && !scheme->IsNull() && !scheme->AsString().isEmpty())
            return scheme->AsString();
    }
    TQuorvelConfigManager* settings = TQuorvelConfigManager::Instance();
    return settings ? settings->GeneralSettingsConfigGroup()->GetGeneralBrokerSchemeID() : QString();
}

void TGlobalCC::CheckGroupQuestions(const QString& AGroupKey)
{
    // The query may be closed if its load before log-on was refused. Here a failed Open reaches
    // the caller, so the check is not silently skipped.
    if (!qGroupQuestions->Active())
        qGroupQuestions->Open();
    for (qGroupQuestions->First(); !qGroupQuestions->Eof(); qGroupQuestions->Next()) {
        // The query holds the questions of all groups, so rows of others are passed over. A group
        // without questions passes without any box being shown.
        if (qGroupQuestions->FieldByName(QStringLiteral("GROUP_PKEY"))->AsString() != AGroupKey)
            continue;
        if (MessageDlg(qGroupQuestions->FieldByName(QStringLiteral("QUESTION"))->AsString(), mtWarning, mbYesNo)
            != mrYes)
            throw uWEXHttp::EQVException(
                QStringLiteral("Unable to Check Out Booking due to answering No to a Group Question!"));
    }
}

// The cache keeps ownership, so callers must not delete the table, and they share its cursor.
TkbmMemTable* TGlobalCC::GetISOCountries()
{
    if (!m_isoCountries) {
        // The pointer is held locally until the query is open and sorted. If either step throws,
        // the member stays null and the next call starts afresh.
        std::unique_ptr<TMWClientQuery> query(
            QuorvelDataLayer()->CreateQuery(nullptr, QStringLiteral("ISO_Country.All")));
        query->Open();
        query->SortOn(QStringLiteral("ISO_COUNTRY_PKEY"));
        m_isoCountries = query.release();
    }
    return m_isoCountries;
}

TkbmMemTable* TGlobalCC::GetAcrissCodes()
{
    if (!m_acrissCodes) {
        std::unique_ptr<TMWClientQuery> query(
            QuorvelDataLayer()->CreateQuery(nullptr, QStringLiteral("TAcrissCode.All")));
        query->Open();
        m_acrissCodes = query.release();
    }
    return m_acrissCodes;
}

TkbmMemTable* TGlobalCC::GetKTNAcrissCodes()
{
    if (!m_ktnAcrissCodes) {
        TkbmMemTable* all = GetAcrissCodes();
        auto codes = std::make_unique<TkbmMemTable>();
        codes->SetAllDataFormat(all->AllDataFormat());
        // Works on a copy, since the deletions below would otherwise remove rows from the table
        // GetAcrissCodes hands out.
        codes->LoadFromDataSet(all, mtcpoStructure);
        // The loop has no step of its own: Delete moves the cursor to the following row, so
        // calling Next after it would skip one. Rows with a null KTN_ACRISS_GROUP are deleted as
        // well.
        for (codes->First(); !codes->Eof();) {
            const TField* group = codes->FieldByName(QStringLiteral("KTN_ACRISS_GROUP"));
            if (group->IsNull() || group->AsInteger() != -1)
                codes->Delete();
            else
                codes->Next();
        }
        // Settles the deletions, so the copy carries no pending changes.
        codes->CheckPoint();
        codes->First();
        m_ktnAcrissCodes = codes.release();
    }
    return m_ktnAcrissCodes;
}

// Looks the site up in the first column of mtSite, whatever its name, so the sites must be loaded
// beforehand. Managed sites are not reread here; OpenManagedSites notices the new ID on its next
// call.
void TGlobalCC::SetThisSiteID(const QString& ASiteID)
{
    // Checked first: an unknown site leaves the current one in place.
    if (!mtSite->Active() || mtSite->FieldCount() == 0 || !mtSite->Locate(mtSite->Fields()[0]->FieldName(), ASiteID))
        throw EGlobalCC(QStringLiteral("SetThisSiteID : Invalid Site ID"));
    m_thisSiteID = ASiteID;
    // The successful Locate left the cursor on the chosen site, so the fields read from here on
    // are that site's.
    const TField* cres = mtSite->Fields().FindField(QStringLiteral("CRes"));
    m_thisSiteIsCRes = cres && !cres->IsNull() && cres->AsInteger() != 0;
    if (const TField* excess = mtSite->Fields().FindField(QStringLiteral("EXCESS_REIMBURSEMENT_ENABLED")))
        m_thisSiteReimbursesExcess = !excess->IsNull() && excess->AsInteger() != 0;
}

// Matches the ID without regard to case, while GetSiteName asks for no such option. An unknown
// site or a null flag gives false.
bool TGlobalCC::IsVirtualSite(const QString& ASiteID)
{
    if (!mtSite->Active() || !mtSite->Locate(QStringLiteral("Site ID"), ASiteID, loCaseInsensitive))
        return false;
    const TField* field = mtSite->FieldByName(QStringLiteral("Virtual"));
    return !field->IsNull() && field->AsInteger() != 0;
}

QString TGlobalCC::GetSiteName(const QString& ASiteID)
{
    if (!mtSite->Active() || !mtSite->Locate(QStringLiteral("Site ID"), ASiteID))
        return QString();
    return mtSite->FieldByName(QStringLiteral("Site Name"))->AsString();
}

// Returns quoted IDs, so sites A and B give 'A', 'B'. The result is empty when mtSite is closed or
// has no rows, which a caller placing it in an SQL list has to allow for.
QString TGlobalCC::GetSiteIDList()
{
    QStringList ids;
    if (mtSite->Active())
        for (mtSite->First(); !mtSite->Eof(); mtSite->Next())
            ids.append(u'\'' + mtSite->FieldByName(QStringLiteral("Site ID"))->AsString() + u'\'');
    return ids.join(QStringLiteral(", "));
}

// Multiplies the length of the hire in days by the group's daily average. At 100 a day, 2.5 days
// round to 2 and give 200, 3.5 round to 4 and give 400, and 0.4 rounds to 0, is raised to 1 and
// gives 100. An unknown group gives 0.
int TGlobalCC::GetEstimatedMileage(const QString& AGroup, TDateTime AFrom, TDateTime ATo)
{
    if (!mtGroup->Active() || !mtGroup->Locate(QStringLiteral("Group"), AGroup))
        return 0;
    // Whole days, halves to even; no days counts one.
    qint64 days = qint64(std::nearbyint(ATo.Value() - AFrom.Value()));
    if (days == 0)
        days = 1;
    return int(days * mtGroup->FieldByName(QStringLiteral("Av Mileage per Day"))->AsInteger());
}

void TGlobalCC::GetCreditLimitMessages(QString& AWarning, QString& AError) const
{
    AWarning = m_creditLimitWarning;
    AError = m_creditLimitError;
}

QString TGlobalCC::GetApplicationPath()
{
    // Worked out once and then kept. The trailing slash lets callers append a file name directly.
    if (m_applicationPath.isEmpty())
        m_applicationPath = QDir(QCoreApplication::applicationDirPath()).absolutePath() + u'/';
    return m_applicationPath;
}

QString TGlobalCC::GetUserFilesPath()
{
    // Looked up on each call, and mkpath also succeeds when the folder already exists, so a folder
    // deleted while the program runs is made again.
    const QString path = QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation);
    if (path.isEmpty() || !QDir().mkpath(path))
        throw EGlobalCC(QStringLiteral("There is no folder the program may write the user's files to"));
    return QDir(path).absolutePath() + u'/';
}

// Returns a reference to the pointer so that the main routine can assign the manager through it;
// callers elsewhere should expect nullptr until then.
TFormManager*& FormManager()
{
    static TFormManager* manager = nullptr;
    return manager;
}

// Registering a class name a second time replaces the earlier factory.
void TFormManager::RegisterForm(const QString& ADataModuleClass, TFormFactory AFactory)
{
    Forms().insert(ADataModuleClass, std::move(AFactory));
}

bool TFormManager::ShowForm(TComponent* ADataModule)
{
    if (!ADataModule)
        return false;
    // The key is the exact class name from the Qt meta-object, including any namespace. A form
    // registered for a base class is not found for a derived class that has its own Q_OBJECT.
    const auto it = Forms().constFind(QString::fromLatin1(ADataModule->metaObject()->className()));
    // The test for the end comes first, so the factory is not called when nothing was found.
    return it != Forms().constEnd() && (*it)(ADataModule);
}
