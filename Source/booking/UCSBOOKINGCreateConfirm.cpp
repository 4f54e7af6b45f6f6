/*
 * Builds a new booking in its in-memory datasets and takes it through quoting, vehicle assignment,
 * saving and confirming. CreateNewBooking opens the datasets empty, fills the booking and vehicle
 * rows, prices them and posts them; the methods after it work on those same shared datasets, so
 * they depend on which row is current and whether it is being edited. Confirming and saving as
 * unconfirmed both run their checks, stamp the booking, save it and then set the status through
 * TBookingStatusUpdater. Group, site and make/model facts come from lookup tables held by the
 * global cache.
 */
#include "Source/booking/UCSBOOKING.h"
#include "Source/booking/uBookingRows.h"

#include "ClientCommon/uGlobalCC.h"
#include "ClientCommon/uWEX.h"
#include "Common/uBookingConfigGroup.h"
#include "Common/uGeneralSettingsConfigGroup.h"
#include "Common/uQVExceptions.h"
#include "Common/uQuorvelApplication.h"
#include "Common/uQuorvelConfigManager.h"
#include "Common/uQuorvelDataLayer.h"
#include "Common/uQuorvelNetworkConfigGroup.h"
#include "Common/uSetupTableSettingsGroup.h"
#include "Common/uVISSettingsConfigGroup.h"
#include "Source/booking/IBookingScreens.h"
#include "Source/booking/uBookingStatusUpdater.h"
#include "Source/booking/uBookingUIManager.h"
#include "Source/uimanagers/uQuorvelUIManager.h"
#include "Source/vehicles/UdmVehicle.h"
#include "memtable/FieldAccess.h"
#include "memtable/Field.h"
#include "memtable/kbmMemTable.h"
#include "middleware/mwClientQuery.h"
#include "ui/Dialogs.h"
#include "vcl/DateTimeFormat.h"
#include "vcl/ScopeExit.h"

#include <cmath>

namespace {

// TDateTime counts days, with the time of day as the fraction, so rounding down gives midnight:
// 45000.75 becomes 45000.
double DatePartOf(TDateTime AValue)
{
    return std::floor(AValue.Value());
}

// The remainder after DatePartOf, from 0 up to but not including 1: 45000.75 gives 0.75, which is
// 18:00. Adding a date part and a time part from two different values joins them into one moment.
double TimeOfDay(TDateTime AValue)
{
    return AValue.Value() - std::floor(AValue.Value());
}

// Opens an empty dataset with the layout of its table: the query fetches no rows, then the
// dataset reopens on its own fields with the calculated ones the booking's load adds.
void OpenEmpty(TMWClientQuery* ADataSet, const QString& AProbeSql, const std::function<void(TDataSet*)>& AAddCalculated)
{
    // A dataset that already has fields skips the probe and is simply reopened. The probe SQL
    // therefore matters only the first time, while the field list is still empty.
    ADataSet->Close();
    if (ADataSet->Fields().Count() == 0) {
        const QString sql = ADataSet->SQL();
        ADataSet->SetSQL(AProbeSql);
        // Runs when this block is left, also by an exception from Open, so the dataset does not
        // keep the probe SQL as its own query.
        const auto restore = ScopeExit([&] { ADataSet->SetSQL(sql); });
        ADataSet->SetAutoPopulateOnOpen(true);
        ADataSet->Open();
        ADataSet->Close();
        ADataSet->CreateFields();
        AAddCalculated(ADataSet);
    }
    // The switch stays off after this function returns. A caller that wants later opens to fetch
    // rows has to turn it on again, as CreateNewBooking does for the charge lines.
    ADataSet->SetAutoPopulateOnOpen(false);
    ADataSet->Open();
}

// Compares to the nearest whole second, in either direction, so rounding noise in the day
// fractions does not matter. Moments one second apart round to 1 and count as zero length; two
// seconds apart give 2 and do not.
bool IsZeroLength(TDateTime AFrom, TDateTime ATo)
{
    return std::llround(std::fabs(ATo.Value() - AFrom.Value()) * 86400.0) < 2;
}

} // namespace

