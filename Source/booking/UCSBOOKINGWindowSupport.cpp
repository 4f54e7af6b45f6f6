/*
 * Does the booking's work for its windows: fills a one-row summary, changes rate, return date,
 * insurance and charges, and looks up addresses, warnings and history. ChangeTariffRate and
 * ExtendToDateTime post their edits before asking RecalcQuote for a new price, so the order of
 * those steps matters. Detail queries are opened on first use with the booking number and then
 * kept. State changed for the length of a call, such as ChargeEditorOpen, m_insuranceDefaulting
 * and the charge line suspension, is put back by ScopeExit, so an exception does not leave it
 * behind.
 */
#include "Source/booking/UCSBOOKING.h"
#include "Source/booking/uBookingRows.h"

#include "ClientCommon/uGlobalCC.h"
#include "Common/quorvel.common.logging.h"
#include "Common/uQVExceptions.h"
#include "Common/uQuorvelConfigManager.h"
#include "Common/uQuorvelDataLayer.h"
#include "Common/uRivalConfigGroup.h"
#include "Common/uVISSettingsConfigGroup.h"
#include "Common/uBookingConfigGroup.h"
#include "Source/booking/IBookingAuditHistory.h"
#include "Source/booking/IBookingDetailWindows.h"
#include "Source/booking/uBookingUIManager.h"
#include "Source/organisation/UdmPostcodes.h"
#include "Source/tariffs/uTariff.h"
#include "Source/tariffs/uTariffManager.h"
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

// Null and closed datasets count as having no rows, so callers can test before they read.
bool HasRows(TDataSet* ADataSet)
{
    return ADataSet && ADataSet->Active() && !ADataSet->IsEmpty();
}

} // namespace

