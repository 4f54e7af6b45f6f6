/*
 * Fetches single configuration values from the server: a getter names its service function, Ask
 * calls it with an empty argument list, and the variant that comes back is converted to the
 * getter's type. Nothing is stored here, so repeated getters go through Call again.
 */
#include "ClientCommon/uClientConfigServiceHelper.h"

#include "contracts/ConfigServiceContract.h"
#include "vcl/Variants.h"

QVariant TClientConfigServiceHelper::Ask(const TServiceFunction& AFunction)
{
    return Call(AFunction, {});
}

QString TClientConfigServiceHelper::GetEmailWebBookingsFromEmailAddress()
{
    return VarToStr(Ask(ConfigServiceContract::ClientValues::EmailWebBookingsFrom));
}

int TClientConfigServiceHelper::GetPrintBatchSize()
{
    return VarAsInteger(Ask(ConfigServiceContract::ClientValues::PrintBatchSize));
}

bool TClientConfigServiceHelper::GetEmailBCCRentalCompany()
{
    return VarAsBoolean(Ask(ConfigServiceContract::ClientValues::EmailBccRentalCompany));
}

QString TClientConfigServiceHelper::GetEmailDefaultFromEmailAddress()
{
    return VarToStr(Ask(ConfigServiceContract::ClientValues::EmailDefaultFrom));
}