void TCSBOOKING::CreateNewBooking(const QString& AGroup, const QString& ARegistrationNo, TDateTime APickupDate,
                                  TDateTime APickupTime, TDateTime AReturnDate, TDateTime AReturnTime,
                                  const QString& ACurrentRegistrationNo, const QString& ASite, bool ABrokered)
{
    const TDateTime from(DatePartOf(APickupDate) + TimeOfDay(APickupTime));
    const TDateTime to(DatePartOf(AReturnDate) + TimeOfDay(AReturnTime));
    // Checked before state is touched, so a rejected period leaves the booking that was open as it
    // was. Equal moments pass here; ConfirmBooking and SaveUnconfirmed ask the user about those.
    if (from.Value() > to.Value())
        throw EQVException(QStringLiteral("The Charge From Date (%1) cannot be after the Charge To Date (%2)")
                               .arg(DateToStr(from), DateToStr(to)));

    m_forceRecreateQuote = false;
    CloseQueries();
    qryCHRGLINE()->Close();

    TQuorvelConfigManager* config = QuorvelConfigManager();
    TGlobalCC* cache = GlobalCC();
    const QString signedInSite = QuorvelApplicationClass() ? QuorvelApplication()->GetCurrentSiteID() : QString();
    const bool cresSite = cache && cache->ThisSiteIsCRes();
    // Read once, so the clamping below and the two assignment stamps work from the same moment
    // even if midnight passes meanwhile.
    const TDateTime now = Clock();

    // Has to be set before the rows are built: the booking row, AddBookVehicle and the quote all
    // take the number from this member.
    m_bookingNo = GetNextID();
    m_pendingRANumber.clear();
    // The suffix is added to the dataset's own SQL, so that SQL must end where a WHERE clause can
    // still follow.
    OpenEmpty(qryBooking(), qryBooking()->SQL() + QStringLiteral(" WHERE 1 = 2"), &TBookingRows::AddBookingCalcFields);
    qryBooking()->Append();
    const auto put = [this](const char* AField, const QVariant& AValue) {
        qryBooking()->FieldByName(QString::fromLatin1(AField))->SetAsVariant(AValue);
    };
    put("Booking No", m_bookingNo);
    put("Client No", QString());
    put("Required Group", AGroup);
    put("GRACE_MINUTES", config->SetupTableSettingsGroup()->GetGraceMinutes());
    put("USE_GRACE_DAYS", 0);
    put("TARIFF_SYSTEM", int(config->GeneralSettingsConfigGroup()->GetGeneralTariffSystem()));
    if (config->GeneralSettingsConfigGroup()->GetGeneralBrokerSystem())
        put("BROKER_BOOKING_ID", TDisplayWEXUI::GetInstance()->EncodePkey(m_bookingNo));
    m_rows->ApplyFieldRules();
    TQuorvelDataLayer::SetReadOnlyFieldValue(qryBooking(), QStringLiteral("Status"), QStringLiteral("ENQUIRY"), false);
    // Yes/no fields in these rows hold -1 for true and 0 for false.
    put("CResBooking", cresSite ? -1 : 0);
    if (cresSite)
        put("CResAssignStatus", QStringLiteral("E"));
    // Comes after the central reservation case on purpose: a brokered booking made on such a site
    // ends up with B, not E.
    if (ABrokered)
        put("CResAssignStatus", QStringLiteral("B"));
    if (cresSite) {
        put("CResAssignOrriginalTime", QVariant::fromValue(now));
        put("CResAssignLastTime", QVariant::fromValue(now));
    }
    // A central reservation site invoices from the site passed in, which AddBookVehicle also
    // stores as pick-up and return site. Elsewhere the signed-in site invoices.
    put("InvoiceSite", cresSite ? ASite : signedInSite);

    // A pick-up or return already past starts now, unless a broker fixed the times.
    const double today = DatePartOf(now);
    const auto clampDate = [&](TDateTime ADate) {
        return !ABrokered && DatePartOf(ADate) < today ? today : DatePartOf(ADate);
    };
    // Takes the date as requested, not the clamped one, hence the test for today or earlier. With
    // now at 14:30 on the 10th, a pick-up at 09:00 on the 9th becomes the 10th at 14:30, while
    // 16:00 on the 10th stays as it is. Brokered times pass through unchanged.
    const auto clampTime = [&](TDateTime ADate, TDateTime ATime) {
        return !ABrokered && TimeOfDay(now) > TimeOfDay(ATime) && DatePartOf(ADate) <= today ? TimeOfDay(now)
                                                                                             : TimeOfDay(ATime);
    };
    const TDateTime pickupDate(clampDate(APickupDate)), pickupTime(clampTime(APickupDate, APickupTime));
    const TDateTime returnDate(clampDate(AReturnDate)), returnTime(clampTime(AReturnDate, AReturnTime));
    put("Required CO Date", QVariant::fromValue(pickupDate));
    put("Required CO Time", TimeToStr(pickupTime));

    // Needs the booking row to hold Required Group already, because the mileage estimate reads it
    // from there.
    AddBookVehicle(ARegistrationNo, ACurrentRegistrationNo, pickupDate, pickupTime, returnDate, returnTime, ASite);

    // The first quote prices the period the booking stores: both ends clamped. The new number
    // has no lines yet; they are opened empty with the table's fields for the quote to fill.
    OpenEmpty(qryCHRGLINE(), QStringLiteral("SELECT * FROM \"CHRGLINE\" WHERE 1 = 2"), [](TDataSet*) {});
    // OpenEmpty left this off; turned on again so that later opens of the charge lines fetch their
    // rows.
    qryCHRGLINE()->SetAutoPopulateOnOpen(true);
    // A failed quote is shown to the user but does not stop the creation: the booking goes on
    // without a price and the remaining fields are still filled in.
    try {
        CreateBookingQuote(m_bookingNo, BookingText(QStringLiteral("InvoiceSite")), AGroup, QString(), pickupDate,
                           pickupTime, returnDate, returnTime);
    } catch (const std::exception& e) {
        MessageDlg(QString::fromUtf8(e.what()), mtError, {mbOK});
    }

    // Makes the booking row editable again, whatever state the quote left it in. The period is
    // written from the same clamped values that were quoted, so price and stored dates agree.
    EditDataset(qryBooking());
    put("Required CO Date", QVariant::fromValue(pickupDate));
    put("Required CO Time", TimeToStr(pickupTime));
    put("Required CI Date", QVariant::fromValue(returnDate));
    put("Required CI Time", TimeToStr(returnTime));
    put("Required Deposit", double(GetGroupDeposit(AGroup)));
    put("Own Insurance", QStringLiteral("H"));
    put("Use_Client_INS", 0);
    SetDefaultInsuranceCover();
    put("Charge VAT", -1);
    put("OriginatingSite", signedInSite);

    qryBKPayments()->Close();
    // The column list gives the dataset its fields even though a new booking has no payments to
    // read them from.
    OpenEmpty(qryBKPayments(),
              QStringLiteral("select p.\"Receipt No\", p.\"Type\", p.\"Status\", p.\"Method of Payment\", p.\"Date\", "
                             "p.\"Payment\", p.ITEM_CATEGORY_ID, p.\"Paid On\" from \"Payment\" p where 1 = 2"),
              [](TDataSet*) {});
    OpenPayments(false);

    // Posts the two rows in their datasets. This method does not call SaveBooking itself.
    PostIfEditing(qryBooking());
    PostIfEditing(qryBookVehicle());
    if (!ARegistrationNo.trimmed().isEmpty())
        SetFuelPriceForVehicle(ARegistrationNo.trimmed());
    DisplayBooking(QString());
}

