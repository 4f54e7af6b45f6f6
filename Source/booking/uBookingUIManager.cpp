/*
 * Gives booking code one entry point to its windows, so that callers need not know the screens
 * behind them. Most methods fetch an interface from the registry and forward the call, first
 * checking that the owner is a booking module where one is needed. A user's refusal at a
 * confirmation step is turned into an exception, which stops the caller's sequence. Two methods
 * hold real logic: the conflict check gathers bookings and vehicle warnings before it asks the
 * user, and the Rival insurance check runs questions, validation, scoring and recording in a fixed
 * order.
 */
#include "Source/booking/uBookingUIManager.h"

#include "Common/uBookingConfigGroup.h"
#include "Common/uMemTableDefinition.h"
#include "Common/uQVExceptions.h"
#include "Common/uQuorvelApplication.h"
#include "Common/uQuorvelConfigManager.h"
#include "Common/uQuorvelDataLayer.h"
#include "Source/booking/IBookingBillingWindows.h"
#include "Source/booking/IBookingInsurance.h"
#include "Source/booking/IBookingValidationDialog.h"
#include "Source/booking/UCSBOOKING.h"
#include "Source/vehicles/UdmVehicle.h"
#include "memtable/kbmMemTable.h"
#include "middleware/mwClientQuery.h"
#include "vcl/NumberFormat.h"
#include "vcl/ScopeExit.h"

#include <memory>

namespace {

// Reads one yes/no setting through a pointer to its getter. Without a configuration manager every
// setting reads as false.
bool Setting(bool (TBookingConfigGroup::*AGetter)() const)
{
    TQuorvelConfigManager* config = QuorvelConfigManager();
    return config && (config->BookingConfigGroup()->*AGetter)();
}

} // namespace

TCSBOOKING* TBookingUIManager::CheckBookingModule(TComponent* AOwner)
{
    // qobject_cast gives null both for a null owner and for an object of another class, so both
    // end in the same exception.
    auto* booking = qobject_cast<TCSBOOKING*>(AOwner);
    if (!booking)
        throw EBookingUIManager(QStringLiteral("AOwner must be TCSBooking"));
    return booking;
}

void TBookingUIManager::DisplayBooking(const QString& ABookingNo)
{
    // The module has no owner and lives only for this call; it is destroyed when DisplayBooking
    // returns or throws.
    std::unique_ptr<TCSBOOKING> booking(new TCSBOOKING(nullptr));
    booking->DisplayBooking(ABookingNo);
}

void TBookingUIManager::ShowCResPendingBookings()
{
    TUIManagerRegistry::Require<IBookingScreens>()->ShowCResPendingBookings();
}
void TBookingUIManager::ShowUnallocatedBookings()
{
    TUIManagerRegistry::Require<IBookingScreens>()->ShowUnallocatedBookings();
}
void TBookingUIManager::ShowBookingsDueToBeBilled()
{
    TUIManagerRegistry::Require<IBookingBillingWindows>()->ShowBookingsDueToBeBilled();
}
void TBookingUIManager::ShowBookingsLastBilledUpTo()
{
    TUIManagerRegistry::Require<IBookingBillingWindows>()->ShowBookingsLastBilledUpTo();
}
void TBookingUIManager::ShowBookingsToBeConverted()
{
    TUIManagerRegistry::Require<IBookingBillingWindows>()->ShowBookingsToBeConverted();
}

bool TBookingUIManager::ShowBillingSchedule(TComponent* AOwner, TScheduleConfiguration* ABookingSchedule,
                                            TScheduleConfiguration* AClientSchedule, bool AEditable,
                                            TBillingConfiguration* AGlobalBilling,
                                            TBillingConfiguration* AClientBilling,
                                            TBillingConfiguration* ABookingBilling,
                                            TScheduleConfiguration* AGlobalSchedule)
{
    // The check runs before the registry lookup, so a wrong owner is reported before any window is
    // asked for.
    TCSBOOKING* booking = CheckBookingModule(AOwner);
    return TUIManagerRegistry::Require<IBookingScreens>()->ShowBillingSchedule(
        booking, ABookingSchedule, AClientSchedule, AEditable, AGlobalBilling, AClientBilling, ABookingBilling,
        AGlobalSchedule);
}

void TBookingUIManager::ShowSplitBillingConfiguration(TComponent* AOwner,
                                                      TSplitBillingBookingConfiguration* AConfiguration)
{
    TCSBOOKING* booking = CheckBookingModule(AOwner);
    TUIManagerRegistry::Require<IBookingBillingWindows>()->ShowSplitBillingConfiguration(booking, AConfiguration);
}

int TBookingUIManager::ConfirmSplitBillChargesSetup()
{
    return TUIManagerRegistry::Require<IBookingBillingWindows>()->ConfirmSplitBillChargesSetup();
}

