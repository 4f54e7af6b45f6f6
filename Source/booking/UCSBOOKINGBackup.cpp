/*
 * Moves a booking back to an earlier status: CHECKING OUT and on-hire bookings become bookings
 * again, RETURNED goes to on hire, FINALISED to RETURNED, and CHECKED IN to FINALISED or RETURNED
 * depending on a setting. BackUpBooking asks for confirmation, picks the branch from the status
 * read at the start, and each branch makes its own checks before it calls the status updater.
 * Leaving CHECKED IN also deletes the final invoices. Many refusals are exceptions, but a declined
 * first question or remaining mobile jobs simply return, so a normal return does not prove that
 * the status changed.
 */
#include "Source/booking/UCSBOOKING.h"
#include "Source/booking/uBookingRows.h"

#include "ClientCommon/UdmSecurity.h"
#include "Common/uQVExceptions.h"
#include "Common/uQuorvelApplication.h"
#include "Common/uQuorvelDataLayer.h"
#include "Source/billing/uInvoice.h"
#include "Source/booking/IBookingMobileJobs.h"
#include "Source/booking/IBookingVISCover.h"
#include "Source/booking/uBooking.h"
#include "Source/booking/uBookingStatusUpdater.h"
#include "Source/booking/uCheckInSupport.h"
#include "Source/uimanagers/uQuorvelUIManager.h"
#include "Source/vehicles/UdmVehicle.h"
#include "middleware/mwClientQuery.h"
#include "ui/Dialogs.h"

#include <memory>
#include <vector>

using namespace CheckInSupport;

namespace {

const QString JobsRemain = QStringLiteral("This booking has uncompleted jobs and cannot be backed");
const QString BookingEntity = QStringLiteral("BOOKING");

bool DealWithFinalisedReturns()
{
    return ReadBoolSetting("BOOKING_DEAL_WITH_FINALISED_RETURNS_ENABLED", false);
}

// At least one whole day between the two moments.
bool DayPassed(TDateTime AFrom, TDateTime ATo)
{
    // The difference in days is rounded to whole minutes before the test, so floating-point error
    // cannot spoil an exact day. 1.0 gives 1440 and passes; 23 h 59 min gives 1439 and does not;
    // 23 h 59 min 40 s rounds to 1440 and passes.
    return std::llround((ATo.Value() - AFrom.Value()) * 1440.0) >= 24 * 60;
}

QString CurrentSite()
{
    // Without an application object the site is empty instead of an error.
    return QuorvelApplicationClass() ? QuorvelApplication()->GetCurrentSiteID() : QString();
}

} // namespace

bool TCSBOOKING::HasMobileJobs(const QString& AMessage)
{
    IBookingMobileJobs* jobs = TUIManagerRegistry::Find<IBookingMobileJobs>();
    // No registered mobile manager means no jobs, so backing up is not held up by it.
    return jobs && jobs->HasCurrentJobs(GetBookingNo(), BookingEntity, AMessage);
}

// Returning normally means the right is granted. Refusals are exceptions, so callers can go
// straight on to the steps that change data.
void TCSBOOKING::RequireBackUpRight(const QString& AItem, const QString& AReason)
{
    // An installed check replaces the security lookup completely. Its result is not looked at, so
    // it has to throw in order to refuse.
    if (CheckBackUpRight) {
        CheckBackUpRight(AItem, AReason);
        return;
    }
    TdmSecurity* security = GetSecurity();
    if (!security)
        throw EQVException(QStringLiteral("The rights are not loaded yet"));
    const QString site = CurrentSite();
    if (!security->CheckSecurityItem(AItem, site, AReason, QStringLiteral("Booking/Rental :"), GetBookingNo(), site,
                                     false, false, false, QStringLiteral("Booking"), AReason))
        throw EQVException(TdmSecurity::ResultMessage(TdmSecurity::rcNoPermission));
}

