/*
 * Turns the unposted invoices and payments of day sheets into fixed-width journal lines, flags
 * what was written if the settings ask for it, and mails the file. ExportDaySheets drives a run:
 * it opens the files, passes each sheet to WriteInvoices and WritePayments, which build one
 * journal per record through FormatJournalLine, then saves the flags and sends the files. A record
 * that raises ESunAccountsException goes to the error file and the run carries on. The lookups
 * share the row position of the loaded sites and nominal codes, so a getter must follow its own
 * Locate.
 */
#include "AccountingInterface/uSunAccounts.h"

#include "AccountingInterface/UNominalCode.h"
#include "AccountingInterface/uAccountingPeriod.h"
#include "AccountingInterface/uSunAccountsClientSupplier.h"
#include "AccountingInterface/uSunAccountsPayments.h"
#include "Common/uEmailConfigGroup.h"
#include "Common/uQuorvelConfigManager.h"
#include "Common/uQuorvelDataLayer.h"
#include "Common/uQuorvelDataProvider.h"
#include "Common/uSendEmailServiceHelper.h"
#include "Common/uSequenceServiceHelper.h"
#include "Common/uSunAccountsConfigGroup.h"
#include "Eventing/quorvel.eventing.servicehelper.h"
#include "Source/billing/uDaySheet.h"
#include "Source/billing/uInvoice.h"
#include "Source/billing/uInvoiceLine.h"
#include "Source/booking/uBooking.h"
#include "Source/organisation/uSite.h"
#include "memtable/DataSet.h"
#include "memtable/Field.h"
#include "vcl/CodePage1252.h"
#include "vcl/DateTimeFormat.h"
#include "vcl/NumberFormat.h"
#include "vcl/StrUtils.h"
#include "vcl/Variants.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <vector>

namespace {

const QString kCrLf = QStringLiteral("\r\n");

// Decides whether the party is the supplier or the client, and which nominal and tax codes are
// read. The switch in InvoiceJournal splits the same four types into 15/17 and 16/18, so the two
// must be changed together.
bool IsPurchase(int AType)
{
    return AType >= 15 && AType <= 18;
}

// The asked side of a consolidated invoice and its components: swapped for the credit and
// purchase-invoice types.
QChar SideByInvoiceType(int AType, QChar AAsked)
{
    if (AType == 11 || AType == 12 || AType == 15 || AType == 17)
        return AAsked == u'D' ? u'C' : u'D';
    return AAsked;
}

void PostIfEditing(TDataSet* ADataSet)
{
    if (ADataSet->State() == dsEdit || ADataSet->State() == dsInsert)
        ADataSet->Post();
}

void WriteText(QFile& AFile, const QString& AText)
{
    // Code page 1252 has one byte for each character, so a column in the text is the same column
    // in the file. A short write raises the general Exception, which the per-record handlers do
    // not catch: the run then stops before any flag is saved.
    const QByteArray bytes = ToCodePage1252(AText + kCrLf);
    if (AFile.write(bytes) != bytes.size())
        throw Exception(QStringLiteral("Unable to write to %1: %2").arg(AFile.fileName(), AFile.errorString()));
}

std::unique_ptr<QFile> CreateFile(const QString& AName)
{
    // An existing file of the same name is emptied. The file is returned open, and the caller owns
    // it.
    auto file = std::make_unique<QFile>(AName);
    if (!file->open(QIODevice::WriteOnly | QIODevice::Truncate))
        throw Exception(QStringLiteral("Unable to create %1: %2").arg(AName, file->errorString()));
    return file;
}

} // namespace

TSunAccounts::TSunAccounts()
    : m_sites(std::make_unique<TSite>()), m_periods(AccountingPeriodManager()->NewAccountingPeriod()),
      m_nominalCodes(NominalCodeManager()->NewNominalCode()),
      m_partyByNumber(TSunAccountsClientSupplierManager::GetInstance()->NewClientSupplier())
{
    // The lookups below only search these three sets, so they must be loaded before the first line
    // is laid out. m_partyByNumber stays unloaded until WriteInvoices meets a party that is not
    // among those of the day sheet.
    m_sites->LoadAllSites(true);
    m_nominalCodes->LoadAll();
    m_periods->LoadAll();
}

// Defined here because deleting the objects held by unique_ptr needs their complete types, which
// the headers above supply.
TSunAccounts::~TSunAccounts() = default;

// --- layout

QString TSunAccounts::AmountWithSide(Currency AAmount, QChar ASide)
{
    // The sign is dropped and the side letter alone carries the direction, so a caller must settle
    // the side first. The pound sign and thousands commas of the currency format are taken out:
    // -1234.5 with side C gives 1234.50C.
    const Currency absolute = AAmount < Currency() ? -AAmount : AAmount;
    QString text = CurrToStrF(absolute, ffCurrency, 2);
    text.remove(QChar(0x00A3));
    text.remove(u',');
    return text.trimmed() + ASide;
}