void TBookingUIManager::ConfirmCheckInDates(TComponent* AOwner)
{
    TCSBOOKING* booking = CheckBookingModule(AOwner);
    // Declining throws instead of returning false, so a caller cannot carry on by overlooking a
    // result.
    if (!TUIManagerRegistry::Require<IBookingScreens>()->ConfirmCheckInDates(booking))
        throw EBookingUIManager(QStringLiteral("Aborted at the Check In Dates stage by the user."));
}

void TBookingUIManager::ConfirmCheckOutDates(TComponent* AOwner)
{
    TCSBOOKING* booking = CheckBookingModule(AOwner);
    if (!TUIManagerRegistry::Require<IBookingScreens>()->ConfirmCheckOutDates(booking))
        throw EBookingUIManager(QStringLiteral("Aborted at the Check Out PU Date stage by the user."));
}

void TBookingUIManager::ShowVehicleServiceDetails(TComponent* AOwner, const QString& AExitText,
                                                  const QString& AServiceText)
{
    TCSBOOKING* booking = CheckBookingModule(AOwner);
    TUIManagerRegistry::Require<IBookingScreens>()->ShowVehicleServiceDetails(booking, AExitText, AServiceText);
}

void TBookingUIManager::SearchVehicle(const QString& ABookingNo, const QString& ASiteId, const QString& AGroup,
                                      bool AAvailableOnly, IBookingScreens::TVehicleSearchResult& AResult,
                                      const QString& APreviousRegistration)
{
    // Searches without a booking module: the null stands in its place, and the group, booking
    // number and earlier registration come from the arguments.
    TUIManagerRegistry::Require<IBookingScreens>()->SearchVehicle(nullptr, ASiteId, AGroup, AResult, ABookingNo,
                                                                  APreviousRegistration, AAvailableOnly);
}

void TBookingUIManager::SearchVehicleForBooking(TComponent* AOwner, bool AAvailableOnly,
                                                IBookingScreens::TVehicleSearchResult& AResult, const QString& ASiteId)
{
    TCSBOOKING* booking = CheckBookingModule(AOwner);
    IBookingScreens* screens = TUIManagerRegistry::Require<IBookingScreens>();
    // Here the group, booking number and current registration are read from the module, and only
    // the site and the availability choice come from the caller.
    screens->SearchVehicle(booking, ASiteId, booking->GetRequiredGroup(), AResult, booking->GetBookingNo(),
                           booking->GetRegistrationNo(), AAvailableOnly);
}

void TBookingUIManager::CheckConflictingBookings(const QString& ABookingNo, const QString& ARegistrationNo,
                                                 TDateTime APickup, TDateTime AReturn, TdmVehicle* AVehicle,
                                                 bool AExtension)
{
    TQuorvelDataLayer* dl = QuorvelDataLayer();
    std::unique_ptr<TMWClientQuery> bookings(dl->CreateQuery(nullptr, QStringLiteral("TBooking.ConflictingBookings")));
    // The values are matched by position, so their order of pickup, return, booking number and
    // registration has to follow the parameters of the named statement.
    dl->OpenQuery(bookings.get(),
                  {QVariant::fromValue(APickup), QVariant::fromValue(AReturn), ABookingNo, ARegistrationNo}, true, 0);
    bool conflict = !bookings->IsEmpty();

    std::unique_ptr<TkbmMemTable> conditions;
    QString exitWarnings, serviceWarnings;
    if (Setting(&TBookingConfigGroup::GetBookingUseNewStyleBookingValidation)) {
        // The return date goes before the pickup date in this call, the reverse of the query
        // above. The unique_ptr takes over the returned table and keeps it alive while the dialog
        // uses it.
        conditions.reset(AVehicle->GetVehicleWarnings(ARegistrationNo.trimmed(), AReturn, APickup));
        conflict = conflict || (conditions && !conditions->IsEmpty());
    } else {
        // In this branch the table stays null and the warnings travel as two texts; in the other
        // branch the texts stay empty. The dialog has to cope with either form.
        AVehicle->GetVehicleExitWarnings(ARegistrationNo.trimmed(), exitWarnings, AReturn);
        AVehicle->GetVehicleWarningsText(ARegistrationNo.trimmed(), serviceWarnings, AReturn, APickup);
        conflict = conflict || !exitWarnings.isEmpty() || !serviceWarnings.isEmpty();
    }
    // The dialog is skipped only when nothing was found and the setting allows it. With the
    // setting off the user has to confirm even a result without conflicts.
    if (!conflict && Setting(&TBookingConfigGroup::GetBookingDontDisplayMOTIfAllOK))
        return;
    IBookingValidationDialog* dialog = TUIManagerRegistry::Require<IBookingValidationDialog>();
    if (!dialog->ShowBookingValidation(AExtension, bookings.get(), conditions.get(), exitWarnings, serviceWarnings,
                                       ABookingNo))
        throw EBookingUIManager(QStringLiteral("Cancelled by the user."));
}

