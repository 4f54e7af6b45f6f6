/*
 * Holds the datasets behind the client, driver, account, insurance and bad-risk windows and runs
 * the edit cycles over them. An edit opens or loads the rows, sets which fields are required,
 * shows a modal window, and then posts and resolves the changed tables or drops the changes.
 * Windows and methods share the same query objects, so which dataset is open with a row decides,
 * for instance, where a new account row gets its client number. Editing a stored private client or
 * booking driver starts with a server call that brings client, convictions and bad risk together;
 * a company is opened by query.
 */
#include "UdmClient.h"

#include "Common/uResolveBatch.h"

#include "Source/billing/uDateFuncs.h"
#include "UfrmGrabber.h"
#include "UfrmGrabberNew.h"
#include "UfrmScanner.h"

#include "IClientUIManager.h"
#include "UfrmClientListSearch.h"
#include "uClientAttachment.h"
#include "IClientWindowFactory.h"
#include "UfrmClientAccount.h"
#include "UfrmClientAccountType.h"
#include "uClientAdditionalDrivers.h"
#include "uSource.h"
#include "uWebUser.h"

#include "ClientCommon/uGlobalCC.h"
#include "Common/qmUtils.h"
#include "ClientCommon/uInsuranceSettingsConfigGroup.h"
#include "ClientCommon/uQuorvelAppClientConfigManager.h"
#include "Common/uClientDetailsSettingsConfigGroup.h"
#include "Common/uGeneralSettingsConfigGroup.h"
#include "Common/uMemTableDefinition.h"
#include "Common/uQVExceptions.h"
#include "Common/uQuorvelBusinessObjectRetrievalServiceHelper.h"
#include "contracts/BookingInvoiceContract.h"
#include "contracts/ClientServiceContract.h"
#include "Common/uQuorvelConfigManager.h"
#include "Common/uQuorvelDataLayer.h"
#include "Common/uQuorvelNetworkConfigGroup.h"
#include "Common/uQuorvelServiceHelper.h"
#include "Source/billing/uBillingConfiguration.h"
#include "Source/billing/uScheduleConfiguration.h"
#include "Source/controls/uQuorvelMessage.h"
#include "Source/organisation/UdmPostcodes.h"
#include "Source/uimanagers/uQuorvelUIManager.h"
#include "memtable/FieldAccess.h"
#include "memtable/Field.h"
#include "memtable/kbmMemTable.h"
#include "middleware/mwClientQuery.h"
#include "ui/Dialogs.h"
#include "ui/Forms.h"
#include "vcl/DateTimeFormat.h"

#include <QScopeGuard>

#include <cmath>
#include <memory>

namespace {

// Serves both the private and the company dataset. The statement does not filter on the client
// type, so the caller must settle the kind first, as EditClient does through GetClientKind.
const QString ClientSql = QStringLiteral("select * from \"Client\" where \"Client No\" = :iName");
const QString ClientTypeSql =
    QStringLiteral("select \"Client No\", \"Client Type\" from \"Client\" where \"Client No\" = :iName");
const QString ConvictionsSql =
    QStringLiteral("select * from \"Client Conviction Code\" where \"Client No\" = :iClientNo");
const QString AddDriverSql = QStringLiteral("select * from \"Client\" where \"Client No\" = :iClientNo");
const QString AddDriverDetsSql =
    QStringLiteral("select distinct * from \"Additional Driver\" where \"AddDrv No\" = :iAddDrvNo");
const QString AccountSql = QStringLiteral("select * from \"Account\" where \"Client No\" = :iClientNo");
const QString AccountTypeSql = QStringLiteral(
    "select ACCOUNTTYPE, UPDATEDAT, ACCOUNTTYPEDESC, CAT1, CAT2, DESCRIPTION from ACCOUNTTYPE order by "
    "ACCOUNTTYPEDESC");
// The statuses listed here decide which bookings count as outstanding when an account is set up or
// deleted. A booking in another status is not fetched and so keeps its "Cust is an Account" flag.
const QString AccountBookingsSql = QStringLiteral(
    "select \"Client No\", \"Cust is an Account\", \"Booking No\", print_charges from \"Booking\" where \"Client No\" "
    "= :iClientNo "
    "and \"Status\" in ('ON HIRE', 'BOOKING', 'RETURNED', 'ENQUIRY', 'CENTRAL')");
const QString ClientInsSql = QStringLiteral("select * from \"Client Insurance\" where \"Client No\" = :iClientNo");
const QString BadRiskSql = QStringLiteral("select * from \"Bad Risk\" where \"Licence No\" = :iLicenceNo");
const QString OccupationSql =
    QStringLiteral("select OCCUPATION_ID, \"Occupation\" from \"Occupation\" order by \"Occupation\"");
const QString ReferrerSql = QStringLiteral("select REFERRER_ID from \"Client\" where \"Client No\" = :iClientNo");

namespace ClientSvc = ClientServiceContract;
// Modal results of the client search beyond the standard ones. SelectBookingDriver goes on to the
// driver picker for the first and to a new driver for the second, so the search window must close
// with these same numbers.
constexpr TModalResult SearchResult = 10002;
constexpr TModalResult NewDriverResult = 10003;

bool IsEditing(TDataSet* ADataSet)
{
    return ADataSet->State() == dsEdit || ADataSet->State() == dsInsert;
}

// An inactive or browsing dataset is left alone, so this can stand before a save without a check
// by the caller. Post completes the row in the local table; storing it still takes a resolve.
void PostIfEditing(TDataSet* ADataSet)
{
    if (ADataSet->Active() && IsEditing(ADataSet))
        ADataSet->Post();
}

bool HasRow(TDataSet* ADataSet)
{
    return ADataSet->Active() && !ADataSet->IsEmpty();
}

// A field the dataset does not have is skipped. With ARequired false the mark is taken away, so a
// call with a setting that is off undoes an earlier mark on the same field. The order of the calls
// in the SetXxxRequiredFields methods depends on this.
void SetRequired(TDataSet* ADataSet, const QString& AField, bool ARequired = true)
{
    if (TField* field = ADataSet->FindField(AField))
        field->SetRequired(ARequired);
}

void SetRequired(TDataSet* ADataSet, std::initializer_list<const char*> AFields)
{
    for (const char* name : AFields)
        SetRequired(ADataSet, QString::fromLatin1(name));
}

void ClearRequired(TDataSet* ADataSet)
{
    if (!ADataSet->Active())
        return;
    for (int i = 0; i < ADataSet->Fields().Count(); ++i)
        ADataSet->Fields()[i]->SetRequired(false);
}

void SetValue(TDataSet* ADataSet, const QString& AField, const QVariant& AValue)
{
    TQuorvelDataLayer::SetFieldValue(ADataSet, AField, AValue, false);
}

// The calendar day only: the licence expiry is matched with the birth date day for day, so a
// time of day an import left on either must not break the match.
TDateTime DayOf(TDataSet* ADataSet, const char* AField)
{
    // A TDateTime counts days, with the time of day as the fraction: 45000.75 is 18:00 on day
    // 45000, and floor leaves 45000. Callers treat a result of 0 as no date.
    return TDateTime(std::floor(FieldDate(ADataSet, QString::fromLatin1(AField)).Value()));
}

// The five fields of each address block: postcode, line 1, line 2, town, county.
const char* const AddressBlocks[3][5] = {
    {"Post Code", "Address 1", "Address 2", "Town", "County"},
    {"Contact Post Code", "Contact Address1", "Contact Address2", "Contact Town", "Contact County"},
    {"Employer Post Code", "Employer Address1", "Employer Address2", "Employer Town", "Employer County"},
};

// AFrom and ATo index AddressBlocks: 0 is the licence address, 1 the contact address, 2 the
// employer or head office. The blocks list their fields in the same order, so position pairs them:
// from 1 to 0, "Contact Town" at position 3 goes into "Town". Empty source fields overwrite the
// target too. The dataset must already be in edit state.
void CopyBlock(TDataSet* ADataSet, int AFrom, int ATo)
{
    for (int i = 0; i < 5; ++i)
        ADataSet->FieldByName(QString::fromLatin1(AddressBlocks[ATo][i]))
            ->SetValue(ADataSet->FieldByName(QString::fromLatin1(AddressBlocks[AFrom][i]))->Value());
}

// Doubles quotes inside the text and puts quotes around it: O'NEILL becomes 'O''NEILL', and an
// empty value becomes a pair of quotes. For a value that goes to the server as an SQL literal and
// not as a parameter.
QString SqlStringLiteral(const QString& AValue)
{
    QString text = AValue;
    text.replace(u'\'', QStringLiteral("''"));
    return u'\'' + text + u'\'';
}

} // namespace

TdmClient::TdmClient(TComponent* AOwner, TMWPooledSimpleClient* AClient) : TdmBaseDataClass(AOwner, AClient)
{
    // The setting is read when the function is called, so a changed choice of grabber takes effect
    // without building a new data module.
    ShowGrabber = [] {
        if (QuorvelConfigManager()->ClientDetailsSettingsConfigGroup()->GetClientDetailsUseNewGrabber())
            return ShowGrabberNew();
        TfrmGrabber form;
        return DialogPresenter().ShowModalForm(form);
    };
    ShowScanner = [](QString& AFileName) { return ::ShowScanner(AFileName); };
    m_personal =
        NewQuery(QStringLiteral("qPersonalClient"), ClientSql, QStringLiteral("Client"), QStringLiteral("Client No"));
    m_company =
        NewQuery(QStringLiteral("qCompanyClient"), ClientSql, QStringLiteral("Client"), QStringLiteral("Client No"));
    m_clientType = NewQuery(QStringLiteral("qClientType"), ClientTypeSql, QString(), QString());
    m_convictions = NewQuery(QStringLiteral("qConvictions"), ConvictionsSql, QStringLiteral("Client Conviction Code"),
                             QStringLiteral("Conviction No"));
    m_addDriver =
        NewQuery(QStringLiteral("qAddDriver"), AddDriverSql, QStringLiteral("Client"), QStringLiteral("Client No"));
    m_addDriverDets = NewQuery(QStringLiteral("qAddDriverDets"), AddDriverDetsSql, QStringLiteral("Additional Driver"),
                               QStringLiteral("AddDrv No"));
    // Made without SQL. ShowClientSearch and SelectBookingDriver give it a statement each time
    // before they open it.
    m_clientList = NewQuery(QStringLiteral("qClientList"), QString(), QString(), QString());
    m_account =
        NewQuery(QStringLiteral("qAccount"), AccountSql, QStringLiteral("Account"), QStringLiteral("Client No"));
    m_accountType = NewQuery(QStringLiteral("qAccountType"), AccountTypeSql, QStringLiteral("ACCOUNTTYPE"),
                             QStringLiteral("ACCOUNTTYPE"));
    m_accountBookings = NewQuery(QStringLiteral("qAccountBookings"), AccountBookingsSql, QStringLiteral("Booking"),
                                 QStringLiteral("Booking No"));
    m_clientIns = NewQuery(QStringLiteral("qClientIns"), ClientInsSql, QStringLiteral("Client Insurance"),
                           QStringLiteral("Client No"));
    m_badRisk =
        NewQuery(QStringLiteral("qBadRisk"), BadRiskSql, QStringLiteral("Bad Risk"), QStringLiteral("Licence No"));
    m_occupation = NewQuery(QStringLiteral("qOccupation"), OccupationSql, QString(), QString());
    m_referrer = NewQuery(QStringLiteral("qReferrer"), ReferrerSql, QString(), QString());
    m_clientContacts = NewQuery(QStringLiteral("qClientContacts"),
                                QStringLiteral("select * from BOOKING_CONTACT where CLIENT_NO = :client_no"),
                                QStringLiteral("BOOKING_CONTACT"), QStringLiteral("BOOKING_CONTACT_ID"));
    // Done after the queries above exist, and skipped when the module was built without a pooled
    // client.
    if (kbmmwPlClient())
        BindToConnection();

    TMemTableManager tables;
    m_source = tables.NewMemTable(false);
    m_source->setParent(this);
    m_source->setObjectName(QStringLiteral("qSource"));
    m_licenceType = tables.NewMemTable(false);
    m_licenceType->setParent(this);
    m_licenceType->setObjectName(QStringLiteral("qLicenceType"));
    m_driverPhoto = tables.NewMemTable(false);
    m_driverPhoto->setParent(this);
    m_driverPhoto->setObjectName(QStringLiteral("memDriverPhoto"));
    tables.AddFieldDef(m_driverPhoto, QStringLiteral("Client No"), 10, ftString)->SetRequired(true);
    tables.AddFieldDef(m_driverPhoto, QStringLiteral("Mug Shot"), 0, ftBlob);

    // Append on these datasets runs the handler before it returns, so the code after an Append
    // already finds the new key and defaults in the row. The driver, contact and bad-risk datasets
    // have no handler here; NewBookingDriver and CheckBadRisk fill their new rows themselves.
    m_personal->AfterInsert = [this](TDataSet*) { OnPersonalInserted(); };
    m_company->AfterInsert = [this](TDataSet*) { OnCompanyInserted(); };
    m_convictions->AfterInsert = [this](TDataSet*) { OnConvictionInserted(); };
    m_account->AfterInsert = [this](TDataSet*) { OnAccountInserted(); };
    m_clientIns->AfterInsert = [this](TDataSet*) { OnInsuranceInserted(); };
    m_addDriverDets->AfterInsert = [this](TDataSet*) { OnAddDriverDetsInserted(); };
    m_accountType->AfterInsert = [this](TDataSet* ADataSet) {
        ADataSet->FieldByName(QStringLiteral("ACCOUNTTYPE"))->SetAsString(GetNextID());
    };

    // These configurations and the web users have no Qt parent here, so the destructor deletes
    // them. The service helper and the postcode module are given this module as parent.
    m_schedule1 = TScheduleComponentsManager::NewScheduleConfiguration();
    m_schedule2 = TScheduleComponentsManager::NewScheduleConfiguration();
    m_billing1 = TBillingComponentsManager::NewBillingConfiguration();
    m_billing2 = TBillingComponentsManager::NewBillingConfiguration();
    m_webUsers = TWebUserManager::GetInstance()->NewWebUser();
    m_services = new TQuorvelServiceHelper(this);
    m_postcodes = new TDMPostcodes(this);
}

