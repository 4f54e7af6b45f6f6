#pragma once

#include "AccountingInterface/uXMLPostingConfiguration.h"
#include "vcl/Exceptions.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

class TMWKey;
class TIniPasswordCipher;

// The errors of opening and saving a configuration, and of a password that cannot be read.
VCL_DECLARE_EXCEPTION(EPostingConfigurationException, Exception)

// The folders of the SQL template export; part of every configuration.
class TSQLTemplatePostingConfiguration
{
public:
    explicit TSQLTemplatePostingConfiguration(TXMLSqltemplateexportsettings* ANode) : m_node(ANode) {}

    QString GetSQLTemplatesPath();
    void SetSQLTemplatesPath(const QString& AValue);
    QString GetExportDirectory();
    void SetExportDirectory(const QString& AValue);
    QString GetExportDirectoryArchive();
    void SetExportDirectoryArchive(const QString& AValue);

private:
    TXMLSqltemplateexportsettings* m_node;
};

// The FTP upload of each invoice export file. The port and the switch have no default: reading
// a missing or empty one raises EConvertError.
class TFTPSettings
{
public:
    explicit TFTPSettings(TXMLFtpsettings* ANode) : m_node(ANode) {}

    QString GetFTPHost();
    void SetFTPHost(const QString& AValue);
    QString GetFTPHostPath();
    void SetFTPHostPath(const QString& AValue);
    int GetFTPPort();
    void SetFTPPort(int AValue);
    QString GetFTPUserID();
    void SetFTPUserID(const QString& AValue);
    // The clear password (see TPostingConfiguration on passwords).
    QString GetFTPPassword();
    void SetFTPPassword(const QString& AValue);
    bool GetFTPEnabled();
    void SetFTPEnabled(bool AValue);

private:
    TXMLFtpsettings* m_node;
};

// A posting configuration file in memory: its class names the target. Setters change only the
// document; SaveToFile writes it.
//
// Passwords are kept enciphered with the cipher of the ini passwords under the installation's
// key: the element carries protected="true" and the Base64 of the cipher text. An element
// without the attribute is a plain password of an older file and reads as it stands; an empty
// password is stored empty without the attribute. A protected text that does not decrypt
// raises EPostingConfigurationException naming the element. No password is ever logged.
class TPostingConfiguration
{
public:
    // With a root: over that document; a missing "importalldataexceptbalanceandcreditlimit" is
    // set to the opposite of "importonlybalanceandcreditlimit". Without: over a new document.
    explicit TPostingConfiguration(IXMLPostingconfiguration ARoot = nullptr);
    virtual ~TPostingConfiguration();
    TPostingConfiguration(const TPostingConfiguration&) = delete;
    TPostingConfiguration& operator=(const TPostingConfiguration&) = delete;

    // Appends the description lines shown before a posting run.
    virtual void WriteLogHeader(QStringList& ALines);
    virtual bool CanImport() { return true; }
    virtual bool CanImportAll() { return true; }
    virtual bool CanExport() { return true; }

    bool GetImportAllDataExceptBalanceAndCreditLimit();
    void SetImportAllDataExceptBalanceAndCreditLimit(bool AValue);
    bool GetImportOnlyBalanceAndCreditLimit();
    void SetImportOnlyBalanceAndCreditLimit(bool AValue);
    // False when the element is missing.
    bool GetPostDaySheets();
    void SetPostDaySheets(bool AValue);
    TSQLTemplatePostingConfiguration* GetSQLTemplateConfiguration() { return m_sqlTemplate.get(); }

    // EPostingConfigurationException "Unable to save posting configuration: <cause>".
    void SaveToFile(const QString& AFileName);

    TXMLPostingconfiguration* Root() const { return m_root.get(); }

    // The installation key of the password elements; by default the key file of the program's
    // folder. An empty function restores the default.
    static void SetInstallationKeySource(std::function<TMWKey()> ASource);
    // The cipher of the ini passwords under that key.
    static TIniPasswordCipher InstallationCipher();

protected:
    void WriteBaseLines(QStringList& ALines);

private:
    IXMLPostingconfiguration m_root;
    std::unique_ptr<TSQLTemplatePostingConfiguration> m_sqlTemplate;
};

class TSagePostingConfiguration : public TPostingConfiguration
{
public:
    explicit TSagePostingConfiguration(IXMLPostingconfiguration ARoot = nullptr);

    void WriteLogHeader(QStringList& ALines) override;

