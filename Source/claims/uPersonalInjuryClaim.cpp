/*
 * Loads, fills in, checks and sends accident claims kept as database rows. A new claim goes
 * through NewClaim, the Populate calls and Validate, and then Send turns the current row into XML,
 * saves it as unsent, takes it for sending, POSTs it and saves it as sent. From the user-interface
 * thread the POST runs on a pool thread while an event loop turns, so timers and other events can
 * run in the middle of a Send; postsUnderWay lets them find out. TPersonalInjuryClaimSendUnsent
 * puts stored claims through the same Send, with SYSTEM_STATUS carrying the state from one attempt
 * to the next.
 */
#include "uPersonalInjuryClaim.h"

#include "uPersonalInjuryClaimServiceHelper.h"
#include "uPersonalInjuryClaimXML.h"

#include "ClientCommon/uOnlineServiceSettings.h"
#include "ClientCommon/uSecureHTTP.h"
#include "Common/qmUtils.h"
#include "Common/quorvel.common.logging.h"
#include "Common/uPersonalInjuryClaimConfigGroup.h"
#include "Common/uQuorvelConfigManager.h"
#include "Common/uQuorvelDataLayer.h"
#include "Common/uQuorvelDataProvider.h"
#include "Source/clients/uClient.h"
#include "Source/organisation/uAddress.h"
#include "Source/vehicles/uVehicle.h"
#include "memtable/DataSet.h"
#include "middleware/mwClientQuery.h"
#include "vcl/CodePage1252.h"
#include "vcl/StringList.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QFutureWatcher>
#include <QMutex>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QThread>
#include <QtConcurrent/QtConcurrentRun>

#include <exception>

const char* const PersonalInjuryClaimRetryLaterText =
    "It has not been possible to send the claim data at this time.  Quorvel will automatically try later.  You will "
    "receive an email when the claim has been successfully logged.";

const char* const PersonalInjuryClaimBeingSentText =
    "The claim is being sent from another workstation. It will be marked as sent once it has been logged.";

namespace {

// NewClaim marks these columns as required on the claim dataset; loading a stored claim does not.
// Columns missing here, such as DRIVER_MOBILE_NO, DRIVER_EMAIL and DRIVER_ADDRESS_LINE_2, are left
// unmarked.
const char* const RequiredFields[] = {
    "PERSONAL_INJURY_CLAIM_PKEY", "CLAIM_DATE",          "ACCIDENT_DATE",        "ACCIDENT_LOCATION",
    "ACCIDENT_CIRCUMSTANCES",     "DRIVER_FIRST_NAME",   "DRIVER_SURNAME",       "DRIVER_ADDRESS_LINE_1",
    "DRIVER_ADDRESS_TOWN",        "DRIVER_ADDRESS_POSTCODE", "DRIVER_TEL_NO",    "VEHICLE_MAKE",
    "VEHICLE_MODEL",              "VEHICLE_REG_NO",      "VEHICLE_DAMAGE_DETAILS", "DRIVER_DOB"};

// Given to TSecureHTTP for each POST. User input is held back during a POST from the
// user-interface thread, so a larger value also means a longer wait at the screen.
constexpr int PostTimeOutMs = 60000;

// The POSTs under way on the user-interface thread (a report window's and the resender's).
int postsUnderWay = 0;

TPersonalInjuryClaimConfigGroup* Settings()
{
    return QuorvelConfigManager()->PersonalInjuryClaimConfigGroup();
}

QString NewKey()
{
    QString key;
    TQuorvelBusinessObject::GeneratePkey(key);
    return key;
}

// What the POST gave: the reply's lines, the status and the failure, carried back to the
// user-interface thread.
struct TPostOutcome
{
    QString Reply;
    // PostClaimXML reads 0, together with an error, as a POST that no HTTP reply answered.
    int Status = 0;
    // Null when the POST ended without an exception. Held as a pointer to the original exception,
    // so its type survives the change of thread and can still choose the catch branch.
    std::exception_ptr Error;
};

// Runs the work on a pool thread while the calling thread's windows keep painting (user input
// waits, so the same button cannot be pressed twice); on any other thread it runs in place.
TPostOutcome RunWhilePainting(const std::function<TPostOutcome()>& AWork)
{
    QCoreApplication* app = QCoreApplication::instance();
    if (!app || QThread::currentThread() != app->thread())
        return AWork();
    QFutureWatcher<TPostOutcome> watcher;
    QEventLoop loop;
    // Connected before the future is set, so that work finishing at once cannot signal before
    // anyone listens; without the quit the loop below would not end.
    QObject::connect(&watcher, &QFutureWatcher<TPostOutcome>::finished, &loop, &QEventLoop::quit);
    watcher.setFuture(QtConcurrent::run(AWork));
    if (!watcher.isFinished())
        loop.exec(QEventLoop::ExcludeUserInputEvents);
    return watcher.result();
}

} // namespace