// Deletes what is held by plain pointer without a Qt parent. The additional drivers and the
// employment statuses are made on first use and may still be null, which delete ignores. The
// memory tables parented in the constructor go with the object tree.
TdmClient::~TdmClient()
{
    delete m_schedule1;
    delete m_schedule2;
    delete m_billing1;
    delete m_billing2;
    delete m_webUsers;
    delete m_additionalDrivers;
    delete m_employmentStatuses;
    delete m_clientAttachment;
}

// The table name and key fields say where changed rows are to be stored. The queries made with
// both left empty (client type, client list, occupation, referrer) are read in this module and not
// resolved; a query that is to be saved needs both.
TMWClientQuery* TdmClient::NewQuery(const QString& AName, const QString& ASql, const QString& ATable,
                                    const QString& AKeys)
{
    TMWClientQuery* query = QuorvelDataLayer()->CreateQuery(this, QString());
    query->setObjectName(AName);
    query->SetSQL(ASql);
    query->SetTableName(ATable);
    query->SetKeyFields(AKeys);
    return query;
}

// Throws when no factory is registered or the factory does not make the class, so callers need not
// tell the two apart. The form is destroyed on return, which means a window hands back its input
// through the datasets, the arguments or members of this module, and not through the form.
TModalResult TdmClient::ShowWindow(const QString& AClassName, const QVariantMap& AArgs)
{
    IClientWindowFactory* factory = TUIManagerRegistry::Find<IClientWindowFactory>();
    std::unique_ptr<TForm> form(factory ? factory->CreateClientWindow(AClassName, this, AArgs) : nullptr);
    if (!form)
        throw EQuorvelUIManager(QStringLiteral("%1 is not available yet").arg(AClassName));
    return DialogPresenter().ShowModalForm(*form);
}

// Gives null for an unknown kind, which callers turn into an exception. Those that deal with
// licences or occupations shut out ckCompany before they ask, so a company ends in the same
// exception.
TMWClientQuery* TdmClient::DatasetOfKind(int AClientKind) const
{
    switch (AClientKind) {
    case ckPrivate: return m_personal;
    case ckCompany: return m_company;
    case ckDriver: return m_addDriver;
    default: return nullptr;
    }
}

// --- new rows

void TdmClient::OnPersonalInserted()
{
    // Comes before the defaults below, so that what they set is the last word on a field.
    NullToZeroInts(m_personal);
    m_personal->FieldByName(QStringLiteral("Client No"))->SetAsString(GetNextID());
    m_personal->FieldByName(QStringLiteral("Client Type"))->SetAsString(QStringLiteral("P"));
    m_personal->FieldByName(QStringLiteral("Issued By"))
        ->SetAsString(QuorvelConfigManager()->ClientDetailsSettingsConfigGroup()->GetDefaultLicencingAuthority());
    for (const char* name :
         {"NoVATClient", "InvoiceInAdvance", "VOR Type", "PBByBKProportion", "Temporary Contact", "ClientStatus"})
        m_personal->FieldByName(QString::fromLatin1(name))->SetAsInteger(0);
}

void TdmClient::OnCompanyInserted()
{
    NullToZeroInts(m_company);
    m_company->FieldByName(QStringLiteral("Client No"))->SetAsString(GetNextID());
    m_company->FieldByName(QStringLiteral("Client Type"))->SetAsString(QStringLiteral("C"));
    m_company->FieldByName(QStringLiteral("ORDER_REF_MANDATORY"))->SetAsInteger(0);
    m_company->FieldByName(QStringLiteral("DEFAULT_COI"))->SetAsInteger(0);
}

// The first open dataset with a row gives the client number: private client, then driver slot,
// then driver. With the hirer still open, a driver's conviction would therefore get the hirer's
// number, which is why NewBookingDriver sets the number again after its Append. With no row in the
// three, the number is empty.
void TdmClient::OnConvictionInserted()
{
    m_convictions->FieldByName(QStringLiteral("Conviction No"))->SetAsString(GetNextID());
    QString clientNo;
    if (HasRow(m_personal))
        clientNo = FieldText(m_personal, "Client No");
    else if (HasRow(m_addDriverDets))
        clientNo = FieldText(m_addDriverDets, "Client No");
    else if (HasRow(m_addDriver))
        clientNo = FieldText(m_addDriver, "Client No");
    m_convictions->FieldByName(QStringLiteral("Client No"))->SetAsString(clientNo);
}

// Takes the private client when that dataset holds a row and the company otherwise. If neither has
// one, the number is left for the caller to set, as PrepareAccount and EditAccount do in any case.
void TdmClient::OnAccountInserted()
{
    TMWClientQuery* client = HasRow(m_personal) ? m_personal : m_company;
    if (HasRow(client))
        m_account->FieldByName(QStringLiteral("Client No"))->SetAsString(FieldText(client, "Client No"));
    // Flags in these tables are -1 for yes and 0 for no, so test for non-zero and not for 1.
    m_account->FieldByName(QStringLiteral("RetailClient"))->SetAsInteger(-1);
}

void TdmClient::OnInsuranceInserted()
{
    TMWClientQuery* client = HasRow(m_personal) ? m_personal : m_company;
    if (HasRow(client))
        m_clientIns->FieldByName(QStringLiteral("Client No"))->SetAsString(FieldText(client, "Client No"));
    m_clientIns->FieldByName(QStringLiteral("CoverNoteRequired"))->SetAsInteger(0);
}

void TdmClient::OnAddDriverDetsInserted()
{
    m_addDriverDets->FieldByName(QStringLiteral("AddDrv No"))->SetAsString(GetNextID());
    m_addDriverDets->FieldByName(QStringLiteral("FullDetsRequired"))->SetAsInteger(-1);
}

// --- opening and editing

int TdmClient::GetClientKind(const QString& AClientNo, const QString& AClientType)
{
    QString type = AClientType;
    if (type.isEmpty()) {
        m_clientType->Close();
        QuorvelDataLayer()->OpenQuery(m_clientType, {AClientNo}, true, 0);
        type = HasRow(m_clientType) ? FieldText(m_clientType, "Client Type") : QString();
        m_clientType->Close();
    }
    if (type == QLatin1String("P"))
        return ckPrivate;
    if (type == QLatin1String("C"))
        return ckCompany;
    return ckUnknown;
}

// AccountChanged is reset so that afterwards it tells about this edit alone. The number of the
// saved client is not handed on, and a private client is edited without a minimum age.
void TdmClient::EditClient(const QString& AClientNo, const QString& AClientType, int AMode)
{
    AccountChanged = false;
    QString saved;
    switch (GetClientKind(AClientNo, AClientType)) {
    case ckPrivate: EditPersonalClient(AClientNo, AMode, 0, saved); break;
    case ckCompany: EditCompanyClient(AClientNo, AMode, saved); break;
    default: throw EQVException(QStringLiteral("Unknown Client Type"));
    }
}

// The module works on its own copies of the cached lists, so moving to a row in a picker does not
// move the shared cache. Without a cache, or with a list that is not loaded, the copy stays as it
// was.
void TdmClient::CopyLookupLists()
{
    TGlobalCC* cache = GlobalCC();
    if (!cache)
        return;
    if (cache->mtLicenceType && cache->mtLicenceType->Active())
        m_licenceType->LoadFromDataSet(cache->mtLicenceType, mtcpoStructure);
    if (cache->mtSource && cache->mtSource->Active())
        m_source->LoadFromDataSet(cache->mtSource, mtcpoStructure);
}

// Returns an empty text on success and the reason otherwise. AShowErrors concerns exceptions: a
// refusal by the server or a missing client is reported through the return value alone.
QString TdmClient::LoadPersonalFromServer(const QString& AClientNo, bool AShowErrors)
{
    try {
        using Reply = ClientSvc::LoadPersonalClient::Reply;
        const QVariantList reply =
            m_services->Call(ClientSvc::LoadPersonalClient::Call, ClientSvc::LoadPersonalClient::Args(AClientNo))
                .toList();
        // On a refusal the Client slot of the reply carries the server's message instead of rows.
        // This check comes before the datasets are closed, so after a refused or incomplete reply
        // they still hold what they held before.
        if (At(reply, Reply::Status).toString() != QLatin1String(ClientSvc::StatusOk) || !Complete<Reply>(reply))
            return At(reply, Reply::Client).toString().isEmpty() ? QStringLiteral("the server sent no client")
                                                                 : At(reply, Reply::Client).toString();
        // The three are replaced together. Otherwise the convictions or the bad-risk record of the
        // previous client could stay open beside the new one.
        m_personal->Close();
        m_convictions->Close();
        m_badRisk->Close();
        QuorvelDataLayer()->LoadDatasetFromVariant(m_personal, At(reply, Reply::Client));
        QuorvelDataLayer()->LoadDatasetFromVariant(m_convictions, At(reply, Reply::Convictions));
        QuorvelDataLayer()->LoadDatasetFromVariant(m_badRisk, At(reply, Reply::BadRisk));
    } catch (const std::exception& e) {
        if (AShowErrors)
            ShowMessage(ExceptionMessage(e));
        return ExceptionMessage(e);
    }
    return HasRow(m_personal) ? QString() : QStringLiteral("no such client");
}

void TdmClient::OpenClient(const QString& AClientNo)
{
    LoadPersonalFromServer(AClientNo, true);
}

void TdmClient::PrepareNewPersonalClient()
{
    m_personal->Close();
    // Opening on an empty client number gets the columns without asking for a stored client.
    // Append then runs OnPersonalInserted, which sets the "Client No" that is read back below for
    // the account and the convictions.
    QuorvelDataLayer()->OpenQuery(m_personal, {QString()}, true, 0);
    m_personal->Append();
    TClientDetailsSettingsConfigGroup* settings = QuorvelConfigManager()->ClientDetailsSettingsConfigGroup();
    m_personal->FieldByName(QStringLiteral("RETAIL_CLIENT"))->SetAsInteger(-1);
    m_personal->FieldByName(QStringLiteral("Held Years"))->SetAsInteger(0);
    m_personal->FieldByName(QStringLiteral("ORDER_REF_MANDATORY"))
        ->SetAsInteger(settings->GetClientDetailsOrderRefDefaultsToMandatoryForNewPrivateClients() ? -1 : 0);
    m_personal->FieldByName(QStringLiteral("DEFAULT_COI"))->SetAsInteger(0);
    // Clear leaves the field null, which is not the same as 0 minutes. It has to come after
    // Append, whose handler runs NullToZeroInts over the row.
    m_personal->FieldByName(QStringLiteral("GRACE_MINUTES"))->Clear();
    AttachPersonalDateOfTest();
    const QString clientNo = FieldText(m_personal, "Client No");
    if (settings->GetClientAutoCreateAccount())
        PrepareAccount(clientNo);
    OpenConvictions(clientNo);
}