// Fills the row in stages: vehicle and distance, drivers, insurance, then delivery and collection.
// A field whose condition is not met is not written. Building the row also moves the vehicle
// cursor and may open the driver, insurance and make-and-model queries.
void TCSBOOKING::BuildSummaryDataSet()
{
    TLogger* log = TQuorvelLogger::GetLogger();
    const QString timer = QStringLiteral("TCSBOOKING.BuildSummaryDataSet");
    log->StartTimer(timer);
    TkbmMemTable* summary = mtSummaryDetails();
    summary->Close();
    summary->Open();
    summary->Append();
    const auto set = [summary](const char* AField, const QVariant& AValue) {
        summary->FieldByName(QString::fromLatin1(AField))->SetAsVariant(AValue);
    };

    int reading = 0;
    bool trackerFitted = false;
    if (qryBookVehicle()->Active()) {
        GotoFirstBookVehicle();
        // The booked RegistrationNo decides whether a vehicle is chosen and which one is looked
        // up; the text shown comes from CURRENT_REG_NO.
        const QString reg = FieldText(qryBookVehicle(), QStringLiteral("RegistrationNo")).trimmed();
        set("RegNo", reg.isEmpty() ? QStringLiteral("Select Vehicle")
                                   : FieldText(qryBookVehicle(), QStringLiteral("CURRENT_REG_NO")));
        if (!reg.isEmpty()) {
            // The vehicle record already loaded is used only when it belongs to this registration.
            // Otherwise a smaller query supplies the make and tracker, and it is run again only if
            // it holds another vehicle.
            TMWClientQuery* vehicle = m_vehicle->qVehicleDets();
            if (HasRows(vehicle) && FieldText(vehicle, QStringLiteral("Registration No")).trimmed() == reg) {
                set("Make",
                    FieldText(vehicle, QStringLiteral("Make")) + u' ' + FieldText(vehicle, QStringLiteral("Model")));
                if (FieldInt(vehicle, QStringLiteral("TRACKER_FITTED")) != 0) {
                    trackerFitted = true;
                    reading = FieldInt(m_vehicle->qVehicleStats(), QStringLiteral("ESTIMATED_TRACKER_ODOMETER"));
                }
            } else {
                if (!qVehicleMakeModel()->Active()
                    || FieldText(qVehicleMakeModel(), QStringLiteral("reg_no")).trimmed() != reg) {
                    qVehicleMakeModel()->Close();
                    qVehicleMakeModel()->ParamByName(QStringLiteral("reg_no")).Value = reg;
                    qVehicleMakeModel()->Open();
                }
                set("Make", FieldText(qVehicleMakeModel(), QStringLiteral("make_model")));
                // A stored 0 is no tracker, as it is for the vehicle's own record.
                trackerFitted = FieldInt(qVehicleMakeModel(), QStringLiteral("tracker_fitted")) != 0;
                if (trackerFitted)
                    reading = FieldInt(qVehicleMakeModel(), QStringLiteral("estimated_tracker_odometer"));
            }
            if (trackerFitted) {
                set("TRACKER_FITTED", true);
                set("TRACKER_ODOMETER_READING", reading);
            }
        }
    }
    // A distance needs a live tracker reading and a hire in progress; otherwise both distance
    // fields are left unset.
    if (trackerFitted && GetStatusIsDuringHire()) {
        const TDateTime from = GetChargeFromDateTime(), to = GetChargeToDateTime();
        const int days = TTariffManager::GetInstance()->CalculateChargeableDays(
            BookingInt(QStringLiteral("GRACE_MINUTES")), QString(), from, to);
        if (days > 0) {
            GotoFirstBookVehicle();
            // Distance so far is the tracker's reading less the mileage at pick-up: 12,300 less
            // 12,000 gives 300.
            const int distance = reading - FieldInt(qryBookVehicle(), QStringLiteral("PR Current Mileage"));
            set("DISTANCE_TO_DATE", distance);
            const double elapsed = Clock().Value() - GetPickupDateTime().Value();
            // Before any time has passed since pick-up the distance so far is all there is to go on.
            int estimate = distance;
            if (elapsed > 0) {
                // Elapsed time is in days, so 300 covered in 2.5 days is 120 a day, and 7
                // chargeable days give an estimate of 840. On an overdue hire, 300 in 10 days
                // gives 30 a day and 210 for the 7 days; qMax then keeps the 300 already driven.
                const int perDay = int(std::lround(distance / elapsed));
                estimate = qMax(perDay * days, distance);
            }
            set("ESTIMATED_TOTAL_DISTANCE", estimate);
        }
    }
    log->StopTimer(timer, QStringLiteral("After BookVehicle"));

    // A list that is already open is counted as it stands, without being read again.
    if (!qryAddDrvList()->Active()) {
        qryAddDrvList()->ParamByName(QStringLiteral("PBKNO")).Value = m_bookingNo;
        qryAddDrvList()->Open();
    }
    set("VehicleCount", qryBookVehicle()->Active() ? qryBookVehicle()->RecordCount() : 1);
    set("AdditionalDriverCount", QString::number(qryAddDrvList()->RecordCount()));
    // The flag is stored as -1 for true. With no primary driver in the list the name is left
    // unset.
    if (qryAddDrvList()->Locate(QStringLiteral("PrimaryDriver"), -1))
        set("PrimaryDriver", FieldText(qryAddDrvList(), QStringLiteral("Name2")) + u' '
                                 + FieldText(qryAddDrvList(), QStringLiteral("Name")));
    log->StopTimer(timer, QStringLiteral("After Add Drivers"));

    // The same code reads differently depending on whose cover applies. Under the client's own
    // policy 1 shows as COI with Rival and 2 as blank; otherwise 1 shows as Rival Insurance and 2
    // as the VIS product's name.
    const int kind = BookingInt(QStringLiteral("RIVAL_INSURANCE"));
    if (BookingFlag(QStringLiteral("Use_Client_INS"))) {
        set("InsuranceType", kind == 1   ? QStringLiteral("COI with Rival")
                             : kind == 2 ? QString()
                                         : QStringLiteral("Clients Own Insurance"));
        if (!qryBKInsurance()->Active()) {
            qryBKInsurance()->ParamByName(QStringLiteral("BKNO")).Value = m_bookingNo;
            qryBKInsurance()->Open();
        }
        if (HasRows(qryBKInsurance())) {
            set("COIExcess", qryBKInsurance()->FieldByName(QStringLiteral("POLICY_EXCESS"))->AsCurrency().ToDouble());
            // When date and time do not combine into a moment, the expiry falls back to the start
            // of the ending date: floor turns 45000.75 into 45000, which is midnight.
            TDateTime ending;
            if (!TBookingRows::TryRowMoment(qryBKInsurance(), QStringLiteral("Ending Date"),
                                            QStringLiteral("Ending Time"), ending))
                ending = TDateTime(
                    std::floor(qryBKInsurance()->FieldByName(QStringLiteral("Ending Date"))->AsDateTime().Value()));
            summary->FieldByName(QStringLiteral("COIExpiry"))->SetAsDateTime(ending);
        }
    } else {
        set("COIExcess", qryBooking()->FieldByName(QStringLiteral("Insurance_XS"))->AsCurrency().ToDouble());
        QString type = QStringLiteral("Hire Company's Own Insurance");
        if (kind == 1)
            type = QStringLiteral("Rival Insurance");
        else if (kind == 2) {
            type = GetVISProductName() + QStringLiteral(" Insurance");
            // The history is loaded only if it is not open yet; one row or more in it counts as
            // quoted.
            TMWClientQuery* history = GetVISHistoryDataset();
            if (!history->Active())
                LoadVISHistory();
            summary->FieldByName(QStringLiteral("VISQuoted"))->SetAsBoolean(!history->IsEmpty());
        }
        set("InsuranceType", type);
    }
    log->StopTimer(timer, QStringLiteral("After Insurance"));

    // Both flags give "Delivery and Collection Required", one alone gives for example "Collection
    // Required", and neither gives an empty text.
    QStringList required;
    if (FieldInt(qryBookVehicle(), QStringLiteral("Delivery")) != 0)
        required.append(QStringLiteral("Delivery"));
    if (FieldInt(qryBookVehicle(), QStringLiteral("Collection")) != 0)
        required.append(QStringLiteral("Collection"));
    set("DelColRequired",
        required.isEmpty() ? QString() : required.join(QStringLiteral(" and ")) + QStringLiteral(" Required"));
    summary->Post();
    log->StopTimer(timer, QStringLiteral("Last Bit"));
}

