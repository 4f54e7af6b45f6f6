/*
 * Reads and writes single values of ini files named by the caller, and converts an older accounts
 * layout to the [Accounts] section. The routines reach the file through OpenIniFile, which checks
 * the name and creates a missing file, so even a read may write to disk. Passwords take the same
 * path with a cipher in between. UpgradeAccountsIni combines these routines in a fixed order:
 * create keys, move old values, encrypt passwords, erase old sections.
 */
#include "Common/GlobConfig.h"

#include "Common/uIniPasswordCipher.h"
#include "Common/uQuorvelApplication.h"
#include "Common/uQuorvelEnvironment.h"
#include "vcl/DateTimeFormat.h"

#include <QFile>
#include <QFileInfo>

namespace {

const QString Accounts = QStringLiteral("Accounts");

// Encrypts a password that is stored in the clear; returns the stored text as it was.
QString EncryptClearPassword(const QString& AFileName, const QString& ASection, const QString& AKey,
                             const TIniPasswordCipher& ACipher)
{
    // The read also makes a missing key. An empty or already encrypted value is left alone, so
    // repeated calls do not encrypt twice.
    const QString stored = ReadIniStringOrEmpty(AFileName, ASection, AKey);
    if (!stored.isEmpty() && !TIniPasswordCipher::IsEncrypted(stored))
        WriteIniString(AFileName, ASection, AKey, ACipher.Encrypt(stored));
    return stored;
}

} // namespace

std::unique_ptr<TIniFile> OpenIniFile(const QString& AFileName)
{
    // Checked before anything is created, so a wrong name leaves no stray file. The text may stand
    // anywhere: "accounts.ini.bak" passes too.
    if (!AFileName.toLower().contains(QLatin1String(".ini")))
        throw EAssertionFailed(QStringLiteral("Ini file name incorrect : ") + AFileName);
    // The QFile closes at the end of this block, before TIniFile opens the same path.
    if (!QFileInfo::exists(AFileName)) {
        QFile file(AFileName);
        if (!file.open(QIODevice::WriteOnly))
            throw EInOutError(QStringLiteral("Cannot create %1").arg(AFileName));
    }
    return std::make_unique<TIniFile>(AFileName);
}

QString ReadIniString(const QString& AFileName, const QString& ASection, const QString& AKey, const QString& ADefault)
{
    const auto ini = OpenIniFile(AFileName);
    if (!ini->ValueExists(ASection, AKey))
        ini->WriteString(ASection, AKey, ADefault);
    QString value = ini->ReadString(ASection, AKey, ADefault);
    // A key that is present but blank counts as missing: "FTPPort=" with default "21" returns "21"
    // and the file then shows it. With an empty default the result stays empty.
    if (value.isEmpty()) {
        ini->WriteString(ASection, AKey, ADefault);
        value = ini->ReadString(ASection, AKey, ADefault);
    }
    return value;
}

QString ReadIniStringOrEmpty(const QString& AFileName, const QString& ASection, const QString& AKey)
{
    return ReadIniString(AFileName, ASection, AKey, QString());
}

int ReadIniInteger(const QString& AFileName, const QString& ASection, const QString& AKey, int ADefault)
{
    const auto ini = OpenIniFile(AFileName);
    // Only a missing key is written. With default 5 and "abc" in the file, 5 is returned and "abc"
    // stays, whereas ReadIniString also replaces a blank value in the file.
    if (!ini->ValueExists(ASection, AKey))
        ini->WriteInteger(ASection, AKey, ADefault);
    return ini->ReadInteger(ASection, AKey, ADefault);
}

bool IniReadBoolWriteDefault(const QString& AFileName, const QString& ASection, const QString& AKey, bool ADefault)
{
    const auto ini = OpenIniFile(AFileName);
    // The first read fixes the default in the file; a caller that later passes another default
    // still gets the stored value.
    if (!ini->ValueExists(ASection, AKey))
        ini->WriteBool(ASection, AKey, ADefault);
    return ini->ReadBool(ASection, AKey, ADefault);
}

bool ReadIniBoolOrFalse(const QString& AFileName, const QString& ASection, const QString& AKey)
{
    return IniReadBoolWriteDefault(AFileName, ASection, AKey, false);
}

TDateTime ReadIniDate(const QString& AFileName, const QString& ASection, const QString& AKey, TDateTime ADefault)
{
    // Opened outside the try, so a wrong file name or a file that cannot be created still raises;
    // only failures of the steps below give the zero date.
    const auto ini = OpenIniFile(AFileName);
    try {
        if (!ini->ValueExists(ASection, AKey))
            ini->WriteDate(ASection, AKey, ADefault);
        return ini->ReadDate(ASection, AKey, ADefault);
    } catch (const Exception&) {
        // A file that cannot be written gives the zero date, as the routine always has.
        return TDateTime();
    }
}

void WriteIniInteger(const QString& AFileName, const QString& ASection, const QString& AKey, int AValue)
{
    OpenIniFile(AFileName)->WriteInteger(ASection, AKey, AValue);
}

void WriteIniString(const QString& AFileName, const QString& ASection, const QString& AKey, const QString& AValue)
{
    OpenIniFile(AFileName)->WriteString(ASection, AKey, AValue);
}

void DeleteIniKey(const QString& AFileName, const QString& ASection, const QString& AKey)
{
    // Deleting from a missing file creates it empty, since opening comes first.
    const auto ini = OpenIniFile(AFileName);
    if (ini->ValueExists(ASection, AKey))
        ini->DeleteKey(ASection, AKey);
}

void EraseIniSection(const QString& AFileName, const QString& ASection)
{
    OpenIniFile(AFileName)->EraseSection(ASection);
}

