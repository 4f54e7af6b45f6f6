/*
 * Gives typed access to posting configurations kept as an XML tree, for the template, Sage and MNQ
 * kinds. Opening a file loads the tree and chooses the class by the section that has content,
 * while the New functions start from a fresh tree. The accessors read and change the tree
 * directly, so a change reaches the disk only through SaveToFile. Passwords are encrypted on their
 * way into the tree and decrypted on their way out, with a key that all configurations of the
 * process share. Each kind writes its own log heading and details around a common block of lines.
 */
#include "AccountingInterface/uPostingConfiguration.h"

#include "ClientCommon/uInstallationKey.h"
#include "Common/uIniPasswordCipher.h"
#include "Common/uQuorvelEnvironment.h"
#include "middleware/mwKey.h"

#include <QFileInfo>
#include <QSaveFile>

namespace {

namespace Tags = PostingConfigurationTags;

const QString Protected = QStringLiteral("protected");
const QString ImportAll = QStringLiteral("importalldataexceptbalanceandcreditlimit");
const QString ImportOnly = QStringLiteral("importonlybalanceandcreditlimit");
const QString PostDaySheets = QStringLiteral("postdaysheets");

// The static inside the function is made on first use, so it does not depend on the order in which
// globals are initialised. It is returned by reference so that SetInstallationKeySource can
// replace it, and it is empty until then.
std::function<TMWKey()>& KeySource()
{
    static std::function<TMWKey()> source;
    return source;
}

// A cipher is made for each password, so a changed key source counts from the next read or write.
TIniPasswordCipher PasswordCipher()
{
    return TPostingConfiguration::InstallationCipher();
}

// The cipher's text is a marker, a colon and the Base64 of nonce, cipher text and tag; the
// file keeps the Base64 alone.
QString ReadPassword(TXMLPostingNode& ASection, const QString& ATag)
{
    const QDomElement element = ASection.ChildElement(ATag);
    const QString text = element.text();
    // The attribute tells the two forms apart: without "true" the text is the password itself and
    // is returned as it stands, with no key needed. Such a password is encrypted the next time it
    // is set.
    if (element.attribute(Protected) != QLatin1String("true"))
        return text;
    try {
        // Puts back the marker that WritePassword cut off, as the cipher expects its full text.
        return PasswordCipher().Decrypt(QStringLiteral("ENC1:") + text);
    } catch (const std::exception&) {
        // The message names the tag but not the cause. A file brought from an installation with a
        // different key ends here.
        throw EPostingConfigurationException(
            QStringLiteral("The password of \"%1\" cannot be read with this installation's key").arg(ATag));
    }
}

void WritePassword(TXMLPostingNode& ASection, const QString& ATag, const QString& APassword)
{
    // QDomElement is a handle on a node and not a copy of it, so the attribute changes made
    // through it below act on the node itself.
    QDomElement element = ASection.ChildElement(ATag);
    // An empty password is stored as empty text without the attribute. Were the attribute left on,
    // ReadPassword would try to decrypt a bare marker instead of returning an empty string.
    if (APassword.isEmpty()) {
        ASection.SetChildText(ATag, QString());
        element.removeAttribute(Protected);
        return;
    }
    // Encryption comes before the text and the attribute are touched, so when it fails the
    // password stored earlier is still there.
    QString stored;
    try {
        stored = PasswordCipher().Encrypt(APassword);
    } catch (const Exception& e) {
        throw EPostingConfigurationException(
            QStringLiteral("The password of \"%1\" cannot be stored: %2").arg(ATag, e.Message()));
    }
    // Keeps what follows the first colon: "ENC1:abcd" has it at position 4 and is stored as
    // "abcd". Base64 contains no colon, so the first one is the marker's.
    ASection.SetChildText(ATag, stored.mid(stored.indexOf(u':') + 1));
    element.setAttribute(Protected, QStringLiteral("true"));
}

// The leading blank belongs to the suffix, so callers pass their text without one at the end.
QString BoolLine(const QString& AText, bool AValue)
{
    return AText + (AValue ? QStringLiteral(" Enabled") : QStringLiteral(" Disabled"));
}

} // namespace

