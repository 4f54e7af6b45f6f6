/*
 * Exposes one invoice line as named Qt properties and declares the controller that carries a
 * posting run into a template-driven export file. The export templates name a class and a property
 * as text, and the export manager looks both up at run time through the meta object. Renaming a
 * property or the item class therefore still compiles but breaks existing templates. One item
 * serves the whole invoice: its line index is moved from line to line, and the getters that depend
 * on the line answer for the current index. The controller owns the export manager, which in turn
 * holds the loaded templates.
 */
#pragma once

#include "AccountingInterface/UInvoiceDetails.h"
#include "AccountingInterface/uInvoicePostingController.h"
#include "vcl/Classes.h"
#include "vcl/Currency.h"
#include "vcl/DateTime.h"

#include <memory>

VCL_DECLARE_EXCEPTION(ETemplateExportInvoicePostingControllerException, EQVException)

class TExportInvoice;
class TExportManager;
class TInvoiceItem;
class TPostingExportInfoItem;
class TTemplatePostingConfiguration;

// One line of an export invoice as export templates name it; the invoice points its one item
// at the line being written.
class TExportInvoiceItem : public TComponent
{
    Q_OBJECT
    Q_PROPERTY(QString BookingNo READ GetBookingNo)
    Q_PROPERTY(int InvoiceNo READ GetInvoiceNo)
    Q_PROPERTY(QString OriginalInvoiceNo READ GetOriginalInvoiceNo)
    Q_PROPERTY(QString AccountNo READ GetAccountNo)
    Q_PROPERTY(QString OrderNumber READ GetOrderNumber)
    Q_PROPERTY(QString BillingAddress READ GetBillingAddress)
    Q_PROPERTY(QString Description READ GetDescription)
    Q_PROPERTY(TDateTime InvoiceDate READ GetInvoiceDate)
    Q_PROPERTY(TDateTime InvoiceDueDate READ GetInvoiceDueDate)
    Q_PROPERTY(Currency TotalNet READ GetTotalNet)
    Q_PROPERTY(Currency TotalVAT READ GetTotalVAT)
    Q_PROPERTY(Currency TotalNetAndTotalVAT READ GetTotalNetAndTotalVAT)
    Q_PROPERTY(QString Notes_1 READ GetNotes_1)
    Q_PROPERTY(QString Notes_2 READ GetNotes_2)
    Q_PROPERTY(QString Notes_3 READ GetNotes_3)
    Q_PROPERTY(QString Registration_Number READ GetRegistration_Number)
    Q_PROPERTY(QString CurrentRegNo READ GetCurrentRegNo)
    Q_PROPERTY(QString QuorAccountName READ GetQuorAccountName)
    Q_PROPERTY(QString QuorAccountFullName READ GetQuorAccountFullName)
    Q_PROPERTY(QString QuorAccountNameName2 READ GetQuorAccountNameName2)
    Q_PROPERTY(QString QuorAccountAddress1 READ GetQuorAccountAddress1)
    Q_PROPERTY(QString QuorAccountAddress2 READ GetQuorAccountAddress2)
    Q_PROPERTY(QString QuorAccountTown READ GetQuorAccountTown)
    Q_PROPERTY(QString QuorAccountCounty READ GetQuorAccountCounty)
    Q_PROPERTY(QString QuorAccountPostcode READ GetQuorAccountPostcode)
    Q_PROPERTY(QString SiteID READ GetSiteID)
    Q_PROPERTY(QString RANumber READ GetRANumber)
    Q_PROPERTY(QString DaySheetNumber READ GetDaySheetNumber)
    Q_PROPERTY(TDateTime CheckInDate READ GetCheckInDate)
    Q_PROPERTY(QString FinancialComponentType READ GetFinancialComponentType)
    Q_PROPERTY(QString VehicleCostCentreRef READ GetVehicleCostCentreRef)
    Q_PROPERTY(int InvoiceExportSequenceNo READ GetInvoiceExportSequenceNo WRITE SetInvoiceExportSequenceNo)
    Q_PROPERTY(QString NominalCode READ GetNominalCode)
    Q_PROPERTY(QString Details READ GetDetails)
    Q_PROPERTY(QString Department READ GetDepartment)
    Q_PROPERTY(QString Analysis1 READ GetAnalysis1)
    Q_PROPERTY(QString Analysis2 READ GetAnalysis2)
    Q_PROPERTY(QString Analysis3 READ GetAnalysis3)
    Q_PROPERTY(QString Analysis4 READ GetAnalysis4)
    Q_PROPERTY(QString Analysis5 READ GetAnalysis5)
    Q_PROPERTY(QString Analysis6 READ GetAnalysis6)
    Q_PROPERTY(int AccountCustomer READ GetAccountCustomer)
    Q_PROPERTY(int TaxCode READ GetTaxCode)
    Q_PROPERTY(QString StockCode READ GetStockCode)
    Q_PROPERTY(Currency Net READ GetNet)
    Q_PROPERTY(Currency VAT READ GetVAT)
    Q_PROPERTY(int ChargeVAT READ GetChargeVAT)
    Q_PROPERTY(QString InvoiceLineDescription READ GetInvoiceLineDescription)
    Q_PROPERTY(int ItemLineNumber READ GetItemLineNumber)
    Q_PROPERTY(QString UniqueLineId READ GetUniqueLineId)
    Q_PROPERTY(QString VehicleCategoryType READ GetVehicleCategoryType)
    Q_PROPERTY(Currency Gross READ GetGross)
    Q_PROPERTY(QString InvoiceItemRegNo READ GetInvoiceItemRegNo)
    Q_PROPERTY(TExportInvoice* ParentExportInvoice READ GetParentExportInvoice)
    Q_PROPERTY(QString StrippedRegNo READ GetStrippedRegNo)
    Q_PROPERTY(QString StrippedCurrentRegNo READ GetStrippedCurrentRegNo)
    Q_PROPERTY(TDateTime InvoiceFromDate READ GetInvoiceFromDate)
    Q_PROPERTY(TDateTime InvoiceToDate READ GetInvoiceToDate)
    Q_PROPERTY(QString VehicleMake READ GetVehicleMake)
    Q_PROPERTY(QString AllocChartVehicleModel READ GetAllocChartVehicleModel)
    Q_PROPERTY(QString MakeModel READ GetMakeModel)
    Q_PROPERTY(QString MakeAllocChartModel READ GetMakeAllocChartModel)
    Q_PROPERTY(QString ClientNo READ GetClientNo)
    Q_PROPERTY(QString CashAccountNomCode READ GetCashAccountNomCode)
    Q_PROPERTY(QString Remarks READ GetRemarks)
public:
    explicit TExportInvoiceItem(TExportInvoice* AInvoice);

