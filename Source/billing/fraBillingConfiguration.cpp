/*
 * Edits the "Contract As" choice of a billing configuration with two radio buttons. A load takes
 * the item's own configuration and a fallback; the fallback is shown when the own one has no
 * record. Saving goes to the own configuration alone, so a choice shown from the fallback becomes
 * a record of the item itself. Before saving, a non-null own configuration must be loaded and
 * RelatedItemID and RelatedItemType set.
 */
#include "Source/billing/fraBillingConfiguration.h"

#include "Common/uResolveBatch.h"

#include "Source/billing/uBillingConfiguration.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QRadioButton>
#include <QVBoxLayout>

TframeBillingConfiguration::TframeBillingConfiguration(QWidget* AParent) : QFrame(AParent)
{
    setObjectName(QStringLiteral("frameBillingConfiguration"));
    lgBillingConfiguration = new QGroupBox(QStringLiteral("Contract As"), this);
    lgBillingConfiguration->setObjectName(QStringLiteral("lgBillingConfiguration"));
    rbInterimBills = new QRadioButton(QStringLiteral("Corrective Invoice"), lgBillingConfiguration);
    rbInterimBills->setObjectName(QStringLiteral("rbInterimBills"));
    rbSumOfBills = new QRadioButton(QStringLiteral("Sum of Bills"), lgBillingConfiguration);
    rbSumOfBills->setObjectName(QStringLiteral("rbSumOfBills"));
    auto* row = new QHBoxLayout(lgBillingConfiguration);
    row->addWidget(rbInterimBills);
    row->addWidget(rbSumOfBills);
    row->addStretch(1);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(lgBillingConfiguration);
}

TBillingConfiguration* TframeBillingConfiguration::Displayed()
{
    // The fallback counts only if it has a record. When both are empty the own object is returned,
    // which may be null, so callers test for that.
    if (m_fallback && (!m_own || m_own->IsEmpty()) && !m_fallback->IsEmpty())
        return m_fallback;
    return m_own;
}

void TframeBillingConfiguration::LoadBillingConfiguration(TBillingConfiguration* AOwn, TBillingConfiguration* AFallback)
{
    m_own = AOwn;
    m_fallback = AFallback;
    TBillingConfiguration* shown = Displayed();
    // With no record to show, Sum of Bills is the default. A stored 1 selects it too, and a stored
    // 0 selects Corrective Invoice.
    const bool sumOfBills = !shown || shown->IsEmpty() || shown->GetContractAs() == 1;
    (sumOfBills ? rbSumOfBills : rbInterimBills)->setChecked(true);
}

bool TframeBillingConfiguration::SaveBillingConfiguration(TResolveBatch* ABatch)
{
    if (m_own->IsEmpty()) {
        // Only a new record gets a generated key; an existing one keeps its own and is merely put
        // into edit.
        m_own->Append();
        QString key;
        TQuorvelBusinessObject::GeneratePkey(key);
        m_own->SetPkey(key);
    } else {
        m_own->Edit();
    }
    m_own->SetFieldAsString(QStringLiteral("RELATED_ITEM_ID"), RelatedItemID);
    m_own->SetFieldAsString(QStringLiteral("RELATED_ITEM_TYPE"), RelatedItemType);
    if (rbInterimBills->isChecked())
        m_own->SetFieldValue(QStringLiteral("CONTRACT_AS"), 0);
    else if (rbSumOfBills->isChecked())
        m_own->SetFieldValue(QStringLiteral("CONTRACT_AS"), 1);
    // Post completes the edit in the dataset before the object is handed to the batch or saved
    // directly.
    m_own->Post();
    if (ABatch)
        ABatch->AddObject(m_own);
    else
        m_own->Save();
    return true;
}

void TframeBillingConfiguration::CancelEdit()
{
    if (m_own && m_own->IsActive())
        m_own->Cancel();
}

bool TframeBillingConfiguration::IsModified()
{
    TBillingConfiguration* record = Displayed();
    // No stored record counts as modified, even if the user has touched nothing, because the
    // default on display is not stored yet.
    if (!record || record->IsEmpty())
        return true;
    return record->GetContractAs() != 0 ? !rbSumOfBills->isChecked() : !rbInterimBills->isChecked();
}