void MoveIniValue(const QString& AFileName, const QString& AOldSection, const QString& AOldKey, const QString& ANewKey,
                  const QString& ANewSection)
{
    QString value;
    {
        // This block releases the first TIniFile before the routines below open the same file
        // again, so two objects never work on it at once.
        const auto ini = OpenIniFile(AFileName);
        if (ini->ValueExists(AOldSection, AOldKey)) {
            value = ini->ReadString(AOldSection, AOldKey, QString());
            ini->DeleteKey(AOldSection, AOldKey);
        }
    }
    // A moved value overwrites what the new key held. Without one the new key is only read, which
    // creates it or keeps its value: on a second run [Export] Host is gone and FTPHost stays as it
    // was.
    if (!value.isEmpty())
        WriteIniString(AFileName, ANewSection, ANewKey, value);
    else
        ReadIniStringOrEmpty(AFileName, ANewSection, ANewKey);
}

QString ReadIniPassword(const QString& AFileName, const QString& ASection, const QString& AKey,
                        const TIniPasswordCipher& ACipher)
{
    // A clear password comes back as it was read although the file now holds its encrypted form,
    // so only a text that was already encrypted needs decrypting.
    const QString stored = EncryptClearPassword(AFileName, ASection, AKey, ACipher);
    return TIniPasswordCipher::IsEncrypted(stored) ? ACipher.Decrypt(stored) : stored;
}

void WriteIniPassword(const QString& AFileName, const QString& ASection, const QString& AKey, const QString& APassword,
                      const TIniPasswordCipher& ACipher)
{
    WriteIniString(AFileName, ASection, AKey, ACipher.Encrypt(APassword));
}

void UpgradeAccountsIni(const QString& AFileName, const TIniPasswordCipher& ACipher)
{
    const QString f = AFileName;
    // These reads are made for their side effect: each missing key appears in the file with its
    // default, and the results are dropped.
    for (const char* key : {"ImportDirectory", "ExportDirectory", "ArchiveDirectory", "GlobalNominal"})
        ReadIniStringOrEmpty(f, Accounts, QString::fromLatin1(key));
    ReadIniBoolOrFalse(f, Accounts, QStringLiteral("PostCashClientsAddress"));
    for (const char* key : {"FTPHost", "FTPHostPath", "FTPPort", "FTPUserID", "FTPPassword", "FTP_GLHost",
                            "FTP_GLHostPath", "FTP_GLPort", "FTP_GLUserID", "FTP_GLPassword"})
        ReadIniStringOrEmpty(f, Accounts, QString::fromLatin1(key));
    ReadIniBoolOrFalse(f, Accounts, QStringLiteral("ExportPrefixedInvoiceNumber"));
    ReadIniBoolOrFalse(f, Accounts, QStringLiteral("SuffixRegistrationNumber"));
    ReadIniDate(f, Accounts, QStringLiteral("RealignDaySheetCutOffDate"), TDateTime());
    ReadIniBoolOrFalse(f, Accounts, QStringLiteral("ConcatenateItemRefs"));

    DeleteIniKey(f, QStringLiteral("DBPaths"), QStringLiteral("Quorvel"));
    DeleteIniKey(f, QStringLiteral("DBPaths"), QStringLiteral("InterfaceRun"));
    DeleteIniKey(f, QStringLiteral("Export"), QStringLiteral("ExportType"));
    DeleteIniKey(f, QStringLiteral("Settings"), QStringLiteral("Debugging"));

    const QString exportSection = QStringLiteral("Export");
    // The moves must come before the sections are erased below, or the old values would be lost.
    MoveIniValue(f, exportSection, QStringLiteral("Directory"), QStringLiteral("ExportDirectory"), Accounts);
    MoveIniValue(f, exportSection, QStringLiteral("GlobalNominal"), QStringLiteral("GlobalNominal"), Accounts);
    MoveIniValue(f, exportSection, QStringLiteral("Host"), QStringLiteral("FTPHost"), Accounts);
    MoveIniValue(f, exportSection, QStringLiteral("HostPath"), QStringLiteral("FTPHostPath"), Accounts);
    MoveIniValue(f, exportSection, QStringLiteral("Port"), QStringLiteral("FTPPort"), Accounts);
    MoveIniValue(f, exportSection, QStringLiteral("UserID"), QStringLiteral("FTPUserID"), Accounts);
    // Moved as it is stored; the encryption below must follow, as it looks only at the new key.
    MoveIniValue(f, exportSection, QStringLiteral("Password"), QStringLiteral("FTPPassword"), Accounts);
    MoveIniValue(f, QStringLiteral("AccountClients"), QStringLiteral("Directory"), QStringLiteral("ImportDirectory"),
                 Accounts);
    // Passwords of the old layout, or typed into the file by hand, are in the clear.
    EncryptClearPassword(f, Accounts, QStringLiteral("FTPPassword"), ACipher);
    EncryptClearPassword(f, Accounts, QStringLiteral("FTP_GLPassword"), ACipher);

    // Last, when nothing in these sections is needed any more; whatever else they hold goes with
    // them.
    for (const char* section : {"DBPaths", "Export", "AccountClients", "Settings"})
        EraseIniSection(f, QString::fromLatin1(section));
}

bool HasCommandLineSwitch(const QString& AText)
{
    const QStringList arguments = TCommandLine::GetArguments();
    const QString text = AText.toLower();
    // Starts at 1 to skip the program name. The text may be any part of an argument: "debug"
    // matches "/DebugLog", and an empty text matches as soon as there is one argument.
    for (int i = 1; i < arguments.size(); ++i)
        if (arguments[i].toLower().contains(text))
            return true;
    return false;
}
