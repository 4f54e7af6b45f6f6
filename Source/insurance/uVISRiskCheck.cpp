/*
 * Checks a booking and its drivers, sends them to the insurance service for a quote and keeps the
 * answer in a history row of the booking. Load comes first, as it fills the drivers, vehicle type,
 * questions and period that the later steps read. PerformRiskCheck then validates, settles the
 * history key, stores corrections and sends the quote, and the reply lands in one shared result
 * object and in the row with that key. CompleteReferral and ApplyForGreenCard build on that
 * result, while TerminateInsurance finds the policy itself from a booking number.
 */
#include "uVISRiskCheck.h"

#include "fVISGreenCardApply.h"
#include "uVISRiskManualReferralUpdateRequestXML.h"
#include "Source/booking/UCSBOOKING.h"

#include "uInsuranceQuestions.h"
#include "uInsuranceQuestionsUIManager.h"
#include "uVISRiskQuoteResponseXML.h"
#include "uVISRiskQuoteXML.h"
#include "uVISTerminateInsuranceRequest.h"
#include "uVISTerminateInsuranceResponse.h"
#include "uVIS_ServiceHelper.h"

#include "ClientCommon/uGlobalCC.h"
#include "ClientCommon/uOnlineServiceSettings.h"
#include "Common/qmUtils.h"
#include "Common/uQuorvelDataProvider.h"
#include "memtable/FieldAccess.h"
#include "memtable/DataSet.h"
#include "memtable/Field.h"
#include "memtable/kbmMemTable.h"
#include "vcl/Variants.h"
#include "middleware/mwClientQuery.h"

#include <QStringList>

namespace {

// Values of BOOKING_VIS_HISTORY_TYPE. A row is created as a quote or as a green card application;
// an existing row is later changed to referral completed or cover ended.
constexpr int VisReferralCompleted = 2;
constexpr int VisCoverEnded = 4;
constexpr int VisGreenCardApplied = 999;
constexpr int VisQuoteRow = 1;
const QString VisCRLF = QStringLiteral("\r\n");

// Outcome codes as read from the reply and stored in the OUTCOME column. 0 has no name here but
// does occur: a new history row starts with it, and a reply carrying it is reported as a
// communication issue.
enum : quint8 {
    voAccepted = 1,
    voDiscounted = 216,
    voIncreased = 226,
    voReferral = 231,
    voReferralUnknown = 234,
    voReferralAccept = 235,
    voReferralContact = 236,
    voDeclined = 246
};

// Ends an edit or insert in progress, so that the values entered last belong to the row before it
// is resolved. A null or closed dataset, or one that is not being edited, is left alone.
void VisPostPending(TDataSet* ADataSet)
{
    if (ADataSet && ADataSet->Active() && (ADataSet->State() == dsEdit || ADataSet->State() == dsInsert))
        ADataSet->Post();
}

// Puts a line break between entries and none at either end: adding "A", "" and "B" gives A and B
// on two lines. Because an empty entry adds nothing, the validators can take an empty text as the
// sign that no problem was found.
void VisAddLine(QString& AText, const QString& AEntry)
{
    if (AEntry.isEmpty())
        return;
    if (!AText.isEmpty())
        AText += VisCRLF;
    AText += AEntry;
}

// A whole number stored as text or as a number; 0 when it is none.
int VisWholeNumber(TDataSet* ADataSet, const char* AName)
{
    bool ok = false;
    // Text such as "3.5" or "abc", or no text, fails the conversion and ends up as 0, while " 3 "
    // gives 3.
    const int value = FieldText(ADataSet, QString::fromLatin1(AName)).trimmed().toInt(&ok);
    return ok ? value : 0;
}

// Moves the dataset's cursor and leaves it at the end, so a caller that needs a certain row must
// go back to it. A null or closed dataset counts as 0.
int VisUnansweredCount(TDataSet* AAnswers)
{
    int count = 0;
    if (!AAnswers || !AAnswers->Active())
        return 0;
    for (AAnswers->First(); !AAnswers->Eof(); AAnswers->Next())
        if (AAnswers->FieldByName(QStringLiteral("ANSWER"))->AsInteger() == iqatUnknown)
            ++count;
    return count;
}

// Opens a query by its name with the parameters in the order given. The returned pointer owns it,
// so a bare pointer taken from it is valid only as long as that pointer lives.
std::unique_ptr<TMWClientQuery> VisOpenNamed(const char* AName, const QVariantList& AParams)
{
    std::unique_ptr<TMWClientQuery> query(QuorvelDataLayer()->CreateQuery(nullptr, QString::fromLatin1(AName)));
    QuorvelDataLayer()->OpenQuery(query.get(), AParams, true, 0);
    return query;
}

// A row stored again with the values it had is no change for the server.
void VisResolveIfChanged(TDataSet* ADataSet)
{
    // Only a memory table can tell whether it has changes. For another kind of dataset the cast
    // gives null and the dataset is sent regardless.
    auto* table = qobject_cast<TkbmCustomMemTable*>(ADataSet);
    if (!table || table->HasChanges())
        QuorvelDataLayer()->ResolveDatasets({ADataSet});
}

// True just for a real boolean false. A missing or null value does not count as false, so
// SendRiskQuote goes on to read such a reply as a response.
bool VisIsFalse(const QVariant& AValue)
{
    return AValue.typeId() == QMetaType::Bool && !AValue.toBool();
}

} // namespace

// --- outcomes and results

QString TVISInsuranceFunctions::OutcomeText(quint8 AOutcome)
{
    // 231 and 236 read the same to the user. 0, 234 and codes without a case all become "Unknown",
    // so a new code needs a case here to be shown by name.
    switch (AOutcome) {
    case voAccepted: return QStringLiteral("Accepted");
    case voDiscounted: return QStringLiteral("Discounted");
    case voIncreased: return QStringLiteral("Increased");
    case voReferral:
    case voReferralContact: return QStringLiteral("Referral");
    case voReferralAccept: return QStringLiteral("Referral Accept");
    case voDeclined: return QStringLiteral("Declined");
    default: return QStringLiteral("Unknown");
    }
}