// --- TSQLTemplatePostingConfiguration

QString TSQLTemplatePostingConfiguration::GetSQLTemplatesPath()
{
    // The paths of this section are passed on as text; nothing here checks that a folder exists.
    return m_node->ChildText(QStringLiteral("sqltemplatespath"));
}
void TSQLTemplatePostingConfiguration::SetSQLTemplatesPath(const QString& AValue)
{
    m_node->SetChildText(QStringLiteral("sqltemplatespath"), AValue);
}
QString TSQLTemplatePostingConfiguration::GetExportDirectory()
{
    return m_node->ChildText(QStringLiteral("exportdirectory"));
}
void TSQLTemplatePostingConfiguration::SetExportDirectory(const QString& AValue)
{
    m_node->SetChildText(QStringLiteral("exportdirectory"), AValue);
}
QString TSQLTemplatePostingConfiguration::GetExportDirectoryArchive()
{
    return m_node->ChildText(QStringLiteral("exportdirectoryarchive"));
}
void TSQLTemplatePostingConfiguration::SetExportDirectoryArchive(const QString& AValue)
{
    m_node->SetChildText(QStringLiteral("exportdirectoryarchive"), AValue);
}

// --- TFTPSettings

QString TFTPSettings::GetFTPHost()
{
    return m_node->ChildText(QStringLiteral("ftphost"));
}
void TFTPSettings::SetFTPHost(const QString& AValue)
{
    m_node->SetChildText(QStringLiteral("ftphost"), AValue);
}
QString TFTPSettings::GetFTPHostPath()
{
    return m_node->ChildText(QStringLiteral("ftphostpath"));
}
void TFTPSettings::SetFTPHostPath(const QString& AValue)
{
    m_node->SetChildText(QStringLiteral("ftphostpath"), AValue);
}
int TFTPSettings::GetFTPPort()
{
    return m_node->ChildInteger(QStringLiteral("ftpport"));
}
void TFTPSettings::SetFTPPort(int AValue)
{
    m_node->SetChildInteger(QStringLiteral("ftpport"), AValue);
}
QString TFTPSettings::GetFTPUserID()
{
    return m_node->ChildText(QStringLiteral("ftpuserid"));
}
void TFTPSettings::SetFTPUserID(const QString& AValue)
{
    m_node->SetChildText(QStringLiteral("ftpuserid"), AValue);
}
// Raises EPostingConfigurationException when the text is marked as protected and cannot be
// decrypted. The host, port and user can still be read in that case.
QString TFTPSettings::GetFTPPassword()
{
    return ReadPassword(*m_node, QStringLiteral("ftppassword"));
}
// The value is encrypted as it is set and not at the time of saving, so setting a password that is
// not empty needs the installation key at once.
void TFTPSettings::SetFTPPassword(const QString& AValue)
{
    WritePassword(*m_node, QStringLiteral("ftppassword"), AValue);
}
bool TFTPSettings::GetFTPEnabled()
{
    return m_node->ChildBoolean(QStringLiteral("ftpenabled"));
}
void TFTPSettings::SetFTPEnabled(bool AValue)
{
    m_node->SetChildBoolean(QStringLiteral("ftpenabled"), AValue);
}

// --- TPostingConfiguration

TPostingConfiguration::TPostingConfiguration(IXMLPostingconfiguration ARoot) : m_root(std::move(ARoot))
{
    if (m_root) {
        // A file that lacks this element gets the opposite of the other flag: true when only
        // balance and credit limit is off, false when it is on. An element that is present is kept
        // as it is. The derived value goes into the tree, so the next save writes it.
        if (!m_root->Has(ImportAll))
            SetImportAllDataExceptBalanceAndCreditLimit(!GetImportOnlyBalanceAndCreditLimit());
    } else {
        // Without a root the configuration starts from a new tree, with the values that tree
        // brings; the rule above is not applied to it.
        m_root = Newpostingconfiguration();
    }
    // Has to follow the choice of the root, because it takes its node from the tree.
    m_sqlTemplate =
        std::make_unique<TSQLTemplatePostingConfiguration>(m_root->GetSqltemplateexportpostingconfiguration());
}