// An empty AClientNo means a new client. Modes 2 and 3 are check-out: they pass the age check to
// the window, and cancelling throws, so a normal return means the hirer was confirmed.
// AOutClientNo is filled after a save in the other modes and comes back empty in check-out.
void TdmClient::EditPersonalClient(const QString& AClientNo, int AMode, int AMinimumAge, QString& AOutClientNo)
{
    AOutClientNo.clear();
    // Drops the picture of the client edited before, so that it does not show for this one.
    m_driverPhoto->Close();
    CopyLookupLists();
    const bool isNew = AClientNo.isEmpty();
    if (isNew) {
        PrepareNewPersonalClient();
    } else if (const QString failure = LoadPersonalFromServer(AClientNo, false); !failure.isEmpty()) {
        // No window over a client that did not load: it would show and save nothing real.
        throw EQVException(QStringLiteral("Unable to load Client \"%1\": %2").arg(AClientNo, failure));
    }
    // Also run for a new client, where it was attached before. Attaching again just replaces the
    // handler, while a loaded client gets it here for the first time.
    AttachPersonalDateOfTest();
    QVariantMap args{{QStringLiteral("IsNew"), isNew}};
    if (AMode == 2 || AMode == 3) {
        args.insert(QStringLiteral("MinimumAge"), AMinimumAge);
        args.insert(QStringLiteral("CheckAge"), true);
    }
    // Needs the dataset open, since it does nothing on an inactive one, and must come before the
    // window in which the fields are filled.
    SetPersonalRequiredFields(AMode);
    CurrentClientNo = HasRow(m_personal) ? FieldText(m_personal, "Client No") : AClientNo;
    if (ShowWindow(QStringLiteral("TfrmClientDetails"), args) == mrOk) {
        SavePersonalClient();
        AOutClientNo = FieldText(m_personal, "Client No");
    } else {
        // The row goes back to its state before the edit, and documents waiting to be stored with
        // the client are dropped too. Otherwise they could go along with a later save.
        if (m_personal->Active() && IsEditing(m_personal))
            m_personal->Cancel();
        DiscardWaitingDocuments();
        if (AMode == 2 || AMode == 3) {
            AOutClientNo.clear();
            throw EQVException(QStringLiteral("Failed to validate Client"));
        }
    }
    if (AMode == 2 || AMode == 3)
        AOutClientNo.clear();
}

// New is decided by an empty query result, which is what an empty AClientNo leads to; the new
// number then comes from OnCompanyInserted. As with private clients, AOutClientNo is filled after
// a save unless the mode is 2 or 3.
void TdmClient::EditCompanyClient(const QString& AClientNo, int AMode, QString& AOutClientNo)
{
    AOutClientNo.clear();
    m_company->Close();
    QuorvelDataLayer()->OpenQuery(m_company, {AClientNo}, true, 0);
    CopyLookupLists();
    const bool isNew = m_company->IsEmpty();
    if (isNew) {
        m_company->Append();
        TClientDetailsSettingsConfigGroup* settings = QuorvelConfigManager()->ClientDetailsSettingsConfigGroup();
        // Set to null after Append for the same reason as for a private client: the insert handler
        // has just run NullToZeroInts.
        m_company->FieldByName(QStringLiteral("GRACE_MINUTES"))->Clear();
        m_company->FieldByName(QStringLiteral("RETAIL_CLIENT"))->SetAsInteger(-1);
        m_company->FieldByName(QStringLiteral("ORDER_REF_MANDATORY"))
            ->SetAsInteger(settings->GetClientDetailsOrderRefDefaultsToMandatoryForNewCompanyClients() ? -1 : 0);
        if (settings->GetClientAutoCreateAccount())
            PrepareAccount(FieldText(m_company, "Client No"));
    }
    SetCompanyRequiredFields(AMode);
    CurrentClientNo = FieldText(m_company, "Client No");
    if (ShowWindow(QStringLiteral("TfrmCompanyDetails"), {{QStringLiteral("IsNew"), isNew}}) == mrOk) {
        SaveCompanyClient();
        AOutClientNo = FieldText(m_company, "Client No");
    } else {
        if (IsEditing(m_company))
            m_company->Cancel();
        // Check-out of either kind stops here: an unvalidated hirer must not pass.
        if (AMode == 2 || AMode == 3)
            throw EQVException(QStringLiteral("Failed to validate Client"));
    }
    if (AMode == 2 || AMode == 3)
        AOutClientNo.clear();
}

// Validates on the server first and opens the edit window when that fails. Cancelling the window
// throws in modes 2 and 3, so there a return means the client passed or was corrected.
// ANeedsReload is then true if the window was used. A hirer who does not drive is not checked at
// all, but the caller is still told to reload.
void TdmClient::CheckClientForCheckOut(const QString& ABookingNo, const QString& AClientNo, const QString& AClientType,
                                       int AMode, int AMinimumAge, bool ASecondInsurer, bool AClientNotDriver,
                                       bool& ANeedsReload)
{
    if (AClientNotDriver) {
        ANeedsReload = true;
        return;
    }
    CheckBookingNo = ABookingNo;
    bool valid = false;
    QString saved;
    switch (GetClientKind(AClientNo, AClientType)) {
    case ckCompany:
        // A company has no age or second-insurer rule, so 0 and false are passed whatever the
        // caller gave.
        valid = ValidateClient(AClientNo, AMode, 0, false);
        if (!valid)
            EditCompanyClient(AClientNo, AMode, saved);
        break;
    case ckPrivate:
        valid = ValidateClient(AClientNo, AMode, AMinimumAge, ASecondInsurer);
        if (!valid)
            EditPersonalClient(AClientNo, AMode, AMinimumAge, saved);
        break;
    default: throw EQVException(QStringLiteral("Invalid Client type"));
    }
    ANeedsReload = !valid;
}

// Same check with another order of arguments. AInsuranceCode is used as the mode, so the values 2
// and 3 bring the check-out rules, and the unnamed last argument has no effect.
void TdmClient::ValidateHirerForCheckOut(const QString& ABookingNo, const QString& AClientNo, bool& AChanged,
                                         bool ASecondInsurer, const QString& AClientType, int AInsuranceCode,
                                         int AMinimumAge, bool AClientNotDriver, bool)
{
    CheckClientForCheckOut(ABookingNo, AClientNo, AClientType, AInsuranceCode, AMinimumAge, ASecondInsurer,
                           AClientNotDriver, AChanged);
}

// A failed call is shown and counts as not valid, which sends CheckClientForCheckOut to the edit
// window and does not let the client pass unchecked. The server's warning is shown when the answer
// is no; with a yes it is ignored.
bool TdmClient::ValidateClient(const QString& AClientNo, int AMode, int AMinimumAge, bool ASecondInsurer)
{
    try {
        using Reply = ClientSvc::ValidateClient::Reply;
        const QVariantList reply =
            m_services
                ->Call(ClientSvc::ValidateClient::Call,
                       ClientSvc::ValidateClient::Args(AClientNo, AMode, AMinimumAge, ASecondInsurer))
                .toList();
        const bool valid = At(reply, Reply::Valid).toBool();
        if (!valid && !At(reply, Reply::Warning).toString().isEmpty())
            TQuorvelMessage::MessageDlg(At(reply, Reply::Warning).toString(), mtWarning, {mbOK});
        return valid;
    } catch (const std::exception& e) {
        ShowMessage(ExceptionMessage(e));
        return false;
    }
}

// A blank number is answered without a server call. Unlike ValidateClient it does not catch
// exceptions, so the caller must be ready for a failed call.
bool TdmClient::IsPhotoPresent(const QString& AClientNo)
{
    if (AClientNo.trimmed().isEmpty())
        return false;
    using Reply = ClientSvc::PhotoPresent::Reply;
    const QVariantList reply =
        m_services->Call(ClientSvc::PhotoPresent::Call, ClientSvc::PhotoPresent::Args(AClientNo)).toList();
    return At(reply, Reply::Status).toString() == QLatin1String(ClientSvc::StatusOk)
           && At(reply, Reply::Present).toBool();
}

// A conviction row left without a code is the blank line of a new driver, not a conviction.
void TdmClient::DropBlankConvictions()
{
    if (!m_convictions->Active())
        return;
    // A row still being typed has to be posted first, or the walk through the table would not
    // judge it by its final code.
    PostIfEditing(m_convictions);
    m_convictions->First();
    while (!m_convictions->Eof()) {
        // Delete moves the cursor to the following row, so Next must not be called after it or a
        // row would be skipped. A conviction that came from the server is kept even with an empty
        // code.
        if (m_convictions->UpdateStatus() == usInserted && FieldText(m_convictions, "Code").trimmed().isEmpty())
            m_convictions->Delete();
        else
            m_convictions->Next();
    }
}

// Controls are switched off so that the bound window does not follow the posts and the walk
// through the convictions. The guard switches them on again even when the resolve throws.
void TdmClient::SavePersonalClient()
{
    m_personal->DisableControls();
    m_convictions->DisableControls();
    const auto enable = qScopeGuard([this] {
        m_personal->EnableControls();
        m_convictions->EnableControls();
    });
    TResolveBatch batch;
    AddPersonalClientToSave(batch);
    batch.Resolve();
}

// Adds to a batch without resolving it, so the caller can join other tables to the same
// transaction. Blank convictions go before the tables are added, so that they are not among the
// changes.
void TdmClient::AddPersonalClientToSave(TResolveBatch& ABatch)
{
    PostIfEditing(m_personal);
    DropBlankConvictions();
    AddWithDrivers(ABatch, {m_personal, m_convictions, DocumentsWaitingForClient()});
    AddTagAnswersToSave(ABatch);
    // The documents count as stored once the batch reports success, so after a failed save they
    // are still waiting. The callback captures this module, which must outlive the batch.
    if (m_clientAttachment)
        ABatch.AfterStored([this] { m_clientAttachment->StoredWithClient(); });
}

// True for a row the server already has. A new row fails in both of its stages: while it is typed
// the state is dsInsert, and once posted but not resolved its update status is usInserted.
bool TdmClient::IsStored(TDataSet* ADataSet)
{
    return ADataSet && ADataSet->Active() && !ADataSet->IsEmpty() && ADataSet->State() != dsInsert
           && ADataSet->UpdateStatus() != usInserted;
}

// Null when there are no documents, when they are not to be stored with the client, or when their
// dataset is closed. Otherwise a row in edit is posted first, so that it goes along with the save.
TkbmMemTable* TdmClient::DocumentsWaitingForClient() const
{
    if (!m_clientAttachment || !m_clientAttachment->StoresWithClient() || !m_clientAttachment->IsActive())
        return nullptr;
    PostIfEditing(m_clientAttachment->GetDataset());
    return qobject_cast<TkbmMemTable*>(m_clientAttachment->GetDataset());
}

void TdmClient::DiscardWaitingDocuments()
{
    if (m_clientAttachment)
        m_clientAttachment->DiscardUnstored();
}

void TdmClient::SaveCompanyClient()
{
    m_company->DisableControls();
    const auto enable = qScopeGuard([this] { m_company->EnableControls(); });
    TResolveBatch batch;
    AddCompanyClientToSave(batch);
    batch.Resolve();
}

// The contacts dataset may be closed; PostIfEditing then passes over it.
void TdmClient::AddCompanyClientToSave(TResolveBatch& ABatch)
{
    PostIfEditing(m_company);
    PostIfEditing(m_clientContacts);
    AddWithDrivers(ABatch, {m_company, m_clientContacts});
}

// m_newClientTagAnswers is a function that adds the answers of a new client to a save. It is
// emptied after the batch is stored and not before: a failed save can be tried again with the
// answers, and a second save does not write them twice.
void TdmClient::AddTagAnswersToSave(TResolveBatch& ABatch)
{
    if (!m_newClientTagAnswers)
        return;
    m_newClientTagAnswers(ABatch);
    ABatch.AfterStored([this] { m_newClientTagAnswers = nullptr; });
}

// The changed tables and the client's standing drivers, for one transaction.
void TdmClient::AddWithDrivers(TResolveBatch& ABatch, QList<TkbmMemTable*> ATables)
{
    // ATables is passed by value, so adding the drivers' table does not touch the caller's list.
    // Drivers that were not loaded have nothing to save and are left out.
    if (m_additionalDrivers && m_additionalDrivers->IsActive()) {
        PostIfEditing(m_additionalDrivers->GetDataset());
        ATables.append(qobject_cast<TkbmMemTable*>(m_additionalDrivers->GetDataset()));
    }
    for (TkbmMemTable* table : ATables)
        ABatch.AddChanged(table);
}