// Resets the texts, the outcome and the four amounts. The quote type, registration number, daily
// rate, requote flag and original amounts keep their values. With the outcome back at 0,
// IsReferral returns true.
void TVISValidateInsuranceResult::Clear()
{
    Message.clear();
    PolicyNo.clear();
    PolicyPkey.clear();
    BookingNo.clear();
    Outcome = 0;
    InsuranceBaseCost = Currency();
    InsuranceCost = Currency();
    ExcessBase = Currency();
    Excess = Currency();
}

// A lower or higher price still counts as accepted. The referral codes do not, not even
// voReferralAccept, which CanProceed adds for itself.
bool TVISValidateInsuranceResult::IsAccepted() const
{
    return Outcome == voAccepted || Outcome == voDiscounted || Outcome == voIncreased;
}

// Outcome 0 counts as a referral too. The two codes that SetManualReferral assigns, 234 and 235,
// do not, as they record how a referral ended.
bool TVISValidateInsuranceResult::IsReferral() const
{
    return Outcome == 0 || Outcome == voReferral || Outcome == voReferralContact;
}

// Quote type 1 cannot proceed whatever its outcome. Type 2 with outcome 235 passes, and type 2
// with outcome 231 does not.
bool TVISValidateInsuranceResult::CanProceed() const
{
    return (QuoteType == 2 || QuoteType == 3) && (IsAccepted() || Outcome == voReferralAccept);
}

// Here 236 passes and 235 does not, the reverse of CanProceed, so neither test can stand in for
// the other. SendRiskQuote sets the registration number when it reads a response.
bool TVISValidateInsuranceResult::IsValidForGreenCard() const
{
    return (IsAccepted() || Outcome == voReferralContact) && !RegistrationNo.isEmpty();
}

// Both amounts must match, so the same price with another excess counts as changed. SendRiskQuote
// fills the original amounts only for a requote, which is why the flag is tested as well.
bool TVISValidateInsuranceResult::IsRequoteUnchanged() const
{
    return Requote && InsuranceCost == OriginalInsuranceCost && Excess == OriginalExcess;
}

// An empty policy number gives outcome 234, any other gives 235. That 235 is what lets CanProceed
// return true afterwards for quote types 2 and 3.
void TVISValidateInsuranceResult::SetManualReferral(const QString& APolicyNo, Currency ARatePerDay,
                                                    Currency AInsuranceCost)
{
    PolicyNo = APolicyNo;
    RatePerDay = ARatePerDay;
    InsuranceCost = AInsuranceCost;
    Outcome = APolicyNo.isEmpty() ? voReferralUnknown : voReferralAccept;
}

// Takes the booking number and policy key left by SendRiskQuote and the policy number, outcome and
// rate left by SetManualReferral, so both must have run before.
QString TVISValidateInsuranceResult::BuildManualReferralXML() const
{
    const std::unique_ptr<TXMLManualReferralRequest> request = NewManualReferralRequest();
    request->SetCompanyPkey(OnlineServiceSettings().GetCompanyDetailsPkey());
    request->SetBookingNo(BookingNo);
    request->SetPolicyNo(PolicyNo);
    request->SetPolicyPkey(PolicyPkey);
    request->SetOutcome(Outcome);
    request->SetRatePerDay(RatePerDay);
    return request->XML();
}

// --- one driver

TVISRiskCheckClient::TVISRiskCheckClient(const QString& AClientNo, TDataSet* AAnswers, bool APrimary,
                                         const QString& ABookingNo, TComponent* AOwner)
    : TQuorvelBusinessObject(nullptr, AOwner),
      m_clientNo(AClientNo),
      m_primary(APrimary),
      m_answers(AAnswers),
      m_bookingNo(ABookingNo)
{
    try {
        // The primary driver is given the booking's dataset and only borrows it. For an additional
        // driver LoadDrivers passes null, and the answers are then opened here and owned by
        // m_ownAnswers. In both cases m_answers is the pointer to work with.
        if (!m_answers) {
            m_ownAnswers = VisOpenNamed("TVISRiskCheckClient.PredefinedAnswers", {ABookingNo, AClientNo});
            m_answers = m_ownAnswers.get();
        }
        TDataSet* client = GetDataProvider()->SelectDataset(QStringLiteral("TInsuranceConfirmationClient.LoadClient"),
                                                            QString(), false);
        // Closed first, so that the open below runs with this client's number even if the dataset
        // was open already.
        client->Close();
        GetDataProvider()->OpenWithParams(client, {AClientNo});
        // Without provider flags the column can be read but takes no part in the update when the
        // client row is resolved. A result without this column is accepted too.
        if (TField* repeat = client->FindField(QStringLiteral("repeat_client_type")))
            repeat->SetProviderFlags({});
    } catch (const std::exception& e) {
        throw EVISRiskCheck(
            QStringLiteral("Unable to load Client Details \"%1\": %2").arg(AClientNo, ExceptionMessage(e)));
    }
    // Comes after the block above because it takes m_answers, which must be set by now. The first
    // argument pair tells a booking's main client from an additional driver.
    m_manager = std::make_unique<TInsuranceQuestionsUIManager>(
        nullptr, APrimary ? ietBookingClient : ietAdditionalDriver, ABookingNo, AClientNo, true, m_answers);
    // Marks the columns that Validate later finds through Required(), so one list serves both
    // places.
    for (const QString& name : RequiredColumns())
        TQuorvelDataLayer::SetFieldRequired(GetDataset(), name, true);
}

TVISRiskCheckClient::~TVISRiskCheckClient() = default;

const QStringList& TVISRiskCheckClient::RequiredColumns()
{
    // Built once and then shared. The spelling matters beyond the lookup, since Validate shows
    // these names in its messages.
    static const QStringList columns{QStringLiteral("Contact Post Code"),
                                     QStringLiteral("Client No"),
                                     QStringLiteral("LicenceType"),
                                     QStringLiteral("Date of Test"),
                                     QStringLiteral("INSURANCE_OCCUPATION_PKEY"),
                                     QStringLiteral("DOB")};
    return columns;
}

