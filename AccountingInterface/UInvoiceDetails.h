#pragma once

#include "AccountingInterface/uInvoiceItem.h"
#include "Common/uQVExceptions.h"
#include "vcl/Currency.h"
#include "vcl/DateTime.h"

#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

class TDataSet;
class TMWClientQuery;

VCL_DECLARE_EXCEPTION(EInvoiceException, Exception)
VCL_DECLARE_EXCEPTION(EInvoiceNoInvoiceItems, EInvoiceException)
VCL_DECLARE_EXCEPTION(EInvoiceNumberInvalid, EInvoiceException)
VCL_DECLARE_EXCEPTION(EInvoiceAccountNumberInvalid, EInvoiceException)
VCL_DECLARE_EXCEPTION(EInvoiceOrderNumberInvalid, EInvoiceException)
VCL_DECLARE_EXCEPTION(EInvoiceNominalCodeInvalid, EInvoiceException)
VCL_DECLARE_EXCEPTION(EInvoiceTaxCodeInvalid, EInvoiceException)
VCL_DECLARE_EXCEPTION(EInvoiceEmptyMandatoryField, EInvoiceException)
VCL_DECLARE_EXCEPTION(EInvoicePostedFlagUpdate, EInvoiceException)

// One invoice on its way to the accounts: the header as the accounts side needs it, the lines
// read from the server (source lines) and the lines to export. Its properties are the names
// export templates and the accounts package's field lists use.
class TInvoiceDetails : public TqmBusinessComponent
{
    Q_OBJECT
public:
    enum TInvoiceDetailsType { idtUnassigned, idtInvoice, idtCreditNote };
    Q_ENUM(TInvoiceDetailsType)