// Adds the first vehicle row for the booking in m_bookingNo. The row is left unposted, so that the
// caller can post it after the booking row.
void TCSBOOKING::AddBookVehicle(const QString& ARegistrationNo, const QString& ACurrentRegistrationNo,
                                TDateTime APickupDate, TDateTime APickupTime, TDateTime AReturnDate,
                                TDateTime AReturnTime, const QString& ASite)
{
    qryBookVehicle()->ParamByName(QStringLiteral("PBKNO")).Value = QString();
    OpenEmpty(qryBookVehicle(), qryBookVehicle()->SQL(), &TBookingRows::AddBookVehicleCalcFields);
    m_rows->ApplyFieldRules();
    qryBookVehicle()->Append();
    const auto put = [this](const char* AField, const QVariant& AValue) {
        qryBookVehicle()->FieldByName(QString::fromLatin1(AField))->SetAsVariant(AValue);
    };
    // Set by position, not by name, so the row's identifier must remain the first column of the
    // query.
    qryBookVehicle()->Fields()[0]->SetAsString(GetNextID());
    put("BookingNo", m_bookingNo);
    put("RegistrationNo", ARegistrationNo);
    put("CURRENT_REG_NO", ACurrentRegistrationNo);
    put("SeqNo", 1);
    for (const char* f : {"PR Spare Wheel", "PR Tools", "PR Others", "PR Radio"})
        put(f, -1);
    TQuorvelDataLayer::SetReadOnlyFieldValue(qryBookVehicle(), QStringLiteral("Status"), QStringLiteral("ENQUIRY"),
                                             false);
    // Dates and times go into separate fields, the time as text. Each is cut to its own part
    // first, so a stray time in a date argument or a date in a time argument is dropped.
    put("PUDate", QVariant::fromValue(TDateTime(DatePartOf(APickupDate))));
    put("PUTime", TimeToStr(TDateTime(TimeOfDay(APickupTime))));
    put("ReturnDate", QVariant::fromValue(TDateTime(DatePartOf(AReturnDate))));
    put("ReturnTime", TimeToStr(TDateTime(TimeOfDay(AReturnTime))));
    // Without the cache there is no estimate and the field is left unset. The parts are joined
    // again here because the estimate works on full moments.
    if (TGlobalCC* cache = GlobalCC())
        put("Expected Mileage",
            cache->GetEstimatedMileage(BookingText(QStringLiteral("Required Group")),
                                       TDateTime(DatePartOf(APickupDate) + TimeOfDay(APickupTime)),
                                       TDateTime(DatePartOf(AReturnDate) + TimeOfDay(AReturnTime))));
    put("PUSite", ASite);
    put("ReturnSite", ASite);
    put("Current Site", ASite);
}