TPostingConfiguration::~TPostingConfiguration() = default;

// A key source that has been set wins. Otherwise the key is loaded from the directory of the
// executable, again on each call.
TIniPasswordCipher TPostingConfiguration::InstallationCipher()
{
    const std::function<TMWKey()>& source = KeySource();
    return TIniPasswordCipher(source ? source() : InstallationKey::Load(TQuorvelEnvironment::GetExeDirectory()));
}

// The source is shared by all configurations of the process, not held by one object. Passing an
// empty function goes back to the key in the executable's directory.
void TPostingConfiguration::SetInstallationKeySource(std::function<TMWKey()> ASource)
{
    KeySource() = std::move(ASource);
}

void TPostingConfiguration::WriteLogHeader(QStringList& ALines)
{
    WriteBaseLines(ALines);
}

// Appends without clearing the list, so the derived headers can put their heading before this
// block and their own details after it.
void TPostingConfiguration::WriteBaseLines(QStringList& ALines)
{
    ALines << BoolLine(QStringLiteral("Importing All Data (except Credit Limit and Balance)"),
                       GetImportAllDataExceptBalanceAndCreditLimit())
           << BoolLine(QStringLiteral("Importing Credit Limit and Balance"), GetImportOnlyBalanceAndCreditLimit())
           << QStringLiteral("SQL Template Path: ") + m_sqlTemplate->GetSQLTemplatesPath()
           << QStringLiteral("SQL Template Export Path: ") + m_sqlTemplate->GetExportDirectory()
           << QStringLiteral("SQL Template Export Archive Path: ") + m_sqlTemplate->GetExportDirectoryArchive();
}

bool TPostingConfiguration::GetImportAllDataExceptBalanceAndCreditLimit()
{
    return m_root->ChildBoolean(ImportAll);
}
// Changes this flag alone. The other import flag keeps its value, so the two can both be on or
// both be off.
void TPostingConfiguration::SetImportAllDataExceptBalanceAndCreditLimit(bool AValue)
{
    m_root->SetChildBoolean(ImportAll, AValue);
}
bool TPostingConfiguration::GetImportOnlyBalanceAndCreditLimit()
{
    return m_root->ChildBoolean(ImportOnly);
}
void TPostingConfiguration::SetImportOnlyBalanceAndCreditLimit(bool AValue)
{
    m_root->SetChildBoolean(ImportOnly, AValue);
}
bool TPostingConfiguration::GetPostDaySheets()
{
    // A configuration without the element does not post day sheets. Has is asked first, so
    // ChildBoolean is called only for an element that exists.
    return m_root->Has(PostDaySheets) && m_root->ChildBoolean(PostDaySheets);
}
void TPostingConfiguration::SetPostDaySheets(bool AValue)
{
    m_root->SetChildBoolean(PostDaySheets, AValue);
}

void TPostingConfiguration::SaveToFile(const QString& AFileName)
{
    // Written beside the file and moved over it, so a failed save leaves the old file whole.
    QSaveFile file(AFileName);
    if (!file.open(QIODevice::WriteOnly))
        throw EPostingConfigurationException(QStringLiteral("Unable to save posting configuration: ")
                                             + file.errorString());
    const QByteArray text = WrittenPostingconfiguration(*m_root);
    // A short write and a failed commit both raise. QSaveFile discards its temporary file when it
    // is destroyed without a commit, so nothing half written takes the place of the old file.
    if (file.write(text) != text.size() || !file.commit())
        throw EPostingConfigurationException(QStringLiteral("Unable to save posting configuration: ")
                                             + file.errorString());
}

// --- TSagePostingConfiguration

TSagePostingConfiguration::TSagePostingConfiguration(IXMLPostingconfiguration ARoot)
    : TPostingConfiguration(std::move(ARoot))
{}

// Looked up in the tree on each call, so no pointer to the section is kept here.
TXMLSageexportsettings* TSagePostingConfiguration::Section()
{
    return Root()->GetSagepostingconfiguration();
}