// The two comments are noted before the window opens, since it works on this booking directly. Any
// answer but OK writes them back and posts the row; only these two fields are restored.
void TCSBOOKING::EditDeliveryCollectionDetails()
{
    CheckBookVehicleOpen();
    IBookingDetailWindows* windows = TUIManagerRegistry::Require<IBookingDetailWindows>();
    const QString delivery = qryBookVehicle()->FieldByName(QStringLiteral("Delivery Comments"))->AsString();
    const QString collection = qryBookVehicle()->FieldByName(QStringLiteral("Collection Comments"))->AsString();
    if (windows->ShowDeliveryCollectionDetails(this) == mrOk)
        return;
    EditDataset(qryBookVehicle());
    qryBookVehicle()->FieldByName(QStringLiteral("Delivery Comments"))->SetAsString(delivery);
    qryBookVehicle()->FieldByName(QStringLiteral("Collection Comments"))->SetAsString(collection);
    qryBookVehicle()->Post();
}

bool TCSBOOKING::GetIsCollection()
{
    return FieldFlagSet(qryBookVehicle(), QStringLiteral("Collection"));
}

// Counts every row in the list, so a primary driver held there is included.
int TCSBOOKING::GetAdditionalDriverCount()
{
    if (!qryAddDrvList()->Active()) {
        qryAddDrvList()->ParamByName(QStringLiteral("PBKNO")).Value = m_bookingNo;
        qryAddDrvList()->Open();
    }
    return qryAddDrvList()->RecordCount();
}