// Throws when the group cannot be found, unlike GetGroupDeposit, because no age limit can be given
// without one. A stored 0 means no limit was entered and gives 18; a stored 25 is returned as it
// is. The lookup moves the cursor of the shared group table.
int TCSBOOKING::GetMinimumAge(const QString& AGroup, bool AForCertificateOfInsurance)
{
    TGlobalCC* cache = GlobalCC();
    TkbmMemTable* groups = cache ? cache->mtGroup : nullptr;
    if (!groups || !groups->Active() || !groups->Locate(QStringLiteral("Group"), AGroup.trimmed()))
        throw EQVException(QStringLiteral("Valid Group has not been Selected for Hire."));
    const int age =
        groups->FieldByName(AForCertificateOfInsurance ? QStringLiteral("COI_MIN_AGE") : QStringLiteral("Minimum Age"))
            ->AsInteger();
    return age == 0 ? 18 : age;
}

// An unknown group, an unavailable table or an empty deposit gives a default amount instead of an
// exception, so CreateNewBooking can go on without a deposit figure.
Currency TCSBOOKING::GetGroupDeposit(const QString& AGroup)
{
    TGlobalCC* cache = GlobalCC();
    TkbmMemTable* groups = cache ? cache->mtGroup : nullptr;
    if (!groups || !groups->Active() || !groups->Locate(QStringLiteral("Group"), AGroup.trimmed()))
        return Currency();
    TField* deposit = groups->FindField(QStringLiteral("Deposit"));
    return deposit && !deposit->IsNull() ? deposit->AsCurrency() : Currency();
}

// Compares with the vehicle details currently loaded and does not load them itself. Returns false
// while either side is missing. The texts must match exactly, including case and spaces.
bool TCSBOOKING::GetGroupDiffersFromVehicle()
{
    TMWClientQuery* vehicle = m_vehicle->qVehicleDets();
    if (!qryBooking()->Active() || !vehicle->Active() || vehicle->IsEmpty())
        return false;
    return vehicle->FieldByName(QStringLiteral("Group"))->AsString() != BookingText(QStringLiteral("Required Group"));
}

