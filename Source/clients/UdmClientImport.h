#pragma once

#include "ClientCommon/UdmBaseDataClass.h"

#include <QString>
#include <QStringList>

class QPlainTextEdit;
class QProgressBar;
class TkbmMemTable;
class TMWClientQuery;
class TMWPooledSimpleClient;

// Creates and updates clients from a comma-separated file whose rows carry a reference from
// another system: every row is checked before any is written, and all are stored in one
// transaction.
class TdmClientImport : public TdmBaseDataClass
{
    Q_OBJECT
public:
    explicit TdmClientImport(TComponent* AOwner = nullptr, TMWPooledSimpleClient* AClient = nullptr);

    // The 48 columns in template order, and the width each is read with.
    static const QStringList& ColumnNames();
    static int ColumnWidth(int AIndex);

    TMWClientQuery* qClient() const { return m_client; }
    TMWClientQuery* qAccount() const { return m_account; }
    TMWClientQuery* qSource() const { return m_source; }
    TkbmMemTable* mtClient() const { return m_rows; }

    void ShowImport();
    // The header line and a line break.
    static void WriteTemplate(const QString& AFileName);
    // Replaces the rows with the file's; Exception when it cannot be read.
    void LoadFromFile(const QString& AFileName);
    // Fields separated by ",", text quoted with '"' (doubled inside), lines ending in LF or CR LF.
    static QList<QStringList> ParseCsv(const QString& AText);

    // One memo line per faulty row; true when none is faulty. Progress and memo may be nullptr.
    bool ValidateClients(QProgressBar* AProgress, QPlainTextEdit* AMemo);
    void ImportClients(QProgressBar* AProgress, QPlainTextEdit* AMemo);
    QString FindOrAddSource(const QString& AText);
    void EnsureAccount(const QString& AClientNo, const QString& AAccountNo);

private:
    TMWClientQuery* NewQuery(const QString& AName, const QString& ASql, const QString& ATable, const QString& AKeys);
    QString Cell(const char* AColumn) const;

    TMWClientQuery* m_client;
    TMWClientQuery* m_account;
    TMWClientQuery* m_source;
    TkbmMemTable* m_rows;
};