// Removes only the contact the cursor is on, and does nothing when the query is closed or empty.
void TCSBOOKING::DeleteBookingContact()
{
    if (HasRows(qBookingContacts()))
        qBookingContacts()->Delete();
}

// Picks the default from the VIS type and from whether the client brings their own cover. Type 1
// gives -1 for client cover or 1 for the company's, if Rival is enabled and its default is on;
// type 2 gives 2; anything else gives 0. The booking is left in edit, so the caller has to post
// it.
void TCSBOOKING::SetDefaultInsuranceCover()
{
    CheckBookingOpen();
    m_insuranceDefaulting = true;
    const auto done = ScopeExit([this] { m_insuranceDefaulting = false; });
    TQuorvelConfigManager* config = QuorvelConfigManager();
    const bool clientCover = BookingFlag(QStringLiteral("Use_Client_INS"));
    int kind = 0;
    switch (config->VISSettingsConfigGroup()->GetVISType()) {
    case 1:
        if (RivalEnabled) {
            if (clientCover)
                kind = config->RivalConfigGroup()->GetRivalDefaultOnCOI() ? -1 : 0;
            else
                kind = config->RivalConfigGroup()->GetRivalDefaultOnHOI() ? 1 : 0;
        }
        break;
    case 2: {
        TVISSettingsConfigGroup* vis = config->VISSettingsConfigGroup();
        // Client cover needs both the enabled setting and the default setting; the company's cover
        // needs only its default.
        if (clientCover ? vis->GetVISCOIEnabled() && vis->GetVISDefaultCOI() : vis->GetVISDefaultHOI())
            kind = 2;
        break;
    }
    default: break;
    }
    EditDataset(qryBooking());
    qryBooking()->FieldByName(QStringLiteral("RIVAL_INSURANCE"))->SetAsInteger(kind);
}

// A failure is shown in a message and not passed on, so returning normally does not mean the new
// rate was kept. The old rate and name are read before the first write because they are what the
// failure path puts back.
void TCSBOOKING::ChangeTariffRate(const QString& ARate, const QString& ARateName)
{
    CheckBookingOpen();
    const bool editorWasOpen = ChargeEditorOpen;
    ChargeEditorOpen = false;
    const auto restore = ScopeExit([this, editorWasOpen] { ChargeEditorOpen = editorWasOpen; });
    const QString oldRate = BookingText(QStringLiteral("Required Rate"));
    const QString oldName = BookingText(QStringLiteral("TARIFF_RATE_NAME"));
    const auto write = [this](const QString& ARateText, const QString& AName) {
        EditDataset(qryBooking());
        qryBooking()->FieldByName(QStringLiteral("Required Rate"))->SetAsString(ARateText);
        qryBooking()->FieldByName(QStringLiteral("TARIFF_RATE_NAME"))->SetAsString(AName);
        qryBooking()->Post();
    };
    try {
        // The new rate has to be posted before the quote is recreated, so that pricing works from
        // it.
        write(ARate, ARateName);
        ForceQuoteRecreate();
        RecalcQuote(true, true, false, TDateTime(0));
        // A pricing call that fails without raising still leaves the booking unpriced.
        if (GetIsRecalcPending())
            throw EQVException(QStringLiteral("The booking could not be priced"));
    } catch (const std::exception& e) {
        // If this write fails as well, its exception reaches the caller and the message is not
        // shown.
        write(oldRate, oldName);
        MessageDlg(QStringLiteral("The following error occurred while changing tariff rate: \"%1\" Tariff rate has "
                                  "been reverted back to \"%2\"")
                       .arg(QString::fromUtf8(e.what()), oldRate),
                   mtError, {mbOK});
    }
}