QString TSunAccounts::FormatJournalLine(const TSunJournalLine& ALine, const QString& AItem)
{
    // Numbers run on through all journals of a run; ExportDaySheets sets the counter back to 1.
    const int number = m_lineNumber++;
    QString line;
    // The widths below add up to 1025 characters. A field that is changed, added or removed must
    // be balanced by a blank, or all later columns move.
    line.reserve(1025);
    // Values other than free text must fit, or every later field would shift.
    const auto fixed = [&](const QString& AValue, int AWidth, const char* AField, bool ARight = false) {
        if (AValue.size() > AWidth)
            throw ESunAccountsException(QStringLiteral("%1, %2 \"%3\" is longer than its %4 characters")
                                            .arg(AItem, QString::fromLatin1(AField), AValue)
                                            .arg(AWidth));
        line += ARight ? AValue.rightJustified(AWidth, u' ') : AValue.leftJustified(AWidth, u' ');
    };
    // Free text may lose its end without harm to the columns, so it is shortened where the other
    // fields raise an error.
    const auto cut = [&](const QString& AValue, int AWidth) { line += AValue.left(AWidth).leftJustified(AWidth, u' '); };
    const auto blank = [&](int AWidth) { line += QString(AWidth, u' '); };

    const TDateTime today = NowTime();
    // With SwapOnNegative, an amount of -50.00 on side C is written as 50.00D. This must look at
    // the signed amount, as AmountWithSide no longer shows the sign.
    QChar side = ALine.Side;
    if (ALine.SwapOnNegative && ALine.Amount < Currency())
        side = side == u'D' ? u'C' : u'D';
    // A line without a tax code gets 99, which is how the VAT and account lines come out. A single
    // digit is padded, so 5 becomes 05.
    QString tax = ALine.TaxCode.isEmpty() ? QStringLiteral("99") : ALine.TaxCode;
    tax = tax.rightJustified(2, u'0');

    fixed(ALine.Account, 15, "account code");
    fixed(PeriodName(ALine.TransactionDate), 7, "accounting period");
    line += FormatDateTime(QStringLiteral("yyyymmdd"), ALine.TransactionDate);
    blank(2);
    line += u'L';
    blank(7);
    fixed(QString::number(number), 7, "line number", true);
    // The side letter takes one of the 19 places, which leaves 18 for the digits and the point.
    fixed(AmountWithSide(ALine.Amount, side), 19, "amount", true);
    blank(1);
    fixed(ALine.JournalType, 5, "journal type");
    fixed(QStringLiteral("QVL"), 5, "journal source");
    cut(ALine.Reference, 30);
    cut(ALine.Description, 50);
    line += FormatDateTime(QStringLiteral("yyyymmdd"), today);
    fixed(PeriodName(today), 7, "accounting period of today");
    blank(90);
    blank(19);
    fixed(ALine.DeptCode, 15, "department code");
    blank(45);
    fixed(ALine.PartyCode, 15, "party code");
    fixed(ALine.RentalNo, 15, "rental number");
    fixed(ALine.BookingNo, 15, "booking number");
    fixed(ALine.Registration, 15, "registration");
    fixed(tax, 15, "tax code");
    fixed(ALine.OtherAccount, 15, "account code of the other line");
    blank(594);
    return line;
}

QString TSunAccounts::PaymentJournalType(int APaymentType, const QString& AMethod)
{
    // The match is exact, and any method other than these two gets the code ending in A.
    // PaymentJournal makes the same test to choose the bank account, so a new cash-like method
    // must be added in both places.
    const bool cash = AMethod == QLatin1String("CASH") || AMethod == QLatin1String("CHEQUE");
    switch (APaymentType) {
    case TSunAccountsPayments::ptPayment:
    case TSunAccountsPayments::ptRefund:
        return cash ? QStringLiteral("CSREB") : QStringLiteral("CSREA");
    case TSunAccountsPayments::ptDeposit:
        return cash ? QStringLiteral("CSDPB") : QStringLiteral("CSDPA");
    case TSunAccountsPayments::ptRefDep:
        return cash ? QStringLiteral("CSDRB") : QStringLiteral("CSDRA");
    // PaymentJournal refuses an unknown type before it gets here, so the empty code does not reach
    // a payment line.
    default:
        return QString();
    }
}

QString TSunAccounts::InvoiceJournalType(int AInvoiceType, bool AAccountCustomer)
{
    switch (AInvoiceType) {
    case 1:
    case 2:
    case 3:
    case 10:
    case 13:
    case 14:
        return AAccountCustomer ? QStringLiteral("SIDP") : QStringLiteral("SIF");
    case 11:
    case 12:
        return AAccountCustomer ? QStringLiteral("SICP") : QStringLiteral("SIG");
    // Purchase types 15 to 18 end here, and FormatJournalLine pads their empty journal type to
    // five blanks.
    default:
        return QString();
    }
}

QString TSunAccounts::FilePrefix(const QString& ASiteIds)
{
    // The ids arrive quoted and separated by commas: 'A01','B02' becomes A01_B02_ and then leads
    // both file names of the run.
    QString prefix = ASiteIds;
    prefix.remove(u'\'');
    prefix.replace(u',', u'_');
    // A site id names part of a file: nothing in it may lead into another folder.
    for (QChar& c : prefix)
        if (!(c.isLetterOrNumber() || c == u'_' || c == u'-'))
            c = u'_';
    return prefix + u'_';
}