TPersonalInjuryClaim::~TPersonalInjuryClaim() = default;

// Closes the named dataset before opening it with the new parameters, so a second call, such as
// SendAll's LoadSingle for the next key, reads afresh instead of keeping the former rows. Any
// standard exception on the way becomes an EAddressManager with its text.
void TPersonalInjuryClaim::Open(const QString& AQueryName, const QVariantList& AParams)
{
    try {
        TQuorvelDataProvider* provider = GetDataProvider();
        TDataSet* rows = provider->SelectDataset(AQueryName, QString(), false);
        rows->Close();
        provider->OpenWithParams(rows, AParams);
    } catch (const std::exception& e) {
        throw EAddressManager(QStringLiteral("Unable to load PersonalInjuryClaim : %1").arg(ExceptionMessage(e)));
    }
}

void TPersonalInjuryClaim::LoadSingle(const QString& AClaimKey)
{
    Open(QStringLiteral("TPersonalInjury.Single"), {AClaimKey});
}

void TPersonalInjuryClaim::LoadAll()
{
    Open(QStringLiteral("TPersonalInjury.All"), {});
}

void TPersonalInjuryClaim::NewClaim(const QString& ABookingNo)
{
    // Rows already open are kept and the claim is appended to them; LoadAll runs just when the
    // dataset is closed. The columns are filled after Append, since they belong to the new row.
    TDataSet* rows = GetDataProvider()->SelectDataset(QStringLiteral("TPersonalInjury.All"), QString(), false);
    if (!rows->Active())
        LoadAll();
    Append();
    SetFieldValue(QStringLiteral("CLAIM_DATE"), QVariant::fromValue(Now()));
    SetFieldValue(QStringLiteral("BOOKING_NO"), ABookingNo);
    SetPassengersInVehicle(false);
    for (const char* field : RequiredFields)
        TQuorvelDataLayer::SetFieldRequired(GetDataset(), QString::fromLatin1(field), true);
}

void TPersonalInjuryClaim::DoAfterAppend()
{
    // The inherited step comes first, and the key is set through a virtual method, so a derived
    // class can fill a new row differently without repeating this sequence.
    TQuorvelBusinessObject::DoAfterAppend();
    InitialiseNewRow();
}

void TPersonalInjuryClaim::InitialiseNewRow()
{
    SetFieldValue(QStringLiteral("PERSONAL_INJURY_CLAIM_PKEY"), NewKey());
}

// The client's Name2 becomes the first name and Name the surname. The client object lives for this
// call alone; its values are copied into the current claim row, so a row must be open for editing
// or newly appended.
void TPersonalInjuryClaim::PopulateFromClient(const QString& AClientNo)
{
    std::unique_ptr<TClient> client(TClientManager::GetInstance()->NewClient());
    client->LoadClient(AClientNo);
    SetText("DRIVER_FIRST_NAME", client->GetName2());
    SetText("DRIVER_SURNAME", client->GetName());
    SetText("DRIVER_ADDRESS_LINE_1", client->GetContactAddress1());
    SetText("DRIVER_ADDRESS_LINE_2", client->GetContactAddress2());
    SetText("DRIVER_ADDRESS_TOWN", client->GetContactTown());
    SetText("DRIVER_ADDRESS_COUNTY", client->GetContactCounty());
    SetText("DRIVER_ADDRESS_POSTCODE", client->GetContactPostCode());
    SetText("DRIVER_TEL_NO", client->GetContactTelephoneNo());
    SetText("DRIVER_MOBILE_NO", client->GetContactMobileNo());
    SetText("DRIVER_EMAIL", client->GetEMail());
    // A client without a date of birth leaves the date empty, not 30/12/1899.
    const TDateTime dob = client->GetDOB();
    SetFieldValue(QStringLiteral("DRIVER_DOB"),
                  double(dob) == 0.0 ? QVariant::fromValue(nullptr) : QVariant::fromValue(dob));
}

