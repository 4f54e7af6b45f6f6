#include "ClientCommon/uPostingConfigGroup.h"

#include "Common/uQuorvelDBConfigRepository.h"

int TPostingConfigGroup::DrawNextTemplatePostingNo()
{
    return TQuorvelDBConfigRepositoryServiceHelper().DrawCounter(NextTemplatePostingNoSetting.Key());
}

int TPostingConfigGroup::DrawNextInvoiceExportSequenceNo()
{
    return TQuorvelDBConfigRepositoryServiceHelper().DrawCounter(NextInvoiceExportSequenceNoSetting.Key());
}
