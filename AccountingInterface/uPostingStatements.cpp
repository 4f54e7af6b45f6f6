/*
 * Sends SQL text straight to the server through raw data layer queries and uses this to number
 * clients that have no account reference. The client list is opened first; each row then takes one
 * sequence value and runs one update through ExecPostingStatement.
 */
#include "AccountingInterface/uPostingStatements.h"

#include "Common/uClientDetailsSettingsConfigGroup.h"
#include "Common/uQuorvelConfigManager.h"
#include "Common/uQuorvelDataLayer.h"
#include "Common/uSequenceServiceHelper.h"
#include "memtable/Field.h"
#include "middleware/mwClientQuery.h"

#include <memory>

void ExecPostingStatement(const QString& ASQL, const QVariantList& AParams)
{
    TQuorvelDataLayer* dl = QuorvelDataLayer();
    std::unique_ptr<TMWClientQuery> q(dl->CreateRawQuery(false));
    dl->ConfigureClientQuery(q.get());
    q->SetParamCheck(true);
    q->SetSQL(ASQL);
    // Only a query that populates its parameters takes the values.
    dl->ExecQuery(q.get(), AParams, true, 0);
}

void GiveClientsAccountReferences(const QString& AClientsSelect)
{
    TQuorvelDataLayer* dl = QuorvelDataLayer();
    std::unique_ptr<TMWClientQuery> clients(dl->CreateRawQuery(false));
    dl->ConfigureClientQuery(clients.get());
    clients->SetSQL(AClientsSelect);
    dl->OpenQuery(clients.get(), {}, true, rlkTenMillion);
    // Read once before the loop, so every reference given in one call carries the same prefix.
    const QString prefix = QuorvelConfigManager()->ClientDetailsSettingsConfigGroup()->GetClientAccountRefPrefix();
    for (clients->First(); !clients->Eof(); clients->Next()) {
        // The value is drawn before the update runs, so a client skipped by the update's
        // conditions leaves a gap in the numbering.
        const QString ref = TSequenceServiceHelper::GetInstance()->GetNextSequence(
            QStringLiteral("RETAIL_CLIENT_ACCOUNT_REF_GEN"), prefix);
        // The conditions again: a client given a reference meanwhile keeps it.
        ExecPostingStatement(QStringLiteral("update \"Client\" set account_ref = :REF where \"Client No\" = :CLIENT_NO "
                                            "and account_ref is null and \"Account No\" is null"),
                             {ref, clients->FieldByName(QStringLiteral("Client No"))->AsString()});
    }
}