    Q_PROPERTY(TInvoiceDetailsType InvoiceDetailsType MEMBER InvoiceDetailsType)
    Q_PROPERTY(QString InvoiceNo MEMBER InvoiceNo)
    Q_PROPERTY(QString OldInvoiceNo MEMBER OldInvoiceNo)
    Q_PROPERTY(QString OriginalInvoiceNo MEMBER OriginalInvoiceNo)
    Q_PROPERTY(QString SiteID MEMBER SiteID)
    Q_PROPERTY(QString AccountNo MEMBER AccountNo)
    Q_PROPERTY(QString OrderNumber MEMBER OrderNumber)
    Q_PROPERTY(QString BillingAddress MEMBER BillingAddress)
    Q_PROPERTY(bool CustIsAnAccount MEMBER CustIsAnAccount)
    Q_PROPERTY(QString RentalAgreementNumber MEMBER RentalAgreementNumber)
    Q_PROPERTY(QString DaySheetNumber MEMBER DaySheetNumber)
    Q_PROPERTY(TDateTime CheckInDate MEMBER CheckInDate)
    Q_PROPERTY(QString Description MEMBER Description)
    Q_PROPERTY(TDateTime InvoiceDate MEMBER InvoiceDate)
    Q_PROPERTY(Currency TotalNet MEMBER TotalNet)
    Q_PROPERTY(Currency TotalVAT MEMBER TotalVAT)
    Q_PROPERTY(Currency TotalNetAndTotalVAT MEMBER TotalNetAndTotalVAT)
    Q_PROPERTY(QString Notes_1 MEMBER Notes_1)
    Q_PROPERTY(QString Notes_2 MEMBER Notes_2)
    Q_PROPERTY(QString Notes_3 MEMBER Notes_3)
    Q_PROPERTY(QString RegistrationNumber MEMBER RegistrationNumber)
    Q_PROPERTY(QString VehicleCostCentreRef MEMBER VehicleCostCentreRef)
    Q_PROPERTY(QString AccountCustomerName MEMBER AccountCustomerName)
    Q_PROPERTY(QString AccountCustomerFullName MEMBER AccountCustomerFullName)
    Q_PROPERTY(QString AccountCustomerNameName2 MEMBER AccountCustomerNameName2)
    Q_PROPERTY(QString AccountAddress1 MEMBER AccountAddress1)
    Q_PROPERTY(QString AccountAddress2 MEMBER AccountAddress2)
    Q_PROPERTY(QString AccountTown MEMBER AccountTown)
    Q_PROPERTY(QString AccountCounty MEMBER AccountCounty)
    Q_PROPERTY(QString AccountPostcode MEMBER AccountPostcode)
    Q_PROPERTY(QString AccountPhoneNo MEMBER AccountPhoneNo)
    Q_PROPERTY(QString Analysis1 MEMBER Analysis1)
    Q_PROPERTY(QString Analysis2 MEMBER Analysis2)
    Q_PROPERTY(QString Analysis3 MEMBER Analysis3)
    Q_PROPERTY(QString Analysis4 MEMBER Analysis4)
    Q_PROPERTY(QString Analysis5 MEMBER Analysis5)
    Q_PROPERTY(QString Analysis6 MEMBER Analysis6)
    Q_PROPERTY(QString BookingNo MEMBER BookingNo)
    Q_PROPERTY(TDateTime ChargeFromDate MEMBER ChargeFromDate)
    Q_PROPERTY(TDateTime ChargeToDate MEMBER ChargeToDate)
    Q_PROPERTY(TDateTime ChargeFromTime MEMBER ChargeFromTime)
    Q_PROPERTY(TDateTime ChargeToTime MEMBER ChargeToTime)
    Q_PROPERTY(QString DriverName MEMBER DriverName)
    Q_PROPERTY(QString SiteNominalCode MEMBER SiteNominalCode)
    Q_PROPERTY(bool UseClientInsurance MEMBER UseClientInsurance)
    Q_PROPERTY(QString DepartmentCode MEMBER DepartmentCode)
    Q_PROPERTY(QString VehicleModel MEMBER VehicleModel)
    Q_PROPERTY(int DaysHire MEMBER DaysHire)
    Q_PROPERTY(QString RequiredGroup MEMBER RequiredGroup)
    Q_PROPERTY(QString InvoiceID MEMBER InvoiceID)
    Q_PROPERTY(bool IsFinalInvoice MEMBER IsFinalInvoice)
    Q_PROPERTY(int VehicleDeptCode MEMBER VehicleDeptCode)
    Q_PROPERTY(QString VehicleCategoryType MEMBER VehicleCategoryType)
    Q_PROPERTY(QString CurrentRegNo MEMBER CurrentRegNo)
    Q_PROPERTY(QString EmailAddress MEMBER EmailAddress)
    Q_PROPERTY(bool ClientAccountRefEnabled MEMBER ClientAccountRefEnabled)
    Q_PROPERTY(QString StrippedRegNo MEMBER StrippedRegNo)
    Q_PROPERTY(QString StrippedCurrentRegNo MEMBER StrippedCurrentRegNo)
    Q_PROPERTY(TDateTime InvoiceFromDate MEMBER InvoiceFromDate)
    Q_PROPERTY(TDateTime InvoiceToDate MEMBER InvoiceToDate)
    Q_PROPERTY(QString VehicleMake MEMBER VehicleMake)
    Q_PROPERTY(QString AllocChartVehicleModel MEMBER VehicleModel)
    Q_PROPERTY(QString MakeModel MEMBER MakeModel)
    Q_PROPERTY(QString MakeAllocChartModel MEMBER MakeAllocChartModel)
    Q_PROPERTY(QString ClientNo MEMBER ClientNo)
    Q_PROPERTY(QString CashAccountNomCode MEMBER CashAccountNomCode)
    Q_PROPERTY(QString Remarks MEMBER Remarks)

public:
    explicit TInvoiceDetails(TqmBusinessComponent* AParent = nullptr, TComponent* AOwner = nullptr);
    ~TInvoiceDetails() override;

    void Clear();
    // From the header row and the lines filtered to the invoice.
    void LoadFromDataset(const QString& AInvoiceID, TDataSet* AHeader, TDataSet* ALines);
    // The first failure raises.
    void Validate(int AMaxAccountNoLength);
    void CopyHeaderFrom(const TInvoiceDetails& ASource);
    // The ids are SQL string literals; the list is emptied. Two statements per 1000 ids.
    void SetPostedFlags(QStringList& AInvoiceIDs);
    // The longest order number of the type, as the order-number setting allows.
    static int MaxOrderNumberLength(int AInvoiceType);

    int GetInvoiceType() const { return m_invoiceType; }
    void SetInvoiceType(int AValue) { m_invoiceType = AValue; }
    const std::vector<std::unique_ptr<TInvoiceItem>>& SourceLines() const { return m_sourceLines; }
    TInvoiceItem* CurrentSourceLine() const { return m_sourceLines.empty() ? nullptr : m_sourceLines.back().get(); }
    TInvoiceItemList* ExportLines() const { return m_exportLines.get(); }