void TSagePostingConfiguration::WriteLogHeader(QStringList& ALines)
{
    // The 22 underscores underline the 22 characters of the heading. Of this section only the
    // version and the data path are logged; the user name and the password are left out.
    ALines << QStringLiteral("Sage Posting Initiated") << QString(22, u'_');
    WriteBaseLines(ALines);
    ALines << QStringLiteral("Sage Version: ") + QString::number(GetSageVersion())
           << QStringLiteral("Sage Data Path: ") + GetSageDataPath();
}

// Makes a getter and setter pair for one text element: Name completes the method names and Tag is
// the element in the Sage section.
#define QV_SAGE_TEXT(Name, Tag)                                      \
    QString TSagePostingConfiguration::Get##Name()                   \
    {                                                                \
        return Section()->ChildText(QStringLiteral(Tag));            \
    }                                                                \
    void TSagePostingConfiguration::Set##Name(const QString& AValue) \
    {                                                                \
        Section()->SetChildText(QStringLiteral(Tag), AValue);        \
    }
QV_SAGE_TEXT(SageUserName, "sageusername")
QV_SAGE_TEXT(SageDataPath, "sagedatapath")
QV_SAGE_TEXT(SageInvoiceItemDescriptionFields, "sageinvoiceitemdescriptionfields")
QV_SAGE_TEXT(SageInvoiceItemExtOrderRefFields, "sageinvoiceitemextorderreffields")
QV_SAGE_TEXT(SageInvoiceItemDeptCodeFields, "sageinvoiceitemdeptcodefields")
QV_SAGE_TEXT(SageInvoiceItemTextFields, "sageinvoiceitemtextfields")
QV_SAGE_TEXT(ConsolidatedInvoiceSageInvoiceItemTextFields, "consolidatedInvoiceSageinvoiceitemtextfields")
QV_SAGE_TEXT(ConsolidatedInvoiceSageInvoiceItemDescriptionFields, "consolidatedinvoicesageinvoiceitemdescriptionfields")
#undef QV_SAGE_TEXT

QString TSagePostingConfiguration::GetSagePassword()
{
    // Not made by the macro, because the text has to pass through the cipher; it can raise as the
    // FTP password does.
    return ReadPassword(*Section(), QStringLiteral("sagepassword"));
}
void TSagePostingConfiguration::SetSagePassword(const QString& AValue)
{
    WritePassword(*Section(), QStringLiteral("sagepassword"), AValue);
}
int TSagePostingConfiguration::GetSageVersion()
{
    return Section()->ChildInteger(QStringLiteral("sageversion"));
}
void TSagePostingConfiguration::SetSageVersion(int AValue)
{
    Section()->SetChildInteger(QStringLiteral("sageversion"), AValue);
}
bool TSagePostingConfiguration::GetAutoCreateAccounts()
{
    // A Sage section without the element reads as false, so accounts are created automatically
    // only where the file asks for it.
    return Section()->Has(QStringLiteral("autocreateaccounts"))
           && Section()->ChildFlag(QStringLiteral("autocreateaccounts"));
}
void TSagePostingConfiguration::SetAutoCreateAccounts(bool AValue)
{
    Section()->SetChildBoolean(QStringLiteral("autocreateaccounts"), AValue);
}

// --- TTemplatePostingConfiguration

TTemplatePostingConfiguration::TTemplatePostingConfiguration(IXMLPostingconfiguration ARoot)
    : TPostingConfiguration(std::move(ARoot)),
      m_section(Root()->GetTemplateexportpostingconfiguration()),
      m_ftp(std::make_unique<TFTPSettings>(m_section->GetInvoiceftpsettings()))
{}

TTemplatePostingConfiguration::~TTemplatePostingConfiguration() = default;

