/*
 * Holds one posting manager for the process, built on first use, and lends out the invoice
 * controller it owns. A controller must be set before it is fetched.
 */
#include "Source/billing/qmPostingManager.h"

#include "Source/billing/uInvoicePostingController.h"

namespace {
std::unique_ptr<TqmPostingManager> s_instance;
}

TqmPostingManager* TqmPostingManager::GetInstance()
{
    if (!s_instance)
        s_instance = std::make_unique<TqmPostingManager>();
    return s_instance.get();
}

void TqmPostingManager::FreeInstance()
{
    s_instance.reset();
}

TqmPostingManager* PostingManager()
{
    return TqmPostingManager::GetInstance();
}

TInvoicePostingController* TqmPostingManager::GetInvoicePostingController()
{
    if (!m_invoiceController)
        throw EqmPostingManager(QStringLiteral("Posting Configuration has not been initialized."));
    // Copied on each fetch, so a later change of DryRun reaches the controller only at the next
    // fetch.
    m_invoiceController->DryRun = DryRun;
    return m_invoiceController.get();
}

void TqmPostingManager::SetInvoicePostingController(std::unique_ptr<TInvoicePostingController> AController)
{
    m_invoiceController = std::move(AController);
}
