#pragma once

#include "AccountingInterface/uInvoicePostingController.h"
#include "vcl/Currency.h"

class TInvoiceDifference;

// The accounting package's view of an invoice, as the verification reads it.
class IAccountingPackageInvoices
{
public:
    virtual ~IAccountingPackageInvoices() = default;
    struct TPostedInvoice
    {
        Currency Net;
        Currency Vat;
        QString OldInvoiceNumber;
    };
    // False when the package holds no invoice of that number.
    virtual bool FindInvoice(const QString& AInvoiceNo, int AInvoiceType, TPostedInvoice& AFound) = 0;
};

// The accounting package's invoice controller. Only its verify run is built: each invoice is
// compared with the package and the difference stored with
// "TSageInvoicePostingController.InsertInvoiceDifference"; a real posting is refused.
class TSageInvoicePostingController : public TInvoicePostingController
{
    Q_OBJECT
public:
    TSageInvoicePostingController(TComponent* AOwner, TPostingConfiguration* AConfiguration,
                                  IAccountingPackageInvoices* APackage);

    void GetContextName(QString& AName) override;
    // EInvoicePostingController "Unable to Dry Run Invoices of type "<name>"" for a type the
    // package does not take.
    bool PostInvoice(TInvoiceDetails* AExportInvoice, bool APostCashClientsAddress,
                     bool AIgnoreAuditDuplicates) override;
    bool PostPayment(TPaymentDetails*) override { return false; }
    bool ShouldSplitInvoice() override { return true; }
    bool ShouldMergeNominals() override { return true; }
    void BeginPayments(const QString&) override {}
    void EndPayments() override {}
    void BeforePostSelectedInvoices(TInvoiceDetails*) override {}
    void AfterPostSelectedInvoices(TInvoiceDetails*, int) override {}

    static void StoreDifference(const TInvoiceDifference& ADifference);

private:
    IAccountingPackageInvoices* m_package;
};
