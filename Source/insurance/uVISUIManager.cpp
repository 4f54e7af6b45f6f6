/*
 * Runs the insurance checks for booking, check-out and extension, and the end of cover at
 * check-in. For the first three a risk check is loaded from the booking and handed to a window,
 * whose result decides whether the call returns or raises. The quote type tells the stages apart,
 * and only check-out tries to settle the matter without a window. TVISBookingChecks reorders the
 * arguments and supplies the booking's own query.
 */
#include "uVISUIManager.h"

#include "UfrmVISRiskCheck.h"
#include "UfrmVISTerminateInsurance.h"
#include "uVISRiskCheck.h"

#include "Common/uQuorvelApplication.h"
#include "Source/booking/UCSBOOKING.h"
#include "middleware/mwClientQuery.h"
#include "ui/Dialogs.h"
#include "vcl/Exceptions.h"

namespace {

const QString CannotContinue = QStringLiteral("Cannot continue  - insurance cannot be completed.");

std::unique_ptr<TVISRiskCheck> LoadedCheck(TCSBOOKING* ABooking, TDataSet* ABookingDataset,
                                           const QString& ARegistrationNo, qint16 AQuoteType, TDateTime AFrom,
                                           TDateTime ATo)
{
    auto check = std::make_unique<TVISRiskCheck>();
    check->Load(ABooking, ARegistrationNo, QuorvelApplication()->GetCurrentSiteID(), ABookingDataset, AQuoteType, AFrom,
                ATo);
    return check;
}

} // namespace

void TVISUIManager::CheckBookingInsurance(TCSBOOKING* ABooking, TDataSet* ABookingDataset,
                                          const QString& ARegistrationNo, TDateTime AFrom, TDateTime ATo)
{
    // Callers of this check get no policy key; it is dropped on return.
    QString policyKey;
    ShowRiskCheck(ABooking, ABookingDataset, ARegistrationNo, 1, AFrom, ATo, policyKey);
}

void TVISUIManager::CheckCheckOutInsurance(TCSBOOKING* ABooking, TDataSet* ABookingDataset,
                                           const QString& ARegistrationNo, TDateTime AFrom, TDateTime ATo,
                                           QString& APolicyKey)
{
    const auto check = LoadedCheck(ABooking, ABookingDataset, ARegistrationNo, 2, AFrom, ATo);
    // Starts true so that an exception in the quiet check still leads to the window.
    bool needed = true;
    try {
        check->PerformRiskCheck(2);
        const TVISValidateInsuranceResult* result = check->ValidationResult();
        // Taken before the verdict, because an unchanged requote returns early and never reaches
        // the assignment at the end.
        APolicyKey = result->PolicyPkey;
        needed = !result->IsRequoteUnchanged();
    } catch (const std::exception&) {
        // The window shows what the quiet check could not settle.
    }
    if (!needed)
        return;
    TfrmVISRiskCheck dialog(check.get());
    // When this raises, APolicyKey may already hold the key from the quiet check, so it means
    // nothing to a caller that catches the exception.
    if (dialog.ShowDialog(true) != mrOk)
        throw Exception(CannotContinue);
    APolicyKey = check->PolicyPkey();
}

void TVISUIManager::ShowRiskCheck(TCSBOOKING* ABooking, TDataSet* ABookingDataset, const QString& ARegistrationNo,
                                  qint16 AQuoteType, TDateTime AFrom, TDateTime ATo, QString& APolicyKey)
{
    const auto check = LoadedCheck(ABooking, ABookingDataset, ARegistrationNo, AQuoteType, AFrom, ATo);
    // The window gets a raw pointer, so the check is declared first and outlives it.
    TfrmVISRiskCheck dialog(check.get());
    const int result = dialog.ShowDialog(false);
    // Copied before the result is tested, so the key reaches the caller even when the next step
    // raises.
    APolicyKey = check->PolicyPkey();
    // Leaving the window without OK is accepted for type 1, so a booking can go on, but not for
    // check-out (2) or extension (3).
    if (result != mrOk && (AQuoteType == 2 || AQuoteType == 3))
        throw Exception(CannotContinue);
}

void TVISUIManager::CheckExtensionInsurance(TCSBOOKING* ABooking, TDataSet* ABookingDataset,
                                            const QString& ARegistrationNo, TDateTime AFrom, TDateTime ATo)
{
    QString policyKey;
    ShowRiskCheck(ABooking, ABookingDataset, ARegistrationNo, 3, AFrom, ATo, policyKey);
}

void TVISUIManager::TerminateInsurance(const QString& ABookingNo)
{
    // Must stay declared ahead of the window, whose callback holds it by reference. No Load is
    // done, as only the booking number is passed on.
    TVISRiskCheck check;
    TfrmVISTerminateInsurance dialog(ABookingNo,
                                     [&check](const QString& ANo) { return check.TerminateInsurance(ANo); });
    if (dialog.ShowTermination() != mrOk)
        throw Exception(QStringLiteral("Insurance termination has been cancelled.  Check in has been cancelled."));
}

void TVISBookingChecks::CheckBookingInsurance(TCSBOOKING* ABooking, TDateTime AFrom, TDateTime ATo,
                                              const QString& ARegistrationNo)
{
    TVISUIManager::CheckBookingInsurance(ABooking, ABooking->qryBooking(), ARegistrationNo, AFrom, ATo);
}

void TVISBookingChecks::CheckCheckOutInsurance(TCSBOOKING* ABooking, TDateTime AFrom, TDateTime ATo,
                                               const QString& ARegistrationNo)
{
    // The IBookingVIS signature has no place for the policy key, so it ends here.
    QString policyKey;
    TVISUIManager::CheckCheckOutInsurance(ABooking, ABooking->qryBooking(), ARegistrationNo, AFrom, ATo, policyKey);
}

void TVISBookingChecks::CheckExtensionInsurance(TCSBOOKING* ABooking, TDateTime AFrom, TDateTime ATo,
                                                const QString& ARegistrationNo)
{
    TVISUIManager::CheckExtensionInsurance(ABooking, ABooking->qryBooking(), ARegistrationNo, AFrom, ATo);
}
