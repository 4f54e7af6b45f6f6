/*
 * Carries one invoice from the server's rows to the accounts export. LoadFromDataset fills the
 * header fields and source lines, asking the posting manager for site codes and the accounts
 * invoice number. Validate then checks the header and the export lines, which loading does not
 * fill. CopyHeaderFrom takes the header over to another invoice, and SetPostedFlags marks invoices
 * as posted in batches. The caller's switches (UseClientInsurance, ClientAccountRefEnabled,
 * CheckHeaderAgainstLines) are read during loading, so they must be set before it.
 */
#include "AccountingInterface/UInvoiceDetails.h"

#include "AccountingInterface/qmPostingManager.h"
#include "ClientCommon/uPostingConfigGroup.h"
#include "ClientCommon/uQuorvelAppClientConfigManager.h"
#include "Common/uQuorvelDataLayer.h"
#include "Source/billing/uInvoiceManager.h"
#include "memtable/DataSet.h"
#include "memtable/Field.h"
#include "middleware/mwClientQuery.h"

#include <cmath>

namespace {
// The zero of a cleared record's dates.
constexpr double ClearedDate = 1.0;
// Bounds the IN list of one update statement; SetPostedFlags cuts longer id lists into pieces of
// this size.
constexpr int FlagBatchSize = 1000;

QString Text(TDataSet* AData, const char* AField)
{
    return AData->FieldByName(QString::fromLatin1(AField))->AsString();
}

// Name2 first (AName2First) or last, when it is not blank.
QString JoinNames(const QString& AName, const QString& AName2, bool AName2First)
{
    // Blanks alone count as no second name, but a name that is used is joined untrimmed. With "A"
    // and "B" the result is "B A" or "A B".
    if (AName2.trimmed().isEmpty())
        return AName;
    return AName2First ? AName2 + QLatin1Char(' ') + AName : AName + QLatin1Char(' ') + AName2;
}

// Loading and Validate both decide through this test, so a number that loading left unconverted is
// also checked by the purchase rule.
bool IsPurchase(int AType)
{
    return TInvoiceManager::IsPurchaseType(AType);
}
} // namespace

// The export list exists from the start, so Validate can use it without a null check.
TInvoiceDetails::TInvoiceDetails(TqmBusinessComponent* AParent, TComponent* AOwner)
    : TqmBusinessComponent(AParent, AOwner), m_exportLines(std::make_unique<TInvoiceItemList>())
{
    InvoiceDate = Now();
    TQuorvelDataLayer* dl = QuorvelDataLayer();
    m_qryGetSiteNominal = dl->CreateQuery(this, QStringLiteral("UInvoiceDetails.qryGetSiteNominal"));
    // Made without a named query because SetPostedFlags gives it new SQL for every statement.
    m_qryInvBasicUpdateFlags = dl->CreateRawQuery(false);
    m_qryInvBasicUpdateFlags->setParent(this);
    dl->ConfigureClientQuery(m_qryInvBasicUpdateFlags);
}

TInvoiceDetails::~TInvoiceDetails() = default;

// Also clears the site details held by the posting manager, so the effect reaches beyond this
// object. The export lines and the invoice type are left as they are.
void TInvoiceDetails::Clear()
{
    PostingManager()->ClearSiteDetails();
    for (QString* text : {&BookingNo, &InvoiceID, &SiteID, &SiteNominalCode, &InvoiceNo, &OriginalInvoiceNo,
                          &OldInvoiceNo, &AccountCustomerName, &AccountNo, &OrderNumber, &DriverName,
                          &RegistrationNumber, &CurrentRegNo, &VehicleCostCentreRef, &VehicleModel,
                          &RentalAgreementNumber, &DaySheetNumber, &DepartmentCode, &Analysis1, &Analysis2,
                          &Analysis3, &Analysis4, &Analysis5, &Analysis6, &RequiredGroup})
        text->clear();
    CheckInDate = 0;
    DaysHire = 0;
    for (TDateTime* date : {&InvoiceDate, &ChargeFromDate, &ChargeToDate, &ChargeFromTime, &ChargeToTime})
        *date = ClearedDate;
    TotalNet = TotalVAT = TotalNetAndTotalVAT = Currency();
    UseClientInsurance = false;
    IsFinalInvoice = false;
    VehicleDeptCode = 0;
    m_sourceLines.clear();
}