// --- lookups

QString TSunAccounts::PeriodName(TDateTime ADate)
{
    try {
        // The general exception is turned into ESunAccountsException so that a date without a
        // period costs one record and not the whole run. FormatJournalLine asks for today's period
        // as well as that of the transaction.
        return m_periods->GetPeriodNameForDate(ADate);
    } catch (const Exception& e) {
        throw ESunAccountsException(e.Message());
    }
}

bool TSunAccounts::LocateSite(const QString& ASiteID)
{
    // Moves the row of the shared site list. The getters of m_sites read that row, so the answer
    // of an earlier call is gone once another site is located.
    return m_sites->Locate(QStringLiteral("Site ID"), ASiteID);
}

QString TSunAccounts::DeptCode(const QString& ASiteID)
{
    if (!LocateSite(ASiteID))
        throw ESunAccountsException(QStringLiteral(" Cannot find site ") + ASiteID);
    return m_sites->GetDeptCode();
}

QString TSunAccounts::InvoiceAccountCode(TInvoice* AInvoice, TSunAccountsClientSupplier* AParty)
{
    const QString no = AInvoice->GetInvoiceNo();
    // An account customer is posted to its own account, any other customer to the control account
    // of the invoice's site. An empty code raises an error in both cases, since the line would
    // have nothing to be posted to.
    if (AInvoice->GetCustIsAnAccount() != 0) {
        const QString account = AParty->GetAccountNumber();
        if (account.isEmpty())
            throw ESunAccountsException(QStringLiteral("Invoice No %1 cannot find account number ").arg(no));
        return account;
    }
    const QString site = AInvoice->GetSiteID();
    if (!LocateSite(site))
        throw ESunAccountsException(no + QStringLiteral(" Cannot find site ") + site);
    const QString account = m_sites->GetCashInvoiceCreditControlAccount();
    if (account.isEmpty())
        throw ESunAccountsException(QStringLiteral("Invoice No %1 cannot find site %2 CashAccount ").arg(no, site));
    return account;
}

QString TSunAccounts::VatAccount(TInvoice* AInvoice)
{
    const QString site = AInvoice->GetSiteID();
    if (!LocateSite(site))
        throw ESunAccountsException(AInvoice->GetInvoiceNo() + QStringLiteral(" Cannot find site ") + site);
    return m_sites->GetVATNomCode();
}

QString TSunAccounts::ItemNominal(TInvoice* AInvoice, const QString& AItemRef)
{
    // Discounts and vouchers are booked under the rental item's nominal code, so a site needs no
    // codes of its own for them.
    QString item = AItemRef.trimmed();
    if (item == QLatin1String("RENTDISC") || item == QLatin1String("VOUCHER"))
        item = QStringLiteral("RENT");
    const QString site = AInvoice->GetSiteID();
    const QString no = AInvoice->GetInvoiceNo();
    if (!m_nominalCodes->LocateSiteItem(site, item))
        throw ESunAccountsException(no + QStringLiteral(" Cannot find nominal code for site ") + site
                                    + QStringLiteral(", item_ref ") + item);
    // Reads the row that LocateSiteItem has just found. Purchase and sales codes sit in separate
    // fields of it, so one site and item can serve both kinds of invoice.
    const QString code =
        IsPurchase(AInvoice->GetInvoiceType()) ? m_nominalCodes->GetNomCodePurchase() : m_nominalCodes->GetNomCode();
    if (code.isEmpty())
        throw ESunAccountsException(no + QStringLiteral(" Nominal code is empty for site ") + site
                                    + QStringLiteral(", item_ref ") + item);
    return code;
}

QString TSunAccounts::ItemTaxCode(TInvoice* AInvoice, const QString& AItemRef, Currency AVat)
{
    // The discount and voucher items have the rental item's codes.
    const QString trimmed = AItemRef.trimmed();
    const QString item = trimmed == QLatin1String("RENTDISC") || trimmed == QLatin1String("VOUCHER")
                             ? QStringLiteral("RENT")
                             : AItemRef;
    const QString site = AInvoice->GetSiteID();
    if (!m_nominalCodes->LocateSiteItem(site, item))
        throw ESunAccountsException(AInvoice->GetInvoiceNo() + QStringLiteral(" Cannot find nominal code for site ")
                                    + site + QStringLiteral(", item_ref ") + item);
    // Only whether the line has VAT matters, not the rate. A sales line with VAT of 20.00 takes
    // GetVatTaxCodeSales and one with 0.00 takes GetTaxCodeCash; purchase types choose between
    // their own two codes in the same way.
    const bool vat = AVat != Currency();
    int code;
    if (IsPurchase(AInvoice->GetInvoiceType()))
        code = vat ? m_nominalCodes->GetVatTaxCodePurchase() : m_nominalCodes->GetTaxCodePurchase();
    else
        code = vat ? m_nominalCodes->GetVatTaxCodeSales() : m_nominalCodes->GetTaxCodeCash();
    return QString::number(code);
}