    // Moves the item to another line without building a new one. Getters that go through Line()
    // answer for the new index from the next call on, so a template record has to be written
    // before the index moves again.
    void SetLineIndex(int AIndex) { m_lineIndex = AIndex; }
    // Kept apart from the line index: moving the item leaves this number as it was, so the code
    // that moves it sets both.
    void SetItemLineNumber(int AValue) { m_itemLineNumber = AValue; }
    // The one setter that is also wired into a property as WRITE, so it can be reached by name as
    // well as directly; the other properties are read only.
    void SetInvoiceExportSequenceNo(int AValue) { m_sequenceNo = AValue; }

    QString GetBookingNo() const;
    int GetInvoiceNo() const;
    QString GetOriginalInvoiceNo() const;
    QString GetAccountNo() const;
    QString GetOrderNumber() const;
    QString GetBillingAddress() const;
    QString GetDescription() const;
    // A date of 0.0 counts as no date in the export: the template's default is written instead, or
    // the field is refused if the template allows no empty value.
    TDateTime GetInvoiceDate() const;
    TDateTime GetInvoiceDueDate() const;
    // Returning Currency matters here: the export takes a Currency property over exactly, while
    // another numeric type passes through a double and is rounded to four decimals.
    Currency GetTotalNet() const;
    Currency GetTotalVAT() const;
    Currency GetTotalNetAndTotalVAT() const;
    QString GetNotes_1() const;
    QString GetNotes_2() const;
    QString GetNotes_3() const;
    QString GetRegistration_Number() const;
    QString GetCurrentRegNo() const;
    QString GetQuorAccountName() const;
    QString GetQuorAccountFullName() const;
    QString GetQuorAccountNameName2() const;
    QString GetQuorAccountAddress1() const;
    QString GetQuorAccountAddress2() const;
    QString GetQuorAccountTown() const;
    QString GetQuorAccountCounty() const;
    QString GetQuorAccountPostcode() const;
    QString GetSiteID() const;
    QString GetRANumber() const;
    QString GetDaySheetNumber() const;
    TDateTime GetCheckInDate() const;
    // Besides being printable, this text steers signs: when a template exports credit notes as
    // negative, a currency field whose type contains "credit" in any letter case has its amount
    // negated. Rewording the returned text can change exported amounts.
    QString GetFinancialComponentType() const;
    QString GetVehicleCostCentreRef() const;
    int GetInvoiceExportSequenceNo() const;
    QString GetNominalCode() const;
    QString GetDetails() const;
    QString GetDepartment() const;
    QString GetAnalysis1() const;
    QString GetAnalysis2() const;
    QString GetAnalysis3() const;
    QString GetAnalysis4() const;
    QString GetAnalysis5() const;
    QString GetAnalysis6() const;
    int GetAccountCustomer() const;
    int GetTaxCode() const;
    QString GetStockCode() const;
    // The export reads "Net" by that fixed name to settle a "positive|negative" choice in a
    // dependent field. A value below zero picks the right-hand text and reverses the currency
    // fields that follow in the same record.
    Currency GetNet() const;
    Currency GetVAT() const;
    int GetChargeVAT() const;
    QString GetInvoiceLineDescription() const;
    int GetItemLineNumber() const;
    QString GetUniqueLineId() const;
    QString GetVehicleCategoryType() const;
    Currency GetGross() const;
    QString GetInvoiceItemRegNo() const;
    TExportInvoice* GetParentExportInvoice() const;
    QString GetStrippedRegNo() const;
    QString GetStrippedCurrentRegNo() const;
    TDateTime GetInvoiceFromDate() const;
    TDateTime GetInvoiceToDate() const;
    QString GetVehicleMake() const;
    QString GetAllocChartVehicleModel() const;
    QString GetMakeModel() const;
    QString GetMakeAllocChartModel() const;
    QString GetClientNo() const;
    QString GetCashAccountNomCode() const;
    QString GetRemarks() const;
private:
    // The line at the index; none for an invoice without lines.
    const TInvoiceItem* Line() const;
    bool Consolidated() const;

