#pragma once

#include "AccountingInterface/UInvoiceDetails.h"
#include "AccountingInterface/uInvoicePostingController.h"
#include "vcl/Currency.h"

#include <QString>

#include <array>
#include <memory>

VCL_DECLARE_EXCEPTION(EMNQExportInvoicePostingController, EInvoicePostingController)

class TExportFile;
class TInvoiceItem;
class TMNQPostingConfiguration;

// One charge line of the export record.
struct TNominalRecord
{
    QString Text;
    Currency Amount;
};

// One invoice as the customer's file holds it: the invoice's values and up to 27 charge lines.
class TMNQ_ExportRecord : public TInvoiceDetails
{
    Q_OBJECT
public:
    static constexpr int MaxLines = 27;

    explicit TMNQ_ExportRecord(TqmBusinessComponent* AParent = nullptr, TComponent* AOwner = nullptr);
    ~TMNQ_ExportRecord() override;

    QString ChargePeriod;
    int Count = 0;
    // Slot n is Lines[n - 1].
    std::array<TNominalRecord, MaxLines> Lines;
};

// Writes each posted invoice as one line of the day's file of its site: "<3 letters of the
// site><ddmm>.csv" in the site's folder under the export folder, a letter added for each
// further file of the day. Blanks, dots and path delimiters of the site's name are left out.
class TMNQExportInvoicePostingController : public TInvoicePostingController
{
    Q_OBJECT
public:
    TMNQExportInvoicePostingController(TComponent* AOwner, TPostingConfiguration* AConfiguration);
    ~TMNQExportInvoicePostingController() override;

    // The posting-log context of this target.
    void GetContextName(QString& AName) override { AName = QStringLiteral("MNQInvoiceExport"); }
    void BeginPosting(bool ACustIsAnAccount, const QString& ASiteID, const QString& ASiteName,
                      const QString& ACashSheetID) override;
    bool PostInvoice(TInvoiceDetails* AExportInvoice, bool APostCashClientsAddress, bool AIgnoreAuditDuplicates) override;
    void EndPosting() override;
    // The file has one record per invoice, credit notes included, and every charge line.
    bool ShouldSplitInvoice() override { return false; }
    bool ShouldMergeNominals() override { return false; }
    // This target takes no receipts: a receipt handed to it fails with a message.
    bool PostPayment(TPaymentDetails* APayment) override;
    void BeginPayments(const QString&) override {}
    void EndPayments() override {}
    void BeforePostSelectedInvoices(TInvoiceDetails*) override {}
    void AfterPostSelectedInvoices(TInvoiceDetails*, int) override {}

    void BuildExportRecord(TInvoiceDetails* AInvoice, TMNQ_ExportRecord* ARecord);
    void ValidateExportRecord(TMNQ_ExportRecord* ARecord);
    void WriteExportRecord(TMNQ_ExportRecord* ARecord);
    // RENT first, then CDW, then ADDRV, each by the position of its text; everything else last.
    static int GetItemOrderKey(const QString& AItemRef);
    // The slot text of a charge line.
    static QString SlotText(const TInvoiceItem& ALine, int ADaysHire);

private:
    TMNQPostingConfiguration* MNQConfiguration() const;

    std::unique_ptr<TExportFile> m_exportFile;
};
