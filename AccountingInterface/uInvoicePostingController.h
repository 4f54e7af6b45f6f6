#pragma once

#include "AccountingInterface/uFinancialComponentPostingController.h"
#include "Common/uQVExceptions.h"
#include "vcl/Currency.h"
#include "vcl/DateTime.h"

#include <QString>
#include <QStringList>

#include <memory>

VCL_DECLARE_EXCEPTION(EInvoicePostingController, EQVException)

class QProgressBar;
class TDataSet;
class TDescItem;
class TExportInvoice;
class TInvoice;
class TInvoiceDetails;
class TMWClientQuery;
class TNominalList;

// One receipt handed to PostPayment.
class TPaymentDetails
{
public:
    QString Details;
    QString NominalCode;
    QString PaymentType;
    TDateTime PaymentDate;
    QString AccountRef;
    Currency NetAmount;
    QString ReceiptNo;
    Currency TaxAmount;
    QString BankAccountNo;
    QString TaxCode = QStringLiteral("T9");
    QString Address2;
    QString Address1;
    QString Postcode;
    QString County;
    QString AccountName;
    QString Town;
    QString SiteID;
    QString Email;
    QString Telephone;
};

// The base of the invoice controllers: the whole road of a run of invoices (confirmation,
// batches of at most 1000 ids, one export invoice per id with its nominal and tax codes,
// validation, splitting into invoice and credit-note parts, the posting log and the error
// list), handing each part to the target. A failing invoice never stops a run.
class TInvoicePostingController : public TFinancialComponentPostingController
{
    Q_OBJECT
public:
    TInvoicePostingController(TComponent* AOwner, TPostingConfiguration* AConfiguration);
    ~TInvoicePostingController() override;

    // --- what the targets supply
    virtual void BeginPosting(bool ACustIsAnAccount, const QString& ASiteID, const QString& ASiteName,
                              const QString& ACashSheetID);
    virtual bool PostInvoice(TInvoiceDetails* AExportInvoice, bool APostCashClientsAddress,
                             bool AIgnoreAuditDuplicates) = 0;
    virtual bool PostPayment(TPaymentDetails* APayment) = 0;
    // Whether the target takes receipts through PostPayment; the receipt posting of the
    // payments window refuses to begin otherwise.
    virtual bool PostsReceipts() const { return false; }
    virtual void EndPosting();
    virtual bool ShouldSplitInvoice() = 0;
    virtual bool ShouldMergeNominals() = 0;
    virtual int GetMaxAccountNoLength() { return 8; }
    virtual void BeginPayments(const QString& ASiteID) = 0;
    virtual void EndPayments() = 0;
    virtual void BeforePostSelectedInvoices(TInvoiceDetails* ADetails) = 0;
    virtual void AfterPostSelectedInvoices(TInvoiceDetails* ADetails, int APostedCount) = 0;

    // The ids are SQL string literals. APostedIDs gets each posted id (quoted), ACashSheetIDs
    // (may be absent) their day sheets. False when the confirmation was not answered OK.
    bool PostSelectedInvoices(TInvoiceDetails* ADetails, QStringList& APostedIDs, QStringList* ACashSheetIDs,
                              QStringList AInvoiceIDs, bool AIgnoreAuditDuplicates, QProgressBar* AProgress);
    std::unique_ptr<TInvoiceDetails> NewInvoiceDetails();
    bool PostInvoices(TInvoice* AInvoices, QProgressBar* AProgress, int& APosted, int& AFailed);
    void PostPayments(const QStringList& AReceiptNos, QStringList& APostedReceiptNos, QStringList* ABankingSheets,
                      QProgressBar* AProgress);
    bool BuildExportInvoice(TInvoiceDetails* ADetails, const QString& AInvoiceID, bool AIgnoreAuditDuplicates,
                            TDataSet* ABatch, TDataSet* AItems);
    bool PostExportInvoice(TInvoiceDetails* AExportInvoice, bool APostCashClientsAddress,
                           bool AIgnoreAuditDuplicates);
    void SplitInvoice(TInvoiceDetails* AExportInvoice, std::unique_ptr<TExportInvoice>& AInvoicePart,
                      bool AConcatenateItemRefs, std::unique_ptr<TExportInvoice>& ACreditNotePart);
    // Takes up to 1000 ids off the front of the list.
    void PrepareBatchQueries(QStringList& AInvoiceIDs);
    static QString GetInvoiceNumberDigits(const QString& AInvoiceNo);
    void SetCurrentInvoiceID(const QString& AInvoiceID);

    bool Verify = false;
    QStringList ErrorList;
    TMWClientQuery* BatchQuery = nullptr; // a child
    TMWClientQuery* ItemQuery = nullptr;  // a child
    QString CurrentInvoiceID;

private:
    // The run's errors with its log, then none.
    void ShowRunErrors(const QString& AHeading, const QString& ALogFile);
    void FillExportLines(TInvoiceDetails& ADetails, TExportInvoice& AExport);
    TNominalList* NominalList();

    std::unique_ptr<TDescItem> m_descItems;
    TNominalList* m_nominalList = nullptr; // a child, made on first use
};