void TTemplatePostingConfiguration::WriteLogHeader(QStringList& ALines)
{
    ALines << QStringLiteral("Template Posting Initiated") << QString(26, u'_');
    WriteBaseLines(ALines);
    // This export folder is the template section's own. The SQL template export path is a separate
    // setting and already stands among the base lines.
    ALines << QStringLiteral("Accounts Template: ") + GetTemplateAccountsTemplatePath()
           << QStringLiteral("Invoices Template: ") + GetTemplateInvoicesTemplatePath()
           << QStringLiteral("Export Folder: ") + GetExportDirectory();
    // The FTP details are logged only while the transfer is on, and then without the user and the
    // password.
    if (m_ftp->GetFTPEnabled())
        ALines << QStringLiteral("FTP Host: ") + m_ftp->GetFTPHost()
               << QStringLiteral("FTP Host Path:") + m_ftp->GetFTPHostPath()
               << QStringLiteral("FTP Port:") + QString::number(m_ftp->GetFTPPort());
    else
        ALines << QStringLiteral("FTP Transfer Disabled");
}

// The same pattern as the Sage macro, but on m_section, which the constructor fetches once from
// the tree.
#define QV_TEMPLATE_TEXT(Name, Tag)                                      \
    QString TTemplatePostingConfiguration::Get##Name()                   \
    {                                                                    \
        return m_section->ChildText(QStringLiteral(Tag));                \
    }                                                                    \
    void TTemplatePostingConfiguration::Set##Name(const QString& AValue) \
    {                                                                    \
        m_section->SetChildText(QStringLiteral(Tag), AValue);            \
    }
QV_TEMPLATE_TEXT(TemplateAccountsTemplatePath, "templateaccountstemplatepath")
QV_TEMPLATE_TEXT(TemplateInvoicesTemplatePath, "templateinvoicestemplatepath")
QV_TEMPLATE_TEXT(ImportDirectory, "importdirectory")
QV_TEMPLATE_TEXT(ExportDirectory, "exportdirectory")
QV_TEMPLATE_TEXT(InvoiceAccountClientsTemplatePath, "invoiceaccountclientstemplatepath")
QV_TEMPLATE_TEXT(PaymentsTemplatePath, "paymentstemplatepath")
QV_TEMPLATE_TEXT(PaymentExportPath, "paymentexportpath")
QV_TEMPLATE_TEXT(PaymentExportArchivePath, "paymentexportarchivepath")
QV_TEMPLATE_TEXT(AccountInvoiceExportPath, "accountinvoiceexportpath")
QV_TEMPLATE_TEXT(AccountInvoiceExportArchivePath, "accountinvoiceexportarchivepath")
QV_TEMPLATE_TEXT(TemplateExportFileManifestPath, "templateexportfilemanifestpath")
#undef QV_TEMPLATE_TEXT

QString TTemplatePostingConfiguration::GetExportDirectoryArchive()
{
    const QString tag = QStringLiteral("exportdirectoryarchive");
    // Falls back to the export directory only when the element is absent. An element that is
    // present but empty gives an empty path, so clearing the setting is not the same as never
    // having had it.
    return m_section->Has(tag) ? m_section->ChildText(tag) : GetExportDirectory();
}
void TTemplatePostingConfiguration::SetExportDirectoryArchive(const QString& AValue)
{
    m_section->SetChildText(QStringLiteral("exportdirectoryarchive"), AValue);
}

// Missing is the value returned when the element is absent. The getter does not write it to the
// tree, so the element stays absent until the setter is called.
#define QV_TEMPLATE_BOOLEAN(Name, Tag, Missing)                              \
    bool TTemplatePostingConfiguration::Get##Name()                          \
    {                                                                        \
        const QString tag = QStringLiteral(Tag);                             \
        return m_section->Has(tag) ? m_section->ChildBoolean(tag) : Missing; \
    }                                                                        \
    void TTemplatePostingConfiguration::Set##Name(bool AValue)               \
    {                                                                        \
        m_section->SetChildBoolean(QStringLiteral(Tag), AValue);             \
    }
