#pragma once

#include "vcl/Currency.h"
#include "vcl/DateTime.h"
#include "vcl/Exceptions.h"

#include <QStringList>

#include <memory>

class QFile;
class TAccountingPeriod;
class TBooking;
class TInvoice;
class TNominalCode;
class TSite;
class TSunAccountsClientSupplier;
class TSunAccountsPayments;

// An invoice or payment that cannot be exported: its message goes to the error file and the
// export goes on.
VCL_DECLARE_EXCEPTION(ESunAccountsException, Exception)

// One journal line before it is laid out.
struct TSunJournalLine
{
    QString Account;
    TDateTime TransactionDate;
    Currency Amount;
    QChar Side = u'D'; // the asked side: a negative amount of an invoice swaps it
    bool SwapOnNegative = true;
    QString JournalType;
    QString Reference;
    QString Description;
    QString DeptCode;
    QString PartyCode;
    QString RentalNo;
    QString BookingNo;
    QString Registration;
    QString TaxCode; // the number, padded here; empty gives "99"
    QString OtherAccount;
};

// The journal export of the unposted day sheets of a set of sites: one fixed-width journal
// file, an error file of what could not be exported, the flags saved in one transaction, and
// both files sent by e-mail. One object serves one export.
class TSunAccounts
{
public:
    // Loads the sites, the nominal codes and the accounting periods.
    TSunAccounts();
    virtual ~TSunAccounts();
    TSunAccounts(const TSunAccounts&) = delete;
    TSunAccounts& operator=(const TSunAccounts&) = delete;

    // ASiteIds: 'A','B'; AFolder: the target folder, empty for the configured one.
    void ExportDaySheets(const QString& ASiteIds, const QString& AFolder);
    // One server event (22000) per VAT number, whose data is the quoted list of its sites.
    static void QueueDaySheetExports();

    // What the last export wrote and which of its e-mails could not be sent.
    QString ExportFileName() const { return m_exportFileName; }
    QString ErrorFileName() const { return m_errorFileName; }
    bool ErrorsLogged() const { return m_errorsLogged; }
    QStringList SendFailures() const { return m_sendFailures; }

    // The line laid out in its 28 fields, taking the next line number. A free-text field is
    // cut to its width; any other value longer than its field raises ESunAccountsException
    // naming AItem and the field.
    QString FormatJournalLine(const TSunJournalLine& ALine, const QString& AItem);
    int LineNumber() const { return m_lineNumber; }
    void ResetLineNumber() { m_lineNumber = 1; }
    // The absolute amount to two decimals in the currency format without the currency sign or
    // thousands separators, then the side: 1234.50D.
    static QString AmountWithSide(Currency AAmount, QChar ASide);
    // "Payment"/"Refund", "Deposit", "RefDep" by method; empty for any other type.
    static QString PaymentJournalType(int APaymentType, const QString& AMethod);
    // By invoice type and account customer; empty for the purchase types and any other.
    static QString InvoiceJournalType(int AInvoiceType, bool AAccountCustomer);
    // 'A','B' -> "A_B_"; a character that may not stand in a file name becomes "_".
    static QString FilePrefix(const QString& ASiteIds);

    // The journal of the current invoice (lines joined with CR LF), or ESunAccountsException.
    QString InvoiceJournal(TInvoice* AInvoice, TSunAccountsClientSupplier* AParty, TBooking* ABooking);
    // The two lines of the current payment, or ESunAccountsException.
    QString PaymentJournal(TSunAccountsPayments* APayments);

protected:
    // The clock of the export; tests set it.
    virtual TDateTime NowTime() const { return Now(); }

private:
    void WriteDaySheet(TInvoice* AInvoices, TSunAccountsPayments* APayments);
    void WriteInvoices(TInvoice* AInvoices);
    void WritePayments(TSunAccountsPayments* APayments);
    void LogError(const QString& AMessage);
    void Send(const QString& AFileName);
    QString PeriodName(TDateTime ADate);
    bool LocateSite(const QString& ASiteID);
    QString DeptCode(const QString& ASiteID);
    QString InvoiceAccountCode(TInvoice* AInvoice, TSunAccountsClientSupplier* AParty);
    QString ItemNominal(TInvoice* AInvoice, const QString& AItemRef);
    QString ItemTaxCode(TInvoice* AInvoice, const QString& AItemRef, Currency AVat);
    QString VatAccount(TInvoice* AInvoice);
    QString Description(TInvoice* AInvoice, TSunAccountsClientSupplier* AParty);
    void AddItemLines(QStringList& ALines, TInvoice* AInvoice, const TSunJournalLine& ABase, QChar ASide,
                      bool ARegistration, bool ABookingNumbers);
    void AddConsolidatedLines(QStringList& ALines, TInvoice* AInvoice, TSunAccountsClientSupplier* AParty,
                              const TSunJournalLine& ABase);

    int m_lineNumber = 1;
    std::unique_ptr<TSite> m_sites;
    std::unique_ptr<TAccountingPeriod> m_periods;
    std::unique_ptr<TNominalCode> m_nominalCodes;
    std::unique_ptr<TSunAccountsClientSupplier> m_partyByNumber;
    std::unique_ptr<QFile> m_exportFile;
    std::unique_ptr<QFile> m_errorFile;
    bool m_errorsLogged = false;
    QString m_exportFileName, m_errorFileName;
    QStringList m_sendFailures;
    TDateTime m_now;
};
