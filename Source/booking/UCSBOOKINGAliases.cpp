/*
 * Runs the booking's smaller tasks that depend on other services: contacts, the vehicle group
 * comparison, licence checks, risk and mobile status, and the choice of invoice client. The risk
 * and mobile checks answer through callbacks, either of which may be empty; the other methods
 * answer by return value, exception or a changed dataset.
 */
#include "Source/booking/UCSBOOKING.h"

#include "Common/uQVExceptions.h"
#include "Common/uQuorvelDataLayer.h"
#include "Source/booking/IBookingClients.h"
#include "Source/booking/IBookingMobileJobs.h"
#include "Source/risk/uRiskCheck.h"
#include "Source/uimanagers/uQuorvelUIManager.h"
#include "Source/vehicles/UdmVehicle.h"
#include "memtable/Field.h"
#include "middleware/mwClientQuery.h"

void TCSBOOKING::OpenBookingContacts()
{
    // An open query is left alone, so its rows belong to the booking number bound when it was
    // opened. Close it first to load the contacts of another booking.
    TMWClientQuery* contacts = qBookingContacts();
    if (contacts->Active())
        return;
    contacts->ParamByName(QStringLiteral("iBooking_no")).Value = GetBookingNo();
    contacts->Open();
}

bool TCSBOOKING::GetIsOutOfGroup()
{
    // False also covers "cannot tell": a closed dataset, no vehicle row or a blank registration.
    if (!qryBooking()->Active() || !qryBookVehicle()->Active() || qryBookVehicle()->IsEmpty())
        return false;
    const QString registration = GetRegistrationNo().trimmed();
    if (registration.isEmpty())
        return false;
    // The comparison takes no registration, so the vehicle lookup comes before it.
    Vehicle()->GetVehicleRecs(registration, false);
    return GetGroupDiffersFromVehicle();
}

void TCSBOOKING::MarkLicenceChecked(const QString& AClientNo, const QString& AUserId)
{
    const QString client = AClientNo.trimmed();
    if (client.isEmpty())
        throw EQVException(QStringLiteral("Please select a client first"));
    std::unique_ptr<TMWClientQuery> statement(
        QuorvelDataLayer()->CreateQuery(nullptr, QStringLiteral("TCSBOOKING.MarkLicenceChecked")));
    QuorvelDataLayer()->ExecQuery(statement.get(), {AUserId, QVariant::fromValue(Clock()), client}, true, 0);
    // Reload only when the checked client is the one on this booking. Both sides are trimmed, so "
    // C12 " matches "C12".
    if (GetTrimmedClientNo() == client)
        LoadBookingClient(client);
}

void TCSBOOKING::CheckRiskStatus(const std::function<void(bool AHasRisk)>& AOnResult,
                                 const std::function<void()>& AOnError)
{
    TRiskCheck* check = GetRiskCheck();
    const auto failed = [AOnError] {
        if (AOnError)
            AOnError();
    };
    try {
        check->CheckAsync([failed](const std::shared_ptr<THTTPServiceCallError>&) { failed(); },
                          [AOnResult](TRiskCheck* ACheck) {
                              if (AOnResult)
                                  AOnResult(ACheck->HasEntries());
                          });
    } catch (const std::exception&) {
        // A failure to start the check reaches the caller the same way as a service error, through
        // AOnError.
        failed();
    }
}

void TCSBOOKING::CheckMobileStatus(const std::function<void()>& AOnError, const std::function<void()>& AOnSuccess)
{
    // The three callbacks outlive this call, so they share the flag on the heap. It is set before
    // the caller's callback runs, which keeps OnFinish from answering a second time.
    auto answered = std::make_shared<bool>(false);
    TMobileStatusCallbacks callbacks;
    callbacks.OnReply = [answered, AOnSuccess] {
        *answered = true;
        if (AOnSuccess)
            AOnSuccess();
    };
    callbacks.OnError = [answered, AOnError] {
        *answered = true;
        if (AOnError)
            AOnError();
    };
    callbacks.OnFinish = [this, answered, AOnError, AOnSuccess] {
        if (*answered)
            return;
        // With neither reply nor error, m_mobileAvailable decides which callback runs.
        const std::function<void()>& answer = m_mobileAvailable ? AOnSuccess : AOnError;
        if (answer)
            answer();
    };
    StartMobileStatusCheck(callbacks);
}

bool TCSBOOKING::GetIsMobileEnabledForSite()
{
    IBookingMobileJobs* mobile = TUIManagerRegistry::Find<IBookingMobileJobs>();
    // No registered mobile manager counts as not enabled.
    return mobile && mobile->IsSiteMobileEnabled(QString());
}

bool TCSBOOKING::SelectInvoiceClient()
{
    const QString chosen = TUIManagerRegistry::Require<IBookingClients>()->SelectClient(QString()).trimmed();
    if (chosen.isEmpty())
        return false;
    TQuorvelDataLayer::SetFieldValue(qryBooking(), QStringLiteral("invoice_client_pkey"), chosen, true);
    // Its name and type are read again for the new invoice client.
    qInvoiceClientName()->Close();
    return true;
}

void TCSBOOKING::DisplaySpecialFields()
{
    CheckClientDefFields();
}