void TCSBOOKING::BackUpBooking(bool AConfirm)
{
    if (GetStatusIsPreHire())
        throw Exception(
            QStringLiteral("Cannot 'Back Up' a Booking. If you want to Cancel a booking press the 'Cancel' button."));
    const QString status = GetStatus();
    const bool duringHire = GetStatusIsDuringHire();
    // On hire, a second vehicle row is the sign of a change over. The steps below read only the
    // first row, so such a booking is refused here.
    if (duringHire && qryBookVehicle()->RecordCount() > 1)
        throw Exception(
            QStringLiteral("Only 'On Hire' Bookings that have not had a 'Vehicle Change Over' can be 'Backed Up'"));
    QString question;
    const QString toReturned =
        QStringLiteral("Are you sure you want to 'Back' this booking to the 'Returned' status ?");
    if (duringHire || status == QLatin1String("CHECKING OUT"))
        question = QStringLiteral("Are you sure you want to 'Back' this booking to the 'BOOKING' status ?");
    else if (status == QLatin1String("RETURNED"))
        question = QStringLiteral("Are you sure you want to 'Back' this booking to the 'ON HIRE' status ?");
    else if (status == QLatin1String("FINALISED"))
        question = toReturned;
    else if (status == QLatin1String("CHECKED IN"))
        question = DealWithFinalisedReturns()
                       ? QStringLiteral("Are you sure you want to 'Back' this booking to the 'Finalised' status ?")
                       : toReturned;
    // AConfirm = false skips only this question. The rights, job and insurance checks in the
    // branches still run, and BackUpDuringHire may still ask about ending the cover.
    if (AConfirm && MessageDlg(question, mtWarning, mbYesNo) != mrYes)
        return;

    m_vehicle->CloseVehicle();
    GotoFirstBookVehicle();
    // Registration and row key are copied out before any branch saves or updates the status, so
    // later cursor moves do not affect them.
    const QString registration = RowText(qryBookVehicle(), QStringLiteral("RegistrationNo")).trimmed();
    const QString bkVeh = RowText(qryBookVehicle(), QStringLiteral("BKVeh"));
    if (status == QLatin1String("CHECKING OUT")) {
        if (HasMobileJobs(QString())) {
            QString reason;
            // HasMobileJobs was true, so a manager is registered and Require finds it. Deleting
            // covers pending jobs only, which is why the jobs are tested again below, this time
            // with a message.
            if (!TUIManagerRegistry::Require<IBookingMobileJobs>()->DeletePendingJobs(GetBookingNo(), BookingEntity,
                                                                                      reason)) {
                MessageDlg(reason + QStringLiteral(" Cannot back this booking "), mtError, {mbOK});
                return;
            }
        }
        if (HasMobileJobs(JobsRemain))
            return;
        // The requested code is set to null and saved first, because the status update is a
        // separate call.
        TQuorvelDataLayer::SetFieldValue(qryBooking(), QStringLiteral("ACRISS_CODE_REQUESTED"), QVariant(), true);
        SaveBooking();
        TBookingStatusUpdater::SetStatusBookingVehicleAvailable(this, GetBookingNo(), bkVeh, registration);
    } else if (duringHire) {
        BackUpDuringHire(registration, bkVeh);
    } else if (status == QLatin1String("RETURNED")) {
        BackUpReturned(registration, bkVeh);
    } else if (status == QLatin1String("CHECKED IN")) {
        BackUpCheckedIn(bkVeh);
    } else if (status == QLatin1String("FINALISED")) {
        // Only the status is stored on this path; final invoices are deleted on the CHECKED IN
        // path alone.
        ReturnedAgain(bkVeh);
    } else {
        throw Exception(QStringLiteral("Unknown back up status"));
    }
}

void TCSBOOKING::BackUpDuringHire(const QString& ARegistrationNo, const QString& ABKVeh)
{
    // Pickup on Monday at 10:00 and backing up on Tuesday at 09:59 needs no extra right; from
    // 10:00 it does.
    if (DayPassed(GetPickupDateTime(), Clock()))
        RequireBackUpRight(QStringLiteral("frmBooking.24hrCO"), QStringLiteral("24 Hrs passed since Check Out"));
    // The right has been checked and the user asked before EndCover is called, so a refusal leaves
    // the cover in place. Declining throws, which keeps the status update from being reached.
    if (GetRivalInsurance() == 2) {
        if (MessageDlg(QStringLiteral("This will end the current insurance cover.\r\nA new insurance policy will be "
                                      "created when you check out "
                                      "the booking.\r\nDo you still wish to Back Up this booking?"),
                       mtConfirmation, mbYesNo)
            != mrYes)
            throw Exception(QStringLiteral("The back up has been cancelled."));
        TUIManagerRegistry::Require<IBookingVISCover>()->EndCover(GetBookingNo());
    }
    // This covers each non-zero insurance value, including the 2 handled above. The reference is
    // blanked and saved while the row still reads ON HIRE, before the status update.
    if (GetRivalInsurance() != 0
        && RowText(qryBookVehicle(), QStringLiteral("Status")).trimmed() == QLatin1String("ON HIRE")) {
        TQuorvelDataLayer::SetFieldValue(qryBookVehicle(), QStringLiteral("rival_ref"), QString(), true);
        SaveBooking();
    }
    TBookingStatusUpdater::SetStatusBookingVehicleAvailable(this, GetBookingNo(), ABKVeh, ARegistrationNo);
}