// Copies booking fields by matching name, passing over those the booking lacks or holds read-only,
// then replaces the charge lines. The existing lines are deleted even when qChrglineCopy is
// closed, so open the copy first if the lines are to come back.
void TCSBOOKING::RestoreChargesFromCopy()
{
    CheckBookingOpen();
    EditDataset(qryBooking());
    if (HasRows(qBookingCopy()))
        for (TField* source : qBookingCopy()->Fields())
            if (TField* target = qryBooking()->FindField(source->FieldName()); target && !target->ReadOnly())
                target->SetAsVariant(source->AsVariant());
    qryBooking()->Post();

    // Holds off charge line updates and screen refreshes while lines are deleted and added one by
    // one.
    ++ChargeLineUpdatesSuspended;
    qryCHRGLINE()->DisableControls();
    const auto back = ScopeExit([this] {
        qryCHRGLINE()->EnableControls();
        --ChargeLineUpdatesSuspended;
    });
    TField* billClient = qryCHRGLINE()->FindField(QStringLiteral("BILL_CLIENT"));
    TField* billThirdParty = qryCHRGLINE()->FindField(QStringLiteral("BILL_THIRD_PARTY"));
    // The two billing fields lose their change handlers during the copy, so that setting one does
    // not set off work that could alter the values being restored.
    const auto clientHandler = billClient ? billClient->OnChange : TFieldNotifyEvent();
    const auto thirdHandler = billThirdParty ? billThirdParty->OnChange : TFieldNotifyEvent();
    if (billClient)
        billClient->OnChange = nullptr;
    if (billThirdParty)
        billThirdParty->OnChange = nullptr;
    // Declared after the guard above and so run before it: the handlers are back in place by the
    // time updates resume.
    const auto reattach = ScopeExit([&] {
        if (billClient)
            billClient->OnChange = clientHandler;
        if (billThirdParty)
            billThirdParty->OnChange = thirdHandler;
    });
    // Going back to the first line each time means the loop does not depend on where Delete leaves
    // the cursor.
    while (!qryCHRGLINE()->IsEmpty()) {
        qryCHRGLINE()->First();
        qryCHRGLINE()->Delete();
    }
    if (qChrglineCopy()->Active())
        for (qChrglineCopy()->First(); !qChrglineCopy()->Eof(); qChrglineCopy()->Next()) {
            qryCHRGLINE()->Append();
            for (TField* source : qChrglineCopy()->Fields())
                if (TField* target = qryCHRGLINE()->FindField(source->FieldName()); target && !target->Calculated())
                    target->SetAsVariant(source->AsVariant());
            qryCHRGLINE()->Post();
        }
}

// Keeps the last tariff loaded and reloads it only when the booking's tariff number changes. The
// pointer belongs to m_tariff: callers must not delete it, nor hold it across a change of tariff.
// A blank number gives null.
TTariff* TCSBOOKING::GetTariff()
{
    const QString tariffNo = BookingText(QStringLiteral("Tariff No Used")).trimmed();
    if (tariffNo.isEmpty())
        return nullptr;
    if (!m_tariff || m_tariffNo != tariffNo) {
        std::unique_ptr<TTariff> tariff = TTariffManager::GetInstance()->NewTariff();
        // Loaded before the members are touched, so a load that throws leaves the earlier tariff
        // and its number in step.
        tariff->LoadTariffByTariffID(tariffNo, true);
        m_tariff = std::shared_ptr<TTariff>(tariff.release());
        m_tariffNo = tariffNo;
    }
    return m_tariff.get();
}