// The text has three states: empty means not yet read, then "true" or "false". The setting is thus
// read once for each data module, and a later change shows in a new module.
bool TdmClient::IsDriverRiskEnabled()
{
    if (m_driverRiskEnabled.isEmpty())
        m_driverRiskEnabled = QuorvelConfigManager()->QuorvelNetworkConfigGroup()->GetQuorvelNetworkDriverRiskEnabled()
                                  ? QStringLiteral("true")
                                  : QStringLiteral("false");
    return m_driverRiskEnabled == QLatin1String("true");
}

// The modes build on each other. Mode 0 or less clears the marks; 1 asks for the names and what
// the settings demand; 2 adds the contact address, the birth date and, outside a courtesy system,
// the licence; 3 adds the employment status and the licence type. Marks belong to the open
// dataset's fields, so a closed one is skipped.
void TdmClient::SetPersonalRequiredFields(int AMode)
{
    TDataSet* ds = m_personal;
    if (!ds->Active())
        return;
    if (AMode <= 0) {
        ClearRequired(ds);
        return;
    }
    TClientDetailsSettingsConfigGroup* s = QuorvelConfigManager()->ClientDetailsSettingsConfigGroup();
    TQuorvelNetworkConfigGroup* network = QuorvelConfigManager()->QuorvelNetworkConfigGroup();
    const bool courtesy = QuorvelConfigManager()->GeneralSettingsConfigGroup()->GetGeneralCourtesySystem();
    SetRequired(ds, QStringLiteral("Source Abrev"), s->GetClientDetailSourceOfClientMandatory());
    SetRequired(ds, {"Name", "Name2"});
    SetRequired(ds, QStringLiteral("Contact Telephone No"), s->GetClientDetailsHomePhoneNoMandatory());
    SetRequired(ds, QStringLiteral("Contact Mobile No"), s->GetClientDetailsMobilePhoneNoMandatory());
    SetRequired(ds, QStringLiteral("EMail"), s->GetClientDetailsEmailAddressMandatory());
    SetRequired(ds, QStringLiteral("Employer Name"), s->GetClientDetailsEmployerNameMandatory());
    SetRequired(ds, QStringLiteral("Employer Telephone No"), s->GetClientDetailsEmployerTelephoneMandatory());
    for (const char* name : {"Employer Address1", "Employer Town", "Employer Post Code"})
        SetRequired(ds, QString::fromLatin1(name), s->GetClientDetailsEmployerAddressMandatory());
    SetRequired(ds, QStringLiteral("Occupation"), s->GetClientDetailsOccupationMandatory());
    if (IsDriverRiskEnabled()) {
        SetRequired(ds, QStringLiteral("Post Code"), network->GetQuorvelNetworkRiskPostcodeMandatory());
        SetRequired(ds, QStringLiteral("DOB"), network->GetQuorvelNetworkRiskDOBMandatory());
    }
    // Must follow the settings above. With driver risk on and its birth-date setting off, "DOB"
    // has just been unmarked, and mode 2 marks it again. In the other order the setting would undo
    // what check-out requires.
    if (AMode >= 2) {
        SetRequired(ds, {"Contact Address1", "Contact Town", "Contact Post Code", "DOB"});
        if (!courtesy) {
            SetRequired(ds, {"Issued By", "Validity Groups", "Date of Test", "Expiry Date", "Address 1", "Town",
                             "Post Code", "Licence No", "Sex"});
            // The client's own row can demand an occupation even when the general setting does
            // not. It can add the mark but not take it away.
            if (FieldBool(ds, "OCCUPATION_REQUIRED"))
                SetRequired(ds, QStringLiteral("Occupation"));
            if (s->GetClientDetailsLicenceIssueNoMandatory())
                SetRequired(ds, QStringLiteral("IssueNo"));
        }
    }
    if (AMode >= 3)
        SetRequired(ds, {"EMPLOYMENT_STATUS", "LicenceType", "LicenceTypeLookup"});
}

// Follows the same steps as for a private client: mode 0 or less clears, and mode 2 and above adds
// the contact and head-office address. There is nothing extra for mode 3.
void TdmClient::SetCompanyRequiredFields(int AMode)
{
    TDataSet* ds = m_company;
    if (!ds->Active())
        return;
    if (AMode <= 0) {
        ClearRequired(ds);
        return;
    }
    TClientDetailsSettingsConfigGroup* s = QuorvelConfigManager()->ClientDetailsSettingsConfigGroup();
    if (AMode >= 2)
        SetRequired(ds, {"Contact Address1", "Contact Post Code", "Employer Address1", "Employer Town",
                         "Employer Post Code", "Employer Telephone No"});
    SetRequired(ds, QStringLiteral("Source Abrev"), s->GetClientDetailSourceOfClientMandatory());
    SetRequired(ds, {"Name", "Contact Town", "Contact Name", "Contact Telephone No"});
    SetRequired(ds, QStringLiteral("EMail"), s->GetClientDetailsEmailAddressMandatory());
    // The setting is part of the condition and not passed as the flag. Passed as false, it would
    // remove the mark that mode 2 has put on "Contact Post Code" above.
    if (IsDriverRiskEnabled()
        && QuorvelConfigManager()->QuorvelNetworkConfigGroup()->GetQuorvelNetworkRiskPostcodeMandatory())
        SetRequired(ds, QStringLiteral("Contact Post Code"));
}

// The level works like the mode of a private client, but a level above 0 can add marks and not
// remove them. A caller that may come from a higher level must call this with 0 first, as
// EditAdditionalDriver does.
void TdmClient::SetDriverRequiredFields(int ALevel)
{
    TDataSet* ds = m_addDriver;
    if (!ds->Active())
        return;
    if (ALevel <= 0) {
        ClearRequired(ds);
        return;
    }
    TClientDetailsSettingsConfigGroup* s = QuorvelConfigManager()->ClientDetailsSettingsConfigGroup();
    TQuorvelNetworkConfigGroup* network = QuorvelConfigManager()->QuorvelNetworkConfigGroup();
    const bool courtesy = QuorvelConfigManager()->GeneralSettingsConfigGroup()->GetGeneralCourtesySystem();
    if (ALevel >= 3)
        SetRequired(ds, {"EMPLOYMENT_STATUS", "LicenceType", "LicenceTypeLookup"});
    if (ALevel >= 2) {
        if (!courtesy) {
            SetRequired(ds, {"Issued By", "Validity Groups", "Date of Test", "Expiry Date", "Address 1", "Town",
                             "Post Code", "Licence No", "Sex", "Occupation"});
            if (s->GetClientDetailsLicenceIssueNoMandatory())
                SetRequired(ds, QStringLiteral("IssueNo"));
        }
        SetRequired(ds, QStringLiteral("DOB"));
    }
    SetRequired(ds, {"Name", "Name2"});
    if (s->GetClientDetailsHomePhoneNoMandatory())
        SetRequired(ds, QStringLiteral("Contact Telephone No"));
    // Runs after the level blocks, so the settings are tested with if. Handing a false setting to
    // SetRequired would unmark the "DOB" that level 2 requires.
    if (IsDriverRiskEnabled()) {
        if (network->GetQuorvelNetworkRiskPostcodeMandatory())
            SetRequired(ds, QStringLiteral("Post Code"));
        if (network->GetQuorvelNetworkRiskDOBMandatory())
            SetRequired(ds, QStringLiteral("DOB"));
    }
}

void TdmClient::OpenConvictions(const QString& AClientNo)
{
    m_convictions->Close();
    QuorvelDataLayer()->OpenQuery(m_convictions, {AClientNo}, true, 0);
}

// Looks at private client, company and driver slot in that order and takes the first with a row. A
// dataset left open from earlier work can therefore answer for the client in view, so close what
// is no longer used.
QString TdmClient::GetCurrentClientNo()
{
    if (HasRow(m_personal))
        return FieldText(m_personal, "Client No");
    if (HasRow(m_company))
        return FieldText(m_company, "Client No");
    if (HasRow(m_addDriverDets))
        return FieldText(m_addDriverDets, "Client No");
    return QString();
}

// Here an active company dataset comes first, even without a row, and the private client is the
// fallback. GetCurrentClientNo uses the opposite order, so the two can name different clients
// while both datasets are open.
TMWClientQuery* TdmClient::ClientBeingEdited() const
{
    return m_company->Active() ? m_company : m_personal;
}

// Both the account number and KTN_CLIENT_PKEY must be filled; one alone is not enough.
bool TdmClient::IsKtnClient()
{
    TMWClientQuery* client = ClientBeingEdited();
    return HasRow(client) && !FieldText(client, "Account No").isEmpty()
           && !FieldText(client, "KTN_CLIENT_PKEY").isEmpty();
}

// Fills the four objects made in the constructor and does not replace them, so pointers to them
// that a window holds stay good from one client to the next.
void TdmClient::LoadBillingConfigurations(const QString& AClientNo)
{
    TQuorvelBusinessObjectRetrievalServiceHelper::GetInstance()->RetrieveClientSchedules(
        AClientNo, m_schedule1, m_schedule2, m_billing1, m_billing2);
}

// --- addresses

void TdmClient::CopyContactToLicenceAddress()
{
    EditDataset(m_personal);
    CopyBlock(m_personal, 1, 0);
}

// Unlike the private client's copy, this takes the contact's name, telephone, extension and fax
// along with the address block.
void TdmClient::CopyContactToHeadOfficeAddress()
{
    EditDataset(m_company);
    CopyBlock(m_company, 1, 2);
    const char* contact[][2] = {{"Contact Name", "Employer Contact"},
                                {"Contact Telephone No", "Employer Telephone No"},
                                {"Contact Ext No", "Employer Ext No"},
                                {"Contact Fax No", "Employer Fax No"}};
    for (const auto& pair : contact)
        m_company->FieldByName(QString::fromLatin1(pair[1]))
            ->SetValue(m_company->FieldByName(QString::fromLatin1(pair[0]))->Value());
}

// The opposite direction to CopyContactToLicenceAddress, and on the driver's dataset, not the
// private client's.
void TdmClient::CopyLicenceToContactAddress()
{
    EditDataset(m_addDriver);
    CopyBlock(m_addDriver, 0, 1);
}

// Builds the lines of an address label. The postcode is first in the block but last in the text,
// and empty parts leave no blank line: Ann Lee, 1 High Street, no second line, Leeds, no county
// and a postcode give four lines. A company shows its name alone. An address type outside 0 to 2
// gives an empty text.
QString TdmClient::GetAddressText(TDataSet* ADataSet, int AAddressType)
{
    if (AAddressType < 0 || AAddressType > 2)
        return QString();
    QStringList lines;
    const QString name = FieldText(ADataSet, "Client Type") == QLatin1String("C")
                             ? FieldText(ADataSet, "Name")
                             : FieldText(ADataSet, "Name2") + u' ' + FieldText(ADataSet, "Name");
    const char* const* block = AddressBlocks[AAddressType];
    for (const QString& value :
         {name, FieldText(ADataSet, block[1]), FieldText(ADataSet, block[2]), FieldText(ADataSet, block[3]),
          FieldText(ADataSet, block[4]), FieldText(ADataSet, block[0])})
        if (!value.isEmpty())
            lines.append(value);
    return lines.join(QStringLiteral("\r\n"));
}

// --- licence rules

int TdmClient::WholeYears(TDateTime AFrom, TDateTime ATo) const
{
    return TDateFuncs::WholeYears(AFrom, ATo);
}

namespace {

// The name as a licence spells it: upper case, letters and spaces only (O'NEILL is ONEILL).
QString LicenceLetters(const QString& AName)
{
    QString letters;
    // Characters outside A to Z are dropped and not replaced: SMITH-JONES becomes SMITHJONES, and
    // an accented letter vanishes. Trimming matters because CheckDvlaLicence turns spaces into 9,
    // so a leading space would spoil the comparison.
    for (const QChar c : AName.toUpper())
        if ((c >= u'A' && c <= u'Z') || c == u' ')
            letters += c;
    return letters.trimmed();
}

} // namespace