void TPersonalInjuryClaim::PopulateFromVehicle(const QString& ARegistrationNo)
{
    std::unique_ptr<TVehicle> vehicle(TVehicleManager::GetInstance()->NewVehicle());
    vehicle->LoadVehicleByRegistrationID(ARegistrationNo);
    SetText("VEHICLE_MAKE", vehicle->GetFieldAsString(QStringLiteral("Make")));
    SetText("VEHICLE_MODEL", vehicle->GetFieldAsString(QStringLiteral("Model")));
    SetText("VEHICLE_REG_NO", vehicle->GetFieldAsString(QStringLiteral("Registration No")));
}

void TPersonalInjuryClaim::LoadAdditionalDrivers(const QString& ABookingNo)
{
    try {
        // The query is created on the first call and reused afterwards, closed and reopened for
        // each booking. If opening fails, the pointer stays set, so a non-null
        // GetAdditionalDrivers does not prove that the rows were loaded.
        if (!m_additionalDrivers)
            m_additionalDrivers =
                QuorvelDataLayer()->CreateQuery(this, QStringLiteral("TPersonalInjury.AdditonalDrivers"));
        m_additionalDrivers->Close();
        QuorvelDataLayer()->OpenQuery(m_additionalDrivers, {ABookingNo}, true, 1);
    } catch (const std::exception& e) {
        throw EAddressManager(QStringLiteral("Unable to load PersonalInjuryClaim : %1").arg(ExceptionMessage(e)));
    }
}

TDataSet* TPersonalInjuryClaim::GetAdditionalDrivers() const
{
    return m_additionalDrivers;
}

// Pending edits are posted first, and an exception from that leaves before AResult is written.
// Otherwise both checks run, so the user can see two messages at once, and Ok is true exactly when
// there is none.
void TPersonalInjuryClaim::Validate(TValidationResult& AResult)
{
    TDataSet* rows = GetDataset();
    if (rows->State() == dsEdit || rows->State() == dsInsert)
        rows->Post();
    // SecondsBetween gives a distance without a sign, so CompareDateTime supplies the direction.
    // An accident 0.4 s ahead gives 0 and passes; one 90 s ahead gives 90 and a negative
    // comparison and is refused; one 90 s ago gives 90 but a positive comparison and passes.
    QStringList messages;
    // Compared in whole seconds: an accident dated now is not in the future.
    if (SecondsBetween(Now(), GetAccidentDate()) > 0 && CompareDateTime(Now(), GetAccidentDate()) < 0)
        messages.append(QStringLiteral("The accident cannot have occured in the future, please fix the date."));
    if (GetSalesPersonID().trimmed().isEmpty())
        messages.append(QStringLiteral("A user must sign this off, the password must be valid."));
    AResult.Message = messages.join(QStringLiteral("\r\n"));
    AResult.Ok = messages.isEmpty();
}

void TPersonalInjuryClaim::BuildClaimXML(QByteArray& AMessage)
{
    std::unique_ptr<TPersonalInjuryClaimDocument> document = NewPersonalInjuryClaimXML();
    TXMLPersonalInjuryClaimXML* root = document->Root();
    root->SetPkey(GetPersonalInjuryClaimPkey());
    root->SetAccident_location(GetAccidentLocation());
    root->SetCompanyPkey(OnlineServiceSettings().GetCompanyDetailsPkey());
    root->SetClaim_date(DateTimeToISO8601(GetClaimDate(), QStringLiteral("T")));
    root->SetAccident_date(DateTimeToISO8601(GetAccidentDate(), QStringLiteral("T")));
    root->SetAccident_circumstances(GetAccidentCircumstances());
    root->SetPassengers_in_vehicle(GetPassengersInVehicle());
    root->SetBooking_no(GetBookingNo());
    root->SetReportingSite(GetReportingSite());

    TXMLDriver* driver = root->GetDrivers()->Add();
    // One new GUID serves as the key of both the driver and the address below, which ties the two
    // together. It is made anew at each build, so a claim sent again carries the same claim key
    // but different driver and vehicle keys.
    const QString driverKey = CreateGUIDString(false, true);
    driver->SetDriverPkey(driverKey);
    driver->SetExternalID(QString());
    driver->SetFirstName(GetDriverFirstName());
    driver->SetSurname(GetDriverSurname());
    // The whole part of a TDateTime is the day and the fraction the time, so truncating sends
    // midnight: 29221.75, which is 18:00 on 1 January 1980, goes out as 29221.
    driver->SetDate_of_birth(DateTimeToISO8601(TDateTime(std::trunc(double(GetDriverDOB()))), QStringLiteral("T")));
    driver->SetTel_no(GetDriverTelNo());
    driver->SetMobile_no(GetDriverMobileNo());
    driver->SetEmail(GetDriverEmail());
    driver->SetInjuries(GetDriverInjuries());

    TXMLDriver_address* address = driver->GetAddresses()->Add();
    address->SetAddress_pkey(driverKey);
    address->SetLine1(GetDriverAddressLine1());
    address->SetLine2(GetDriverAddressLine2());
    address->SetLine3(QString());
    address->SetTown(GetDriverAddressTown());
    address->SetCounty(GetDriverAddressCounty());
    address->SetPostcode(GetDriverAddressPostcode());
    address->SetPhone(GetDriverTelNo());
    address->SetEmail(GetDriverEmail());

    TXMLVehicle* vehicle = root->GetVehicles()->Add();
    vehicle->SetVehiclePkey(CreateGUIDString(false, true));
    vehicle->SetVehicle_make(GetVehicleMake());
    vehicle->SetVehicle_model(GetVehicleModel());
    vehicle->SetVehicle_reg_no(GetVehicleRegNo());
    vehicle->SetVehicle_damage_details(GetVehicleDamageDetails());

    AMessage = ToCodePage1252(root->XML());
}