// Moves the return on the booking and on its first vehicle, records the extension, then requotes
// and saves. Failures come out as exceptions; the result is true whenever it returns.
bool TCSBOOKING::ExtendToDateTime(const QString& ANotes, TDateTime ANewChargeTo)
{
    CheckBookingOpen();
    // Read before the dates below are overwritten, because the extension row needs the old return
    // as well as the new one.
    const TDateTime oldChargeTo = GetChargeToDateTime();
    // The whole part is the date and the fraction the time: 45000.75 splits into day 45000 and
    // 0.75, written as 18:00:00 on the booking and 18:00 on the vehicle.
    const double day = std::floor(ANewChargeTo.Value());
    const TDateTime time(ANewChargeTo.Value() - day);
    EditDataset(qryBooking());
    qryBooking()->FieldByName(QStringLiteral("Required CI Date"))->SetAsDateTime(TDateTime(day));
    qryBooking()
        ->FieldByName(QStringLiteral("Required CI Time"))
        ->SetAsString(FormatDateTime(QStringLiteral("hh:nn:ss"), time));
    qryBooking()->Post();

    GotoFirstBookVehicle();
    EditDataset(qryBookVehicle());
    qryBookVehicle()->FieldByName(QStringLiteral("ReturnDate"))->SetAsDateTime(TDateTime(day));
    qryBookVehicle()
        ->FieldByName(QStringLiteral("ReturnTime"))
        ->SetAsString(FormatDateTime(QStringLiteral("hh:nn"), time));
    const TDateTime pickup =
        TBookingRows::Moment(qryBookVehicle(), QStringLiteral("PUDate"), QStringLiteral("PUTime"), 0.375);
    // Without the cache the expected mileage keeps its earlier value.
    if (TGlobalCC* cache = GlobalCC())
        qryBookVehicle()
            ->FieldByName(QStringLiteral("Expected Mileage"))
            ->SetAsInteger(cache->GetEstimatedMileage(GetRequiredGroup(), pickup, ANewChargeTo));
    qryBookVehicle()->Post();

    AddBookingExtensionRow(ANotes, oldChargeTo, ANewChargeTo);

    // The requote follows both posts so that it sees the new return, and the save comes last so
    // that it takes in the new price.
    RecalcQuote(true, false, false, TDateTime(0));
    SaveBooking();
    return true;
}

void TCSBOOKING::UpdateOutstandingBalanceFor(Currency ARequiredDeposit, Currency AGrossTotal)
{
    // The summary is dropped on return, so this method hands no figures back to its caller.
    TPaymentSummary summary;
    ComputePaymentSummary(summary, ARequiredDeposit, AGrossTotal);
}

bool TCSBOOKING::GetHasRentalNo()
{
    return !BookingText(QStringLiteral("Rental No")).trimmed().isEmpty();
}

bool TCSBOOKING::GetIsQvlweb2Booking()
{
    return BookingText(QStringLiteral("CHANNEL")) == QLatin1String("QVLWEB2");
}

// Null, and a dataset that is not in edit or insert, is left alone, so callers need not check
// first.
void TCSBOOKING::PostIfEditing(TDataSet* ADataSet)
{
    if (ADataSet && (ADataSet->State() == dsEdit || ADataSet->State() == dsInsert))
        ADataSet->Post();
}

QString TCSBOOKING::FullDetsRequiredText(TField* AField)
{
    // A missing field, a null value and 0 all read as No; any other number, -1 included, reads as
    // Yes.
    return AField && !AField->IsNull() && AField->AsInteger() != 0 ? QStringLiteral("Yes") : QStringLiteral("No");
}

// ---------------------------------------------------------------- postcode lookups

TDMPostcodes* TCSBOOKING::GetPostcodes()
{
    // Created at the first lookup and reused for later ones.
    if (!m_postcodes)
        m_postcodes = new TDMPostcodes(this);
    return m_postcodes;
}

void TCSBOOKING::LookupDeliveryPostcode()
{
    CheckBookVehicleOpen();
    LookupRowAddress(qryBookVehicle(), true, GetPostcodes());
}

void TCSBOOKING::LookupCollectionPostcode()
{
    CheckBookVehicleOpen();
    LookupRowAddress(qryBookVehicle(), false, GetPostcodes());
}

