#include "ClientCommon/uClientConfigServiceHelper.h"

#include "Common/uConfigServices.h"
#include "vcl/Variants.h"

QVariant TClientConfigServiceHelper::Ask(const char* AFunction)
{
    return Call(QString::fromLatin1(CLIENT_CONFIG_SERVICE_NAME), QString(), QString::fromLatin1(AFunction), {});
}

QString TClientConfigServiceHelper::GetEmailWebBookingsFromEmailAddress()
{
    return VarToStr(Ask(CLIENT_CONFIG_EMAIL_WEB_BOOKINGS_FROM));
}

int TClientConfigServiceHelper::GetPrintBatchSize()
{
    return VarAsInteger(Ask(CLIENT_CONFIG_PRINT_BATCH_SIZE));
}

bool TClientConfigServiceHelper::GetEmailBCCRentalCompany()
{
    return VarAsBoolean(Ask(CLIENT_CONFIG_EMAIL_BCC_RENTAL_COMPANY));
}

QString TClientConfigServiceHelper::GetEmailDefaultFromEmailAddress()
{
    return VarToStr(Ask(CLIENT_CONFIG_EMAIL_DEFAULT_FROM));
}