QString TSunAccounts::Description(TInvoice* AInvoice, TSunAccountsClientSupplier* AParty)
{
    const int type = AInvoice->GetInvoiceType();
    // A party without an account number reads as Cash whatever the invoice type, so a credit note
    // says so only for a party that has one. Order number and registration follow when filled, as
    // in "Invoice PO7 AB12CDE"; FormatJournalLine keeps the first 50 characters.
    QString text = AParty->GetAccountNumber().isEmpty()
                       ? QStringLiteral("Cash")
                       : (type == 11 || type == 12 ? QStringLiteral("Credit Note") : QStringLiteral("Invoice"));
    for (const QString& extra : {AInvoice->GetOrderNumber(), AInvoice->GetRegistrationNo()})
        if (!extra.isEmpty())
            text += u' ' + extra;
    return text;
}

// --- journals

void TSunAccounts::AddItemLines(QStringList& ALines, TInvoice* AInvoice, const TSunJournalLine& ABase, QChar ASide,
                                bool ARegistration, bool ABookingNumbers)
{
    const QString item = QStringLiteral("Invoice No ") + AInvoice->GetInvoiceNo();
    TInvoiceLine* lines = AInvoice->GetInvoiceLines();
    for (lines->First(); !lines->Eof(); lines->Next()) {
        // Each line starts from a fresh copy of the base, so that nothing set or cleared for one
        // item carries over to the next.
        TSunJournalLine line = ABase;
        const QString itemRef = lines->GetItemRef();
        line.Account = ItemNominal(AInvoice, itemRef);
        // The net amount goes here because the callers write the VAT of the whole invoice as one
        // line of its own.
        line.Amount = lines->GetNetTotal();
        line.Side = ASide;
        line.TaxCode = ItemTaxCode(AInvoice, itemRef, lines->GetVatAmount());
        if (!ARegistration)
            line.Registration.clear();
        if (!ABookingNumbers) {
            line.RentalNo.clear();
            line.BookingNo.clear();
        }
        ALines << FormatJournalLine(line, item);
    }
}

void TSunAccounts::AddConsolidatedLines(QStringList& ALines, TInvoice* AInvoice, TSunAccountsClientSupplier* AParty,
                                        const TSunJournalLine& ABase)
{
    // Each component supplies its own reference, description, department, registration and side,
    // while date, journal type, party code and booking numbers stay those of the consolidated
    // invoice. No account line is written for a component: InvoiceJournal has already written the
    // consolidated gross total.
    TInvoice components;
    components.LoadComponentByConsolidatedID(AInvoice->GetInvoiceID());
    for (components.First(); !components.Eof(); components.Next()) {
        // Must come before AddItemLines, which walks the lines held for the current component.
        components.LoadInvoiceLines();
        // An ordinary component is credited, against the debit of the consolidated account line. A
        // credit note of type 11 among the components turns to D and so reduces the total.
        const QChar side = SideByInvoiceType(components.GetInvoiceType(), u'C');
        TSunJournalLine base = ABase;
        base.Reference = components.GetInvoiceNo();
        base.Description = Description(&components, AParty);
        base.DeptCode = DeptCode(components.GetSiteID());
        base.OtherAccount = InvoiceAccountCode(&components, AParty);
        base.Registration = components.GetRegistrationNo();
        AddItemLines(ALines, &components, base, side, true, true);
        TSunJournalLine vat = base;
        vat.Account = VatAccount(&components);
        vat.Amount = components.GetVatAmount();
        vat.Side = side;
        // The empty tax code becomes 99 in the file; the item lines already carry the real codes.
        vat.TaxCode.clear();
        vat.Registration.clear();
        vat.RentalNo.clear();
        vat.BookingNo.clear();
        ALines << FormatJournalLine(vat, QStringLiteral("Invoice No ") + components.GetInvoiceNo());
    }
}