bool TPersonalInjuryClaim::SendingUnderWay()
{
    return postsUnderWay > 0;
}

bool TPersonalInjuryClaim::IsSuccessReply(const QString& AReply)
{
    // The word boundaries keep longer words from counting: "Result: SUCCESS." matches, while
    // "unsuccessful" and "successfully" do not.
    static const QRegularExpression word(QStringLiteral("\\bsuccess\\b"), QRegularExpression::CaseInsensitiveOption);
    return word.match(AReply).hasMatch();
}

void TPersonalInjuryClaim::PostClaimXML(const QByteArray& AMessage, const QString& AURL, QString& AReply)
{
    AReply.clear();
    THTTPOptions options;
    // The settings are read here, on the calling thread, and the work captures copies of them, of
    // the message and of the address, so the pool thread uses no claim or configuration object.
    options.ClientCertificateFile = Settings()->GetPersonalInjuryClaimClientCertificateFile().trimmed();
    options.ClientKeyFile = Settings()->GetPersonalInjuryClaimClientKeyFile().trimmed();
    options.CertificateAuthorityFile = Settings()->GetPersonalInjuryClaimCertificateAuthorityFile().trimmed();
    ++postsUnderWay;
    // The guard takes the count back however this method is left, by return or by exception. A
    // count left above 0 would make the resender skip its rounds from then on.
    const auto done = qScopeGuard([] { --postsUnderWay; });
    const TPostOutcome outcome = RunWhilePainting([AMessage, AURL, options] {
        TPostOutcome result;
        try {
            TSecureHTTP http;
            http.GetHttp().ClientCertificateFile = options.ClientCertificateFile;
            http.GetHttp().ClientKeyFile = options.ClientKeyFile;
            http.GetHttp().CertificateAuthorityFile = options.CertificateAuthorityFile;
            http.SetTimeOut(PostTimeOutMs);
            THTTPRequest request;
            request.SetBody(AMessage);
            TStringList lines;
            try {
                http.PostToStrings(AURL, &request, &lines);
            } catch (...) {
                // The status has to be read here, while http still exists; the outer catch can no
                // longer reach it.
                result.Status = http.GetStatusCode();
                throw;
            }
            result.Status = http.GetStatusCode();
            QStringList joined;
            for (int i = 0; i < lines.Count(); ++i)
                joined.append(lines.Strings(i));
            result.Reply = joined.join(QStringLiteral("\r\n"));
        } catch (...) {
            // No exception may leave the work itself, because QtConcurrent would replace a type it
            // does not know with its own, and the branches below could not tell a certificate
            // error from the rest.
            result.Error = std::current_exception();
        }
        return result;
    });
    if (outcome.Error) {
        try {
            std::rethrow_exception(outcome.Error);
        } catch (const EHTTPClientCertificateError&) {
            // A workstation whose certificate cannot be offered is told so, not to wait.
            throw;
        } catch (const std::exception& e) {
            // Status 0 turns into EHTTP404Exception, which Send answers with the retry-later text.
            // With a status such as 500 the server did answer, so the original exception goes on
            // unchanged and its own text is shown or logged.
            if (outcome.Status == 0)
                throw EHTTP404Exception(ExceptionMessage(e));
            throw;
        }
    }
    // A reply that arrives is not yet a success: without the word "success" its own text is thrown
    // as the error, so Send does not reach the sent status.
    AReply = outcome.Reply;
    if (!IsSuccessReply(AReply))
        throw Exception(AReply.trimmed().isEmpty() ? QStringLiteral("The claim service gave an empty reply.")
                                                   : AReply);
}

