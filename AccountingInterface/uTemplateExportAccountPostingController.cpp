/*
 * Exports accounts through a template and imports them from a fixed-width text file. An export
 * runs BeginExport, ExportAccount for an account and EndExport, which share the export manager,
 * the template index and the info item; the finished work file is then copied to the export
 * directory. An import first makes sure that the file has CR LF line ends, then splits it into
 * lines, cuts each account line into fields by position and passes the account on to the base
 * class.
 */
#include "AccountingInterface/uTemplateExportAccountPostingController.h"

#include "AccountingInterface/uClientDetails.h"
#include "AccountingInterface/uExportManager.h"
#include "AccountingInterface/uPostingConfiguration.h"
#include "AccountingInterface/uQuorvelPostingExportInfoManager.h"
#include "vcl/CodePage1252.h"
#include "vcl/NumberFormat.h"
#include "vcl/StrUtils.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QScopeGuard>

namespace {

// The index is the terms code less 1000, so the order matters: 1000 is "28 Net" and 1007 "Direct
// Debit 35". A further name also needs a wider range in TermsName.
const char* const AccountTermsNames[] = {"28 Net",          "Direct Debit",    "Immediate",       "One Day",
                                  "Direct Debit 14", "Direct Debit 28", "Direct Debit 31", "Direct Debit 35"};

QByteArray ReadAccountsFile(const QString& AFileName)
{
    QFile f(AFileName);
    if (!f.open(QIODevice::ReadOnly))
        throw EFileStreamError(QStringLiteral("Cannot open file \"%1\". %2").arg(AFileName, f.errorString()));
    return f.readAll();
}

// Positions count from 1; a field past the end of a short line is shorter or empty.
QString AccountField(const QString& ALine, int AFrom, int ALength)
{
    // The layout counts from 1 and mid from 0: position 2 with length 8 takes the indexes 1 to 8.
    return ALine.mid(AFrom - 1, ALength);
}

} // namespace

TTemplateExportAccountPostingController::TTemplateExportAccountPostingController(TComponent* AOwner,
                                                                                 TPostingConfiguration* AConfiguration)
    : TAccountPostingController(AOwner, AConfiguration)
{
}

TTemplateExportAccountPostingController::~TTemplateExportAccountPostingController() = default;

TTemplatePostingConfiguration* TTemplateExportAccountPostingController::TemplateConfiguration() const
{
    auto* configuration = dynamic_cast<TTemplatePostingConfiguration*>(Configuration());
    if (!configuration)
        throw ETemplateExportAccountPostingControllerException(
            QStringLiteral("The posting configuration is not a template configuration"));
    return configuration;
}

// Built on first use and then kept, so a folder or template path changed in the configuration
// later has no effect on this controller.
TExportManager* TTemplateExportAccountPostingController::ExportManager()
{
    if (!m_exportManager) {
        TTemplatePostingConfiguration* configuration = TemplateConfiguration();
        const QString folder = configuration->GetExportDirectoryArchive();
        if (folder.isEmpty())
            throw EExportException(QStringLiteral("Export folder not specified."));
        // Only the last level is made: a missing parent is a configuration fault.
        if (!QFileInfo(folder).isDir() && !QDir().mkdir(folder))
            throw EExportException(QStringLiteral("Unable to create folder \"%1\"").arg(folder));
        // Held in a local until the template has been added: if a step raises, m_exportManager
        // stays null and the next call starts again.
        auto manager = std::make_unique<TExportManager>(nullptr);
        manager->SetExportFolder(folder);
        m_templateIndex = manager->AddTemplate(configuration->GetTemplateAccountsTemplatePath());
        m_exportManager = std::move(manager);
    }
    return m_exportManager.get();
}

// Has to run before ExportAccount and EndExport, since both pass on the m_infoItem fetched here.
void TTemplateExportAccountPostingController::BeginExport()
{
    TExportManager* manager = ExportManager();
    m_infoItem = QuorvelPostingExportInfoManager()->Item();
    manager->Templates(m_templateIndex)->Export({m_infoItem}, QStringLiteral("Headerfields"), true);
}