    QString GetSageUserName();
    void SetSageUserName(const QString& AValue);
    QString GetSagePassword();
    void SetSagePassword(const QString& AValue);
    QString GetSageDataPath();
    void SetSageDataPath(const QString& AValue);
    // EConvertError when missing or empty.
    int GetSageVersion();
    void SetSageVersion(int AValue);
    QString GetSageInvoiceItemDescriptionFields();
    void SetSageInvoiceItemDescriptionFields(const QString& AValue);
    QString GetSageInvoiceItemExtOrderRefFields();
    void SetSageInvoiceItemExtOrderRefFields(const QString& AValue);
    QString GetSageInvoiceItemDeptCodeFields();
    void SetSageInvoiceItemDeptCodeFields(const QString& AValue);
    QString GetSageInvoiceItemTextFields();
    void SetSageInvoiceItemTextFields(const QString& AValue);
    QString GetConsolidatedInvoiceSageInvoiceItemTextFields();
    void SetConsolidatedInvoiceSageInvoiceItemTextFields(const QString& AValue);
    QString GetConsolidatedInvoiceSageInvoiceItemDescriptionFields();
    void SetConsolidatedInvoiceSageInvoiceItemDescriptionFields(const QString& AValue);
    // True exactly for "true" in any case; never fails.
    bool GetAutoCreateAccounts();
    void SetAutoCreateAccounts(bool AValue);

private:
    // Made on first use, so a new document holds it after the settings touched before.
    TXMLSageexportsettings* Section();
};

class TTemplatePostingConfiguration : public TPostingConfiguration
{
public:
    explicit TTemplatePostingConfiguration(IXMLPostingconfiguration ARoot = nullptr);
    ~TTemplatePostingConfiguration() override;

    void WriteLogHeader(QStringList& ALines) override;

    QString GetTemplateAccountsTemplatePath();
    void SetTemplateAccountsTemplatePath(const QString& AValue);
    QString GetTemplateInvoicesTemplatePath();
    void SetTemplateInvoicesTemplatePath(const QString& AValue);
    QString GetImportDirectory();
    void SetImportDirectory(const QString& AValue);
    QString GetExportDirectory();
    void SetExportDirectory(const QString& AValue);
    // The export directory when the element is missing; a present empty one reads empty.
    QString GetExportDirectoryArchive();
    void SetExportDirectoryArchive(const QString& AValue);
    QString GetInvoiceAccountClientsTemplatePath();
    void SetInvoiceAccountClientsTemplatePath(const QString& AValue);
    QString GetPaymentsTemplatePath();
    void SetPaymentsTemplatePath(const QString& AValue);
    QString GetPaymentExportPath();
    void SetPaymentExportPath(const QString& AValue);
    QString GetPaymentExportArchivePath();
    void SetPaymentExportArchivePath(const QString& AValue);
    QString GetAccountInvoiceExportPath();
    void SetAccountInvoiceExportPath(const QString& AValue);
    QString GetAccountInvoiceExportArchivePath();
    void SetAccountInvoiceExportArchivePath(const QString& AValue);
    // True when missing.
    bool GetExportInvoiceLines();
    void SetExportInvoiceLines(bool AValue);
    // False when missing.
    bool GetSplitInvoiceCreditNote();
    void SetSplitInvoiceCreditNote(bool AValue);
    // False when missing.
    bool GetMergeNominalCodes();
    void SetMergeNominalCodes(bool AValue);
    QString GetTemplateExportFileManifestPath();
    void SetTemplateExportFileManifestPath(const QString& AValue);
    TFTPSettings* GetFTPSettings() { return m_ftp.get(); }

private:
    TXMLTemplateexportsettings* m_section;
    std::unique_ptr<TFTPSettings> m_ftp;
};

class TMNQPostingConfiguration : public TPostingConfiguration
{
public:
    explicit TMNQPostingConfiguration(IXMLPostingconfiguration ARoot = nullptr);

    void WriteLogHeader(QStringList& ALines) override;
    bool CanImportAll() override { return false; }
    bool CanExport() override { return false; }

    QString GetExportDirectory();
    void SetExportDirectory(const QString& AValue);
    QString GetImportDirectory();
    void SetImportDirectory(const QString& AValue);

private:
    TXMLMnqexportsettings* Section();
};

// The configuration of the file, of the class its target demands (the first of the template,
// Sage and MNQ sections that holds a child node). EPostingConfigurationException "Posting
// configuration file not found" for a missing file, else "Unable to open posting
// configuration : <cause>" for a file that cannot be read, parsed, typed or constructed.
std::unique_ptr<TPostingConfiguration> OpenPostingConfiguration(const QString& AFileName);
std::unique_ptr<TTemplatePostingConfiguration> NewTemplatePostingConfiguration();
std::unique_ptr<TSagePostingConfiguration> NewSagePostingConfiguration();
std::unique_ptr<TMNQPostingConfiguration> NewMNQPostingConfiguration();