// Does not call Validate, so a caller with a newly entered claim has to do that first. The message
// is built before the try, so a failure there leaves the stored status untouched.
void TPersonalInjuryClaim::Send()
{
    QByteArray message;
    BuildClaimXML(message);
    try {
        // Status 1 is saved before the claim is taken and posted, so that a failure or a closed
        // program in between leaves a stored row the resender can pick up.
        TQuorvelDataLayer::SetFieldValue(GetDataset(), QStringLiteral("SYSTEM_STATUS"), 1, false);
        Save();
        // Another client (its resender) may be posting this stored claim right now.
        if (!TPersonalInjuryClaimServiceHelper::GetInstance()->TakeForSending(GetPersonalInjuryClaimPkey()))
            throw Exception(PersonalInjuryClaimBeingSentText);
        QString reply;
        PostClaimXML(message, Settings()->GetPersonalInjuryClaimURLReport(), reply);
        // Reached just when PostClaimXML returned normally, that is, after a success reply; every
        // exception before it skips status 2.
        TQuorvelDataLayer::SetFieldValue(GetDataset(), QStringLiteral("SYSTEM_STATUS"), 2, false);
        Save();
    } catch (const EHTTP404Exception&) {
        throw EHTTP404Exception(QString::fromLatin1(PersonalInjuryClaimRetryLaterText));
    }
}

TPersonalInjuryClaimSendUnsent::~TPersonalInjuryClaimSendUnsent() = default;

void TPersonalInjuryClaimSendUnsent::SendAll()
{
    TQuorvelDataProvider* provider = GetDataProvider();
    TDataSet* rows = provider->SelectDataset(QStringLiteral("TPersonalInjury.Unsent"), QString(), false);
    // The keys are copied out before the first send, so the loop does not depend on the position
    // of the unsent rows while each Send saves its claim and lets events run.
    QStringList keys;
    try {
        rows->Close();
        provider->OpenWithParams(rows, {});
        for (rows->First(); !rows->Eof(); rows->Next())
            keys.append(rows->FieldByName(QStringLiteral("PERSONAL_INJURY_CLAIM_PKEY"))->AsString());
    } catch (const std::exception& e) {
        throw EAddressManager(QStringLiteral("Unable to load PersonalInjuryClaim : %1").arg(ExceptionMessage(e)));
    }
    if (!m_claim)
        m_claim = PersonalInjuryClaimManager()->NewClaim();
    for (const QString& key : keys) {
        try {
            // The same claim object is reloaded for each key. A claim whose row is gone since the
            // keys were read comes back empty and is passed over without a log entry.
            m_claim->LoadSingle(key);
            if (!m_claim->IsEmpty())
                m_claim->Send();
        } catch (const std::exception& e) {
            // Nobody waits at the screen: the claim stays unsent for the next round.
            TQuorvelLogger::GetLogger()->Error(
                QStringLiteral("The claim %1 was not sent: %2").arg(key, ExceptionMessage(e)));
        }
    }
}

// The callback lets the base class raise its errors as this manager's own exception type.
TPersonalInjuryClaimManager::TPersonalInjuryClaimManager(TComponent* AOwner)
    : TqmBusinessComponentManager(AOwner, staticMetaObject,
                                  [](const QString& AMessage) { throw EPersonalInjuryClaimManager(AMessage); })
{}

// Each call gives a separate claim owned by the caller, with no rows loaded yet.
std::unique_ptr<TPersonalInjuryClaim> TPersonalInjuryClaimManager::NewClaim()
{
    return std::make_unique<TPersonalInjuryClaim>();
}

std::unique_ptr<TPersonalInjuryClaimSendUnsent> TPersonalInjuryClaimManager::NewSendUnsent()
{
    return std::make_unique<TPersonalInjuryClaimSendUnsent>();
}

TPersonalInjuryClaimManager* PersonalInjuryClaimManager()
{
    // Held during the lookup, so that two threads asking first at the same moment cannot both
    // create the manager. It does not guard later use of the returned pointer.
    static QMutex lock;
    QMutexLocker hold(&lock);
    return TQmComponentManager::GetInstance<TPersonalInjuryClaimManager>();
}