QString TSunAccounts::InvoiceJournal(TInvoice* AInvoice, TSunAccountsClientSupplier* AParty, TBooking* ABooking)
{
    // A journal is the gross total on one side and the net items and VAT on the other. A sales
    // invoice of 100.00 net and 20.00 VAT gives 120.00D, 100.00C and 20.00C. The text is returned
    // whole, so an error in any line leaves nothing of the invoice in the export file.
    const int type = AInvoice->GetInvoiceType();
    const QString no = AInvoice->GetInvoiceNo();
    const QString item = QStringLiteral("Invoice No ") + no;
    const auto unsupported = [&](const char* AName) {
        return ESunAccountsException(
            QStringLiteral("Invoice No %1, unsupported invoice type %2").arg(no, QString::fromLatin1(AName)));
    };
    // The type is settled before any lookup, so an unsupported invoice is reported as such and not
    // as a missing site or account.
    enum { Sales, Credit, Consolidated, PurchaseInvoice, PurchaseCredit } journal;
    switch (type) {
    case 1:
    case 3:
    case 10:
        journal = Sales;
        break;
    case 11:
    case 12:
        journal = Credit;
        break;
    case 14:
        journal = Consolidated;
        break;
    case 15:
    case 17:
        journal = PurchaseInvoice;
        break;
    case 16:
    case 18:
        journal = PurchaseCredit;
        break;
    case 2:
        throw unsupported("itContractHire");
    case 13:
        throw unsupported("itComponentInvoice");
    case 99:
        throw unsupported("itUnconfirmedPB");
    default:
        // Written as nothing, it would yet be flagged posted.
        throw ESunAccountsException(QStringLiteral("Invoice No %1, no journal for invoice type %2").arg(no).arg(type));
    }

    const QString accountCode = InvoiceAccountCode(AInvoice, AParty);
    TSunJournalLine base;
    base.TransactionDate = AInvoice->GetInvoiceDate();
    base.JournalType = InvoiceJournalType(type, AInvoice->GetCustIsAnAccount() != 0);
    base.Reference = no;
    base.Description = Description(AInvoice, AParty);
    base.DeptCode = DeptCode(AInvoice->GetSiteID());
    // Only the value -1 puts the account number here, while InvoiceAccountCode treats each value
    // other than 0 as an account customer. With any other value the party's ID is written.
    base.PartyCode = AInvoice->GetCustIsAnAccount() == -1 ? AParty->GetAccountNumber() : AParty->GetID();
    base.OtherAccount = accountCode;
    const bool purchase = journal == PurchaseInvoice || journal == PurchaseCredit;
    // Without a booking, and for purchase types, both numbers stay as the new line has them.
    if (ABooking && !purchase) {
        base.RentalNo = ABooking->GetRentalNo();
        base.BookingNo = ABooking->GetBookingNo();
    }

    // Sales and purchase credits debit the account; credit notes and purchase invoices credit it.
    // Type 14 is not among the swapped types, so a consolidated invoice keeps D.
    QChar accountSide = u'D';
    switch (journal) {
    case Sales:
    case PurchaseCredit:
        accountSide = u'D';
        break;
    case Credit:
    case PurchaseInvoice:
        accountSide = u'C';
        break;
    case Consolidated:
        accountSide = SideByInvoiceType(type, u'D');
        break;
    }
    const QChar itemSide = accountSide == u'D' ? u'C' : u'D';

    QStringList lines;
    TSunJournalLine account = base;
    // Purchase journals post to the party's own account, the others to the code found by
    // InvoiceAccountCode, which also stands on each line as the other account.
    account.Account = purchase ? AParty->GetAccountNumber() : accountCode;
    account.Amount = AInvoice->GetGrossTotal();
    account.Side = accountSide;
    account.Registration = purchase ? AInvoice->GetRegistrationNo() : QString();
    account.RentalNo.clear();
    account.BookingNo.clear();
    lines << FormatJournalLine(account, item);

    // The components bring their own item and VAT lines, so those of the consolidated invoice must
    // not be added as well, or the amounts would be counted twice.
    if (journal == Consolidated) {
        AddConsolidatedLines(lines, AInvoice, AParty, base);
        return lines.join(kCrLf);
    }

    TSunJournalLine itemBase = base;
    itemBase.Registration = AInvoice->GetRegistrationNo();
    AddItemLines(lines, AInvoice, itemBase, itemSide, true, !purchase);

    TSunJournalLine vat = base;
    vat.Account = VatAccount(AInvoice);
    vat.Amount = AInvoice->GetVatAmount();
    vat.Side = itemSide;
    vat.Registration = purchase ? AInvoice->GetRegistrationNo() : QString();
    vat.RentalNo.clear();
    vat.BookingNo.clear();
    lines << FormatJournalLine(vat, item);
    // The last line has no line end here, because WriteText adds it.
    return lines.join(kCrLf);
}

