#include "uVISUIManager.h"

#include "UfrmVISTerminateInsurance.h"
#include "uVISRiskCheck.h"

#include "vcl/Exceptions.h"

void TVISUIManager::TerminateInsurance(const QString& ABookingNo)
{
    TVISRiskCheck check;
    TfrmVISTerminateInsurance dialog(ABookingNo,
                                     [&check](const QString& ANo) { return check.TerminateInsurance(ANo); });
    if (dialog.ShowTermination() != mrOk)
        throw Exception(QStringLiteral("Insurance termination has been cancelled.  Check in has been cancelled."));
}