bool TCSBOOKING::GetIsRetailClient()
{
    return BookingInt(QStringLiteral("RetailClient")) != 0;
}

bool TCSBOOKING::GetIsMobileRA()
{
    return BookingText(QStringLiteral("ACRISS_CODE_REQUESTED")) == QLatin1String("MOBILE_RA");
}

// Tells whether the make and model of the current row's vehicle need an operator licence. False
// also covers the cases where that cannot be determined: no row, no registration, or a make and
// model absent from the cache. AWarn affects only the message, not the result.
bool TCSBOOKING::CheckOperatorLicence(bool AWarn)
{
    if (!qryBookVehicle()->Active() || qryBookVehicle()->IsEmpty())
        return false;
    const QString reg = GetRowRegistrationNo().trimmed();
    if (reg.isEmpty())
        return false;
    TMWClientQuery* vehicle = m_vehicle->qVehicleDets();
    // The loaded details may belong to another vehicle, so they are fetched again unless their
    // registration matches the row. The dataset can still be empty afterwards, which the next test
    // covers.
    if (!vehicle->Active() || vehicle->IsEmpty()
        || vehicle->FieldByName(QStringLiteral("Registration No"))->AsString().trimmed() != reg)
        m_vehicle->LoadVehicle(reg);
    TGlobalCC* cache = GlobalCC();
    TkbmMemTable* makes = cache ? cache->mtMakeModel : nullptr;
    if (!makes || !makes->Active() || vehicle->IsEmpty()
        || !makes->Locate(QStringLiteral("Make;Model"),
                          QVariantList{vehicle->FieldByName(QStringLiteral("Make"))->AsVariant(),
                                       vehicle->FieldByName(QStringLiteral("Model"))->AsVariant()}))
        return false;
    const bool required = makes->FieldByName(QStringLiteral("OL_Required"))->AsInteger() != 0;
    // Warns only when the loaded client has type C; for other clients the requirement is still
    // returned, but silently.
    if (required && AWarn && qryBKClient()->Active() && !qryBKClient()->IsEmpty()
        && qryBKClient()->FieldByName(QStringLiteral("Client Type"))->AsString().trimmed() == QLatin1String("C"))
        TUIManagerRegistry::Require<IBookingScreens>()->ShowOperatorLicenceWarning(this);
    return required;
}