void TCSBOOKING::BackUpReturned(const QString& ARegistrationNo, const QString& ABKVeh)
{
    if (DayPassed(GetReturnDateTime(), Clock()))
        RequireBackUpRight(QStringLiteral("frmBooking.24hr_Rt"), QStringLiteral("24 Hrs passed since Return"));
    QString other;
    // Without a registration there is no vehicle to look for, so the test is skipped. Otherwise
    // "other" receives the booking that holds the vehicle, for the message.
    if (!ARegistrationNo.isEmpty()
        && TBookingManager::GetInstance()->IsVehicleInUseElsewhere(GetBookingNo(), ARegistrationNo, other))
        throw Exception(
            QStringLiteral("Cannot 'Back Up' this booking to 'On Hire' because the vehicle is being used on booking ")
            + other);
    if (GetRivalInsurance() == 2)
        throw Exception(QStringLiteral("This is a Tarnway Booking and cannot be backed to On Hire."));
    if (HasMobileJobs(JobsRemain))
        return;
    TBookingStatusUpdater::SetStatusOnHire(this, GetBookingNo(), ABKVeh, ARegistrationNo);
}

// Works in strict order: check all final invoices, get authorisation, delete in one transaction,
// write the audit, then put the booking's totals right. An exception in the first two stages
// leaves the invoices untouched.
void TCSBOOKING::DeleteFinalInvoices()
{
    TInvoice invoices;
    invoices.LoadAllInvoices(GetBookingNo(), false);
    // Every guard of every final invoice first: a refusal deletes nothing.
    QStringList keys;
    for (invoices.First(); !invoices.Eof(); invoices.Next()) {
        // Invoices that are not final are passed over and never deleted here.
        if (invoices.GetFieldAsInteger(QStringLiteral("FinalPBInv")) == 0)
            continue;
        // The printed and daysheet guards can be lifted by a setting; the posted and consolidated
        // guards cannot.
        if (invoices.GetPrinted() == QLatin1String("P")
            && !ReadBoolSetting("ALLOW_DELETE_FINAL_INVOICE_IF_PRINTED", false))
            throw EQVException(QStringLiteral("Back up aborted due to a Printed Final Invoice."));
        if (invoices.GetInvsPosted() != 0)
            throw EQVException(QStringLiteral("Back up aborted due to a Posted Final Invoice."));
        if (invoices.GetInvoiceType() == 13
            && !invoices.GetFieldAsString(QStringLiteral("RELATED_ITEM_ID")).trimmed().isEmpty())
            throw EBooking(QStringLiteral("Back up aborted due to Final Invoice having been Consolidated"));
        if (!invoices.GetFieldAsString(QStringLiteral("Cash Sheet Id")).trimmed().isEmpty()
            && !ReadBoolSetting("ALLOW_DELETE_FINAL_INVOICE_IF_DAYSHEETED", false))
            throw EQVException(QStringLiteral("Cannot back up because Invoice is on a Daysheet!"));
        keys << invoices.GetInvoiceID();
    }
    // With nothing to delete the user is not prompted, and FINALINVOICED keeps its value;
    // BackUpCheckedIn deals with that case.
    if (keys.isEmpty())
        return;
    // The user is asked once, before any deletion, so that a refused user has deleted nothing.
    const std::function<void(const QString&)> audit =
        AuthoriseInvoiceDeletion ? AuthoriseInvoiceDeletion() : DefaultInvoiceDeletionAudit();
    // Each invoice with its lines in an object of its own, all deleted in one transaction.
    std::vector<std::unique_ptr<TInvoice>> deleted;
    QStringList audits;
    TResolveArray resolve;
    TQuorvelDataLayer* layer = QuorvelDataLayer();
    for (const QString& key : keys) {
        auto invoice = std::make_unique<TInvoice>();
        // An invoice that no longer loads is skipped and gets no audit text.
        invoice->LoadInvoiceByInvoiceID(key, false);
        if (invoice->IsEmpty())
            continue;
        // The text is built before Delete, while the invoice number can still be read.
        audits << QStringLiteral("Invoice \"%1\" with ID \"%2\" deleted due to backed booking")
                      .arg(invoice->GetInvoiceNo(), key);
        invoice->LoadInvoiceLines();
        invoice->Delete();
        // Lines are queued ahead of their invoice, which keeps child rows before the parent.
        layer->AddToResolveArray(invoice->GetInvoiceLines()->GetDataset(), resolve);
        layer->AddToResolveArray(invoice->GetDataset(), resolve);
        // The vector keeps the invoice, and with it the queued datasets, alive until the
        // transaction has run.
        deleted.push_back(std::move(invoice));
    }
    layer->ResolveDatasetArray(resolve);
    // Auditing follows the deletion, so a failed transaction leaves no entries claiming that
    // invoices were deleted.
    for (const QString& text : audits)
        audit(text);
    GetInvoices(true);
    if (GetIsContractBilling()) {
        if (GetFixedGrossTotal() && !BookingText(QStringLiteral("FIXED_GROSS_TOTAL_VALUE")).trimmed().isEmpty()) {
            // The fixed amount is put back into the gross total before RecalcQuote, so the new
            // quote is worked out with it in place.
            TQuorvelDataLayer::SetFieldValue(
                qryBooking(), QStringLiteral("Gross Total"),
                qryBooking()->FieldByName(QStringLiteral("FIXED_GROSS_TOTAL_VALUE"))->AsFloat(), true);
            SetFixedGrossTotal(true);
        }
        RecalcQuote(false, false, false, TDateTime(0));
    }
    SetFinalInvoiced(0);
    PostIfEditing(qryBooking());
}