// AInvoiceID serves only the error text; InvoiceID itself comes from the header row. The total
// checks run last, so when one of them raises, the object already holds the new invoice's data.
void TInvoiceDetails::LoadFromDataset(const QString& AInvoiceID, TDataSet* AHeader, TDataSet* ALines)
{
    m_sourceLines.clear();
    // Only -1 counts as true here; 0 and 1 both give false.
    IsFinalInvoice = AHeader->FieldByName(QStringLiteral("FinalPBInv"))->AsInteger() == -1;
    InvoiceID = Text(AHeader, "INVOICE_ID");
    BookingNo = Text(AHeader, "Booking No");
    SiteID = Text(AHeader, "Site_ID");
    m_invoiceType = AHeader->FieldByName(QStringLiteral("Type"))->AsInteger();

    // Consecutive invoices of one site share a single lookup. m_nominalLooked makes the first load
    // query even when its site id is empty, which would otherwise equal the initial
    // m_nominalSiteID.
    if (!m_nominalLooked || m_nominalSiteID != SiteID) {
        TQuorvelDataLayer* dl = QuorvelDataLayer();
        m_qryGetSiteNominal->Close();
        dl->OpenQuery(m_qryGetSiteNominal, {SiteID}, true, rlkFromComment);
        SiteNominalCode = m_qryGetSiteNominal->IsEmpty()
                              ? QString()
                              : m_qryGetSiteNominal->FieldByName(QStringLiteral("income_nomcode"))->AsString();
        m_qryGetSiteNominal->Close();
        m_nominalSiteID = SiteID;
        m_nominalLooked = true;
    }

    // Keeps the number as stored for error messages, since InvoiceNo may be replaced further down.
    OriginalInvoiceNo = Text(AHeader, "InvoiceNo");
    InvoiceNo = OriginalInvoiceNo;
    const QString orderNumber = Text(AHeader, "ORDER_NUMBER");
    // The order reference stands in when the invoice has no order number of its own.
    OrderNumber = orderNumber.isEmpty() ? Text(AHeader, "Order Ref") : orderNumber;
    CustIsAnAccount = AHeader->FieldByName(QStringLiteral("Cust is an Account"))->AsInteger() != 0;
    RentalAgreementNumber = Text(AHeader, "Rental No");
    DaySheetNumber = Text(AHeader, "Cash Sheet Id");
    CheckInDate = AHeader->FieldByName(QStringLiteral("Required CI Date"))->AsDateTime();
    InvoiceDate = AHeader->FieldByName(QStringLiteral("InvoiceDate"))->AsDateTime();
    TotalNet = AHeader->FieldByName(QStringLiteral("NetTotal"))->AsCurrency();
    TotalVAT = AHeader->FieldByName(QStringLiteral("VATAmount"))->AsCurrency();
    TotalNetAndTotalVAT = AHeader->FieldByName(QStringLiteral("GrossTotal"))->AsCurrency();
    RegistrationNumber = Text(AHeader, "reg_no");
    VehicleCostCentreRef = Text(AHeader, "CostCenterRef");
    const QString name = Text(AHeader, "Name");
    const QString name2 = Text(AHeader, "Name2");
    AccountCustomerName = name;
    AccountCustomerFullName = JoinNames(name, name2, true);
    AccountCustomerNameName2 = JoinNames(name, name2, false);
    AccountAddress1 = Text(AHeader, "Address 1");
    AccountAddress2 = Text(AHeader, "Address 2");
    AccountTown = Text(AHeader, "Town");
    AccountCounty = Text(AHeader, "County");
    AccountPostcode = Text(AHeader, "Post Code");
    AccountPhoneNo = Text(AHeader, "Telephone No");
    ChargeFromDate = AHeader->FieldByName(QStringLiteral("FromDate"))->AsDateTime();
    ChargeToDate = AHeader->FieldByName(QStringLiteral("ToDate"))->AsDateTime();
    InvoiceFromDate = ChargeFromDate;
    InvoiceToDate = ChargeToDate;
    DriverName = name;
    VehicleModel = Text(AHeader, "Model");
    // Rounding down drops the time of day, so whole calendar days are counted: day 10 at 18:00 to
    // day 13 at 09:00 gives 3. A hire within one day gives 0 and is counted as 1.
    const int days = int(std::floor(ChargeToDate.Value()) - std::floor(ChargeFromDate.Value()));
    DaysHire = days == 0 ? 1 : days;
    RequiredGroup = Text(AHeader, "Required Group");
    VehicleDeptCode = AHeader->FieldByName(QStringLiteral("DEPT_CODE"))->AsInteger();
    VehicleCategoryType = Text(AHeader, "VEHICLE_CATEGORY_TYPE");
    CurrentRegNo = Text(AHeader, "CURRENT_REG_NO");
    EmailAddress = Text(AHeader, "email");
    StrippedRegNo = Text(AHeader, "STRIPPED_REG_NO");
    StrippedCurrentRegNo = Text(AHeader, "STRIPPED_CURRENT_REG_NO");
    VehicleMake = Text(AHeader, "Make");
    MakeModel = VehicleMake + QLatin1Char(' ') + VehicleModel;
    MakeAllocChartModel = MakeModel;
    ClientNo = Text(AHeader, "Client No");
    CashAccountNomCode = Text(AHeader, "cashaccount_nom_code");
    Remarks = Text(AHeader, "Notes");
    // An account customer uses its own account number. Others use their account reference if that
    // is enabled, or else the cash account code of the site. Neither of the first two falls back
    // when it is empty; Validate then rejects the invoice.
    if (CustIsAnAccount)
        AccountNo = Text(AHeader, "Account No").trimmed();
    else if (ClientAccountRefEnabled)
        AccountNo = Text(AHeader, "acc_ref").trimmed();
    else
        AccountNo = PostingManager()->GetCashAccountNomCode(SiteID);

    Currency linesTotal;
    for (ALines->First(); !ALines->Eof(); ALines->Next()) {
        auto line = std::make_unique<TInvoiceItem>();
        // Upper case matters beyond this comparison, because the item reference tests at the end
        // of the file are case-sensitive.
        line->ItemRef = Text(ALines, "Item_Ref").trimmed().toUpper();
        // Only the exact reference changes: " rent " becomes "RENT" and then "RENTCINS", while
        // "RENTDISC" stays as it is.
        if (UseClientInsurance && line->ItemRef == QLatin1String("RENT"))
            line->ItemRef = QStringLiteral("RENTCINS");
        line->Description = Text(ALines, "Description");
        line->Net = ALines->FieldByName(QStringLiteral("NetTotal"))->AsCurrency();
        line->VAT = ALines->FieldByName(QStringLiteral("VatAmount"))->AsCurrency();
        line->VATRate = ALines->FieldByName(QStringLiteral("VATRate"))->AsFloat();
        line->Quantity = ALines->FieldByName(QStringLiteral("NoOfItems"))->AsInteger();
        line->UnitPrice = ALines->FieldByName(QStringLiteral("NetPerItem"))->AsCurrency();
        line->ItemRefDescription = Text(ALines, "item_ref_desc");
        line->RegNo = Text(ALines, "reg_no");
        // Net plus VAT over all lines, for the comparison with the header's gross total at the
        // end.
        linesTotal = linesTotal + line->Net + line->VAT;
        m_sourceLines.push_back(std::move(line));
    }

    TqmPostingManager* manager = PostingManager();
    DepartmentCode = manager->GetDeptCode(SiteID);
    // The manager numbers the analysis codes from 1, the array from 0, so Analysis1 at index 0
    // asks for code 1 and Analysis6 at index 5 for code 6.
    QString* analysis[] = {&Analysis1, &Analysis2, &Analysis3, &Analysis4, &Analysis5, &Analysis6};
    for (int i = 0; i < 6; ++i)
        *analysis[i] = manager->GetAnalysis(i + 1, SiteID);

    // Purchase invoices keep their number as stored. For the others the suffix is trimmed first
    // and the manager turns the rest into the accounts number.
    if (!IsPurchase(m_invoiceType)) {
        try {
            InvoiceNo = manager->GetAccountsInvoiceNo(TInvoiceManager::TrimInvoiceNoSuffix(InvoiceNo));
        } catch (const Exception&) {
            // Whatever the cause, the caller gets one exception type and the number as stored, not
            // a partly converted one.
            throw EInvoiceNumberInvalid(QStringLiteral("Invoice Number is invalid:") + OriginalInvoiceNo);
        }
    }

    // Built from net and VAT, not from the gross field. Only a positive total demands lines, so a
    // zero or negative invoice may come without them.
    const Currency headerTotal = AHeader->FieldByName(QStringLiteral("NetTotal"))->AsCurrency()
                                 + AHeader->FieldByName(QStringLiteral("VATAmount"))->AsCurrency();
    if (headerTotal > Currency() && m_sourceLines.empty())
        throw EInvoiceNoInvoiceItems(QStringLiteral("Invoice has no invoice items ") + AInvoiceID);
    // Comparing absolute values lets header and lines differ in sign. A gross of -120.00 against
    // lines of 119.60 differs by 0.40 and passes; against 119.40 it differs by 0.60 and raises.
    if (CheckHeaderAgainstLines && !m_sourceLines.empty()
        && std::abs(std::abs(TotalNetAndTotalVAT.ToDouble()) - std::abs(linesTotal.ToDouble())) > 0.5)
        throw Exception(QStringLiteral("Invoice Header / Detail totals do not match!") + QStringLiteral(" Invoice No = [")
                        + InvoiceNo + QStringLiteral("] , "));
}