QString TSunAccounts::PaymentJournal(TSunAccountsPayments* APayments)
{
    // A payment gives two lines of the same amount on opposite sides, each naming the other's
    // account. A deposit of 200.00 paid by card debits the card control account with 200.00D and
    // credits the deposit account with 200.00C.
    const QString receipt = APayments->GetReceiptNo();
    const QString item = QStringLiteral("Payment ") + receipt;
    const int type = APayments->GetPaymentType();
    if (type == TSunAccountsPayments::ptUnknown)
        throw ESunAccountsException(
            QStringLiteral("Payment %1, unknown payment type \"%2\"").arg(receipt, APayments->GetTypeText()));
    const QString site = APayments->GetTakenAtSite();
    if (!LocateSite(site))
        throw ESunAccountsException(QStringLiteral("Payment ") + receipt + QStringLiteral(", Cannot find site ") + site);
    const QString method = APayments->GetMethodOfPayment();
    const bool cash = method == QLatin1String("CASH") || method == QLatin1String("CHEQUE");
    // These values are all read from the site row located just above, so no other site lookup may
    // come between.
    const QString bank = cash ? m_sites->GetCashChequeControlAccount() : m_sites->GetCreditCardControlAccount();
    const QString invoices = m_sites->GetCashInvoiceCreditControlAccount();
    const QString deposits = m_sites->GetDepositControlAccount();
    const QString dept = m_sites->GetDeptCode();
    // A line without an account cannot be posted.
    const auto required = [&](const QString& AAccount, const char* AName) {
        if (AAccount.isEmpty())
            throw ESunAccountsException(QStringLiteral("Payment %1, site %2 has no %3")
                                            .arg(receipt, site, QString::fromLatin1(AName)));
    };
    required(bank, cash ? "CASH_CHEQUE_CONTROL_ACCOUNT" : "CREDIT_CARD_CONTROL_ACCOUNT");
    // Only the account that this type needs is demanded, so a site without a deposit account can
    // still export ordinary payments and refunds.
    if (type == TSunAccountsPayments::ptPayment || type == TSunAccountsPayments::ptRefund)
        required(invoices, "CASH_INVOICE_CREDIT_CONTROL_ACC");
    else
        required(deposits, "DEPOSIT_CONTROL_ACCOUNT");

    TSunJournalLine base;
    base.TransactionDate = APayments->GetPaidOn();
    base.Amount = APayments->GetPayment();
    // The payment type alone sets the sides below. A refund stored as -50.00 is written as 50.00C
    // on the bank line; swapping on the sign as well would turn it back into a receipt.
    base.SwapOnNegative = false;
    base.JournalType = PaymentJournalType(type, method);
    base.Reference = APayments->GetBookingNo();
    base.Description = APayments->GetBookingNo() + u' ' + APayments->GetRegistrationNo();
    base.DeptCode = dept;
    base.PartyCode = APayments->GetClientNo();
    base.RentalNo = APayments->GetRentalNo();
    base.BookingNo = APayments->GetBookingNo();
    base.Registration = APayments->GetRegistrationNo();

    struct TSideOf
    {
        QString Account;
        QChar Side;
        QString Other;
    };
    TSideOf first, second;
    switch (type) {
    case TSunAccountsPayments::ptPayment:
        first = {bank, u'D', invoices};
        second = {invoices, u'C', bank};
        break;
    case TSunAccountsPayments::ptDeposit:
        first = {bank, u'D', deposits};
        second = {deposits, u'C', bank};
        break;
    case TSunAccountsPayments::ptRefund:
        first = {bank, u'C', invoices};
        second = {invoices, u'D', bank};
        break;
    // ptUnknown was refused above, so this is the returned deposit. A further payment type would
    // also land here and in the deposit check above, so it needs a case of its own.
    default: // RefDep
        first = {deposits, u'D', bank};
        second = {bank, u'C', deposits};
        break;
    }
    QStringList lines;
    for (const TSideOf& s : {first, second}) {
        TSunJournalLine line = base;
        line.Account = s.Account;
        line.Side = s.Side;
        line.OtherAccount = s.Other;
        lines << FormatJournalLine(line, item);
    }
    return lines.join(kCrLf);
}

// --- the export

void TSunAccounts::LogError(const QString& AMessage)
{
    // The flag decides at the end of the run whether the error file is mailed or deleted.
    WriteText(*m_errorFile, AMessage);
    m_errorsLogged = true;
}

void TSunAccounts::WriteInvoices(TInvoice* AInvoices)
{
    TDataSet* ds = AInvoices->GetDataset();
    if (!ds || !ds->Active() || ds->IsEmpty())
        return;
    const bool mark = QuorvelConfigManager()->SunAccountsConfigGroup()->GetSunAccountsMarkAsPosted();
    // Bookings and parties are loaded once for the sheet named by the first row, so the invoices
    // passed in must all belong to one day sheet.
    AInvoices->First();
    const QString sheet = AInvoices->GetCashSheetID();
    TBooking bookings;
    bookings.LoadBookingsLinkedToDaySheet(sheet);
    std::unique_ptr<TSunAccountsClientSupplier> parties =
        TSunAccountsClientSupplierManager::GetInstance()->NewClientSupplier();
    parties->LoadByDaySheet(sheet);
    for (AInvoices->First(); !AInvoices->Eof(); AInvoices->Next()) {
        try {
            const QString no = AInvoices->GetInvoiceNo();
            const QString site = AInvoices->GetSiteID();
            if (!LocateSite(site))
                throw ESunAccountsException(QStringLiteral("Invoice ") + no + QStringLiteral(" Cannot find site ") + site);
            const QString bookingNo = AInvoices->GetBookingNo();
            // The pointer refers to the row just located in the shared set and holds good for this
            // invoice only. A missing booking is no error: the journal then goes without booking
            // numbers.
            TBooking* booking =
                !bookingNo.isEmpty() && bookings.Locate(QStringLiteral("Booking No"), bookingNo) ? &bookings : nullptr;
            const QString partyNo =
                IsPurchase(AInvoices->GetInvoiceType()) ? AInvoices->GetSupplierID() : AInvoices->GetClientNo();
            TSunAccountsClientSupplier* party = parties.get();
            // The parties of the day sheet are tried first, which saves a load for each invoice.
            // Only a number not found there is loaded singly, and if that fails too the invoice is
            // logged and skipped.
            if (!party->LocateID(partyNo)) {
                m_partyByNumber->LoadByClientNo(partyNo);
                party = m_partyByNumber.get();
                if (!party->LocateID(partyNo))
                    throw ESunAccountsException(no + QStringLiteral(" Cannot find client or supplier ") + partyNo);
            }
            // InvoiceJournal reads the lines of the current invoice, so they have to be loaded
            // first.
            AInvoices->LoadInvoiceLines();
            const QString text = InvoiceJournal(AInvoices, party, booking);
            WriteText(*m_exportFile, text);
            // The flag is set only after the text has been written. An invoice that raised an
            // error skips this step, keeps its old value and so holds back the day sheet in
            // ExportDaySheets, which looks for -1.
            if (mark) {
                AInvoices->SetFieldValue(QStringLiteral("Invs Posted"), -1);
                AInvoices->SetFieldValue(QStringLiteral("POST_TO_ACCOUNTS_TS"), VarFromDateTime(NowTime()));
                PostIfEditing(ds);
            }
        } catch (const ESunAccountsException& e) {
            LogError(e.Message());
        }
    }
}