// Compares a licence number with the row and fills sex, birth date and perhaps expiry from it.
// Results: 0 matches or not issued by DVLA, 1 no surname, 4 surname differs, 5 date part
// unreadable, 6 first initial differs, 7 length is not 16. Sex and birth date are already written
// when 6 or 7 comes back. An empty ALicenceNo means the number in the row.
int TdmClient::CheckDvlaLicence(const QString& ALicenceNo, int AClientKind)
{
    TMWClientQuery* ds = AClientKind == ckPrivate || AClientKind == ckDriver ? DatasetOfKind(AClientKind) : nullptr;
    if (!ds)
        throw EQVException(QStringLiteral("Invalid ClientType"));
    if (FieldText(ds, "Issued By") != QLatin1String("DVLA"))
        return 0;
    const QString licence = (ALicenceNo.isEmpty() ? FieldText(ds, "Licence No") : ALicenceNo).toUpper();
    if (FieldText(ds, "Name").isEmpty())
        return 1;
    QString surname = LicenceLetters(FieldText(ds, "Name"));
    // MAC is shortened before the cut to five letters: MACDONALD becomes MCDONALD and then MCDON.
    // Cutting first would leave MCDO.
    if (surname.startsWith(QLatin1String("MAC")))
        surname.replace(0, 3, QStringLiteral("MC"));
    // Short names are filled up with 9 and inner spaces become 9 as well: LEE gives LEE99 and DE
    // VERE gives DE9VE.
    surname = surname.size() < 5 ? surname.leftJustified(5, u'9') : surname.left(5);
    surname.replace(u' ', u'9');
    if (surname != licence.left(5))
        return 4;

    bool ok = false;
    // Characters 6 and 7 hold the month, with 50 added for a woman. SMITH803125J99AB reads as
    // month 03, day 12 and year digits 8 and 5, a man born 12 March 1985; with 53 in place of 03
    // it is a woman. On a number that is too short, mid gives less text and the conversion or the
    // length test catches it.
    int month = licence.mid(6, 2).toInt(&ok);
    if (!ok || licence.size() < 11)
        return 5;
    EditDataset(ds);
    if (month < 51) {
        ds->FieldByName(QStringLiteral("Sex"))->SetAsString(QStringLiteral("MALE"));
    } else {
        month -= 50;
        ds->FieldByName(QStringLiteral("Sex"))->SetAsString(QStringLiteral("FEMALE"));
    }
    // Has to run while the row still holds the old birth date. It notes whether the expiry was
    // derived from that date; after the new date is written the two would no longer match and the
    // expiry would not be updated.
    NoteExpiryMatchesDOB(ds);
    // The year is split: its tens digit is character 5 and its units digit character 10. The
    // length test above makes both readable.
    const int twoDigitYear = (QString(licence[5]) + licence[10]).toInt(&ok);
    if (!ok)
        return 5;
    // Picks the century so that the holder is at least 15 by calendar year. If the clock says 2024
    // the limit is 2009: 05 gives 2005, while 10 gives 1910 and 85 gives 1985.
    int year = 2000 + twoDigitYear > YearOf(Clock()) - 15 ? 1900 + twoDigitYear : 2000 + twoDigitYear;
    const int day = licence.mid(8, 2).toInt(&ok);
    TDateTime dob;
    // Also catches months that passed the test for sex, such as 00, 13 or 63, and days the month
    // does not have.
    if (!ok || !TryEncodeDate(year, month, day, dob))
        return 5;
    ds->FieldByName(QStringLiteral("DOB"))->SetAsDateTime(dob);
    UpdateExpiryFromDOB(ds);

    const QString forenames = LicenceLetters(FieldText(ds, "Name2"));
    // Empty forenames pass here; the save asks for them in every mode above 0.
    if (!forenames.isEmpty() && (licence.size() < 12 || licence[11] != forenames[0]))
        return 6;
    // Length is tested last, so 7 means that the surname, the date and the initial could be read
    // and did not contradict the row.
    return licence.size() != 16 ? 7 : 0;
}

// Decides whether the expiry may be recalculated. It may when either date is missing, or when the
// expiry is the 70th birthday or the day before: for a birth on 12 March 1985 that is 12 or 11
// March 2055. The answer stays in ExpiryFollowsDOB for the next UpdateExpiryFromDOB, so call this
// before the birth date changes.
bool TdmClient::NoteExpiryMatchesDOB(TDataSet* ADataSet)
{
    const TDateTime dob = DayOf(ADataSet, "DOB");
    const TDateTime expiry = DayOf(ADataSet, "Expiry Date");
    ExpiryFollowsDOB = dob.Value() == 0 || expiry.Value() == 0 || dob.Value() == IncYear(expiry, -70).Value()
                       || dob.Value() == IncYear(IncDay(expiry, 1), -70).Value();
    return ExpiryFollowsDOB;
}

// Leaves an expiry alone that NoteExpiryMatchesDOB found to be independent of the birth date.
void TdmClient::UpdateExpiryFromDOB(TDataSet* ADataSet)
{
    if (!ExpiryFollowsDOB)
        return;
    EditDataset(ADataSet);
    const TDateTime dob = DayOf(ADataSet, "DOB");
    if (dob.Value() == 0)
        return;
    // Sets the day before the 70th birthday: born 12 March 1985 gives 11 March 2055. From the age
    // of 70 that day would be in the past, so the expiry is left as it is.
    if (WholeYears(dob, Clock()) <= 69)
        ADataSet->FieldByName(QStringLiteral("Expiry Date"))->SetAsDateTime(IncDay(IncYear(dob, 70), -1));
}

// Keeps "Held Years" in step with the test date while the row is edited. The field exists once the
// dataset is open, so this must be called after an open or load. An emptied test date gives 0
// years.
void TdmClient::AttachPersonalDateOfTest()
{
    if (!m_personal->Active())
        return;
    if (TField* field = m_personal->FindField(QStringLiteral("Date of Test")))
        field->OnChange = [this](TField* ASender) {
            const int held = ASender->IsNull() || ASender->AsDateTime().Value() == 0
                                 ? 0
                                 : WholeYears(ASender->AsDateTime(), Clock());
            TField* heldYears = m_personal->FieldByName(QStringLiteral("Held Years"));
            // Writes the field when the number differs or is null, so an unchanged number does not
            // count as an edit.
            if (heldYears->IsNull() || heldYears->AsInteger() != held)
                heldYears->SetAsInteger(held);
        };
}

// The driver's version also looks at the expiry. When it is empty or still follows the birth date,
// a change of the test date fills it in again.
void TdmClient::AttachDriverDateOfTest()
{
    if (!m_addDriver->Active())
        return;
    if (TField* field = m_addDriver->FindField(QStringLiteral("Date of Test")))
        field->OnChange = [this](TField* ASender) {
            const int held = ASender->IsNull() || ASender->AsDateTime().Value() == 0
                                 ? 0
                                 : WholeYears(ASender->AsDateTime(), Clock());
            m_addDriver->FieldByName(QStringLiteral("Held Years"))->SetAsInteger(held);
            // The hirer's rule: a typed expiry of its own stays.
            if (NoteExpiryMatchesDOB(m_addDriver))
                UpdateExpiryFromDOB(m_addDriver);
        };
}

// Stores the check at once and does not wait for the window's save. Posting the row takes along
// whatever else was edited in it. The checkpoint after the resolve makes the stored state the new
// base, so the next save does not send the same changes again.
void TdmClient::RecordLicenceCheck(int AClientKind, const QString& AUserID)
{
    TMWClientQuery* ds = AClientKind == ckPrivate || AClientKind == ckDriver ? DatasetOfKind(AClientKind) : nullptr;
    if (!ds)
        throw EQVException(QStringLiteral("Invalid ClientType"));
    SetValue(ds, QStringLiteral("LICENCE_CHECKED_DT"), QVariant::fromValue(Clock()));
    SetValue(ds, QStringLiteral("LICENCE_CHECKED_BY"), AUserID);
    PostIfEditing(ds);
    if (ds->HasChanges()) {
        QuorvelDataLayer()->ResolveDatasets({ds});
        ds->CheckPoint();
    }
}

// Stores both the ID and the text of the chosen occupation, so the two must be changed together.
// The list stays open for the next call. An OccupationID of 0 means none yet, and the picker then
// opens wherever the list stands.
void TdmClient::PickOccupation(int AClientKind)
{
    TMWClientQuery* ds = AClientKind == ckPrivate || AClientKind == ckDriver ? DatasetOfKind(AClientKind) : nullptr;
    if (!ds)
        throw EQVException(QStringLiteral("Error - invalid Client Type"));
    if (!m_occupation->Active())
        QuorvelDataLayer()->OpenQuery(m_occupation, {}, true, 0);
    const int current = ds->FieldByName(QStringLiteral("OccupationID"))->AsInteger();
    if (current != 0)
        m_occupation->Locate(QStringLiteral("OCCUPATION_ID"), current);
    if (ShowWindow(QStringLiteral("TfrmOccupationPicker"), {}) != mrOk || m_occupation->IsEmpty())
        return;
    EditDataset(ds);
    ds->FieldByName(QStringLiteral("OccupationID"))
        ->SetValue(m_occupation->FieldByName(QStringLiteral("OCCUPATION_ID"))->Value());
    ds->FieldByName(QStringLiteral("Occupation"))->SetAsString(FieldText(m_occupation, "Occupation"));
}

// Finds the first occupation that begins with the typed text, which is why the list is sorted
// first. Case counts: with Teacher and Technician in the list, "Te" stops on Teacher, while "te"
// matches neither. Without a match or a text the list goes to its first row.
void TdmClient::LocateOccupation(const QString& AText)
{
    if (!m_occupation->Active())
        throw EQVException(QStringLiteral("Error - Occupation List is not active"));
    if (AText.isEmpty()) {
        m_occupation->First();
        return;
    }
    m_occupation->SetIndexFieldNames(QStringLiteral("Occupation"));
    for (m_occupation->First(); !m_occupation->Eof(); m_occupation->Next())
        if (FieldText(m_occupation, "Occupation").startsWith(AText))
            return;
    m_occupation->First();
}

// Starts the picker on the current type, or on "Full (UK)" when none is set. The list is the copy
// made by CopyLookupLists; if it was not loaded there is no row to take and the client stays
// unchanged.
void TdmClient::PickLicenceType(int AClientKind)
{
    TMWClientQuery* ds = AClientKind == ckPrivate || AClientKind == ckDriver ? DatasetOfKind(AClientKind) : nullptr;
    if (!ds)
        throw EQVException(QStringLiteral("Error - invalid Client Type"));
    const int current = ds->FieldByName(QStringLiteral("LicenceType"))->AsInteger();
    if (m_licenceType->Active()) {
        if (current != 0)
            m_licenceType->Locate(QStringLiteral("ID"), current);
        else
            m_licenceType->Locate(QStringLiteral("DESCRIPTION"), QStringLiteral("Full (UK)"));
    }
    if (ShowWindow(QStringLiteral("TfrmLicenceTypePicker"), {}) != mrOk || !HasRow(m_licenceType))
        return;
    EditDataset(ds);
    ds->FieldByName(QStringLiteral("LicenceType"))->SetValue(m_licenceType->FieldByName(QStringLiteral("ID"))->Value());
}

// Built on first use and kept until the module is destroyed. The IDs come from the position, 1 for
// "Full Time Employed" to 5 for "Retired", so add new names at the end: one in the middle would
// renumber those after it. The list is sorted by text, so its order on screen differs from the
// IDs.
TkbmMemTable* TdmClient::GetEmploymentStatuses()
{
    if (!m_employmentStatuses) {
        m_employmentStatuses = TMemTableManager().CreateMemTable(34);
        const char* names[] = {"Full Time Employed", "Part Time Employed", "Self Employed", "Unemployed", "Retired"};
        for (int i = 0; i < 5; ++i)
            m_employmentStatuses->AppendRecord({i + 1, QString::fromLatin1(names[i])});
        m_employmentStatuses->SetIndexFieldNames(QStringLiteral("EMPLOYMENT_STATUS_STRING"));
        m_employmentStatuses->First();
    }
    return m_employmentStatuses;
}

// --- account

void TdmClient::OpenAccount(const QString& AClientNo, bool AForce)
{
    if (!AForce && m_account->Active() && m_account->ParamCount() > 0
        && m_account->Params()[0].Value.toString() == AClientNo)
        return;
    m_account->Close();
    QuorvelDataLayer()->OpenQuery(m_account, {AClientNo}, true, 0);
}

bool TdmClient::HasAccount(const QString& AClientNo)
{
    OpenAccount(AClientNo, false);
    return !m_account->IsEmpty();
}

