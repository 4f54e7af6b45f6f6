/*
 * Tells the posting manager which controllers serve each posting configuration class, and offers
 * invoice verification, day sheet posting and day sheet export as interfaces. Each
 * RegisterControllers call takes a braced set of factories in the order invoice, payments,
 * account, and its result goes to registrations.Add. A factory receives the configuration in use
 * and returns a new controller that its caller owns.
 */
#include "uPostingNeighbours.h"

#include "AccountingInterface/CustomExport/uMNQAccountPostingController.h"
#include "AccountingInterface/CustomExport/uMNQExportInvoicePostingController.h"
#include "AccountingInterface/UdmAccountBalanceSageLine100.h"
#include "AccountingInterface/qmPostingManager.h"
#include "AccountingInterface/uCustomExportInvoicePostingController.h"
#include "AccountingInterface/uDaySheetPosting.h"
#include "AccountingInterface/uInvoiceVerification.h"
#include "AccountingInterface/uNominalCodesUIManager.h"
#include "AccountingInterface/uPostingConfiguration.h"
#include "AccountingInterface/uPostingUIManager.h"
#include "AccountingInterface/uSageInvoicePostingController.h"
#include "AccountingInterface/uSunAccountsDaySheetExport.h"
#include "AccountingInterface/uTemplateExportAccountPostingController.h"
#include "AccountingInterface/uTemplateExportPaymentsPostingController.h"
#include "Source/shell/uRegistrations.h"

namespace {
TInvoiceVerification invoiceVerification;
TDaySheetPosting daySheetPosting;
TSunAccountsDaySheetExport daySheetExport;
} // namespace

void RegisterPostingNeighbours(TRegistrations& registrations)
{
    registrations.OnShutdown([] { TqmPostingManager::FreeInstance(); });
    // The accounting package is not connected yet: its verify run finds no invoice there.
    registrations.Add(TqmPostingManager::RegisterControllers<TSagePostingConfiguration>(
        {[](TPostingConfiguration* AConfiguration) {
             // The braces stop after the null for payments, so the account slot keeps its default
             // and only an invoice controller is supplied.
             return std::make_unique<TSageInvoicePostingController>(nullptr, AConfiguration, nullptr);
         },
         nullptr}));
    registrations.Add(TqmPostingManager::RegisterControllers<TTemplatePostingConfiguration>(
        {[](TPostingConfiguration* AConfiguration) {
             return std::make_unique<TTemplateExportInvoicePostingController>(nullptr, AConfiguration);
         },
         [](TPostingConfiguration* AConfiguration) -> std::unique_ptr<TPaymentsPostingController> {
             // Without a payments template the day sheets are refused before any invoice is posted.
             auto* configuration = dynamic_cast<TTemplatePostingConfiguration*>(AConfiguration);
             // The cast is tested first, so the path is read only from a real template
             // configuration. The path is trimmed, so one of three spaces counts as empty and
             // gives no controller; whether the file exists is not checked here.
             if (!configuration || configuration->GetPaymentsTemplatePath().trimmed().isEmpty())
                 return nullptr;
             // The lambda spells out its return type because nullptr and this derived pointer are
             // different types, which deduction would reject.
             return std::make_unique<TTemplateExportPaymentsPostingController>(nullptr, AConfiguration);
         },
         [](TPostingConfiguration* AConfiguration) -> std::unique_ptr<TAccountPostingController> {
             return std::make_unique<TTemplateExportAccountPostingController>(nullptr, AConfiguration);
         }}));
    // The null keeps the payments place, so the account factory after it lands in the third slot.
    registrations.Add(TqmPostingManager::RegisterControllers<TMNQPostingConfiguration>(
        {[](TPostingConfiguration* AConfiguration) -> std::unique_ptr<TInvoicePostingController> {
             return std::make_unique<TMNQExportInvoicePostingController>(nullptr, AConfiguration);
         },
         nullptr,
         [](TPostingConfiguration* AConfiguration) -> std::unique_ptr<TAccountPostingController> {
             return std::make_unique<TMNQAccountPostingController>(nullptr, AConfiguration);
         }}));
    registrations.Interface<IInvoiceVerification>([] { return &invoiceVerification; });
    registrations.Interface<IDaySheetPosting>([] { return &daySheetPosting; });
    registrations.Interface<IDaySheetExport>([] { return &daySheetExport; });
    registrations.Entry(QStringLiteral("actImportAccountData"), [](QWidget*) {
        // The module lives only for this click and is freed once the import returns.
        TdmAccountBalanceSageLine100 balances;
        balances.ImportAccountBalances();
    });
    // The manager is fetched inside the lambda, so no pointer taken at registration is kept.
    registrations.Interface<INominalCodesUIManager>(
        [] { return static_cast<INominalCodesUIManager*>(NominalCodesUIManager()); });
    registrations.Entry(QStringLiteral("acPostingApplication"), [](QWidget*) { ShowPostings(); });
}
