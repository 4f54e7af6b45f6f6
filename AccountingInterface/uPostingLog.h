#pragma once

#include "Common/qmComponentManager.h"
#include "vcl/Currency.h"
#include "vcl/DateTime.h"

#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

class TMWClientQuery;
class TDataSet;

// One posted document of a run: its line is comma text (a field holding a blank, a control
// character, a comma or a double quote is quoted, inner quotes doubled; booleans "True" and
// "False", dates in the short date format, amounts in the shortest form).
class TPostingLogItem
{
public:
    virtual ~TPostingLogItem() = default;
    virtual QString GetLine() const = 0;

    bool Successful = false;
    QString ErrorMessage;
};

class TInvoicePostingLogItem : public TPostingLogItem
{
public:
    QString GetLine() const override;

    QString InvoiceNumber;
    TDateTime InvoiceDate;
    Currency NetAmount;
    Currency VATAmount;
    Currency GrossAmount;
    QString InvoiceType;
};

class TPaymentPostingLogItem : public TPostingLogItem
{
public:
    QString GetLine() const override;

    QString ReceiptNo;
    TDateTime PaymentDate;
    Currency Total;
};

class TAccountPostingLogItem : public TPostingLogItem
{
public:
    QString GetLine() const override;

    QString AccountNumber;
};

class TClientPostingLogItem : public TAccountPostingLogItem
{};
class TSupplierPostingLogItem : public TAccountPostingLogItem
{};

class TSQLPostingLogItem : public TPostingLogItem
{
public:
    QString GetLine() const override;
};

class TPostingLogManager;

namespace uPostingLog {

// One kind of posting run's log: the items of the run, then a summary file under the company
// data folder and a POSTING_LOG row holding the same text.
class TLogger
{
public:
    explicit TLogger(TPostingLogManager& AManager) : m_manager(AManager) {}
    virtual ~TLogger();
    TLogger(const TLogger&) = delete;
    TLogger& operator=(const TLogger&) = delete;

    // Re-reads the posting log rows, empties the items, StartTime := now, EndTime := 0.
    void BeginLog();
    // An item of this logger's class, owned by the caller until added.
    std::unique_ptr<TPostingLogItem> NewItem() const;
    void AddItem(std::unique_ptr<TPostingLogItem> AItem);
    void CountResults(int& ASucceeded, int& AFailed) const;
    // Whole seconds from StartTime to EndTime.
    int GetDurationSeconds() const;
    // Writes the file (prefix, "YYYYMMDD_HHMMSS", a "_2", "_3"... when a log of that second is
    // there already, ".log") and adds its row with the next log number; the items are emptied
    // whatever happens. Returns the file name. Folder, file and server errors pass on.
    QString WriteLogFile(const QString& AContext, int AOutputReferenceNo);

    TDateTime StartTime;
    TDateTime EndTime;
    const std::vector<std::unique_ptr<TPostingLogItem>>& Items() const { return m_items; }

    virtual void WriteSummary(QStringList& ALines) = 0;
    virtual QString GetFilePrefix() const = 0;
    // Below the company data folder, with a trailing "/".
    virtual QString GetFolder() const = 0;
    virtual std::unique_ptr<TPostingLogItem> CreateItem() const = 0;

protected:
    // "Export Summary", the date of the export and its duration.
    void WriteSummaryHead(QStringList& ALines) const;
    void WriteItemLines(QStringList& ALines) const;

private:
    TPostingLogManager& m_manager;
    std::vector<std::unique_ptr<TPostingLogItem>> m_items;
};

} // namespace uPostingLog

class TInvoiceLogger : public uPostingLog::TLogger
{
public:
    using TLogger::TLogger;
    void LogInvoice(bool ASuccessful, const QString& AInvoiceNumber, TDateTime AInvoiceDate, Currency ANet,
                    Currency AVAT, Currency AGross, const QString& AInvoiceType, const QString& AErrorMessage);
    void WriteSummary(QStringList& ALines) override;
    QString GetFilePrefix() const override { return QStringLiteral("invoice_posting_log_"); }
    QString GetFolder() const override { return QStringLiteral("posting_logs/invoices/"); }
    std::unique_ptr<TPostingLogItem> CreateItem() const override { return std::make_unique<TInvoicePostingLogItem>(); }
};

class TPaymentLogger : public uPostingLog::TLogger
{
public:
    using TLogger::TLogger;
    void LogPayment(bool ASuccessful, const QString& AReceiptNo, TDateTime APaymentDate, Currency ATotal,
                    const QString& AErrorMessage);
    void WriteSummary(QStringList& ALines) override;
    QString GetFilePrefix() const override { return QStringLiteral("payment_export_log_"); }
    QString GetFolder() const override { return QStringLiteral("posting_logs/payments/"); }
    std::unique_ptr<TPostingLogItem> CreateItem() const override { return std::make_unique<TPaymentPostingLogItem>(); }
};

class TSQLLogger : public uPostingLog::TLogger
{
public:
    using TLogger::TLogger;
    void LogSQLRecord(bool ASuccessful, const QString& AErrorMessage);
    void WriteSummary(QStringList& ALines) override;
    QString GetFilePrefix() const override { return QStringLiteral("sql_posting_log_"); }
    QString GetFolder() const override { return QStringLiteral("posting_logs/sql/"); }
    std::unique_ptr<TPostingLogItem> CreateItem() const override { return std::make_unique<TSQLPostingLogItem>(); }
};

