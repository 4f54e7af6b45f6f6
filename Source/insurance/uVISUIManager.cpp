#include "uVISUIManager.h"

#include "UfrmVISTerminateInsurance.h"
#include "uVISRiskCheck.h"

#include "Common/qmUtils.h"
#include "Common/uQuorvelApplication.h"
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

[[noreturn]] void Refuse(const QString& AReason)
{
    throw Exception(AReason.trimmed().isEmpty() ? CannotContinue
                                                : CannotContinue + QStringLiteral("\r\n") + AReason.trimmed());
}

} // namespace

void TVISUIManager::CheckBookingInsurance(TCSBOOKING* ABooking, TDataSet* ABookingDataset,
                                          const QString& ARegistrationNo, TDateTime AFrom, TDateTime ATo)
{
    QString text;
    try {
        const auto check = LoadedCheck(ABooking, ABookingDataset, ARegistrationNo, 1, AFrom, ATo);
        check->PerformRiskCheck(0);
        const TVISValidateInsuranceResult* result = check->ValidationResult();
        text = TVISInsuranceFunctions::OutcomeText(result->Outcome);
        if (!result->Message.trimmed().isEmpty())
            text += QStringLiteral("\r\n") + result->Message.trimmed();
    } catch (const std::exception& e) {
        text = ExceptionMessage(e);
    }
    MessageDlg(text, mtInformation, {mbOK});
}

void TVISUIManager::CheckCheckOutInsurance(TCSBOOKING* ABooking, TDataSet* ABookingDataset,
                                           const QString& ARegistrationNo, TDateTime AFrom, TDateTime ATo,
                                           QString& APolicyKey)
{
    const auto check = LoadedCheck(ABooking, ABookingDataset, ARegistrationNo, 2, AFrom, ATo);
    QString reason;
    try {
        check->PerformRiskCheck(2);
        const TVISValidateInsuranceResult* result = check->ValidationResult();
        APolicyKey = result->PolicyPkey;
        if (result->IsRequoteUnchanged() || (!result->Requote && result->CanProceed()))
            return;
        reason = TVISInsuranceFunctions::OutcomeText(result->Outcome) + QStringLiteral("\r\n") + result->Message;
    } catch (const std::exception& e) {
        reason = ExceptionMessage(e);
    }
    APolicyKey = check->PolicyPkey();
    Refuse(reason);
}

void TVISUIManager::CheckExtensionInsurance(TCSBOOKING* ABooking, TDataSet* ABookingDataset,
                                            const QString& ARegistrationNo, TDateTime AFrom, TDateTime ATo)
{
    const auto check = LoadedCheck(ABooking, ABookingDataset, ARegistrationNo, 3, AFrom, ATo);
    QString reason;
    try {
        check->PerformRiskCheck(0);
        if (check->ValidationResult()->CanProceed())
            return;
        reason = TVISInsuranceFunctions::OutcomeText(check->ValidationResult()->Outcome) + QStringLiteral("\r\n")
                 + check->ValidationResult()->Message;
    } catch (const std::exception& e) {
        reason = ExceptionMessage(e);
    }
    Refuse(reason);
}

void TVISUIManager::TerminateInsurance(const QString& ABookingNo)
{
    TVISRiskCheck check;
    TfrmVISTerminateInsurance dialog(ABookingNo,
                                     [&check](const QString& ANo) { return check.TerminateInsurance(ANo); });
    if (dialog.ShowTermination() != mrOk)
        throw Exception(QStringLiteral("Insurance termination has been cancelled.  Check in has been cancelled."));
}