namespace {

// Puts the row into edit if it is not there already and leaves it so; posting is up to the caller.
void WriteRowAddress(TDataSet* ARow, const QString& APrefix, const TPostcodeAddress& AAddress)
{
    if (ARow->State() != dsEdit && ARow->State() != dsInsert)
        ARow->Edit();
    ARow->FieldByName(APrefix + QStringLiteral("LINE_1"))->SetAsString(AAddress.Line1);
    ARow->FieldByName(APrefix + QStringLiteral("LINE_2"))->SetAsString(AAddress.Line2);
    ARow->FieldByName(APrefix + QStringLiteral("TOWN"))->SetAsString(AAddress.Town);
    ARow->FieldByName(APrefix + QStringLiteral("COUNTY"))->SetAsString(AAddress.County);
    ARow->FieldByName(APrefix + QStringLiteral("POSTCODE"))->SetAsString(AAddress.Postcode);
}

} // namespace

// Searches by the postcode typed in the row, or by the first address line when the postcode is
// empty. The prefix picks which of the row's two addresses is read and written.
void TCSBOOKING::LookupRowAddress(TDataSet* ARow, bool ADelivery, TDMPostcodes* ALookup)
{
    const QString prefix = ADelivery ? QStringLiteral("DELIVERY_ADDRESS_") : QStringLiteral("COLLECTION_ADDRESS_");
    QString text = ARow->FieldByName(prefix + QStringLiteral("POSTCODE"))->AsString();
    if (text.isEmpty())
        text = ARow->FieldByName(prefix + QStringLiteral("LINE_1"))->AsString();
    TPostcodeAddress address;
    // Thrown before anything is written, so a failed lookup leaves the row's address as it was.
    if (const int result = ALookup->LookupPostcode(text, address); result != pcNoError)
        throw EPostcodeException(FormatPostcodeError(result, QString()));
    WriteRowAddress(ARow, prefix, address);
    // The copy to the collection address needs the setting on and both its first line and postcode
    // empty, so an address already entered there is not overwritten.
    if (ADelivery && QuorvelConfigManager()->BookingConfigGroup()->GetBookingCopyDeliveryAddressToCollectionAddress()
        && ARow->FieldByName(QStringLiteral("COLLECTION_ADDRESS_LINE_1"))->AsString().isEmpty()
        && ARow->FieldByName(QStringLiteral("COLLECTION_ADDRESS_POSTCODE"))->AsString().isEmpty())
        WriteRowAddress(ARow, QStringLiteral("COLLECTION_ADDRESS_"), address);
}

// ---------------------------------------------------------------- vehicle and history windows

void TCSBOOKING::ShowVehicleWarnings(const QString& ARegistrationNo, TDateTime APickup, TDateTime AReturn)
{
    const QString registration = ARegistrationNo.trimmed();
    QString exitWarnings, serviceWarnings;
    // Exit warnings are judged at pick-up alone, the others over the whole hire. Mind the order in
    // the second call: the return comes before the pick-up.
    m_vehicle->GetVehicleExitWarnings(registration, exitWarnings, APickup);
    m_vehicle->GetVehicleWarningsText(registration, serviceWarnings, AReturn, APickup);
    // With nothing to warn about, the window is skipped only if the setting asks for that;
    // otherwise it opens with both texts empty.
    if (exitWarnings.isEmpty() && serviceWarnings.isEmpty()
        && QuorvelConfigManager()->BookingConfigGroup()->GetBookingDontDisplayMOTIfAllOK())
        return;
    TBookingUIManager::GetInstance()->ShowVehicleServiceDetails(this, exitWarnings, serviceWarnings);
}

void TCSBOOKING::ShowVehicleDetails()
{
    // With no vehicle on the booking there is nothing to open, so the call does nothing.
    const QString registration = GetRegistrationNo().trimmed();
    if (!registration.isEmpty())
        m_vehicle->EditVehicle(registration, 0, 2);
}

void TCSBOOKING::ViewAuditHistory()
{
    ViewBookingHistory();
}

void TCSBOOKING::ViewBookingHistory()
{
    // Find lets this pass quietly when no history window is registered.
    if (IBookingAuditHistory* history = TUIManagerRegistry::Find<IBookingAuditHistory>())
        history->ShowAuditHistory(QStringLiteral("Booking"), GetBookingNo());
}