// Checks that can stop the confirm come before the status change, which is the last step but one.
// Refusals are raised as exceptions, so the caller must be ready to catch them.
void TCSBOOKING::ConfirmBooking()
{
    CheckBookingOpen();
    CheckBookVehicleOpen();
    TGlobalCC* cache = GlobalCC();
    // A missing or closed site table counts as not live, so the booking is refused rather than
    // confirmed against an unchecked site.
    const auto siteIsLive = [cache](const QString& ASite) {
        TkbmMemTable* sites = cache ? cache->mtSiteNonArchived : nullptr;
        return sites && sites->Active() && sites->Locate(QStringLiteral("Site ID"), ASite.trimmed());
    };
    if (!siteIsLive(GetPUSite()))
        throw EQVArchivedSite(QStringLiteral("The Pickup Site has been archived - cannot confirm the booking"));
    if (!siteIsLive(qryBookVehicle()->FieldByName(QStringLiteral("ReturnSite"))->AsString()))
        throw EQVArchivedSite(QStringLiteral("The Return Site has been archived - cannot confirm then booking"));
    if (GetIsRecalcPending())
        throw EQVException(QStringLiteral("The Quote must be recalculated before the Booking can be proceed"));
    if (GetTrimmedClientNo().isEmpty())
        throw EQVException(QStringLiteral("This booking cannot proceed without valid client."));
    // The result is ignored on purpose of the flow here: a required licence produces a warning but
    // does not block the confirm.
    CheckOperatorLicence(true);
    if (qryBKClient()->Active() && !qryBKClient()->IsEmpty()
        && qryBKClient()->FieldByName(QStringLiteral("ORDER_REF_MANDATORY"))->AsInteger() == -1
        && BookingText(QStringLiteral("Order Ref")).isEmpty())
        throw EQVException(QStringLiteral("Order Ref is Mandatory"));
    // The question appears only for a zero-length period, and an answer other than Yes cancels.
    if (IsZeroLength(GetChargeFromDateTime(), GetChargeToDateTime())
        && MessageDlg(
               QStringLiteral(
                   "The booking appears to be of Zero Length, i.e. the Charge from and Charge to dates are the same.  "
                   "Are you sure you want to confirm this booking?"),
               mtConfirmation, mbYesNo)
               != mrYes)
        throw EQVException(QStringLiteral("Cancelling Confirm - Zero Length Booking"));
    CheckCreditLimit(false, false, TDateTime(0));
    TQuorvelConfigManager* config = QuorvelConfigManager();
    const QString reg = GetRegistrationNo().trimmed();
    if (config->BookingConfigGroup()->GetBookingVehicleServiceCheckAtConfirm() && !reg.isEmpty())
        TBookingUIManager::GetInstance()->CheckConflictingBookings(GetBookingNo(), reg, GetPickupDateTime(),
                                                                   GetReturnDateTime(), m_vehicle, false);
    CheckClientDefaultInsurance();
    // The risk system reads the booking as saved.
    if (NetworkDriverRiskEnabled && config->QuorvelNetworkConfigGroup()->GetQuorvelNetworkDriverRiskCheckOnConfirm()) {
        // If a later check stops the confirm, the booking has already been saved here, but its
        // status is still the old one.
        SaveBooking();
        DriverRiskCheck(true, 0);
    }
    CheckClientAndDriverTags(QStringLiteral("Aborting Confirm, GDPR checks failed"), 0);
    // Stamped before the save so that the stamp is stored with the booking.
    StampBookedByAndOn();
    SaveBooking();
    // The status call takes the key of the current vehicle row, so the first row is selected
    // beforehand. SaveUnconfirmed does the same.
    GotoFirstBookVehicle();
    TBookingStatusUpdater::SetStatusBooking(this, GetBookingNo(), FieldText(qryBookVehicle(), QStringLiteral("BKVeh")));
    // Runs after the status has been set, so its outcome comes too late to hold back the confirm
    // above.
    if (config->VISSettingsConfigGroup()->GetVISCheckOnConfirm())
        CheckVISInsurance(2);
}

// A lighter route than ConfirmBooking: it insists on a client, asks about zero length and checks
// credit, but leaves out the site, pending quote, licence and order reference checks.
void TCSBOOKING::SaveUnconfirmed()
{
    CheckBookingOpen();
    if (GetTrimmedClientNo().isEmpty())
        throw EQVException(QStringLiteral("This booking cannot proceed without valid client."));
    if (IsZeroLength(GetChargeFromDateTime(), GetChargeToDateTime())
        && MessageDlg(
               QStringLiteral(
                   "The booking appears to be of Zero Length, i.e. the Charge from and Charge to dates are the same.  "
                   "Are you sure you want to save this unconfirmed booking?"),
               mtConfirmation, mbYesNo)
               != mrYes)
        throw EQVException(QStringLiteral("Cancelling UnConfirm - Zero Length Booking"));
    CheckCreditLimit(false, false, TDateTime(0));
    EditDataset(qryBooking());
    const int hours = QuorvelConfigManager()->BookingConfigGroup()->GetBookingUnconfirmedBookingsLastForHours();
    // A negative setting leaves the expiry untouched, while 0 makes it the current moment.
    // Dividing by 24.0 keeps the fraction of a day: 36 hours adds 1.5 days, where whole-number
    // division would add 1.
    if (hours >= 0)
        qryBooking()
            ->FieldByName(QStringLiteral("UNCONFIRMED_UNTIL"))
            ->SetAsDateTime(TDateTime(Clock().Value() + hours / 24.0));
    StampBookedByAndOn();
    SaveBooking();
    GotoFirstBookVehicle();
    TBookingStatusUpdater::SetStatusUnconfirmed(this, GetBookingNo(),
                                                FieldText(qryBookVehicle(), QStringLiteral("BKVeh")));
}

