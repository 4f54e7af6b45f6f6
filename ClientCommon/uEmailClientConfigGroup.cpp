/*
 * Answers three e-mail settings by passing each read on to a service helper; the values are not
 * kept here, only the helper is.
 */
#include "ClientCommon/uEmailClientConfigGroup.h"

#include "ClientCommon/uClientConfigServiceHelper.h"

TEmailClientConfigGroup::TEmailClientConfigGroup(TqmConfigManager* AManager) : TConfigGroup(AManager) {}

// Defined here because the unique_ptr needs the helper's full type to delete it.
TEmailClientConfigGroup::~TEmailClientConfigGroup() = default;

TClientConfigServiceHelper* TEmailClientConfigGroup::ServiceHelper()
{
    // Made on the first read, so a group that is never asked for these values creates no helper.
    if (!m_serviceHelper)
        m_serviceHelper = std::make_unique<TClientConfigServiceHelper>();
    return m_serviceHelper.get();
}

bool TEmailClientConfigGroup::GetEmailBCCRentalCompany()
{
    return ServiceHelper()->GetEmailBCCRentalCompany();
}

QString TEmailClientConfigGroup::GetEmailDefaultFromEmailAddress()
{
    return ServiceHelper()->GetEmailDefaultFromEmailAddress();
}

QString TEmailClientConfigGroup::GetEmailWebBookingsFromEmailAddress()
{
    return ServiceHelper()->GetEmailWebBookingsFromEmailAddress();
}