    // Plain pointer, not owned by the item; the invoice has to stay alive for as long as the
    // getters are used.
    TExportInvoice* m_invoice;
    // Starts at the first line, so a new item can be read before SetLineIndex is called.
    int m_lineIndex = 0;
    int m_itemLineNumber = 0;
    int m_sequenceNo = 0;
};

// Writes the invoices of a posting run to an export file laid out by the configuration's
// export template: a header record, detail records per invoice, a footer with the run's
// total; then the copy to the export folder, the manifest line and the optional FTP upload.
class TTemplateExportInvoicePostingController : public TInvoicePostingController
{
    Q_OBJECT
public:
    TTemplateExportInvoicePostingController(TComponent* AOwner, TPostingConfiguration* AConfiguration);
    // Defined out of line because TExportManager is only forward declared here, and the unique_ptr
    // needs the complete type to delete it.
    ~TTemplateExportInvoicePostingController() override;

    // Hands the name back through the reference, replacing whatever the caller's string held.
    void GetContextName(QString& AName) override { AName = QStringLiteral("TemplateInvoiceExport"); }
    void BeginPosting(bool ACustIsAnAccount, const QString& ASiteID, const QString& ASiteName,
                      const QString& ACashSheetID) override;
    bool PostInvoice(TInvoiceDetails* AExportInvoice, bool APostCashClientsAddress, bool AIgnoreAuditDuplicates) override;
    // Payments of a template configuration have their own export.
    bool PostPayment(TPaymentDetails*) override { return false; }
    void EndPosting() override;
    bool ShouldSplitInvoice() override;
    bool ShouldMergeNominals() override;
    int GetMaxAccountNoLength() override { return 10; }
    // Empty because PostPayment takes no payment: there is nothing to open before them or to close
    // after them.
    void BeginPayments(const QString&) override {}
    void EndPayments() override {}
    void BeforePostSelectedInvoices(TInvoiceDetails*) override {}
    void AfterPostSelectedInvoices(TInvoiceDetails*, int) override {}

    // The manager pointer starts empty and GetExportManager throws in that state, so this has to
    // run before anything that needs the manager or its templates.
    void CreateExportManager(bool AAccountMode);
    // ETemplateExportInvoicePostingControllerException "Export Manager not instanciated".
    TExportManager* GetExportManager() const;
    void WriteManifestLine(const QString& AExportFileName);

    bool AccountMode() const { return m_accountMode; }
    int CurrentSequenceNo() const { return m_currentSequenceNo; }
    // Null until a run has set it, so callers have to allow for that.
    TPostingExportInfoItem* InfoItem() const { return m_infoItem; }

private:
    // The constructor accepts the general TPostingConfiguration; template settings are reached
    // through this narrower type.
    TTemplatePostingConfiguration* TemplateConfiguration() const;

    // Sole owner of the manager. GetExportManager lends a plain pointer that callers must not
    // delete or keep beyond the controller or a newly created manager.
    std::unique_ptr<TExportManager> m_exportManager;
    // Position of the template in the manager's list, as AddTemplate returns it. The initial -1
    // stands for none, and Templates() answers such an index with EListError.
    int m_templateIndex = -1;
    bool m_accountMode = false;
    TPostingExportInfoItem* m_infoItem = nullptr;
    int m_currentSequenceNo = 0;
};