// Copies flag, comments and address together, overwriting what the delivery side held, so that its
// flag still fits its comments.
void TCSBOOKING::CopyCollectionToDelivery()
{
    CheckBookVehicleOpen();
    // Remembers whether the caller was already editing. If so, the row is left unposted at the
    // end, so the caller can still cancel or add to its own changes.
    const bool wasEditing = qryBookVehicle()->State() == dsEdit || qryBookVehicle()->State() == dsInsert;
    EditDataset(qryBookVehicle());
    const auto copy = [this](const QString& AFrom, const QString& ATo) {
        qryBookVehicle()->FieldByName(ATo)->SetAsVariant(qryBookVehicle()->FieldByName(AFrom)->AsVariant());
    };
    copy(QStringLiteral("Collection"), QStringLiteral("Delivery"));
    copy(QStringLiteral("Collection Comments"), QStringLiteral("Delivery Comments"));
    for (const char* part : {"LINE_1", "LINE_2", "TOWN", "COUNTY", "POSTCODE"})
        copy(QStringLiteral("COLLECTION_ADDRESS_") + QLatin1String(part),
             QStringLiteral("DELIVERY_ADDRESS_") + QLatin1String(part));
    if (!wasEditing)
        qryBookVehicle()->Post();
}

// The mirror of CopyCollectionToDelivery, with the same rule for posting; a field added to one
// list belongs in the other too.
void TCSBOOKING::CopyDeliveryToCollection()
{
    CheckBookVehicleOpen();
    const bool wasEditing = qryBookVehicle()->State() == dsEdit || qryBookVehicle()->State() == dsInsert;
    EditDataset(qryBookVehicle());
    const auto copy = [this](const QString& AFrom, const QString& ATo) {
        qryBookVehicle()->FieldByName(ATo)->SetAsVariant(qryBookVehicle()->FieldByName(AFrom)->AsVariant());
    };
    copy(QStringLiteral("Delivery"), QStringLiteral("Collection"));
    copy(QStringLiteral("Delivery Comments"), QStringLiteral("Collection Comments"));
    for (const char* part : {"LINE_1", "LINE_2", "TOWN", "COUNTY", "POSTCODE"})
        copy(QStringLiteral("DELIVERY_ADDRESS_") + QLatin1String(part),
             QStringLiteral("COLLECTION_ADDRESS_") + QLatin1String(part));
    if (!wasEditing)
        qryBookVehicle()->Post();
}

bool TCSBOOKING::GetHasCheckInInspection()
{
    return !FieldText(qryBookVehicle(), QStringLiteral("CI_INSPECTION_ID")).trimmed().isEmpty();
}

// Runs the query afresh on each call, so notes added meanwhile are counted. The count is the first
// column of the first row, and no row counts as 0.
int TCSBOOKING::GetNoteCount()
{
    qNoteCount()->Close();
    qNoteCount()->ParamByName(QStringLiteral("bookno")).Value = GetBookingNo();
    qNoteCount()->Open();
    const int count = qNoteCount()->IsEmpty() ? 0 : qNoteCount()->Fields()[0]->AsInteger();
    qNoteCount()->Close();
    return count;
}

void TCSBOOKING::SelectVehicle(IBookingScreens::TVehicleSearchResult& AResult)
{
    GotoFirstBookVehicle();
    // True when the charge period starts in less than one day, or has already started: 23 hours
    // ahead is about 0.96, while exactly 24 hours is 1.0 and not imminent.
    const bool imminent = GetChargeFromDateTime().Value() - Clock().Value() < 1.0;
    TBookingUIManager::GetInstance()->SearchVehicleForBooking(this, imminent, AResult, GetPUSite());
}

