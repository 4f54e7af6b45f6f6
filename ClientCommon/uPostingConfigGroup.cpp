/*
 * Draws the two posting counters on the server, picking each key by its position in m_counters, so
 * reordering that list would swap them.
 */
#include "ClientCommon/uPostingConfigGroup.h"

#include "Common/uQuorvelDBConfigRepository.h"

int TPostingConfigGroup::DrawNextTemplatePostingNo()
{
    return TQuorvelDBConfigRepositoryServiceHelper().DrawCounter(m_counters.Keys().at(0));
}

int TPostingConfigGroup::DrawNextInvoiceExportSequenceNo()
{
    return TQuorvelDBConfigRepositoryServiceHelper().DrawCounter(m_counters.Keys().at(1));
}