// Name2 is the forename and Name the surname, as BuildRiskQuoteXML sends them, so the forename
// comes first.
QString TVISRiskCheckClient::GetFullName()
{
    return GetFieldAsString(QStringLiteral("Name2")) + u' ' + GetFieldAsString(QStringLiteral("Name"));
}

// Collects every problem as a line of its own instead of stopping at the first. The driver counts
// as valid when no line was added.
void TVISRiskCheckClient::Validate(TVISRiskCheckClientResult& AResult)
{
    TDataSet* client = GetDataset();
    QString message;
    for (int i = 0; i < client->FieldCount(); ++i) {
        TField* field = client->Fields()[i];
        // Goes by the field's own flag and not by the list of columns, so a field that is required
        // for another reason is reported as well.
        if (!field->Required() || !field->AsString().isEmpty())
            continue;
        // Named as the scheme knows the column, whatever case the database gives it.
        QString name = field->FieldName();
        for (const QString& required : RequiredColumns())
            if (required.compare(name, Qt::CaseInsensitive) == 0)
                name = required;
        VisAddLine(message, QStringLiteral("Required field %1 is not filled in.").arg(name));
    }
    // Only licence type 3 is held to a postcode of at least five characters: "AB1" fails for type
    // 3 and passes for type 1. An empty postcode with type 3 gives two lines, this one and the one
    // for the required field.
    if (FieldText(client, QStringLiteral("Contact Post Code")).size() < 5
        && client->FieldByName(QStringLiteral("LicenceType"))->AsInteger() == 3)
        VisAddLine(message, QStringLiteral("PostCode is not a valid UK Postcode."));
    if (const int n = VisUnansweredCount(m_manager->Answers()->GetDataset()); n > 0)
        VisAddLine(message, QStringLiteral("There are %1 questions not yet answered.").arg(n));
    AResult.Valid = message.isEmpty();
    AResult.Message = message;
    AResult.DriverName = GetFullName();
}

// Only gathers what has to be stored: the client row, the answers and, for an additional driver,
// the row opened in the constructor. SaveDriverDetails does the storing, so this object must live
// until then.
void TVISRiskCheckClient::AddToResolveArray(TResolveArray& AResolveArray)
{
    TDataSet* client = GetDataset();
    VisPostPending(client);
    QuorvelDataLayer()->AddToResolveArray(client, AResolveArray);
    m_manager->SaveInsuranceAnswers(AResolveArray);
    // The booking's own row is stored with the booking; a driver's row on it goes with the driver.
    if (m_ownAnswers) {
        VisPostPending(m_ownAnswers.get());
        QuorvelDataLayer()->AddToResolveArray(m_ownAnswers.get(), AResolveArray);
    }
}

// --- the check

TVISRiskCheck::TVISRiskCheck(TComponent* AOwner) : TQuorvelBusinessObject(nullptr, AOwner) {}

// The additional drivers are bare pointers in a list, which would not free them by itself.
TVISRiskCheck::~TVISRiskCheck()
{
    FreeDrivers();
}

// qDeleteAll frees the objects but leaves their pointers in the list, so the clear has to follow.
// A second call finds nothing left to free, which happens on each Load that reaches LoadDrivers.
void TVISRiskCheck::FreeDrivers()
{
    qDeleteAll(m_additionalDrivers);
    m_additionalDrivers.clear();
    m_primaryDriver.reset();
}

// Throws rather than return null, so callers use the pointer without a test. The object stays
// owned here and is gone after the next Load.
TVISRiskCheckClient* TVISRiskCheck::PrimaryDriver() const
{
    if (!m_primaryDriver)
        throw EVISRiskCheck(QStringLiteral("FPrimaryDriver is nil"));
    return m_primaryDriver.get();
}

TBookingInsuranceQuestionAnswers* TVISRiskCheck::BookingInsuranceQuestions() const
{
    if (!m_bookingQuestions)
        throw EVISRiskCheck(QStringLiteral("FBookingInsuranceQuestions is nil"));
    return m_bookingQuestions.get();
}

// Created on first use with the quote type known at that moment, then kept. Sending, completing a
// referral and the green card test all share this one object, so Load must have set the quote type
// before the first call.
TVISValidateInsuranceResult* TVISRiskCheck::ValidationResult()
{
    if (!m_result)
        m_result = std::make_unique<TVISValidateInsuranceResult>(m_quoteType);
    return m_result.get();
}

void TVISRiskCheck::Load(TCSBOOKING* ABooking, const QString& ARegistrationNo, const QString& ASiteID,
                         TDataSet* ABookingDataset, qint16 AQuoteType, TDateTime AFrom, TDateTime ATo)
{
    // Both pointers are borrowed and used again by later calls, so they must stay valid for as
    // long as this check works on the booking.
    m_booking = ABooking;
    m_bookingDataset = ABookingDataset;
    m_bookingNo = FieldText(ABookingDataset, QStringLiteral("Booking No"));
    m_registrationNo = ARegistrationNo;
    m_from = AFrom;
    m_to = ATo;
    // -1 is the stored form of true in this column. 0 or any other number gives false.
    m_contingencyCover = ABookingDataset->FieldByName(QStringLiteral("Use_Client_INS"))->AsInteger() == -1;
    // Dropped before anything is loaded, so a load that fails cannot leave the previous booking's
    // drivers or questions in place.
    FreeDrivers();
    m_bookingQuestions.reset();
    try {
        m_siteKey.clear();
        // The site key is optional. Without a cache, an open site table or a matching site it
        // stays empty, and the load goes on.
        if (TGlobalCC* cache = GlobalCC(); cache && cache->mtSite && cache->mtSite->Active()) {
            const QVariant key =
                cache->mtSite->Lookup(QStringLiteral("Site ID"), ASiteID, QStringLiteral("KTN_LOCATION_UUID"));
            if (!VarIsNull(key) && key.isValid())
                m_siteKey = key.toString();
        }
        TDataSet* details = GetDataProvider()->SelectDataset(
            QStringLiteral("TInsuranceConfirmationDetail.LoadBookingDetails"), QString(), false);
        details->Close();
        GetDataProvider()->OpenWithParams(details, {ARegistrationNo, m_bookingNo});
        // A booking without a details row is no error at this point. It leaves the primary driver
        // unset, which PerformRiskCheck reports when a check is asked for.
        if (!details->IsEmpty()) {
            LoadDrivers();
            LoadVehicleType();
        }
        m_bookingQuestions = std::make_unique<TBookingInsuranceQuestionAnswers>();
        m_bookingQuestions->LoadAllForBooking(m_bookingNo);
    } catch (const EDriverexception&) {
        // Passed on unchanged, so that a caller can tell a booking without a driver from other
        // load failures.
        throw;
    } catch (const std::exception& e) {
        throw EVISRiskCheck(
            QStringLiteral("Unable to load Booking Details \"%1\": %2").arg(m_bookingNo, ExceptionMessage(e)));
    }
    // Assigned last, so a load that throws leaves the earlier quote type standing.
    m_quoteType = AQuoteType;
}