// A type not listed gets 0. As Validate also refuses an empty order number, an invoice of such a
// type cannot pass it, so a new type needs a case here.
int TInvoiceDetails::MaxOrderNumberLength(int AInvoiceType)
{
    switch (AInvoiceType) {
    case 1: case 2: case 3: case 10: case 11: case 12: case 13: case 14: case 99:
        return QuorvelAppClientConfigManager()->PostingConfigGroup()->GetSageUseCustomerOrderNo() ? 60 : 7;
    case 15: case 16: case 17: case 18:
        return 30;
    default:
        return 0;
    }
}

// The invoice type must be set beforehand, since it selects the number rule and the order number
// limit. Empty fields are tested before lengths, so a missing value is reported as missing. Only
// the export lines are checked, not the source lines.
void TInvoiceDetails::Validate(int AMaxAccountNoLength)
{
    if (AccountNo.isEmpty())
        throw EInvoiceEmptyMandatoryField(QStringLiteral("Empty mandatory field: AccountNo"));
    if (InvoiceDate.Value() == 0)
        throw EInvoiceEmptyMandatoryField(QStringLiteral("Empty mandatory field: InvoiceDate"));
    if (OrderNumber.isEmpty())
        throw EInvoiceEmptyMandatoryField(QStringLiteral("Empty mandatory field: OrderNumber"));
    bool numberValid = true;
    if (IsPurchase(m_invoiceType)) {
        // Purchase numbers may be any text of 1 to 9 characters.
        numberValid = !InvoiceNo.isEmpty() && InvoiceNo.size() <= 9;
    } else {
        bool isInteger = false;
        const qlonglong number = InvoiceNo.toLongLong(&isInteger);
        // The range binds only numbers that parse as integers: "9999999" passes, "10000000" and
        // "-1" fail, and a number with letters such as "INV12" passes.
        numberValid = !isInteger || (number >= 0 && number <= 9999999);
    }
    if (!numberValid)
        throw EInvoiceNumberInvalid(QStringLiteral("Invalid invoice number ") + InvoiceNo);
    if (AccountNo.size() > AMaxAccountNoLength)
        throw EInvoiceAccountNumberInvalid(QStringLiteral("Invalid account number ") + AccountNo);
    if (OrderNumber.size() > MaxOrderNumberLength(m_invoiceType))
        throw EInvoiceOrderNumberInvalid(QStringLiteral("Invalid order number ") + OrderNumber);
    m_exportLines->Validate();
}