// Does nothing when the client has an account, so it can be called without a check. The new
// account takes the client number as its account number. The row is posted to the local dataset
// and not resolved here.
void TdmClient::PrepareAccount(const QString& AClientNo)
{
    if (HasAccount(AClientNo))
        return;
    const TDateTime now = Clock();
    m_account->Append();
    NullToZeroInts(m_account);
    m_account->FieldByName(QStringLiteral("Client No"))->SetAsString(AClientNo);
    m_account->FieldByName(QStringLiteral("Account No"))->SetAsString(AClientNo);
    m_account->FieldByName(QStringLiteral("CreationDate"))->SetAsDateTime(now.DatePart());
    m_account->FieldByName(QStringLiteral("CreationTime"))->SetAsDateTime(now.TimePart());
    m_account->Post();
}

void TdmClient::OpenAccountBookings(const QString& AClientNo)
{
    m_accountBookings->Close();
    QuorvelDataLayer()->OpenQuery(m_accountBookings, {AClientNo}, true, 0);
}

void TdmClient::OpenAccountTypes()
{
    if (!m_accountType->Active())
        QuorvelDataLayer()->OpenQuery(m_accountType, {}, true, 0);
}

// Sets up or edits the account of the client in AClientDataSet. True means an account row was
// added during the call, not that the window was confirmed. Rows are resolved after OK; on any
// other way out the guard closes the datasets and the unsaved account and booking marks go with
// them.
bool TdmClient::EditAccount(TDataSet* AClientDataSet)
{
    const QString clientNo = FieldText(AClientDataSet, "Client No");
    const auto closeAll = qScopeGuard([this] {
        m_accountType->Close();
        m_account->Close();
        m_accountBookings->Close();
    });
    OpenAccount(clientNo, false);
    bool added = false;
    bool marked = false;
    if (m_account->IsEmpty()) {
        if (TQuorvelMessage::MessageDlg(QStringLiteral("No account has been set up, do you wish to set one up now"),
                                        mtConfirmation, mbYesNo)
            != mrYes)
            return false;
        OpenAccountBookings(clientNo);
        if (!m_accountBookings->IsEmpty()) {
            if (TQuorvelMessage::MessageDlg(
                    QStringLiteral("This client has outstanding bookings. These will be considered as Account "
                                   "bookings if you proceed.\r\nAre you sure this is okay?"),
                    mtConfirmation, mbYesNo)
                != mrYes)
                return false;
            // The marks are made in the local dataset. They are resolved together with the account
            // after OK, and marked remembers that there is something to send.
            for (m_accountBookings->First(); !m_accountBookings->Eof(); m_accountBookings->Next()) {
                m_accountBookings->Edit();
                m_accountBookings->FieldByName(QStringLiteral("Cust is an Account"))->SetAsInteger(-1);
                m_accountBookings->Post();
            }
            marked = true;
        }
        AccountChanged = true;
        const TDateTime now = Clock();
        m_account->Append();
        NullToZeroInts(m_account);
        m_account->FieldByName(QStringLiteral("Client No"))->SetAsString(clientNo);
        m_account->FieldByName(QStringLiteral("CreationDate"))->SetAsDateTime(now.DatePart());
        m_account->FieldByName(QStringLiteral("CreationTime"))->SetAsDateTime(now.TimePart());
        m_account->Post();
        added = true;
    }
    OpenAccountTypes();
    TfrmClientAccount form(this, AClientDataSet);
    if (DialogPresenter().ShowModalForm(form) == mrOk) {
        PostIfEditing(m_account);
        // The number goes into the caller's client row but is not resolved here, so it is stored
        // with the client's own save.
        SetValue(AClientDataSet, QStringLiteral("Account No"),
                 m_account->FieldByName(QStringLiteral("Account No"))->Value());
        TResolveArray resolve;
        QuorvelDataLayer()->AddChangedToResolveArray(m_account, resolve, false);
        if (marked)
            QuorvelDataLayer()->AddChangedToResolveArray(m_accountBookings, resolve, false);
        if (!resolve.isEmpty())
            QuorvelDataLayer()->ResolveDatasetArray(resolve);
    } else if (m_account->Active() && IsEditing(m_account)) {
        m_account->Cancel();
    }
    return added;
}

// Removes the account, takes its number off the client and, if the user agrees, turns outstanding
// bookings into cash bookings, in one resolve. If the user says no, the bookings keep their
// account flag and the account is deleted all the same.
void TdmClient::DeleteAccount()
{
    if (!HasRow(m_account))
        return;
    const QString clientNo = FieldText(m_account, "Client No");
    TMWClientQuery* client = HasRow(m_personal) ? m_personal : m_company;
    const QVariant oldAccountNo =
        HasRow(client) ? client->FieldByName(QStringLiteral("Account No"))->Value() : QVariant();
    bool stored = false;
    // A refused transaction brings back the account and the client's number as they were.
    const auto restore = qScopeGuard([&] {
        if (stored)
            return;
        m_accountBookings->Close();
        // The reload has to be forced: the dataset is still open for this client, with the row
        // deleted, and OpenAccount would otherwise keep it that way.
        OpenAccount(clientNo, true);
        if (HasRow(client)) {
            if (IsEditing(client))
                client->Cancel();
            SetValue(client, QStringLiteral("Account No"), oldAccountNo);
            PostIfEditing(client);
        }
    });
    m_account->Delete();
    OpenAccountBookings(clientNo);
    bool converted = false;
    if (!m_accountBookings->IsEmpty()
        && TQuorvelMessage::MessageDlg(
               QStringLiteral("This client has outstanding bookings. Do you wish to convert these to cash "
                              "bookings."),
               mtWarning, mbYesNo)
               == mrYes) {
        for (m_accountBookings->First(); !m_accountBookings->Eof(); m_accountBookings->Next()) {
            m_accountBookings->Edit();
            m_accountBookings->FieldByName(QStringLiteral("Cust is an Account"))->SetAsInteger(0);
            m_accountBookings->Post();
        }
        converted = true;
    }
    TResolveArray resolve;
    QuorvelDataLayer()->AddChangedToResolveArray(m_account, resolve, false);
    if (converted)
        QuorvelDataLayer()->AddChangedToResolveArray(m_accountBookings, resolve, false);
    if (HasRow(client)) {
        SetValue(client, QStringLiteral("Account No"), QVariant());
        // Posts the client's row as a whole, so other edits open in the window are stored in the
        // same resolve.
        PostIfEditing(client);
        if (client->HasChanges())
            QuorvelDataLayer()->AddChangedToResolveArray(client, resolve, false);
    }
    QuorvelDataLayer()->ResolveDatasetArray(resolve);
    // Set after the resolve has returned. If it throws, stored is still false and the guard puts
    // the account and the number back.
    stored = true;
    // The client's changes are on the server now; the checkpoint keeps its next save from sending
    // them again.
    client->CheckPoint();
    m_accountBookings->Close();
    AccountChanged = true;
    OpenAccount(clientNo, true);
}

// The server recalculates the totals, so the account is read again by force to show them. The
// account number goes over as a quoted literal, a pair of quotes when no client is open.
void TdmClient::UpdateAccountTotals()
{
    TMWClientQuery* client = HasRow(m_personal) ? m_personal : m_company;
    const QString accountNo = HasRow(client) ? FieldText(client, "Account No") : QString();
    m_services->Call(BookingInvoiceContract::UpdateAccountsTotals::Call,
                     BookingInvoiceContract::UpdateAccountsTotals::Args(SqlStringLiteral(accountNo)));
    OpenAccount(HasRow(client) ? FieldText(client, "Client No") : QString(), true);
}

void TdmClient::LoadAccountAndWebUsers(const QString& AClientNo)
{
    OpenAccount(AClientNo, false);
    m_webUsers->LoadByRelatedItemID(AClientNo);
}

// Changes to the account types are resolved after OK. On cancel the guard closes the list, and the
// changes made in the window are gone.
void TdmClient::EditAccountTypes()
{
    const auto close = qScopeGuard([this] { m_accountType->Close(); });
    OpenAccountTypes();
    TfrmAccountType form(this);
    if (DialogPresenter().ShowModalForm(form) == mrOk) {
        PostIfEditing(m_accountType);
        if (m_accountType->HasChanges())
            QuorvelDataLayer()->ResolveDatasets({m_accountType});
    }
}

// --- insurance

QString TdmClient::InsuranceClientNo(int AClientKind) const
{
    TMWClientQuery* client = AClientKind == ckCompany ? m_company : m_personal;
    return HasRow(client) ? FieldText(client, "Client No") : QString();
}

// Leaves the query open on the client, and EditInsurance works on that dataset afterwards. A
// dataset already open with this number is not read again, which keeps unsaved rows.
bool TdmClient::HasInsurance(const QString& AClientNo)
{
    if (!m_clientIns->Active() || m_clientIns->ParamCount() == 0
        || m_clientIns->Params()[0].Value.toString() != AClientNo) {
        m_clientIns->Close();
        QuorvelDataLayer()->OpenQuery(m_clientIns, {AClientNo}, true, 0);
    }
    return !m_clientIns->IsEmpty();
}

void TdmClient::EditInsurance(int AClientKind)
{
    const QString clientNo = InsuranceClientNo(AClientKind);
    const auto close = qScopeGuard([this] { m_clientIns->Close(); });
    if (!HasInsurance(clientNo)) {
        if (TQuorvelMessage::MessageDlg(
                QStringLiteral("This client does not have insurance details, do you wish to enter some now?"),
                mtConfirmation, mbOKCancel)
            != mrOk)
            return;
        // The new row is posted locally so that the window has something to show. If the window is
        // cancelled, the guard closes the dataset and nothing reaches the server.
        m_clientIns->Append();
        m_clientIns->FieldByName(QStringLiteral("Client No"))->SetAsString(clientNo);
        m_clientIns->FieldByName(QStringLiteral("UPDATEDAT"))->SetAsDateTime(Clock());
        m_clientIns->Post();
    }
    if (ShowWindow(QStringLiteral("TfrmClientInsurance"), {{QStringLiteral("Kind"), AClientKind}}) == mrOk) {
        PostIfEditing(m_clientIns);
        if (m_clientIns->HasChanges())
            QuorvelDataLayer()->ResolveDatasets({m_clientIns});
    }
}

// The time is stored as text. Text that is no time, or an empty field, gives 0, which is also
// midnight, so the caller cannot tell "not set" from 00:00.
TDateTime TdmClient::GetInsuranceStartTime()
{
    TDateTime t;
    return TryStrToTime(FieldText(m_clientIns, "Starting Time"), t) ? t : TDateTime(0);
}

TDateTime TdmClient::GetInsuranceEndTime()
{
    TDateTime t;
    return TryStrToTime(FieldText(m_clientIns, "Ending Time"), t) ? t : TDateTime(0);
}

void TdmClient::SetInsuranceStartTime(TDateTime ATime)
{
    EditDataset(m_clientIns);
    // In this format nn stands for minutes, since mm is the month. Five past eight is stored as
    // 08:05, without seconds.
    m_clientIns->FieldByName(QStringLiteral("Starting Time"))
        ->SetAsString(FormatDateTime(QStringLiteral("hh:nn"), ATime));
}

void TdmClient::SetInsuranceEndTime(TDateTime ATime)
{
    EditDataset(m_clientIns);
    m_clientIns->FieldByName(QStringLiteral("Ending Time"))
        ->SetAsString(FormatDateTime(QStringLiteral("hh:nn"), ATime));
}

// --- bad risk