void TSunAccounts::WritePayments(TSunAccountsPayments* APayments)
{
    TDataSet* ds = APayments->GetDataset();
    if (!ds || !ds->Active())
        return;
    const bool mark = QuorvelConfigManager()->SunAccountsConfigGroup()->GetSunAccountsMarkAsPosted();
    for (APayments->First(); !APayments->Eof(); APayments->Next()) {
        try {
            // The journal is built completely before WriteText runs, so a refused payment leaves
            // no half pair of lines in the file.
            WriteText(*m_exportFile, PaymentJournal(APayments));
            if (mark) {
                APayments->SetPostedToAccounts(true);
                PostIfEditing(ds);
            }
        } catch (const ESunAccountsException& e) {
            LogError(e.Message());
        }
    }
}

void TSunAccounts::WriteDaySheet(TInvoice* AInvoices, TSunAccountsPayments* APayments)
{
    WriteInvoices(AInvoices);
    WritePayments(APayments);
}

void TSunAccounts::ExportDaySheets(const QString& ASiteIds, const QString& AFolder)
{
    // Line number, error state and send failures belong to one run and are reset here. The single
    // m_now gives the error file name and the export stamps the same time, however long the run
    // takes.
    m_lineNumber = 1;
    m_errorsLogged = false;
    m_sendFailures.clear();
    m_now = NowTime();
    TSunAccountsConfigGroup* settings = QuorvelConfigManager()->SunAccountsConfigGroup();
    const bool mark = settings->GetSunAccountsMarkAsPosted();
    const QString folder =
        IncludeTrailingPathDelimiter(AFolder.isEmpty() ? settings->GetSunAccountsExportFolder() : AFolder);
    if (!QDir().mkpath(folder))
        throw Exception(QStringLiteral("Unable to create the folder %1").arg(folder));
    const QString prefix = FilePrefix(ASiteIds);
    // The export file is told apart by the next number of the sequence, the error file by the time
    // of the run. For site A01 the names start with A01_.
    m_exportFileName = folder + prefix + TSequenceServiceHelper::GetInstance()->GetNextSunExportNo()
                       + QStringLiteral(".txt");
    m_errorFileName = folder + prefix + FormatDateTime(QStringLiteral("yyyymmddhhnnss"), m_now)
                      + QStringLiteral("Error.txt");
    m_exportFile = CreateFile(m_exportFileName);
    WriteText(*m_exportFile, QStringLiteral("VERSION").leftJustified(32, u' ') + QStringLiteral("510"));
    // Opened before any record is handled, because LogError writes to it without a check; a run
    // without errors deletes it again.
    m_errorFile = CreateFile(m_errorFileName);

    std::unique_ptr<TSunAccountDaySheet> sheets(TDaySheetManager::NewSunAccountDaySheet());
    sheets->LoadUnpostedDaySheetsForSites(ASiteIds);
    TDataSet* sheetData = sheets->GetDataset();
    // Kept until the save: their datasets are saved together.
    std::vector<std::unique_ptr<TInvoice>> invoices;
    std::vector<std::unique_ptr<TSunAccountsPayments>> payments;
    const QString fileName = QFileInfo(m_exportFileName).fileName();
    for (sheets->First(); !sheets->Eof(); sheets->Next()) {
        const QString key = sheets->GetPkey();
        auto sheetInvoices = std::make_unique<TInvoice>();
        sheetInvoices->LoadUnpostedInvoicesByBankingHeaderID(key, true);
        std::unique_ptr<TSunAccountsPayments> sheetPayments = TSunAccountsDepositManager::GetInstance()->NewPayments();
        sheetPayments->LoadPaymentsByDaySheet(key);
        WriteDaySheet(sheetInvoices.get(), sheetPayments.get());
        if (mark) {
            // Each flag starts as true, so a sheet with no invoices of a kind counts as complete
            // for that kind. If one of three cash invoices failed, only the cash flag is held
            // back; the account flag can still be set.
            bool cashComplete = true, accountComplete = true;
            TDataSet* invoiceData = sheetInvoices->GetDataset();
            for (sheetInvoices->First(); !sheetInvoices->Eof(); sheetInvoices->Next()) {
                const int account = sheetInvoices->GetCustIsAnAccount();
                const int posted = sheetInvoices->GetInvsPosted();
                if (account == 0 && posted == 0)
                    cashComplete = false;
                if (account == -1 && posted == 0)
                    accountComplete = false;
                // Only rows that were posted get the file name and time; a failed one stays
                // without them.
                if (posted == -1) {
                    sheetInvoices->SetFieldAsString(QStringLiteral("EXPORT_FILENAME"), fileName);
                    sheetInvoices->SetFieldValue(QStringLiteral("EXPORTED_TS"), VarFromDateTime(m_now));
                    PostIfEditing(invoiceData);
                }
            }
            if (cashComplete)
                sheets->SetCashCustInvsPosted(true);
            if (accountComplete)
                sheets->SetAccCustInvsPosted(true);
            bool paymentsComplete = true;
            TDataSet* paymentData = sheetPayments->GetDataset();
            for (sheetPayments->First(); !sheetPayments->Eof(); sheetPayments->Next()) {
                if (!sheetPayments->GetPostedToAccounts()) {
                    paymentsComplete = false;
                    continue;
                }
                sheetPayments->SetExportFileName(fileName);
                sheetPayments->SetExportedTS(m_now);
                PostIfEditing(paymentData);
            }
            if (paymentsComplete)
                sheets->SetPaymentsPosted(true);
            sheets->SetExportFileName(m_exportFileName);
            // The flags are read back from the sheet, so one that was already set before this run
            // counts too. The date is entered only when payments, cash invoices and account
            // invoices are all done.
            if (sheets->GetPaymentsPosted() && sheets->GetCashCustInvsPosted() && sheets->GetAccCustInvsPosted())
                sheets->SetFieldValue(QStringLiteral("Posted To Acc Date"), VarFromDateTime(m_now));
            PostIfEditing(sheetData);
        }
        invoices.push_back(std::move(sheetInvoices));
        payments.push_back(std::move(sheetPayments));
    }

    // Every flag in one transaction; with nothing flagged there is nothing to send.
    TQuorvelDataLayer* dl = QuorvelDataLayer();
    TResolveArray changed;
    for (const auto& i : invoices)
        dl->AddToResolveArray(i->GetDataset(), changed);
    for (const auto& p : payments)
        dl->AddToResolveArray(p->GetDataset(), changed);
    dl->AddToResolveArray(sheetData, changed);
    if (!changed.isEmpty())
        dl->ResolveDatasetArray(changed);

    // Closing flushes what is still buffered, so both files must be closed before they are
    // attached to a mail. The save comes earlier still: if it raises an error, nothing is sent.
    m_exportFile->close();
    m_errorFile->close();
    Send(m_exportFileName);
    if (m_errorsLogged)
        Send(m_errorFileName);
    else
        QFile::remove(m_errorFileName);
}