void TVISRiskCheck::LoadDrivers()
{
    FreeDrivers();
    const std::unique_ptr<TMWClientQuery> drivers =
        VisOpenNamed("TInsuranceConfirmationDetail.LoadAdditionalDriversForBooking", {m_bookingNo});
    if (drivers->IsEmpty())
        throw EDriverexception(QStringLiteral("There must be a driver for the booking"));
    drivers->First();
    // The first row becomes the primary driver, so the order of the query decides who that is.
    // Only this driver works on the booking's own dataset.
    m_primaryDriver = std::make_unique<TVISRiskCheckClient>(FieldText(drivers.get(), QStringLiteral("client_no")),
                                                            m_bookingDataset, true, m_bookingNo);
    // Starts with Next to pass over the primary driver. The list owns the new objects until
    // FreeDrivers deletes them.
    for (drivers->Next(); !drivers->Eof(); drivers->Next())
        m_additionalDrivers.append(new TVISRiskCheckClient(FieldText(drivers.get(), QStringLiteral("client_no")),
                                                           nullptr, false, m_bookingNo));
}

void TVISRiskCheck::LoadVehicleType()
{
    const std::unique_ptr<TMWClientQuery> type =
        VisOpenNamed("TInsuranceConfirmationDetail.LoadVehicleType", {m_registrationNo});
    // The vehicle's own type wins, and the vehicle_type field serves only when the query finds no
    // row. The value is read by position, so the type must stay the query's first column.
    m_vehicleType =
        type->IsEmpty() ? GetFieldAsInteger(QStringLiteral("vehicle_type")) : type->Fields()[0]->AsInteger();
    // The scheme knows type 9 as type 2.
    if (m_vehicleType == 9)
        m_vehicleType = 2;
}

// Works on the type after LoadVehicleType has mapped it, so an original type 9 is seen as 2 and
// needs no seats.
bool TVISRiskCheck::RequiresNumberOfSeats()
{
    if (!GetDataset()->Active())
        throw EVISRiskCheck(QStringLiteral("Error : Dataset not active."));
    return m_vehicleType == 3 || m_vehicleType == 5;
}

// 0 means not filled in for both fields. A type 3 vehicle with neither value gives two lines, a
// type 2 vehicle only the payment line.
void TVISRiskCheck::ValidateBooking(TValidationResult& AResult)
{
    QString message;
    if (GetFieldAsInteger(QStringLiteral("payment_method")) == 0)
        VisAddLine(message, QStringLiteral("Please select a method of payment"));
    // Both lines stand: the seats line must not hide the payment line.
    if (RequiresNumberOfSeats() && GetFieldAsInteger(QStringLiteral("number_of_seats")) == 0)
        VisAddLine(message, QStringLiteral("Please enter the number of seats."));
    AResult.Ok = message.isEmpty();
    AResult.Message = message;
}

// Throws instead of reporting a result when Load has not created the booking's questions.
void TVISRiskCheck::ValidateBookingQuestions(TValidationResult& AResult)
{
    const int n = VisUnansweredCount(BookingInsuranceQuestions()->GetDataset());
    AResult.Ok = n == 0;
    AResult.Message = n > 0 ? QStringLiteral("There are %1 questions unanswered.").arg(n) : QString();
}

// Checks the primary driver first and then the others in the order loaded, and the messages follow
// that order. Each faulty driver adds a heading line with the name, followed by that driver's own
// lines.
void TVISRiskCheck::ValidateDrivers(TValidationResult& AResult)
{
    QString message;
    QList<TVISRiskCheckClient*> drivers{PrimaryDriver()};
    drivers.append(m_additionalDrivers);
    for (TVISRiskCheckClient* driver : std::as_const(drivers)) {
        TVISRiskCheckClientResult result;
        driver->Validate(result);
        if (!result.Valid)
            VisAddLine(message, QStringLiteral("Driver %1 has not be validated. Please correct before proceeding.")
                                        .arg(result.DriverName)
                                    + VisCRLF + result.Message);
    }
    AResult.Ok = message.isEmpty();
    AResult.Message = message;
}

// Runs all three checks before judging, so the user sees every problem at once. The message lists
// booking, questions and drivers in that order, although the drivers are checked first.
void TVISRiskCheck::Validate(TValidationResult& AResult)
{
    TValidationResult drivers, booking, questions;
    ValidateDrivers(drivers);
    ValidateBooking(booking);
    ValidateBookingQuestions(questions);
    QString message;
    for (const TValidationResult* part : {&booking, &questions, &drivers})
        if (!part->Ok)
            VisAddLine(message, part->Message);
    AResult.Ok = message.isEmpty();
    AResult.Message = message;
}

