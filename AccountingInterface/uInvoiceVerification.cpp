/*
 * Runs the configured controller's invoice posting with the manager's verify flag raised and
 * returns how many ids came through. The ids are quoted first, then the before step, the run and
 * the after step share one details object. The flag drops again however the function is left,
 * exceptions included.
 */
#include "AccountingInterface/uInvoiceVerification.h"

#include "AccountingInterface/UInvoiceDetails.h"
#include "AccountingInterface/qmPostingManager.h"
#include "AccountingInterface/uInvoicePostingController.h"
#include "ClientCommon/uPostingConfigGroup.h"
#include "ClientCommon/uQuorvelAppClientConfigManager.h"
#include "Common/uQuorvelDataLayer.h"

#include <QScopeGuard>

int TInvoiceVerification::VerifyInvoices(const QStringList& AInvoiceIDs, QProgressBar* AProgress)
{
    TqmPostingManager* manager = ConfiguredPostingManager();
    manager->Verify = true;
    // Left on, the flag would make a later posting a dry run.
    const auto real = qScopeGuard([manager] { manager->Verify = false; });
    TInvoicePostingController* controller = manager->GetInvoicePostingController();
    std::unique_ptr<TInvoiceDetails> details = controller->NewInvoiceDetails();
    QStringList ids, compared;
    // PostSelectedInvoices expects SQL string literals, so the plain ids are quoted here. The ids
    // it puts in compared are quoted too, which does not matter as they are only counted.
    for (const QString& id : AInvoiceIDs)
        ids.append(TQuorvelDataLayer::SQLQuotedValue(id));
    controller->BeforePostSelectedInvoices(details.get());
    controller->PostSelectedInvoices(details.get(), compared, nullptr, ids,
                                     QuorvelAppClientConfigManager()->PostingConfigGroup()->GetIgnoreAuditDuplicates(),
                                     AProgress);
    controller->AfterPostSelectedInvoices(details.get(), int(compared.size()));
    return int(compared.size());
}