bool TdmClient::CheckBadRisk(int AClientKind, bool AEditable)
{
    TMWClientQuery* ds = AClientKind == ckPrivate || AClientKind == ckDriver ? DatasetOfKind(AClientKind) : nullptr;
    if (!ds)
        throw EQVException(QStringLiteral("Invalid ClientType"));
    const QString licence = FieldText(ds, "Licence No");
    // The record loaded with the client counts as open on its licence number.
    const bool openOnLicence = m_badRisk->Active()
                               && ((m_badRisk->ParamCount() > 0 && m_badRisk->Params()[0].Value.toString() == licence)
                                   || (!m_badRisk->IsEmpty() && FieldText(m_badRisk, "Licence No") == licence));
    if (!openOnLicence) {
        m_badRisk->Close();
        QuorvelDataLayer()->OpenQuery(m_badRisk, {licence}, true, 0);
    }
    // Closed on every way out, so a cancelled new record is lost and the next call reads the
    // server again.
    const auto close = qScopeGuard([this] { m_badRisk->Close(); });
    bool created = false;
    if (m_badRisk->IsEmpty()) {
        // Without a number there is no key to store a record under, so none is offered.
        if (licence.isEmpty()) {
            ShowMessage(QStringLiteral("Please fill in the licence no before creating a bad risk record!"));
            return false;
        }
        if (TQuorvelMessage::MessageDlg(
                QStringLiteral("This client does not have a bad risk record, do you wish to create one?"),
                mtConfirmation, mbOKCancel)
            != mrOk)
            return false;
        m_badRisk->Append();
        m_badRisk->FieldByName(QStringLiteral("Licence No"))->SetAsString(licence);
        m_badRisk->FieldByName(QStringLiteral("UPDATEDAT"))->SetAsDateTime(Clock());
        m_badRisk->FieldByName(QStringLiteral("Surname"))->SetAsString(FieldText(ds, "Name"));
        m_badRisk->FieldByName(QStringLiteral("Forenames"))->SetAsString(FieldText(ds, "Name2"));
        m_badRisk->FieldByName(QStringLiteral("Title"))->SetAsString(FieldText(ds, "Title"));
        m_badRisk->FieldByName(QStringLiteral("Sex"))->SetAsString(FieldText(ds, "Sex"));
        const TDateTime dob = DayOf(ds, "DOB");
        // This table keeps the birth date as text, 12/03/1985 for 12 March 1985. A missing date
        // leaves the field alone and does not write the zero date.
        if (dob.Value() != 0)
            m_badRisk->FieldByName(QStringLiteral("DOB"))
                ->SetAsString(FormatDateTime(QStringLiteral("dd/mm/yyyy"), dob));
        m_badRisk->Post();
        created = true;
    }
    // A record just created can be edited even when the caller asked for view only, since it still
    // has to be filled in.
    if (ShowWindow(QStringLiteral("TfrmBadRisk"), {{QStringLiteral("Editable"), created || AEditable}}) == mrOk) {
        PostIfEditing(m_badRisk);
        if (m_badRisk->HasChanges())
            QuorvelDataLayer()->ResolveDatasets({m_badRisk});
    } else {
        created = false;
    }
    return created;
}

// Borrows the private-client dataset: whatever client was open in it is replaced, and it is closed
// at the end. Do not call it while a private client is being edited.
bool TdmClient::CheckClientBadRisk(const QString& AClientNo, bool AEditable)
{
    m_personal->Close();
    QuorvelDataLayer()->OpenQuery(m_personal, {AClientNo}, true, 0);
    const auto close = qScopeGuard([this] { m_personal->Close(); });
    // Companies and unknown kinds hold no licence.
    if (!HasRow(m_personal) || FieldText(m_personal, "Client Type") != QLatin1String("P"))
        return false;
    return CheckBadRisk(ckPrivate, AEditable);
}

// Deletes and stores in one go, without asking. The dataset must still be open on the record.
void TdmClient::DeleteBadRisk()
{
    if (!HasRow(m_badRisk))
        return;
    m_badRisk->Delete();
    QuorvelDataLayer()->ResolveDatasets({m_badRisk});
}

// --- sources and referrers

void TdmClient::GetClientSourceID(const QString& AClientNo, QVariant& AOut)
{
    AOut = TSourceManager::GetClientSourceID(AClientNo);
}

// A client that does not exist gives a null variant. One without a referrer gives the value of its
// empty field.
void TdmClient::GetClientReferrerID(const QString& AClientNo, QVariant& AOut)
{
    m_referrer->Close();
    QuorvelDataLayer()->OpenQuery(m_referrer, {AClientNo}, true, 0);
    AOut = HasRow(m_referrer) ? m_referrer->FieldByName(QStringLiteral("REFERRER_ID"))->Value()
                              : QVariant::fromValue(nullptr);
    m_referrer->Close();
}

// --- drivers of a booking

TModalResult TdmClient::ShowClientSearch(int AKind)
{
    ResetSearchCriteria();
    TModalResult result = mrCancel;
    {
        // The form lives in its own block, so it is gone before the list is queried.
        TfrmClientListSearch form(this, AKind);
        result = DialogPresenter().ShowModalForm(form);
    }
    if (m_searchCriteria.Searched) {
        m_clientList->Close();
        m_clientList->SetSQL(BuildClientListSQL());
        QuorvelDataLayer()->OpenQuery(m_clientList, {}, true, 0);
    }
    return result;
}

void TdmClient::ResetSearchCriteria()
{
    m_searchCriteria = TClientSearchCriteria();
}

// Joins the filled criteria with AND and leaves out the empty ones. Client type 0 means private, 1
// company, and other values search both. Without criteria there is no WHERE, and the limit of 3000
// rows is what keeps the result small.
QString TdmClient::BuildClientListSQL() const
{
    const auto column = [](const char* AName) { return QStringLiteral("\"Client\".\"%1\"").arg(QLatin1String(AName)); };
    QStringList columns;
    for (const char* name :
         {"Client No", "Client Type", "Account No", "Name", "Name2", "Licence No", "ClientStatus", "Contact Address1",
          "Contact Post Code", "Contact Address2", "Contact Town", "Contact County"})
        columns.append(column(name));
    QString sql = QStringLiteral("SELECT FIRST ") + QString::number(3000) + u' ' + columns.join(QStringLiteral(", "))
                  + QStringLiteral(" FROM \"Client\"");
    const TClientSearchCriteria& c = m_searchCriteria;
    QString where;
    if (c.ClientType == 0 || c.ClientType == 1)
        where = QStringLiteral("WHERE ") + column("Client Type") + QStringLiteral(" = ")
                + TQuorvelDataLayer::SQLQuotedValue(c.ClientType == 0 ? QStringLiteral("P") : QStringLiteral("C"));
    const std::pair<const char*, QString> texts[] = {
        {"Client No", c.ClientNo}, {"Account No", c.AccountNo}, {"Name", c.Name},
        {"Name2", c.Forenames},    {"Licence No", c.LicenceNo}, {"Contact Post Code", c.PostCode}};
    for (const auto& [name, text] : texts) {
        if (text.isEmpty())
            continue;
        QString value = text;
        // A star is the user's wildcard: SMI* becomes LIKE with SMI%, while SMITH without one is
        // compared with =. A typed % works as a wildcard too, because the test runs after the
        // replacement.
        value.replace(u'*', u'%');
        where += where.isEmpty() ? QStringLiteral("WHERE ") : QStringLiteral(" AND ");
        where += u'(' + column(name) + (value.contains(u'%') ? QStringLiteral(" LIKE ") : QStringLiteral(" = "))
                 + TQuorvelDataLayer::SQLQuotedValue(value) + u')';
    }
    if (!where.isEmpty())
        sql += u' ' + where;
    return sql;
}

void TdmClient::OpenAddDriverDets(const QString& AAddDrvNo)
{
    m_addDriverDets->Close();
    QuorvelDataLayer()->OpenQuery(m_addDriverDets, {AAddDrvNo}, true, 0);
}

// Lets the user choose a driver for a booking. With a hirer's number the list is loaded from that
// client's drivers and the search window is skipped; otherwise the search decides. True means the
// picker was confirmed. The new-driver path returns false even if the driver was saved.
bool TdmClient::SelectBookingDriver(const QString& ABookingNo, int ALevel, const QString& AAddDrvNo,
                                    const QString& AHirerClientNo, bool APrimary)
{
    // Kept for AssignDriverToBooking, which runs later, when the driver is accepted, and has no
    // argument for it.
    NextDriverPrimary = APrimary;
    TModalResult result = SearchResult;
    if (!AHirerClientNo.isEmpty()) {
        m_clientList->Close();
        m_clientList->SetSQL(QuorvelDataLayer()->GetQueryText(QStringLiteral("qClientList.ClientDriversClientNo")));
        QuorvelDataLayer()->OpenQuery(m_clientList, {AHirerClientNo}, true, 0);
    } else {
        result = ShowClientSearch(3);
    }
    if (result == SearchResult)
        return ShowWindow(QStringLiteral("TfrmAddDriverList"), {{QStringLiteral("BookingNo"), ABookingNo},
                                                                {QStringLiteral("AddDrvNo"), AAddDrvNo},
                                                                {QStringLiteral("Level"), ALevel}})
               == mrOk;
    if (result == NewDriverResult) {
        NewBookingDriver(ABookingNo, ALevel, AAddDrvNo);
        return false;
    }
    if (result != mrCancel)
        ShowMessage(QStringLiteral("Error - Unrecognized Client Instruction"));
    return false;
}

// The driver dataset has no insert handler, so the number, type, authority and flags are set here
// as OnPersonalInserted does for a private client. The row is still in insert state when
// EditAdditionalDriver takes it over.
void TdmClient::NewBookingDriver(const QString& ABookingNo, int ALevel, const QString& AAddDrvNo)
{
    m_addDriver->Close();
    QuorvelDataLayer()->OpenQuery(m_addDriver, {QString()}, true, 0);
    m_addDriver->Append();
    NullToZeroInts(m_addDriver);
    const QString clientNo = GetNextID();
    m_addDriver->FieldByName(QStringLiteral("Client No"))->SetAsString(clientNo);
    m_addDriver->FieldByName(QStringLiteral("Client Type"))->SetAsString(QStringLiteral("P"));
    m_addDriver->FieldByName(QStringLiteral("Issued By"))
        ->SetAsString(QuorvelConfigManager()->ClientDetailsSettingsConfigGroup()->GetDefaultLicencingAuthority());
    for (const char* name : {"NoVATClient", "InvoiceInAdvance", "VOR Type", "PBByBKProportion", "Temporary Contact"})
        m_addDriver->FieldByName(QString::fromLatin1(name))->SetAsInteger(0);
    // The blank conviction line the window fills in; it is stored only once it has a code.
    OpenConvictions(QString());
    m_convictions->Append();
    // Overwrites the number OnConvictionInserted chose, which may be the hirer's.
    m_convictions->FieldByName(QStringLiteral("Client No"))->SetAsString(clientNo);
    m_convictions->Post();
    EditAdditionalDriver(clientNo, ABookingNo, ALevel, true, AAddDrvNo);
}

// Uses the driver dataset as it is when it is already active, with a new or a loaded driver in it,
// and opens it by number otherwise. Callers must therefore close it first when it may still hold
// somebody else. The four datasets are closed on return, whatever the user did.
void TdmClient::EditAdditionalDriver(const QString& AClientNo, const QString& ABookingNo, int ALevel, bool ANewClient,
                                     const QString& AAddDrvNo)
{
    m_driverPhoto->Close();
    const auto close = qScopeGuard([this] {
        m_addDriver->Close();
        m_convictions->Close();
        m_addDriverDets->Close();
        m_badRisk->Close();
    });
    if (!m_addDriver->Active()) {
        QuorvelDataLayer()->OpenQuery(m_addDriver, {AClientNo}, true, 0);
        OpenConvictions(AClientNo);
    }
    AttachDriverDateOfTest();
    if (IsEditing(m_addDriver))
        TQuorvelDataLayer::ZeroNullNumericFields(m_addDriver);
    // Cleared first because a level above 0 does not remove marks. After a driver at level 3, one
    // at level 1 would otherwise still be asked for the licence type.
    SetDriverRequiredFields(0);
    SetDriverRequiredFields(ALevel);
    if (ShowWindow(QStringLiteral("TfrmAddDriverDetails"), {{QStringLiteral("IsNew"), ANewClient},
                                                            {QStringLiteral("BookingNo"), ABookingNo},
                                                            {QStringLiteral("AddDrvNo"), AAddDrvNo}})
        == mrOk)
        SaveAdditionalDriver();
    else
        DiscardWaitingDocuments();
}

// Opens the driver of a slot, or the selection when the slot has no driver yet. That second path
// reports true whatever was chosen, so the caller refreshes.
bool TdmClient::EditBookingDriver(const QString& ABookingNo, const QString& AAddDrvNo, int ALevel)
{
    OpenAddDriverDets(AAddDrvNo);
    const QString driverNo = HasRow(m_addDriverDets) ? FieldText(m_addDriverDets, "Client No") : QString();
    if (driverNo.isEmpty()) {
        m_addDriverDets->Close();
        SelectBookingDriver(ABookingNo, ALevel, AAddDrvNo, QString(), false);
        return true;
    }
    const QString bookingNo = FieldText(m_addDriverDets, "Booking No");
    // The driver's own record: the hirer's datasets stay as they are.
    m_addDriver->Close();
    // A failed call is not shown. The driver dataset is then closed, which makes
    // EditAdditionalDriver open the driver by query, so the edit goes on without the server's
    // combined load.
    try {
        using Reply = ClientSvc::LoadPersonalClient::Reply;
        const QVariantList reply =
            m_services->Call(ClientSvc::LoadPersonalClient::Call, ClientSvc::LoadPersonalClient::Args(driverNo))
                .toList();
        if (At(reply, Reply::Status).toString() == QLatin1String(ClientSvc::StatusOk) && Complete<Reply>(reply)) {
            m_convictions->Close();
            m_badRisk->Close();
            QuorvelDataLayer()->LoadDatasetFromVariant(m_addDriver, At(reply, Reply::Client));
            QuorvelDataLayer()->LoadDatasetFromVariant(m_convictions, At(reply, Reply::Convictions));
            QuorvelDataLayer()->LoadDatasetFromVariant(m_badRisk, At(reply, Reply::BadRisk));
        }
    } catch (const std::exception&) {
        m_addDriver->Close();
    }
    EditAdditionalDriver(driverNo, bookingNo, ALevel, false, AAddDrvNo);
    // SaveAdditionalDriver sets the flag. It is read and reset here so that the next driver starts
    // from false.
    const bool modified = DriverModified;
    DriverModified = false;
    return modified;
}

