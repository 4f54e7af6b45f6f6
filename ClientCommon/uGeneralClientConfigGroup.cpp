#include "ClientCommon/uGeneralClientConfigGroup.h"

#include "ClientCommon/uClientConfigServiceHelper.h"

int TGeneralClientConfigGroup::GetPrintBatchSize()
{
    if (!m_printBatchSizeFetched) {
        // A failed fetch raises before the flag is set, so the next call asks again.
        m_printBatchSize = TClientConfigServiceHelper().GetPrintBatchSize();
        m_printBatchSizeFetched = true;
    }
    return m_printBatchSize;
}
