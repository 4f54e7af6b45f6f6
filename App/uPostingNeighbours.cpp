#include "uPostingNeighbours.h"

#include "AccountingInterface/UInvoiceDetails.h"
#include "AccountingInterface/qmPostingManager.h"
#include "AccountingInterface/uPostingConfiguration.h"
#include "AccountingInterface/uSageInvoicePostingController.h"
#include "ClientCommon/uPostingConfigGroup.h"
#include "ClientCommon/uQuorvelAppClientConfigManager.h"
#include "Common/uQuorvelDataLayer.h"
#include "Source/billing/IDaySheetPosting.h"
#include "Source/billing/IInvoiceVerification.h"
#include "Source/shell/uRegistrations.h"

#include <QScopeGuard>

namespace {

// The installation's configuration, read when none was applied yet.
TqmPostingManager* ConfiguredManager()
{
    TqmPostingManager* manager = PostingManager();
    if (!manager->Configuration())
        manager->SetConfiguration(manager->LoadConfiguration());
    return manager;
}

class TPostingVerification : public IInvoiceVerification
{
public:
    int VerifyInvoices(const QStringList& AInvoiceIDs, QProgressBar* AProgress) override
    {
        TqmPostingManager* manager = ConfiguredManager();
        manager->Verify = true;
        // The flag holds for this run only.
        const auto real = qScopeGuard([manager] { manager->Verify = false; });
        TInvoicePostingController* controller = manager->GetInvoicePostingController();
        std::unique_ptr<TInvoiceDetails> details = controller->NewInvoiceDetails();
        QStringList ids, compared;
        for (const QString& id : AInvoiceIDs)
            ids.append(TQuorvelDataLayer::SQLQuotedValue(id));
        controller->BeforePostSelectedInvoices(details.get());
        controller->PostSelectedInvoices(details.get(), compared, nullptr, ids,
                                         QuorvelAppClientConfigManager()->PostingConfigGroup()->GetIgnoreAuditDuplicates(),
                                         AProgress);
        controller->AfterPostSelectedInvoices(details.get(), int(compared.size()));
        return int(compared.size());
    }
};
TPostingVerification postingVerification;

class TDaySheetPosting : public IDaySheetPosting
{
public:
    bool PostDaySheet(TDaySheet* ADaySheet, QProgressBar* AProgress, TCounts& ACounts) override
    {
        return ConfiguredManager()->PostDaySheet(ADaySheet, AProgress, ACounts.InvoicesPosted, ACounts.InvoicesFailed,
                                                 ACounts.PaymentsPosted, ACounts.PaymentsFailed);
    }
};
TDaySheetPosting daySheetPosting;

} // namespace

void RegisterPostingNeighbours(TRegistrations& registrations)
{
    registrations.OnShutdown([] { TqmPostingManager::FreeInstance(); });
    // The accounting package is not connected yet: its verify run finds no invoice there.
    registrations.Add(TqmPostingManager::RegisterControllers<TSagePostingConfiguration>(
        {[](TPostingConfiguration* AConfiguration) {
             return std::make_unique<TSageInvoicePostingController>(nullptr, AConfiguration, nullptr);
         },
         nullptr}));
    registrations.Interface<IInvoiceVerification>([] { return &postingVerification; });
    registrations.Interface<IDaySheetPosting>([] { return &daySheetPosting; });
}
