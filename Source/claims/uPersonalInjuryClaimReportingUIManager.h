#pragma once

#include "Source/booking-screens/IPersonalInjuryClaimReporting.h"
#include "Source/uimanagers/uQuorvelUIManager.h"

#include <functional>

VCL_DECLARE_EXCEPTION(EPersonalInjuryClaimReportingUIManager, EQuorvelUIManager)

// The windows of the accident details reports: the list of a booking's or of all reports, a
// new report and a sent one shown read-only.
class TPersonalInjuryClaimReportingUIManager
    : public TQuorvelUIManagerOf<TPersonalInjuryClaimReportingUIManager, EPersonalInjuryClaimReportingUIManager>,
      public IPersonalInjuryClaimReporting
{
    Q_OBJECT
public:
    explicit TPersonalInjuryClaimReportingUIManager(TComponent* AOwner = nullptr);

    void ShowReportedClaims(const QString& ABookingNo, const QString& AClientNo,
                            const QString& ARegistrationNo) override;
    void ShowAllReportedClaims();
    void ShowNewClaim(const QString& ABookingNo, const QString& AClientNo, const QString& ARegistrationNo);
    void ShowClaim(const QString& AClaimKey);

    // The signing off of a report: the user whose password was entered again, by id; throws
    // when nobody signs. The rights model's password step unless a test replaces it.
    using TSignOff = std::function<QString()>;
    static TSignOff& SignOff();
};

// Made on first use under the manager lock.
TPersonalInjuryClaimReportingUIManager* PersonalInjuryClaimReportingUIManager();
