#include "uClaimNeighbours.h"

#include "Source/claims/uPersonalInjuryClaimReportingUIManager.h"
#include "Source/claims/uPersonalInjuryClaimResender.h"
#include "Source/claims/uPersonalInjuryClaimServiceHelper.h"
#include "Source/shell/uClientStartupTasks.h"
#include "Source/shell/uRegistrations.h"

#include <memory>

namespace {

std::unique_ptr<TPersonalInjuryClaimResender> resender;

} // namespace

void RegisterClaimNeighbours(TRegistrations& registrations)
{
    registrations.OnShutdown([] { TPersonalInjuryClaimServiceHelper::FreeInstance(); });
    registrations.Interface<IPersonalInjuryClaimReporting>([] { return PersonalInjuryClaimReportingUIManager(); });
    registrations.Entry(QStringLiteral("acSubmittedAccidentReports"),
                        [](QWidget*) { PersonalInjuryClaimReportingUIManager()->ShowAllReportedClaims(); });
    // The front screen starts its tasks after the log-on: the unsent claims go then and at an
    // interval while the program runs.
    registrations.Add(TClientStartupTasks::AddTask(
        QStringLiteral("claim resender"),
        [](const QString&) {
            if (!resender)
                resender = std::make_unique<TPersonalInjuryClaimResender>();
            resender->Start();
        },
        [] {
            // A round may still be under way (its POST turns the event loop): the resender goes
            // once that has returned.
            if (resender) {
                resender->Stop();
                resender.release()->deleteLater();
            }
        }));
}