// Stores driver, convictions, booking slot and waiting documents in one batch. DriverModified ends
// up true when at least one of those tables had changes.
void TdmClient::SaveAdditionalDriver()
{
    // "Sex" is among the fields required from level 2 on, so an open null is replaced before the
    // row is posted.
    if (m_addDriver->Active() && IsEditing(m_addDriver) && m_addDriver->FieldByName(QStringLiteral("Sex"))->IsNull())
        m_addDriver->FieldByName(QStringLiteral("Sex"))->SetAsString(QStringLiteral("Unknown"));
    QList<TkbmMemTable*> datasets;
    for (TkbmMemTable* ds : {static_cast<TkbmMemTable*>(m_addDriver), static_cast<TkbmMemTable*>(m_convictions),
                             static_cast<TkbmMemTable*>(m_addDriverDets), DocumentsWaitingForClient()}) {
        if (!ds || !ds->Active())
            continue;
        PostDataset(ds);
        datasets.append(ds);
    }
    // After the posts and before the changes are counted, so that the blank line from
    // NewBookingDriver is not stored.
    DropBlankConvictions();
    DriverModified = false;
    TResolveBatch batch;
    for (TkbmMemTable* ds : datasets)
        if (ds->HasChanges()) {
            DriverModified = true;
            batch.AddChanged(ds);
        }
    AddTagAnswersToSave(batch);
    if (batch.IsEmpty())
        return;
    batch.Resolve();
    // Reached when Resolve did not throw, so after a failed save the documents are still waiting.
    if (m_clientAttachment)
        m_clientAttachment->StoredWithClient();
}

// The server answers whether the driver is a duplicate, and the result is turned round. A failed
// call is shown and counts as being on the booking, so a driver is not assigned without the check.
bool TdmClient::IsDriverNotOnBooking(const QString& ABookingNo, const QString& AClientNo)
{
    try {
        return !m_services
                    ->Call(ClientSvc::CheckDuplicateAdditionalDriver::Call,
                           ClientSvc::CheckDuplicateAdditionalDriver::Args(ABookingNo, AClientNo))
                    .toBool();
    } catch (const std::exception& e) {
        ShowMessage(ExceptionMessage(e));
        return false;
    }
}

// With a slot number the driver in that slot is replaced; without one a new slot is added to the
// booking. The change stays in qAddDriverDets until SaveAdditionalDriver or another resolve stores
// it.
bool TdmClient::AssignDriverToBooking(const QString& AAddDrvNo, const QString& ABookingNo, const QString& AClientNo)
{
    if (!IsDriverNotOnBooking(ABookingNo, AClientNo)) {
        TQuorvelMessage::MessageDlg(QStringLiteral("This driver is already assigned to this booking"), mtError, {mbOK});
        return false;
    }
    if (!AAddDrvNo.isEmpty()) {
        // A slot that is already loaded is not read again, which keeps edits made to it.
        if (!HasRow(m_addDriverDets) || FieldText(m_addDriverDets, "AddDrv No") != AAddDrvNo)
            OpenAddDriverDets(AAddDrvNo);
        SetValue(m_addDriverDets, QStringLiteral("Client No"), AClientNo);
        return true;
    }
    OpenAddDriverDets(QString());
    m_addDriverDets->Append();
    m_addDriverDets->FieldByName(QStringLiteral("Booking No"))->SetAsString(ABookingNo);
    m_addDriverDets->FieldByName(QStringLiteral("Client No"))->SetAsString(AClientNo);
    m_addDriverDets->FieldByName(QStringLiteral("PrimaryDriver"))->SetAsInteger(NextDriverPrimary ? -1 : 0);
    m_addDriverDets->Post();
    // Used up by this driver, so that the next one added is not marked primary as well.
    NextDriverPrimary = false;
    return true;
}

// Asks the server, opens the driver's window when the answer is no, and then puts the insurance
// questions if the driver is not on the client's insurance. A confirmed window counts as valid;
// the server is not asked a second time. A failed call leaves valid at false and so leads to the
// window.
bool TdmClient::ValidateAdditionalDriver(const QString& ABookingNo, const QString& AAddDrvNo, int AMode,
                                         bool AUseClientInsurance, int AMinimumAge, bool ASecondInsurer)
{
    OpenAddDriverDets(AAddDrvNo);
    const auto close = qScopeGuard([this] { m_addDriverDets->Close(); });
    const QString driverNo = FieldText(m_addDriverDets, "Client No");
    bool valid = false;
    try {
        valid = m_services
                    ->Call(ClientSvc::ValidateAdditionalDriver::Call,
                           ClientSvc::ValidateAdditionalDriver::Args(driverNo, AMode, AMinimumAge, ASecondInsurer))
                    .toBool();
    } catch (const std::exception& e) {
        ShowMessage(ExceptionMessage(e));
    }
    if (!valid) {
        CheckBookingNo = ABookingNo;
        m_addDriver->Close();
        QuorvelDataLayer()->OpenQuery(m_addDriver, {driverNo}, true, 0);
        OpenConvictions(driverNo);
        AttachDriverDateOfTest();
        SetDriverRequiredFields(AMode);
        QVariantMap args{{QStringLiteral("IsNew"), false},
                         {QStringLiteral("BookingNo"), ABookingNo},
                         {QStringLiteral("AddDrvNo"), AAddDrvNo}};
        if (AMinimumAge != 0)
            args.insert(QStringLiteral("MinimumAge"), AMinimumAge);
        // Independent of the minimum age above: modes 2 and 3 ask for the age check even when the
        // minimum is 0.
        if (AMode == 2 || AMode == 3)
            args.insert(QStringLiteral("CheckAge"), true);
        if (ShowWindow(QStringLiteral("TfrmAddDriverDetails"), args) == mrOk) {
            SaveAdditionalDriver();
            valid = true;
        }
        // Takes the marks off before the dataset is used again, here or for another driver.
        SetDriverRequiredFields(0);
        m_addDriver->Close();
        m_convictions->Close();
    }
    if (!valid)
        return false;
    if (!AUseClientInsurance) {
        m_addDriver->Close();
        // Opened again because the question window shows the driver's name, read from this
        // dataset.
        QuorvelDataLayer()->OpenQuery(m_addDriver, {driverNo}, true, 0);
        const auto closeDriver = qScopeGuard([this] { m_addDriver->Close(); });
        if (QuorvelAppClientConfigManager()
                ->InsuranceSettingsConfigGroup()
                ->GetAskAddDriverInsuranceQuestionsSettingName())
            AskDriverInsuranceQuestions();
        // The answers are in the slot's row. Cancelling the questions throws before this point, so
        // nothing of them is stored.
        PostIfEditing(m_addDriverDets);
        if (m_addDriverDets->HasChanges()) {
            QuorvelDataLayer()->ResolveDatasets({m_addDriverDets});
            m_addDriverDets->CheckPoint();
        }
    }
    return true;
}

// Skips the window when the six answers are already Y or N, in either case of letter. One that is
// blank or different brings up the window again. Cancelling throws, which stops the validation and
// does not count as an answer.
void TdmClient::AskDriverInsuranceQuestions()
{
    if (!HasRow(m_addDriverDets))
        return;
    bool answered = true;
    for (const char* name : {"Proposals Declined", "Accidents/Claims", "Previous Convictions",
                             "Physical/Mental Defects", "Question 5", "Question 6"}) {
        const QString answer = FieldText(m_addDriverDets, name).toUpper();
        if (answer != QLatin1String("Y") && answer != QLatin1String("N"))
            answered = false;
    }
    if (answered)
        return;
    const QString name = FieldText(m_addDriver, "Name2") + u' ' + FieldText(m_addDriver, "Name");
    if (ShowWindow(QStringLiteral("TfrmInsuranceQuestions"), {{QStringLiteral("Name"), name}}) != mrOk)
        throw EQVException(QStringLiteral("User cancelled out from Insurance Questions!"));
}

// Removes the driver from the booking by deleting the slot's row, and stores that at once. The
// driver's own client record is not touched.
void TdmClient::DeleteBookingDriver(const QString& AAddDrvNo)
{
    OpenAddDriverDets(AAddDrvNo);
    const auto close = qScopeGuard([this] { m_addDriverDets->Close(); });
    if (m_addDriverDets->IsEmpty())
        return;
    m_addDriverDets->Delete();
    QuorvelDataLayer()->ResolveDatasets({m_addDriverDets});
}

// Keeps one list and loads it again when CurrentClientNo has changed or the list was closed. For
// the same client the loaded list comes back with its unsaved edits. The module owns the result,
// so callers must not delete it. Without a current client the list is dropped before the
// exception, so no old drivers remain for a later save.
TClientAdditionalDrivers* TdmClient::GetClientAdditionalDrivers()
{
    if (CurrentClientNo.isEmpty()) {
        delete m_additionalDrivers;
        m_additionalDrivers = nullptr;
        m_additionalDriversClientNo.clear();
        throw EdmClient(QStringLiteral("Unable to load Client Additional Drivers, no clientno specified."));
    }
    if (!m_additionalDrivers)
        m_additionalDrivers = TClientAdditionalDriversManager::GetInstance()->NewClientAdditionalDrivers();
    if (m_additionalDriversClientNo != CurrentClientNo || !m_additionalDrivers->IsActive()) {
        m_additionalDrivers->LoadClientAdditionalDrivers(CurrentClientNo);
        m_additionalDriversClientNo = CurrentClientNo;
    }
    return m_additionalDrivers;
}

// The list follows CurrentClientNo, while AClientNo goes to the window alone, so the caller has to
// see that both mean the same client.
void TdmClient::EditClientAdditionalDrivers(const QString& AClientNo)
{
    IClientUIManager* ui = TUIManagerRegistry::Find<IClientUIManager>();
    if (!ui)
        throw EQuorvelUIManager(QStringLiteral("TClientUIManager is not available yet"));
    ui->EditAdditionalDrivers(GetClientAdditionalDrivers(), AClientNo);
}

// --- postcode lookup

void TdmClient::FindPostcode(int AClientKind, int AAddressType)
{
    if (!m_postcodes)
        throw EAssertionFailed(QStringLiteral("TdmClient.FindPostcode, FdmPostcodes is nil"));
    TMWClientQuery* ds = AClientKind == ckPrivate || AClientKind == ckCompany || AClientKind == ckDriver
                             ? DatasetOfKind(AClientKind)
                             : nullptr;
    if (!ds)
        throw EAssertionFailed(QStringLiteral("TdmClient.FindPostcode, pClientType is invalid"));
    if (AAddressType < 0 || AAddressType > 2)
        throw EAssertionFailed(QStringLiteral("TdmClient.FindPostcode, pAddressType is invalid"));
    const char* const* block = AddressBlocks[AAddressType];
    // No postcode, no look-up: the first address line is no postcode.
    const QString text = FieldText(ds, block[0]).trimmed();
    if (text.isEmpty())
        throw EPostcodeException(FormatPostcodeError(5, GetPostcodeErrorText(5)));
    TPostcodeAddress address;
    const int code = m_postcodes->LookupPostcode(text, address);
    if (code != 0)
        throw EPostcodeException(FormatPostcodeError(code, GetPostcodeErrorText(code)));
    // Edit state starts after the look-up has succeeded, so a failed one leaves the row as it was.
    EditDataset(ds);
    ds->FieldByName(QString::fromLatin1(block[0]))->SetAsString(address.Postcode);
    ds->FieldByName(QString::fromLatin1(block[1]))->SetAsString(address.Line1);
    ds->FieldByName(QString::fromLatin1(block[2]))->SetAsString(address.Line2);
    ds->FieldByName(QString::fromLatin1(block[3]))->SetAsString(address.Town);
    ds->FieldByName(QString::fromLatin1(block[4]))->SetAsString(address.County);
}
