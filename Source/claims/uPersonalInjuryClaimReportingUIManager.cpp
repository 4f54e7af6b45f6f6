/*
 * Opens the accident report windows and supplies the signing-off step. Each window is a local
 * object that lives for one call; the report windows work on a claim made for that call, empty for
 * a new report and loaded by key for a stored one. The sign-off is a replaceable function shared
 * by the whole process.
 */
#include "uPersonalInjuryClaimReportingUIManager.h"

#include "UfrmPersonalInjuryClaimReportedList.h"
#include "UfrmPersonalInjuryClaimReporting.h"
#include "uPersonalInjuryClaim.h"

#include "ClientCommon/UdmSecurity.h"
#include "Common/uQVExceptions.h"

#include <QMutex>

TPersonalInjuryClaimReportingUIManager::TPersonalInjuryClaimReportingUIManager(TComponent* AOwner)
    : TQuorvelUIManagerOf(AOwner)
{}

void TPersonalInjuryClaimReportingUIManager::ShowReportedClaims(const QString& ABookingNo, const QString& AClientNo,
                                                                const QString& ARegistrationNo)
{
    TfrmPersonalInjuryClaimReportedList list;
    list.ShowForBooking(ABookingNo, AClientNo, ARegistrationNo);
}

void TPersonalInjuryClaimReportingUIManager::ShowAllReportedClaims()
{
    TfrmPersonalInjuryClaimReportedList list;
    list.ShowAll();
}

void TPersonalInjuryClaimReportingUIManager::ShowNewClaim(const QString& ABookingNo, const QString& AClientNo,
                                                          const QString& ARegistrationNo)
{
    // Declared before the form, which gets a plain pointer to it: locals are destroyed in reverse
    // order, so the claim outlives the form.
    std::unique_ptr<TPersonalInjuryClaim> claim = PersonalInjuryClaimManager()->NewClaim();
    TfrmPersonalInjuryClaimReporting form(claim.get(), ABookingNo, AClientNo, ARegistrationNo);
    form.Execute(true);
}

void TPersonalInjuryClaimReportingUIManager::ShowClaim(const QString& AClaimKey)
{
    std::unique_ptr<TPersonalInjuryClaim> claim = PersonalInjuryClaimManager()->NewClaim();
    // Loaded before the form is made, so a failed load raises its error without a window
    // appearing. The booking, client and registration stay empty because the row already holds its
    // data.
    claim->LoadSingle(AClaimKey);
    TfrmPersonalInjuryClaimReporting form(claim.get(), QString(), QString(), QString());
    form.Execute(false);
}

TPersonalInjuryClaimReportingUIManager::TSignOff& TPersonalInjuryClaimReportingUIManager::SignOff()
{
    // The lambda is stored once, but it looks up the security module at each signing. Callers get
    // a reference, so a function assigned to it stays in force for later signings until it is
    // replaced again.
    static TSignOff signOff = [] {
        TdmSecurity* security = GetSecurity();
        if (!security)
            throw EQVException(QStringLiteral("User not authorised"));
        return security->PromptForUser(QStringLiteral("Sign off the accident details report"))->GetId();
    };
    return signOff;
}

TPersonalInjuryClaimReportingUIManager* PersonalInjuryClaimReportingUIManager()
{
    static QMutex lock;
    QMutexLocker hold(&lock);
    return TPersonalInjuryClaimReportingUIManager::GetInstance();
}