bool TBookingUIManager::ValidateRivalInsurance(const QString& ABookingNo, const QString& ARegistrationNo,
                                               const QString& AClientNo, bool AValidate, bool AClientNotDriver,
                                               QString& AMessage, QString& ARivalReference)
{
    // An enquiry for a booking that already has a reference passes at once: no questions, no
    // history entry, and AMessage keeps its value.
    if (!AValidate && !ARivalReference.isEmpty())
        return true;
    IBookingInsurance* insurance = TUIManagerRegistry::Require<IBookingInsurance>();
    IBookingInsurance::TRivalValidation validation;
    IBookingInsurance::TRivalScoring scoring;
    // The recorder below captures these locals by reference. They must be declared before it,
    // because locals are destroyed in reverse order and it runs on the way out.
    bool refused = false, authorisation = false;
    QString reason;
    // The check is recorded however it ends.
    auto record = ScopeExit([&] {
        // Built when the method exits, so the reference is the one held at that moment. A
        // validation that ended with reference R5 is recorded as "Validate : R5", and an enquiry
        // as plain "Enquiry".
        QString action = AValidate ? QStringLiteral("Validate") : QStringLiteral("Enquiry");
        if (AValidate && !ARivalReference.isEmpty())
            action += QStringLiteral(" : ") + ARivalReference;
        QString comments;
        if (refused) {
            comments = QStringLiteral("Cover is refused.\r\n");
            if (!reason.isEmpty())
                comments += u' ' + reason;
        } else {
            if (authorisation)
                comments = QStringLiteral("Authorisation Required. \r\n");
            comments += QStringLiteral("Damage Excess : ") + CurrToStr(scoring.DamageExcess)
                        + QStringLiteral(", Theft Excess : ") + CurrToStr(scoring.TheftExcess);
        }
        RecordInsuranceHistory(ABookingNo, comments, action);
    });

    IBookingInsurance::TRivalAnswers answers;
    if (!insurance->ShowRivalInsuranceQuestions(answers))
        throw EQVException(QStringLiteral("Aborting Rival Insurance Checks."));
    validation = insurance->ValidateRivalInsurance(ABookingNo, AClientNo, ARegistrationNo, AClientNotDriver, answers);
    // A failed reply is no verdict: the booking step must not go on as if the cover passed.
    if (!validation.Ok)
        throw EQVException(QStringLiteral("The Rival Insurance validation could not be completed."));
    // Copied out so that the scoring below can still turn a pass into a refusal or require
    // authorisation.
    refused = validation.Refused;
    authorisation = validation.AuthorisationRequired;
    // Scoring is left out for cover already refused, since its excesses would not be recorded.
    if (!refused) {
        std::unique_ptr<TkbmMemTable> scores(MemTableManager()->CreateMemTable(33));
        scoring = insurance->ScoreBooking(ABookingNo, scores.get());
        if (!scoring.Ok)
            throw EQVException(QStringLiteral("The Rival Insurance scoring could not be completed."));
        // The excess window opens in both modes because it is the left operand of the test;
        // declining it ends the check only when AValidate is set.
        if (!insurance->ShowRivalExcesses(scores.get(), scoring.BasisDriverName, scoring.CannotCalculate,
                                          scoring.DamageExcess, scoring.TheftExcess)
            && AValidate)
            throw EQVException(QStringLiteral("Rival Insurance checks aborted!"));
        // Any scoring reason counts as a refusal, even when the validation itself passed.
        reason = scoring.Reason;
        if (!reason.isEmpty())
            refused = true;
        if (scoring.CannotCalculate)
            authorisation = true;
    }
    // Appended after scoring, because the assignment of scoring.Reason would otherwise wipe it
    // out. The message alone does not set refused.
    if (!validation.Message.isEmpty())
        reason += validation.Message;
    if (AValidate) {
        if (!validation.Message.isEmpty()) {
            QString entered;
            if (!insurance->ShowRivalValidation(validation.Message, authorisation, refused, entered))
                throw EQVException(QStringLiteral("Aborting Rival Insurance Checks."));
            // A reference typed by the user is kept; a blank entry gets the next generated ID, as
            // does a validation that has no message to show.
            ARivalReference = entered.isEmpty() ? QuorvelApplication()->GetNextID(QStringLiteral("R")) : entered;
        } else {
            ARivalReference = QuorvelApplication()->GetNextID(QStringLiteral("R"));
        }
    }
    // Refused cover never passes, even when the scheme gave no message.
    if (refused && validation.Message.isEmpty()) {
        AMessage = reason.isEmpty() ? QStringLiteral("Cover is refused.") : reason;
        return false;
    }
    AMessage = validation.Message;
    // A message makes the result false even when cover was not refused, so true means neither a
    // refusal nor a message. Cover refused by scoring alone has already returned above with the
    // scoring reason as its message.
    return validation.Message.isEmpty();
}

void TBookingUIManager::RecordInsuranceHistory(const QString& ABookingNo, const QString& AComments,
                                               const QString& AAction)
{
    // The entry is stamped with the time of recording, which for the Rival check is the moment the
    // method exits.
    TUIManagerRegistry::Require<IBookingInsurance>()->AddInsuranceHistory(ABookingNo, AAction, AComments, Clock());
}