std::function<void(const QString&)> TCSBOOKING::DefaultInvoiceDeletionAudit()
{
    TdmSecurity* security = GetSecurity();
    // No security module and no user returned by the prompt end in the same refusal, before
    // anything is deleted.
    TIntf<IUser> user = security ? security->PromptForUser(QString()) : TIntf<IUser>();
    if (!user)
        throw Exception(QStringLiteral("User not authorised"));
    // The returned function holds on to the user who authorised the deletion, so each entry is
    // written under that user without a new prompt.
    return [this, security, user](const QString& AText) {
        security->WriteAudit(user, QStringLiteral("frmBooking.btnBack"), CurrentSite(), QStringLiteral("Booking/Back"),
                             GetBookingNo(), AText, TdmSecurity::rcAllowed, QString(), QString());
    };
}

// RETURNED again after the hire: the vehicle's own status, already moved on, is left alone.
void TCSBOOKING::ReturnedAgain(const QString& ABKVeh)
{
    TBookingStatusUpdater::ExecuteStatusUpdate(this, GetBookingNo(), ABKVeh, QString(), QStringLiteral("RETURNED"),
                                               QString());
}

void TCSBOOKING::BackUpCheckedIn(const QString& ABKVeh)
{
    // Deletion comes first: if a guard throws, the booking stays CHECKED IN.
    DeleteFinalInvoices();
    const int finalInvoiced = BookingInt(QStringLiteral("FINALINVOICED"));
    // DeleteFinalInvoices returns early when it finds no final invoice, so a flag of -1 or -2 can
    // still be set here and is cleared separately.
    if (finalInvoiced == -1 || finalInvoiced == -2) {
        SetFinalInvoiced(0);
        PostIfEditing(qryBooking());
    }
    SaveBooking();
    // The same setting chose the wording of the question in BackUpBooking; the two must agree, or
    // the user confirms a different status from the one stored.
    if (DealWithFinalisedReturns())
        TBookingStatusUpdater::SetStatusFinalised(this, GetBookingNo(), ABKVeh, QString(), false);
    else
        ReturnedAgain(ABKVeh);
}