class TAccountLogger : public uPostingLog::TLogger
{
public:
    using TLogger::TLogger;
    void LogAccount(bool ASuccessful, const QString& AAccountNumber, const QString& AErrorMessage);
    void WriteSummary(QStringList& ALines) override;
    virtual QString GetNumberHeading() const = 0;
    virtual QString GetKindName() const = 0;
};

class TClientLogger : public TAccountLogger
{
public:
    using TAccountLogger::TAccountLogger;
    QString GetFilePrefix() const override { return QStringLiteral("account_export_log_"); }
    QString GetFolder() const override { return QStringLiteral("posting_logs/accounts/"); }
    std::unique_ptr<TPostingLogItem> CreateItem() const override { return std::make_unique<TClientPostingLogItem>(); }
    QString GetNumberHeading() const override { return QStringLiteral("ACCOUNT_NUMBER"); }
    QString GetKindName() const override { return QStringLiteral("Accounts"); }
};

class TSupplierLogger : public TAccountLogger
{
public:
    using TAccountLogger::TAccountLogger;
    QString GetFilePrefix() const override { return QStringLiteral("supplier_export_log_"); }
    QString GetFolder() const override { return QStringLiteral("posting_logs/suppliers/"); }
    std::unique_ptr<TPostingLogItem> CreateItem() const override { return std::make_unique<TSupplierPostingLogItem>(); }
    QString GetNumberHeading() const override { return QStringLiteral("SUPPLIER_NUMBER"); }
    QString GetKindName() const override { return QStringLiteral("Suppliers"); }
};

// The posting log of the process: a logger per kind of run and the POSTING_LOG rows
// (catalogue query "TPostingLogManager.LoadAllPostingLogs", newest first). The run's numbers
// are drawn on the server, so workstations posting at once never share one. Main thread only.
class TPostingLogManager : public TQmComponentManager
{
    Q_OBJECT
public:
    explicit TPostingLogManager(TComponent* AOwner = nullptr);
    ~TPostingLogManager() override;

    static TPostingLogManager* GetInstance();

    void BeginInvoiceLog() { m_invoiceLogger->BeginLog(); }
    void BeginPaymentLog() { m_paymentLogger->BeginLog(); }
    void BeginAccountLog() { m_clientLogger->BeginLog(); }
    void BeginSQLLog() { m_sqlLogger->BeginLog(); }

    void LogInvoice(bool ASuccessful, const QString& AInvoiceNumber, TDateTime AInvoiceDate, Currency ANet,
                    Currency AVAT, Currency AGross, const QString& AInvoiceType, const QString& AErrorMessage);
    void LogPayment(bool ASuccessful, const QString& AReceiptNo, TDateTime APaymentDate, Currency ATotal,
                    const QString& AErrorMessage);
    void LogAccount(bool ASuccessful, const QString& AAccountNumber, const QString& AErrorMessage);
    void LogSQLRecord(bool ASuccessful, const QString& AErrorMessage);

    void WriteInvoiceLog(const QString& AContext, int AOutputReferenceNo, QString& ALogFileName);
    void WritePaymentLog(const QString& AContext, int AOutputReferenceNo, QString& ALogFileName);
    void WriteAccountLog(const QString& AContext, int AOutputReferenceNo, QString& ALogFileName);
    void WriteSQLLog(const QString& AContext, int AOutputReferenceNo, QString& ALogFileName);

    // The context's next output reference number, drawn on the server.
    int GetNextOutputReferenceNo(const QString& AContext);
    // The next POSTING_LOG_NO, drawn on the server.
    int GetNextPostingLogNo();
    // Inserts one row and sends it at once; a refused row is not kept for a later send.
    void AddPostingLog(int ALogNo, const QString& AContext, TDateTime AStartTime, TDateTime AEndTime,
                       const QString& AText, int AOutputReferenceNo);
    void RefreshPostingLogs();
    // Opened when not active.
    TDataSet* GetPostingLogs();

    TInvoiceLogger& InvoiceLogger() { return *m_invoiceLogger; }
    TPaymentLogger& PaymentLogger() { return *m_paymentLogger; }
    TClientLogger& ClientLogger() { return *m_clientLogger; }
    TSupplierLogger& SupplierLogger() { return *m_supplierLogger; }
    TSQLLogger& SQLLogger() { return *m_sqlLogger; }

private:
    void OpenWhenNeeded();

    std::unique_ptr<TClientLogger> m_clientLogger;
    std::unique_ptr<TSupplierLogger> m_supplierLogger;
    std::unique_ptr<TInvoiceLogger> m_invoiceLogger;
    std::unique_ptr<TPaymentLogger> m_paymentLogger;
    std::unique_ptr<TSQLLogger> m_sqlLogger;
    TMWClientQuery* m_postingLogs = nullptr; // owned as a child
};

TPostingLogManager* PostingLogManager();

namespace PostingContexts {
inline const QString TemplateInvoiceExport = QStringLiteral("TemplateInvoiceExport");
inline const QString TemplateAccounts = QStringLiteral("TemplateAccounts");
inline const QString SQLExport = QStringLiteral("SQLExport");
inline const QString SageInvoiceExport = QStringLiteral("SageInvoiceExport");
inline const QString SageAccounts = QStringLiteral("SageAccounts");
} // namespace PostingContexts