bool TCSBOOKING::EmailQuote(bool AAccept, bool AWeb)
{
    CheckBookingOpen();
    if (GetTrimmedClientNo().isEmpty())
        throw EQVException(QStringLiteral("This booking cannot proceed without valid client."));
    // Saved first because the mail screen is given only the booking number, not the rows held
    // here.
    SaveBooking();
    return TUIManagerRegistry::Require<IBookingScreens>()->SendBookingEmail(GetBookingNo(), AAccept, AWeb);
}

void TCSBOOKING::SearchVehicle()
{
    CheckBookVehicleOpen();
    GotoFirstBookVehicle();
    IBookingScreens::TVehicleSearchResult result;
    TUIManagerRegistry::Require<IBookingScreens>()->SearchBrokeredVehicle(this, GetPickupDateTime(),
                                                                          GetReturnDateTime(), result);
    // An empty registration means nothing was chosen, and the vehicle already on the row is kept.
    if (!result.RegistrationNo.trimmed().isEmpty())
        AssignVehicle(result);
}

void TCSBOOKING::AssignVehicle(const IBookingScreens::TVehicleSearchResult& AResult)
{
    CheckBookVehicleOpen();
    const QString reg = AResult.RegistrationNo.trimmed();
    if (!IsValidVehicle(reg))
        throw EQVException(QStringLiteral("Registration No is not a valid vehicle"));
    // A booked booking has already passed the confirm, so the conflict check made there is
    // repeated for the new vehicle, under the same setting. Before that stage the check is left to
    // ConfirmBooking.
    if (GetStatusIsBooked() && !reg.isEmpty()
        && QuorvelConfigManager()->BookingConfigGroup()->GetBookingVehicleServiceCheckAtConfirm()) {
        // The row's key is noted before the dates are read and located again after, so that the
        // edit below lands on the same row even if reading them moved the cursor.
        const QString row = FieldText(qryBookVehicle(), QStringLiteral("BKVeh"));
        const TDateTime pickup = GetPickupDateTime(), back = GetReturnDateTime();
        qryBookVehicle()->Locate(QStringLiteral("BKVeh"), row);
        TBookingUIManager::GetInstance()->CheckConflictingBookings(GetBookingNo(), reg, pickup, back, m_vehicle, false);
    }
    EditDataset(qryBookVehicle());
    qryBookVehicle()->FieldByName(QStringLiteral("RegistrationNo"))->SetAsString(reg);
    qryBookVehicle()
        ->FieldByName(QStringLiteral("CURRENT_REG_NO"))
        ->SetAsString(AResult.CurrentRegistrationNo.trimmed());
    // Posted even if the row was already being edited on entry, unlike in the copy methods.
    qryBookVehicle()->Post();
    // Only a rate of 0 is filled in, so a fuel price already on the booking survives a change of
    // vehicle.
    if (qryBooking()->FieldByName(QStringLiteral("Fuel_Rate_Per_Litre"))->AsFloat() == 0)
        SetFuelPriceForVehicle(reg);
}

// Derives both flags from the comments: text gives -1, and empty or blank text gives 0. A delivery
// comment with no collection comment thus gives -1 and 0, whatever the flags held before.
void TCSBOOKING::SyncDeliveryCollectionFlags()
{
    CheckBookVehicleOpen();
    const int delivery = FieldText(qryBookVehicle(), QStringLiteral("Delivery Comments")).trimmed().isEmpty() ? 0 : -1;
    const int collection =
        FieldText(qryBookVehicle(), QStringLiteral("Collection Comments")).trimmed().isEmpty() ? 0 : -1;
    TField* deliveryFlag = qryBookVehicle()->FieldByName(QStringLiteral("Delivery"));
    TField* collectionFlag = qryBookVehicle()->FieldByName(QStringLiteral("Collection"));
    // Leaves before the row is put into edit state, so a call that changes nothing does not mark
    // the row as modified.
    if (deliveryFlag->AsInteger() == delivery && collectionFlag->AsInteger() == collection)
        return;
    const bool wasEditing = qryBookVehicle()->State() == dsEdit || qryBookVehicle()->State() == dsInsert;
    EditDataset(qryBookVehicle());
    deliveryFlag->SetAsInteger(delivery);
    collectionFlag->SetAsInteger(collection);
    if (!wasEditing)
        qryBookVehicle()->Post();
}