bool TTemplateExportAccountPostingController::ExportAccount(TAccountDetails* AAccount)
{
    ExportManager()->Templates(m_templateIndex)->Export({m_infoItem, AAccount}, QStringLiteral("Detailfields"), true);
    return true;
}

void TTemplateExportAccountPostingController::EndExport()
{
    TExportManager* manager = ExportManager();
    TExportTemplate* exportTemplate = manager->Templates(m_templateIndex);
    // The footer must be written before FinishExport, which ends the file and gives the two names
    // needed for the copy.
    exportTemplate->Export({m_infoItem}, QStringLiteral("Footerfields"), true);
    QString workFileName, exportFileName;
    exportTemplate->FinishExport(workFileName, exportFileName);
    const QString destination = TemplateConfiguration()->GetExportDirectory();
    // A copy that does not arrive raises, so the run reports it; the work file stays.
    CopyExportFile(manager->GetExportFolder() + workFileName, QDir(destination).filePath(exportFileName));
}

void TTemplateExportAccountPostingController::ValidateAccount(TAccountDetails* AAccount)
{
    TAccountPostingController::ValidateAccount(AAccount);
    // Set after the base class has run, so this value is the one that stays; if the base raises,
    // it is not set at all.
    AAccount->Source_pkey = QStringLiteral("oracle");
}

// The code must stand at the very end of the text: "AB1003" gives code 1003, index 3, "One Day".
// "1008", a text under four characters and one with blanks after the code come back unchanged.
QString TTemplateExportAccountPostingController::TermsName(const QString& ATermsCode)
{
    if (ATermsCode.size() > 3) {
        const QString last = ATermsCode.right(4);
        bool digits = true;
        for (QChar c : last)
            digits = digits && c >= u'0' && c <= u'9';
        const int code = digits ? last.toInt() : -1;
        if (code >= 1000 && code <= 1007)
            return QString::fromLatin1(AccountTermsNames[code - 1000]);
    }
    return ATermsCode;
}

Currency TTemplateExportAccountPostingController::ImportAmount(const QString& AText)
{
    // Amount fields are padded to their width, so a field of blanks has to count as empty here and
    // give 0 before StrToCurr sees it.
    const QString text = AText.trimmed();
    return text.isEmpty() ? Currency() : StrToCurr(text);
}

// Position 1 is not read. Each start plus its length gives the next start, for example 22 + 15 =
// 37, so a changed width moves all later fields. ImportLines reuses one account object for all
// lines, so every field must be assigned on each call, or the value of the line before would stay.
bool TTemplateExportAccountPostingController::ParseImportLine(TAccountDetails* AAccount, const QString& ALine)
{
    auto* client = dynamic_cast<TClientDetails*>(AAccount);
    AAccount->ACRef = AccountField(ALine, 2, 8);
    AAccount->CreditLimit = ImportAmount(AccountField(ALine, 10, 12));
    AAccount->Balance = ImportAmount(AccountField(ALine, 22, 15));
    AAccount->Name = AccountField(ALine, 37, 50);
    AAccount->Street1 = AccountField(ALine, 87, 50);
    AAccount->Street2 = AccountField(ALine, 137, 50);
    // The positions 187 to 236 between Street2 and Town are skipped.
    AAccount->Town = AccountField(ALine, 237, 60);
    AAccount->County = AccountField(ALine, 297, 60);
    AAccount->Contact = AccountField(ALine, 357, 41);
    AAccount->Telephone = AccountField(ALine, 398, 16);
    AAccount->Fax = AccountField(ALine, 414, 16);
    AAccount->Postcode5 = AccountField(ALine, 430, 9);
    AAccount->Terms = TermsName(AccountField(ALine, 439, 15));
    AAccount->OnHold = AccountField(ALine, 454, 1) == QLatin1String("I");
    const bool directDebit = AccountField(ALine, 455, 1) == QLatin1String("Y");
    const QString classCode = AccountField(ALine, 456, 30);
    // Member names are looked up by the static type of the pointer, so writing through client
    // reaches whatever TClientDetails itself declares under these names.
    if (client) {
        client->DirectDebitFlag = directDebit;
        client->CustomerClassCode = classCode;
    } else {
        AAccount->DirectDebitFlag = directDebit;
        AAccount->CustomerClassCode = classCode;
    }
    return true;
}