    // Off by default: loading then also compares the header's gross total with its lines.
    bool CheckHeaderAgainstLines = false;

    TInvoiceDetailsType InvoiceDetailsType = idtUnassigned;
    QString InvoiceNo;
    QString OldInvoiceNo;
    QString OriginalInvoiceNo;
    QString SiteID;
    QString AccountNo;
    QString OrderNumber;
    QString BillingAddress;
    bool CustIsAnAccount = false;
    QString RentalAgreementNumber;
    QString DaySheetNumber;
    TDateTime CheckInDate;
    QString Description;
    TDateTime InvoiceDate;
    Currency TotalNet;
    Currency TotalVAT;
    Currency TotalNetAndTotalVAT;
    QString Notes_1;
    QString Notes_2;
    QString Notes_3;
    QString RegistrationNumber;
    QString VehicleCostCentreRef;
    QString AccountCustomerName;
    QString AccountCustomerFullName;
    QString AccountCustomerNameName2;
    QString AccountAddress1;
    QString AccountAddress2;
    QString AccountTown;
    QString AccountCounty;
    QString AccountPostcode;
    QString AccountPhoneNo;
    QString Analysis1;
    QString Analysis2;
    QString Analysis3;
    QString Analysis4;
    QString Analysis5;
    QString Analysis6;
    QString BookingNo;
    TDateTime ChargeFromDate;
    TDateTime ChargeToDate;
    TDateTime ChargeFromTime;
    TDateTime ChargeToTime;
    QString DriverName;
    QString SiteNominalCode;
    bool UseClientInsurance = false;
    QString DepartmentCode;
    QString VehicleModel;
    int DaysHire = 0;
    QString RequiredGroup;
    QString InvoiceID;
    bool IsFinalInvoice = false;
    int VehicleDeptCode = 0;
    QString VehicleCategoryType;
    QString CurrentRegNo;
    QString EmailAddress;
    bool ClientAccountRefEnabled = false;
    QString StrippedRegNo;
    QString StrippedCurrentRegNo;
    TDateTime InvoiceFromDate;
    TDateTime InvoiceToDate;
    QString VehicleMake;
    QString MakeModel;
    QString MakeAllocChartModel;
    QString ClientNo;
    QString CashAccountNomCode;
    QString Remarks;

private:
    int m_invoiceType = 0;
    std::vector<std::unique_ptr<TInvoiceItem>> m_sourceLines;
    std::unique_ptr<TInvoiceItemList> m_exportLines;
    TMWClientQuery* m_qryGetSiteNominal = nullptr;      // a child
    TMWClientQuery* m_qryInvBasicUpdateFlags = nullptr; // a child
    QString m_nominalSiteID;
    bool m_nominalLooked = false;
};

// The invoice a controller posts. The template export adds its line item.
class TExportInvoiceItem;

// An invoice as a posting run exports it. Its one line item (made on first use) is pointed
// at the line asked for; every call returns the same object.
class TExportInvoice : public TInvoiceDetails
{
    Q_OBJECT
public:
    explicit TExportInvoice(TqmBusinessComponent* AParent = nullptr, TComponent* AOwner = nullptr);
    ~TExportInvoice() override;

    TExportInvoiceItem* GetItem(int AIndex);
    int GetItemCount() const;

private:
    std::unique_ptr<TExportInvoiceItem> m_item;
};

// One invoice compared with the accounts package in a verify run.
class TInvoiceDifference
{
public:
    bool Found = false;
    double NetDifference = 0;
    double VATDifference = 0;
    QString InvoiceNo;
    QString OldInvoiceNo;
    QString BookingNo;
    QString InvoiceID;
    int InvoiceType = 3;
    QString Note;
};

// Ids given as SQL string literals, read back and quoted again, so the IN list they make holds
// literals only.
QString JoinQuotedIDs(const QStringList& AQuotedIDs);

// True when the item reference contains "RENT", "CDW" or "ADDRV".
bool IsRentItemRef(const QString& AItemRef);
bool IsCDWItemRef(const QString& AItemRef);
bool IsAdditionalDriverItemRef(const QString& AItemRef);