// A file with none of these elements therefore exports the invoice lines, keeps invoice and credit
// note together and leaves nominal codes unmerged.
QV_TEMPLATE_BOOLEAN(ExportInvoiceLines, "exportinvoicelines", true)
QV_TEMPLATE_BOOLEAN(SplitInvoiceCreditNote, "splitinvoicecreditnote", false)
QV_TEMPLATE_BOOLEAN(MergeNominalCodes, "mergenominalcodes", false)
#undef QV_TEMPLATE_BOOLEAN

// --- TMNQPostingConfiguration

TMNQPostingConfiguration::TMNQPostingConfiguration(IXMLPostingconfiguration ARoot)
    : TPostingConfiguration(std::move(ARoot))
{}

// Fetched from the tree on each call, as in the Sage configuration.
TXMLMnqexportsettings* TMNQPostingConfiguration::Section()
{
    return Root()->GetMnqpostingconfiguration();
}

void TMNQPostingConfiguration::WriteLogHeader(QStringList& ALines)
{
    ALines << QStringLiteral("MNQ Posting Initiated") << QString(26, u'_');
    WriteBaseLines(ALines);
    ALines << QStringLiteral("Export Folder: ") + GetExportDirectory()
           << QStringLiteral("Import Folder: ") + GetImportDirectory();
}

// The template section uses the same tag names for its folders. Going through Section() keeps the
// two sets apart.
QString TMNQPostingConfiguration::GetExportDirectory()
{
    return Section()->ChildText(QStringLiteral("exportdirectory"));
}
void TMNQPostingConfiguration::SetExportDirectory(const QString& AValue)
{
    Section()->SetChildText(QStringLiteral("exportdirectory"), AValue);
}
QString TMNQPostingConfiguration::GetImportDirectory()
{
    return Section()->ChildText(QStringLiteral("importdirectory"));
}
void TMNQPostingConfiguration::SetImportDirectory(const QString& AValue)
{
    Section()->SetChildText(QStringLiteral("importdirectory"), AValue);
}

// --- opening and making

std::unique_ptr<TPostingConfiguration> OpenPostingConfiguration(const QString& AFileName)
{
    // Checked outside the try, so this message goes out without the "Unable to open" prefix. A
    // path that names a folder is refused here too.
    if (!QFileInfo(AFileName).isFile())
        throw EPostingConfigurationException(QStringLiteral("Posting configuration file not found"));
    const QString failed = QStringLiteral("Unable to open posting configuration : ");
    try {
        IXMLPostingconfiguration root = Loadpostingconfiguration(AFileName);
        // The first section with content decides, in the order template, Sage, MNQ. A file with
        // both template and Sage settings therefore opens as a template configuration.
        if (root->SectionHasContent(Tags::Template))
            return std::make_unique<TTemplatePostingConfiguration>(root);
        if (root->SectionHasContent(Tags::Sage))
            return std::make_unique<TSagePostingConfiguration>(root);
        if (root->SectionHasContent(Tags::Mnq))
            return std::make_unique<TMNQPostingConfiguration>(root);
        // Raised inside the try, so the caller sees "Unable to open posting configuration : Unable
        // to determine posting configuration type."
        throw EPostingConfigurationException(QStringLiteral("Unable to determine posting configuration type."));
    } catch (const Exception& e) {
        // Loading errors and errors from the constructors both arrive here, so callers have one
        // exception type to handle.
        throw EPostingConfigurationException(failed + e.Message());
    } catch (const std::exception& e) {
        throw EPostingConfigurationException(failed + QString::fromUtf8(e.what()));
    }
}

// No root is passed, so the base class makes a new tree before the template section and its FTP
// settings are taken from it.
std::unique_ptr<TTemplatePostingConfiguration> NewTemplatePostingConfiguration()
{
    return std::make_unique<TTemplatePostingConfiguration>();
}

std::unique_ptr<TSagePostingConfiguration> NewSagePostingConfiguration()
{
    return std::make_unique<TSagePostingConfiguration>();
}

// The kind is not recorded by itself: once saved, the file is recognised by its MNQ section having
// content while the template and Sage sections have none.
std::unique_ptr<TMNQPostingConfiguration> NewMNQPostingConfiguration()
{
    return std::make_unique<TMNQPostingConfiguration>();
}