// Gathers the rows of the drivers, the booking's questions and the vehicle's seats, and stores
// them together in one call at the end.
void TVISRiskCheck::SaveDriverDetails()
{
    TResolveArray resolve;
    PrimaryDriver()->AddToResolveArray(resolve);
    TDataSet* questions = BookingInsuranceQuestions()->GetDataset();
    VisPostPending(questions);
    QuorvelDataLayer()->AddToResolveArray(questions, resolve);
    for (TVISRiskCheckClient* driver : std::as_const(m_additionalDrivers))
        driver->AddToResolveArray(resolve);
    // Declared outside the block below because the array holds bare pointers. The query has to
    // live until the array is resolved at the end of the method.
    std::unique_ptr<TMWClientQuery> seats;
    const int numberOfSeats = GetFieldAsInteger(QStringLiteral("number_of_seats"));
    // With 0 seats nothing was entered, and the vehicle's stored passenger number stays as it is.
    if (numberOfSeats != 0) {
        seats = VisOpenNamed("TVISRiskCheck.NoOfSeats", {m_registrationNo});
        if (!seats->IsEmpty()
            && TQuorvelDataLayer::SetFieldValue(seats.get(), QStringLiteral("No_Passengers"), numberOfSeats, true))
            QuorvelDataLayer()->AddToResolveArray(seats.get(), resolve);
    }
    // Only what changed goes: a check repeated without corrections stores nothing.
    TResolveArray changed;
    // A dataset may have been added more than once, and the contains test keeps it from being
    // stored twice. One that is no memory table cannot report changes and always goes along.
    for (TDataSet* ds : std::as_const(resolve)) {
        auto* table = qobject_cast<TkbmCustomMemTable*>(ds);
        if ((!table || table->HasChanges()) && !changed.contains(ds))
            changed.append(ds);
    }
    if (!changed.isEmpty())
        QuorvelDataLayer()->ResolveDatasetArray(changed);
}

QString TVISRiskCheck::GetPreviousPolicyPkey()
{
    const std::unique_ptr<TMWClientQuery> previous = VisOpenNamed("TVISRiskCheck.GetPreviousPolicyPkey", {m_bookingNo});
    return previous->IsEmpty() ? QString() : FieldText(previous.get(), QStringLiteral("BOOKING_VIS_HISTORY_PKEY"));
}

// A freshly generated key matches no row, so the query supplies an empty dataset with the right
// columns to append to. The row starts with outcome 0 and no cost.
void TVISRiskCheck::InsertVISHistory(const QString& AKey, int AType, TDateTime AFrom, TDateTime ATo)
{
    const std::unique_ptr<TMWClientQuery> history = VisOpenNamed("TVISRiskCheck.LoadBookingVISHistory", {AKey});
    history->Append();
    history->FieldByName(QStringLiteral("BOOKING_VIS_HISTORY_PKEY"))->SetAsString(AKey);
    history->FieldByName(QStringLiteral("BOOKING_VIS_HISTORY_TYPE"))->SetAsInteger(AType);
    history->FieldByName(QStringLiteral("FROM_DT"))->SetAsDateTime(AFrom);
    history->FieldByName(QStringLiteral("TO_DT"))->SetAsDateTime(ATo);
    history->FieldByName(QStringLiteral("BOOKING_NO"))->SetAsString(m_bookingNo);
    history->FieldByName(QStringLiteral("OUTCOME"))->SetAsInteger(0);
    history->FieldByName(QStringLiteral("QUOTE_DT"))->SetAsDateTime(Now());
    history->Post();
    QuorvelDataLayer()->ResolveDatasets({history.get()});
}

// The key stays in m_policyPkey because it ties the stored row to the quote: it goes out in the
// XML, and UpdateVISHistory uses it to find the row again.
void TVISRiskCheck::CreateVISHistory()
{
    GeneratePkey(m_policyPkey);
    InsertVISHistory(m_policyPkey, VisQuoteRow, m_from, m_to);
}

void TVISRiskCheck::UpdateVISHistory(bool AKeepStoredCost)
{
    const std::unique_ptr<TMWClientQuery> history = VisOpenNamed("TVISRiskCheck.LoadBookingVISHistory", {m_policyPkey});
    if (history->IsEmpty())
        return;
    TVISValidateInsuranceResult* result = ValidationResult();
    history->Edit();
    // With AKeepStoredCost a cost of 0 leaves the stored one alone. If 120 is stored and the
    // result holds 0, the row keeps 120 with the flag and gets 0 without it.
    if (!AKeepStoredCost || result->InsuranceCost != Currency())
        history->FieldByName(QStringLiteral("INSURANCE_COST"))->SetAsCurrency(result->InsuranceCost);
    history->FieldByName(QStringLiteral("EXCESS_COST"))->SetAsCurrency(result->Excess);
    history->FieldByName(QStringLiteral("OUTCOME"))->SetAsInteger(result->Outcome);
    // Written each time because an extension reuses the row of the running cover, whose end then
    // moves.
    history->FieldByName(QStringLiteral("TO_DT"))->SetAsDateTime(m_to);
    // An empty number does not wipe a stored one. UpdateVISHistoryAfterReferral, by contrast,
    // writes the number even when it is empty.
    if (!result->PolicyNo.isEmpty())
        history->FieldByName(QStringLiteral("POLICY_NO"))->SetAsString(result->PolicyNo);
    history->Post();
    VisResolveIfChanged(history.get());
}

void TVISRiskCheck::PerformRiskCheck(qint16 AOverride)
{
    // A check without a booking row has no driver: say so rather than name the missing object.
    if (!m_primaryDriver)
        throw EDriverexception(QStringLiteral("There must be a driver for the booking"));
    // 5 declines the insurance: the row is created and the quote sent without validating or
    // storing driver details.
    if (AOverride == 5) {
        // A decline of running cover would go out as an extension under a key the scheme never saw.
        if (m_quoteType == 3)
            throw EVISRiskCheck(QStringLiteral("An extension of running cover cannot be declined"));
        CreateVISHistory();
        SendRiskQuote(5);
        return;
    }
    // Only 2 asks for a requote. The lookup has to come before CreateVISHistory, whose new row for
    // the same booking could otherwise be found as the previous policy. The other values that get
    // here clear the key, so that an earlier requote does not carry over into this check.
    m_earlierPolicyPkey = AOverride == 2 ? GetPreviousPolicyPkey() : QString();
    TValidationResult validation;
    Validate(validation);
    // Stops before a key or row is created, so a check that fails validation leaves no history
    // behind.
    if (!validation.Ok)
        throw EVISRiskCheck(validation.Message);
    // An extension continues the running cover and therefore takes over its key. The other quote
    // types get a new row with a new key.
    if (m_quoteType == 3) {
        const std::unique_ptr<TMWClientQuery> current =
            VisOpenNamed("TVISRiskCheck.LoadBookingVISPolicyToOffHire", {m_bookingNo});
        if (current->IsEmpty())
            throw EVISRiskCheck(QStringLiteral("TVISRiskCheck.LoadBookingVISPolicyToOffHire returned no records"));
        m_policyPkey = FieldText(current.get(), QStringLiteral("BOOKING_VIS_HISTORY_PKEY"));
    } else {
        CreateVISHistory();
    }
    // Comes after the key is settled, so an extension without running cover is refused before any
    // driver data is stored.
    SaveDriverDetails();
    // The 2 of a requote is not passed on as a quote type. It reaches the service through the
    // earlier policy key fetched above.
    SendRiskQuote(0);
}