void TSunAccounts::Send(const QString& AFileName)
{
    QString error;
    const bool sent = SendEmailServiceHelper()->SendEmail(
        QuorvelConfigManager()->EmailConfigGroup()->GetDefaultFromEmailAddress(),
        QuorvelConfigManager()->SunAccountsConfigGroup()->GetSunAccountsEmailAddress(),
        QStringLiteral("Sun Accounts Export File : ") + AFileName, QStringLiteral("Please see Attachment"), false,
        AFileName, QString(), QString(), QString(), QStringLiteral("ACCOUNT"), &error);
    // A failed mail is noted and not raised, because the flags are already saved by now and the
    // second file should still have its turn.
    if (!sent)
        m_sendFailures << QStringLiteral("%1 was not sent: %2").arg(AFileName, error);
}

void TSunAccounts::QueueDaySheetExports()
{
    TQuorvelBusinessObject vatNumbers;
    TQuorvelDataProvider* p = vatNumbers.GetDataProvider();
    TDataSet* numbers = p->SelectDataset(QStringLiteral("TSunAccounts.VATNos"), QString(), false);
    p->OpenWithParams(numbers, {});
    for (numbers->First(); !numbers->Eof(); numbers->Next()) {
        TQuorvelBusinessObject sites;
        TQuorvelDataProvider* sp = sites.GetDataProvider();
        TDataSet* siteData = sp->SelectDataset(QStringLiteral("TSunAccounts.GetSitesViaVATCode"), QString(), false);
        // The sites are fetched by the value in the Modem No column of the VATNos query, one query
        // for each number.
        sp->OpenWithParams(siteData, {numbers->FieldByName(QStringLiteral("Modem No"))->AsString()});
        QStringList quoted;
        for (siteData->First(); !siteData->Eof(); siteData->Next())
            quoted << QuotedStr(siteData->FieldByName(QStringLiteral("Site ID"))->AsString());
        // A number without sites gets no event, as there would be no site to name in it. Otherwise
        // all sites of one number share a single event.
        if (quoted.isEmpty())
            continue;
        TQuorvelEventing_ServiceHelper::GetInstance()->CreateEvent(22000, 0, true, quoted.join(u','), Now());
    }
}