bool TTemplateExportAccountPostingController::IsDOSTextFile(const QString& AFileName)
{
    const QByteArray start = ReadAccountsFile(AFileName).left(MaxLineLength);
    // Only the first line end decides. For "AB" with CR LF the LF is at index 3 and the CR at 2,
    // which gives true. An LF at index 0 has nothing before it, and no LF in the part read gives
    // -1; both give false.
    const qsizetype lf = start.indexOf('\n');
    return lf > 0 && start.at(lf - 1) == '\r';
}

void TTemplateExportAccountPostingController::RewriteAsDOSText(const QString& AFileName)
{
    QString text = FromCodePage1252(ReadAccountsFile(AFileName));
    // CR LF must be reduced first; if lone CRs were replaced before it, each CR LF would turn into
    // two line ends and add an empty line.
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text.replace(u'\r', u'\n');
    // A final line end leaves an empty last entry, which is dropped so that no blank line is
    // added. An empty file gives just that entry and stays empty.
    QStringList lines = text.split(u'\n');
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    QString out;
    for (const QString& line : lines)
        out += line + QStringLiteral("\r\n");
    // The file is overwritten in place. The flush is tested too, because write may only fill the
    // buffer and a full disk would then show up later.
    QFile f(AFileName);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(ToCodePage1252(out)) < 0 || !f.flush())
        throw EFileStreamError(QStringLiteral("Cannot write file \"%1\". %2").arg(AFileName, f.errorString()));
}

QStringList TTemplateExportAccountPostingController::ReadDOSLines(const QString& AFileName)
{
    // Only CR LF parts the lines; a lone LF or CR stays inside its line and counts towards the
    // line's length.
    QStringList lines = FromCodePage1252(ReadAccountsFile(AFileName)).split(QStringLiteral("\r\n"));
    // The CR LF after the last line ends it; it starts no further line.
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

void TTemplateExportAccountPostingController::ImportLines(const QStringList& ALines)
{
    if (ALines.isEmpty())
        return;
    auto tooLong = [](int ALine) {
        return ETemplateExportAccountPostingControllerException(
            QStringLiteral("Line %1 is larger than the maximum size allowed").arg(ALine));
    };
    // The first line is checked for its length but never read as an account.
    if (ALines.first().size() > MaxLineLength)
        throw tooLong(1);
    std::unique_ptr<TClientDetails> account = NewAccountDetails();
    for (int i = 1; i < ALines.size(); ++i) {
        StepProgress();
        const QString& line = ALines[i];
        if (line.size() > MaxLineLength)
            throw tooLong(i + 1);
        // The length check comes before this one, so an overlong "FTR" line still raises; lines
        // after it are not looked at. Accounts before a failing line have already been passed to
        // AddImportedAccount.
        if (line.startsWith(QLatin1String("FTR")))
            break;
        if (ParseImportLine(account.get(), line))
            AddImportedAccount(account.get());
    }
}

// The argument is ignored: all accounts of the file are imported either way.
void TTemplateExportAccountPostingController::ImportAccounts(bool)
{
    const QString file =
        IncludeTrailingPathDelimiter(TemplateConfiguration()->GetImportDirectory()) + QStringLiteral("custom.dat");
    if (!QFileInfo(file).isFile())
        throw ETemplateExportAccountPostingControllerException(
            QStringLiteral("Accounts import file + \"%1\" does not exist").arg(file));
    if (!IsDOSTextFile(file)) {
        RewriteAsDOSText(file);
        // The second test can still fail: an empty file has no line end, and a first line of 1023
        // characters puts its LF at index 1024, just outside the part examined.
        if (!IsDOSTextFile(file))
            throw ETemplateExportAccountPostingControllerException(
                QStringLiteral("\"%1\" is not a valid DOS text file").arg(file));
    }
    const QStringList lines = ReadDOSLines(file);
    ShowProgress(10000, 0, 0);
    // Hides the progress display on every way out, also when ImportLines raises.
    const auto hide = qScopeGuard([this] { HideProgress(); });
    ImportLines(lines);
}