// Builds the message from the loaded state and changes none of it apart from the cursors of the
// answer and conviction rows. It can therefore run again for the same quote, as CompleteReferral
// does.
QString TVISRiskCheck::BuildRiskQuoteXML(qint16 AOverride)
{
    using namespace VISRiskQuote;
    const std::unique_ptr<TXMLRiskQuote> quote = NewRiskQuote();
    // A first quote, or a requote for which no earlier policy was found, goes out without the
    // original policy key.
    if (!m_earlierPolicyPkey.isEmpty())
        quote->Requote().SetOriginalPolicyPkey(m_earlierPolicyPkey);
    const TXMLCompanyDetails company = quote->CompanyDetails();
    company.SetCompanyPkey(OnlineServiceSettings().GetCompanyDetailsPkey());
    company.SetSitePkey(m_siteKey);
    quote->SetPolicyPkey(m_policyPkey);
    const TXMLBookingDetails booking = quote->BookingDetails();
    booking.SetBookingNo(GetFieldAsString(QStringLiteral("Booking No")));
    booking.SetFromDT(m_from);
    booking.SetToDT(m_to);
    booking.SetCOI(m_contingencyCover);
    booking.SetVehicleType(m_vehicleType);
    // A non-zero override replaces the quote type: a decline sends 5, while 0 sends the type given
    // to Load.
    booking.SetQuoteType(AOverride != 0 ? AOverride : m_quoteType);
    booking.SetPaymentMethod(GetFieldAsInteger(QStringLiteral("payment_method")));
    booking.SetNumberOfSeats(GetFieldAsInteger(QStringLiteral("number_of_seats")));
    TDataSet* bookingAnswers = BookingInsuranceQuestions()->GetDataset();
    if (bookingAnswers->Active() && !bookingAnswers->IsEmpty()) {
        const TXMLBookingQuestions questions = booking.BookingQuestions();
        for (bookingAnswers->First(); !bookingAnswers->Eof(); bookingAnswers->Next()) {
            const TXMLQuestionType question = questions.Add();
            question.SetQuestionID(FieldText(bookingAnswers, QStringLiteral("QUESTION_PKEY")));
            question.SetQuestionResponse(bookingAnswers->FieldByName(QStringLiteral("ANSWER"))->AsInteger());
        }
    }
    const TXMLClients clients = quote->Clients();
    // The primary driver is the first client in the message, in the same order as ValidateDrivers
    // uses.
    QList<TVISRiskCheckClient*> drivers{PrimaryDriver()};
    drivers.append(m_additionalDrivers);
    for (TVISRiskCheckClient* driver : std::as_const(drivers)) {
        TDataSet* row = driver->ClientDataset();
        const TXMLClient client = clients.Add();
        client.SetClientPkey(FieldText(row, QStringLiteral("Client No")));
        client.SetSurname(FieldText(row, QStringLiteral("Name")));
        client.SetForename(FieldText(row, QStringLiteral("Name2")));
        client.SetOccupationID(FieldText(row, QStringLiteral("INSURANCE_OCCUPATION_PKEY")));
        client.SetDateOfBirth(FieldDate(row, QStringLiteral("DOB")));
        client.SetPostCode(FieldText(row, QStringLiteral("Contact Post Code")));
        client.SetDateOfTest(FieldDate(row, QStringLiteral("Date of Test")));
        client.SetLicenceType(row->FieldByName(QStringLiteral("LicenceType"))->AsInteger());
        client.SetLicenceNo(FieldText(row, QStringLiteral("Licence No")));
        client.SetLicencingAuthority(FieldText(row, QStringLiteral("Issued By")));
        client.SetValidityGroups(FieldText(row, QStringLiteral("Validity Groups")));
        TDriverInsuranceQuestionAnswers* answers = driver->QuestionsManager()->Answers();
        TDataSet* convictions = answers->Convictions();
        if (convictions->Active() && !convictions->IsEmpty()) {
            const TXMLConvictions list = client.Convictions();
            for (convictions->First(); !convictions->Eof(); convictions->Next()) {
                const TXMLConviction conviction = list.Add();
                conviction.SetID(FieldText(convictions, QStringLiteral("Conviction No")));
                conviction.SetCode(FieldText(convictions, QStringLiteral("Code")));
                conviction.SetConvictionDate(FieldDate(convictions, QStringLiteral("CONVICTION_DATE")));
                // Points and ban may be held as text, so both go through VisWholeNumber, and an
                // empty or unreadable entry is sent as 0.
                conviction.SetPoints(VisWholeNumber(convictions, "Points"));
                conviction.SetBan(VisWholeNumber(convictions, "BAN"));
            }
        }
        TDataSet* rows = answers->GetDataset();
        if (rows->Active() && !rows->IsEmpty()) {
            const TXMLQuestions list = client.Questions();
            for (rows->First(); !rows->Eof(); rows->Next()) {
                const TXMLQuestionType question = list.Add();
                question.SetQuestionID(FieldText(rows, QStringLiteral("QUESTION_PKEY")));
                question.SetQuestionResponse(rows->FieldByName(QStringLiteral("ANSWER"))->AsInteger());
            }
        }
    }
    return quote->XML();
}