// Each field is assigned by hand, so a new one needs its own line here. Fields without one, such
// as the analysis codes and TotalNetAndTotalVAT, keep the target's values, and so do the source
// lines.
void TInvoiceDetails::CopyHeaderFrom(const TInvoiceDetails& ASource)
{
    // Destroys the target's previous list; a pointer taken from ExportLines() before this call is
    // no longer valid.
    m_exportLines = std::make_unique<TInvoiceItemList>(ASource.m_exportLines.get());
    InvoiceID = ASource.InvoiceID;
    InvoiceNo = ASource.InvoiceNo;
    OriginalInvoiceNo = ASource.OriginalInvoiceNo;
    OldInvoiceNo = ASource.OldInvoiceNo;
    AccountNo = ASource.AccountNo;
    OrderNumber = ASource.OrderNumber;
    BillingAddress = ASource.BillingAddress;
    Description = ASource.Description;
    InvoiceDate = ASource.InvoiceDate;
    TotalNet = ASource.TotalNet;
    TotalVAT = ASource.TotalVAT;
    Notes_1 = ASource.Notes_1;
    Notes_2 = ASource.Notes_2;
    Notes_3 = ASource.Notes_3;
    SiteID = ASource.SiteID;
    RegistrationNumber = ASource.RegistrationNumber;
    CurrentRegNo = ASource.CurrentRegNo;
    VehicleCostCentreRef = ASource.VehicleCostCentreRef;
    m_invoiceType = ASource.m_invoiceType;
    RequiredGroup = ASource.RequiredGroup;
    RentalAgreementNumber = ASource.RentalAgreementNumber;
    DaySheetNumber = ASource.DaySheetNumber;
    DepartmentCode = ASource.DepartmentCode;
    AccountCustomerName = ASource.AccountCustomerName;
    AccountCustomerFullName = ASource.AccountCustomerFullName;
    AccountCustomerNameName2 = ASource.AccountCustomerNameName2;
    AccountAddress1 = ASource.AccountAddress1;
    AccountAddress2 = ASource.AccountAddress2;
    AccountTown = ASource.AccountTown;
    AccountCounty = ASource.AccountCounty;
    AccountPostcode = ASource.AccountPostcode;
    AccountPhoneNo = ASource.AccountPhoneNo;
    EmailAddress = ASource.EmailAddress;
    IsFinalInvoice = ASource.IsFinalInvoice;
    BookingNo = ASource.BookingNo;
    ChargeFromDate = ASource.ChargeFromDate;
    ChargeFromTime = ASource.ChargeFromTime;
    ChargeToDate = ASource.ChargeToDate;
    ChargeToTime = ASource.ChargeToTime;
    VehicleDeptCode = ASource.VehicleDeptCode;
    VehicleCategoryType = ASource.VehicleCategoryType;
    VehicleModel = ASource.VehicleModel;
    StrippedRegNo = ASource.StrippedRegNo;
    StrippedCurrentRegNo = ASource.StrippedCurrentRegNo;
    InvoiceFromDate = ASource.InvoiceFromDate;
    InvoiceToDate = ASource.InvoiceToDate;
    VehicleMake = ASource.VehicleMake;
    ClientNo = ASource.ClientNo;
    CashAccountNomCode = ASource.CashAccountNomCode;
    MakeModel = ASource.MakeModel;
    MakeAllocChartModel = ASource.MakeAllocChartModel;
    Remarks = ASource.Remarks;
}