void TVISRiskCheck::SendRiskQuote(qint16 AOverride)
{
    // An extension has a service call of its own and takes no override, which fits
    // PerformRiskCheck refusing to decline quote type 3. The reply is a list with a success flag
    // first and a text second; value() gives an invalid QVariant, not an error, for a missing
    // entry.
    const QVariantList reply = m_quoteType == 3
                                   ? VIS_ServiceHelper()->SendExtendInstructionXML(BuildRiskQuoteXML(0)).toList()
                                   : VIS_ServiceHelper()->SendRiskXML(BuildRiskQuoteXML(AOverride)).toList();
    TVISValidateInsuranceResult* result = ValidationResult();
    const QString text = reply.value(1).toString();
    if (!VisIsFalse(reply.value(0))) {
        result->Success = true;
        const std::unique_ptr<VISRiskQuoteResponse::TXMLRiskQuoteResponse> response = GetRiskQuoteResponse(text);
        QString message = response->ErrorTexts().join(VisCRLF);
        // The outcome is kept in eight bits, which is enough for the codes named at the top, the
        // highest being 246.
        result->Outcome = quint8(response->Outcome());
        if (result->Outcome == voReferralContact)
            message += VisCRLF + QStringLiteral("Please contact Pellinor for assistance.");
        else if (result->Outcome == voDeclined)
            message += VisCRLF + QStringLiteral("The insurance request has been declined.");
        else if (result->Outcome == 0)
            message = QStringLiteral("There is a communication issue.") + VisCRLF + message;
        result->Message = message;
        // For an extension, an accepted referral carries no message, even when the service sent
        // texts with it.
        if (m_quoteType == 3 && result->Outcome == voReferralAccept)
            result->Message.clear();
        // The unadjusted amounts go to the base fields. The adjusted ones are what the history row
        // stores and what IsRequoteUnchanged compares.
        result->InsuranceBaseCost = response->Insurance().Unadjusted();
        result->InsuranceCost = response->Insurance().Adjustment();
        result->ExcessBase = response->Excess().Unadjusted();
        result->Excess = response->Excess().Adjustment();
        result->PolicyPkey = m_policyPkey;
        result->BookingNo = response->BookingNo();
        result->Requote = response->Requote() == 1;
        result->RegistrationNo = m_registrationNo;
        if (result->Requote) {
            result->OriginalInsuranceCost = response->OriginalInsurance().InsuranceCost().Adjustment();
            result->OriginalExcess = response->OriginalInsurance().Excess().Adjustment();
        }
    } else {
        result->Success = false;
        result->PolicyPkey = m_policyPkey;
        // The text of a failure may be a response document, other XML or something that cannot be
        // converted. Error texts are taken only from a RiskQuoteResponse root; otherwise the raw
        // text becomes the message, so the cause is not lost.
        try {
            const std::unique_ptr<VISRiskQuoteResponse::TXMLRiskQuoteResponse> response = GetRiskQuoteResponse(text);
            result->Message = response->Element().tagName() == QLatin1String("RiskQuoteResponse")
                                  ? response->ErrorTexts().join(VisCRLF)
                                  : text;
        } catch (const EConvertError&) {
            result->Message = text;
        }
    }
    // The row of an extension is that of the running cover. When the extension is declined it is
    // left alone, or the refused figures and end date would replace those of the cover still in
    // force.
    if (m_quoteType != 3 || result->Outcome != voDeclined)
        UpdateVISHistory();
}

// Any row found counts as an application. The temporary query lives until the end of the
// statement, long enough for the test.
bool TVISRiskCheck::GreenCardApplied()
{
    return !VisOpenNamed("TVISRiskCheck.LoadGreenCardApplied", {m_bookingNo})->IsEmpty();
}

// Does nothing without an open booking row. This method only sets the field and does not resolve
// the booking itself.
void TVISRiskCheck::RemoveContingencyInsurance()
{
    if (m_bookingDataset && m_bookingDataset->Active() && !m_bookingDataset->IsEmpty())
        TQuorvelDataLayer::SetFieldValue(m_bookingDataset, QStringLiteral("RIVAL_INSURANCE"), 0, true);
}

// Works from the booking number passed in and uses none of the state set by Load, so it can be
// called without one. Returns the final cost reported by the service.
Currency TVISRiskCheck::TerminateInsurance(const QString& ABookingNo)
{
    const std::unique_ptr<TMWClientQuery> policy =
        VisOpenNamed("TVISRiskCheck.LoadBookingVISPolicyToOffHire", {ABookingNo});
    // Without a policy row the request still goes out, with an empty key. The history update
    // further down is then skipped, and the cost is returned all the same.
    const QString policyKey =
        policy->IsEmpty() ? QString() : FieldText(policy.get(), QStringLiteral("BOOKING_VIS_HISTORY_PKEY"));
    const std::unique_ptr<TXMLTerminateInsuranceRequest> request = NewTerminateInsuranceRequest();
    request->SetCompanyPkey(OnlineServiceSettings().GetCompanyDetailsPkey());
    request->SetBookingNo(ABookingNo);
    request->SetPolicyPkey(policyKey);
    const QVariantList reply = VIS_ServiceHelper()->SendTerminationInstructionXML(request->XML()).toList();
    // Stricter than SendRiskQuote: a missing flag counts as failure here, and the service's text
    // becomes the error.
    if (reply.value(0) != QVariant(true))
        throw Exception(reply.value(1).toString());
    const auto response = GetTerminateInsuranceResponse(TVISXMLDocumentNode::Parse(reply.value(1).toString()));
    // Both the root name and the success flag must be right. The test comes before the row is
    // edited, so a failed termination leaves the history as it was.
    if (response->Element().tagName() != QLatin1String("TerminateInsuranceResponse") || !response->Success())
        throw Exception(QStringLiteral("Cannot terminate the insurance."));
    const Currency cost = response->FinalInsuranceCost().Adjustment();
    const TDateTime end = response->ToDT();
    if (!policy->IsEmpty()) {
        policy->Edit();
        // The end and cost confirmed by the service replace those stored with the quote, and the
        // type changes to 4 to mark the cover as ended.
        policy->FieldByName(QStringLiteral("TO_DT"))->SetAsDateTime(end);
        policy->FieldByName(QStringLiteral("INSURANCE_COST"))->SetAsCurrency(cost);
        policy->FieldByName(QStringLiteral("BOOKING_VIS_HISTORY_TYPE"))->SetAsInteger(VisCoverEnded);
        policy->Post();
        VisResolveIfChanged(policy.get());
    }
    return cost;
}

// Counts the days to charge from the loaded period. The difference is taken as an absolute value,
// so the order of the two dates does not matter.
quint16 TVISRiskCheck::GetNumberOfDays() const
{
    // Whole seconds first, so that float noise cannot drop an hour at its boundary.
    const qint64 seconds = qRound64(qAbs(m_to.Value() - m_from.Value()) * 86400.0);
    const qint64 hours = seconds / 3600;
    qint64 days = hours / 24;
    // Up to one whole hour beyond full days is not charged, and since hours are rounded down this
    // reaches to 1:59:59. 25 hours give 1 day, 26 hours give 2, and a period of 1 hour gives 0.
    if (hours % 24 > 1)
        ++days;
    return quint16(days);
}

void TVISRiskCheck::CompleteReferral(const QString& APolicyNo, bool ABackDated, Currency ARatePerDay)
{
    // A rate of 12.50 over 3 days gives 37.50. Without a rate the cost is 0, which the history
    // updates below take as a reason to keep the stored cost.
    const Currency cost = ARatePerDay * qint64(GetNumberOfDays());
    TVISValidateInsuranceResult* result = ValidationResult();
    // Must come before the referral XML is built, because BuildManualReferralXML reads its values
    // from the result.
    result->SetManualReferral(APolicyNo, ARatePerDay, cost);
    // Quote type 1 is only recorded in the history, and nothing is sent to the service.
    if (m_quoteType == 1) {
        // A referral without a rate must not wipe the quote's cost.
        UpdateVISHistory(true);
        return;
    }
    // The quote is built again with its loaded type and sent together with the referral under the
    // same policy key.
    const QString quote = BuildRiskQuoteXML(0);
    const QString referral = result->BuildManualReferralXML();
    const QVariantList reply =
        (ABackDated ? VIS_ServiceHelper()->SendReferralBackDatedCheckoutResult(quote, referral, m_policyPkey)
                    : VIS_ServiceHelper()->SendReferralResult(quote, referral, m_policyPkey))
            .toList();
    // Throws before the history is updated, so a referral the service does not confirm leaves the
    // stored row unchanged.
    if (reply.value(0) != QVariant(true))
        throw EVISRiskCheck(reply.value(1).toString());
    UpdateVISHistoryAfterReferral();
}

// Differs from UpdateVISHistory in that a cost or excess of 0 keeps the stored amount, the policy
// number is written even when empty, and the row's type becomes 2.
void TVISRiskCheck::UpdateVISHistoryAfterReferral()
{
    const std::unique_ptr<TMWClientQuery> history = VisOpenNamed("TVISRiskCheck.LoadBookingVISHistory", {m_policyPkey});
    if (history->IsEmpty())
        return;
    const TVISValidateInsuranceResult* result = ValidationResult();
    history->Edit();
    if (result->InsuranceCost != Currency())
        history->FieldByName(QStringLiteral("INSURANCE_COST"))->SetAsCurrency(result->InsuranceCost);
    if (result->Excess != Currency())
        history->FieldByName(QStringLiteral("EXCESS_COST"))->SetAsCurrency(result->Excess);
    history->FieldByName(QStringLiteral("OUTCOME"))->SetAsInteger(result->Outcome);
    history->FieldByName(QStringLiteral("TO_DT"))->SetAsDateTime(m_to);
    history->FieldByName(QStringLiteral("POLICY_NO"))->SetAsString(result->PolicyNo);
    history->FieldByName(QStringLiteral("BOOKING_VIS_HISTORY_TYPE"))->SetAsInteger(VisReferralCompleted);
    history->Post();
    VisResolveIfChanged(history.get());
}

void LockBookingForGreenCard(TDataSet* ABookVehicle, TDataSet* ABooking)
{
    // Any non-zero value counts as locked. A row that is locked already ends the whole function,
    // so no comment is added in that case either.
    if (!ABookVehicle->Active() || ABookVehicle->IsEmpty()
        || ABookVehicle->FieldByName(QStringLiteral("Lock Allocated Reg No"))->AsInteger() != 0)
        return;
    TQuorvelDataLayer::SetFieldValue(ABookVehicle, QStringLiteral("Lock Allocated Reg No"), -1, true);
    const QString comments = FieldText(ABooking, QStringLiteral("Comments"));
    const QString applied = QStringLiteral("Applied for Green Card");
    // The note goes in front of the existing comments on a line of its own, and only if they do
    // not contain it yet, so repeated applications do not pile it up.
    if (!comments.contains(applied))
        TQuorvelDataLayer::SetFieldValue(ABooking, QStringLiteral("Comments"), applied + VisCRLF + comments, true);
}

void TVISRiskCheck::ApplyForGreenCard()
{
    // Relies on the shared result, so a risk check must have been answered before.
    if (!ValidationResult()->IsValidForGreenCard())
        throw EVISRiskCheck(QStringLiteral("The insurance must be valid before a green card can be applied for."));
    // Without a booking object from Load nothing is locked, but the form still opens. The lock is
    // set before the form is shown and is not undone here afterwards.
    if (m_booking)
        LockBookingForGreenCard(m_booking->qryBookVehicle(), m_booking->qryBooking());
    TfrmVISGreenCardApply form(this);
    form.Execute();
}

void TVISRiskCheck::RecordGreenCardApplication(TDateTime AFrom, TDateTime ATo)
{
    // A key of its own: the check's policy key stays the quote's.
    QString key;
    GeneratePkey(key);
    // Takes the caller's dates, which may differ from the booking's period. Updates made under the
    // quote's policy key do not reach this row.
    InsertVISHistory(key, VisGreenCardApplied, AFrom, ATo);
}