// With 2500 ids the batches are 1000, 1000 and 500, which makes six statements. An empty list runs
// none.
void TInvoiceDetails::SetPostedFlags(QStringList& AInvoiceIDs)
{
    TQuorvelDataLayer* dl = QuorvelDataLayer();
    const QString text = dl->GetQueryText(QStringLiteral("UInvoiceDetails.qryInvBasicUpdateFlags"));
    while (!AInvoiceIDs.isEmpty()) {
        const qsizetype take = std::min<qsizetype>(FlagBatchSize, AInvoiceIDs.size());
        const QString ids = JoinQuotedIDs(AInvoiceIDs.mid(0, take));
        // The batch leaves the list before its statements run. After an exception the list
        // therefore holds only the batches not yet started, without the one that failed.
        AInvoiceIDs.remove(0, take);
        // The same ids are matched against both columns, so rows that refer to an invoice as their
        // related item are updated along with the invoice itself.
        for (const char* column : {"INVOICE_ID", "related_item_id"}) {
            // Starts from the unchanged text each time; building on the previous SQL would pile up
            // the conditions of earlier batches.
            const QString sql = TQuorvelDataLayer::AddWhereClause(
                text, QStringLiteral("%1 in (%2)").arg(QString::fromLatin1(column), ids), true);
            // A statement without its condition would flag every invoice.
            if (!sql.contains(QStringLiteral("WHERE"), Qt::CaseInsensitive))
                throw EInvoicePostedFlagUpdate(QStringLiteral("Error occured while setting invoice posted flags."));
            m_qryInvBasicUpdateFlags->SetSQL(sql);
            dl->ExecQuery(m_qryInvBasicUpdateFlags, {}, false, 0);
        }
    }
}

// The strings are joined first and parsed as one list, so an element may itself hold several
// quoted ids.
QString JoinQuotedIDs(const QStringList& AQuotedIDs)
{
    QString list;
    for (const QString& id : TQuorvelDataLayer::ParseQuotedValues(AQuotedIDs.join(QLatin1Char(','))))
        TQuorvelDataLayer::AppendQuotedValue(list, id);
    return list;
}

// A part match is enough, so "RENT", "RENTCINS" and "RENTDISC" all count. Lower case does not
// match; source lines are upper-cased when loaded.
bool IsRentItemRef(const QString& AItemRef)
{
    return AItemRef.contains(QLatin1String("RENT"));
}

// Case-sensitive like the rent test, and true wherever in the reference the text stands.
bool IsCDWItemRef(const QString& AItemRef)
{
    return AItemRef.contains(QLatin1String("CDW"));
}

bool IsAdditionalDriverItemRef(const QString& AItemRef)
{
    return AItemRef.contains(QLatin1String("ADDRV"));
}
