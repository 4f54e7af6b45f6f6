/*
 * Checks the ini helpers against real files in a temporary folder, the conversion of an old
 * accounts file to its new layout, the encryption of stored passwords and the search for command
 * line switches. The fixture writes a file, a helper runs on it, and the file is then read back
 * without that helper, so that both the returned value and what was left on disk are checked. One
 * cipher with a freshly generated key serves a whole test, so what one step encrypts a later step
 * can decrypt.
 */
#include "Common/GlobConfig.h"
#include "Common/uIniPasswordCipher.h"
#include "Common/uQuorvelApplication.h"
#include "Common/uQuorvelEnvironment.h"
#include "vcl/DateTimeFormat.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

class GlobConfigTest : public testing::Test
{
protected:
    // Null text leaves the file alone and only gives its path, which lets Raw look at the file
    // without wiping it. Any other text replaces the whole file.
    QString File(const QString& text = QString())
    {
        const QString name = m_dir.filePath(QStringLiteral("screen.ini"));
        if (!text.isNull()) {
            QFile f(name);
            f.open(QIODevice::WriteOnly);
            f.write(text.toUtf8());
        }
        return name;
    }
    // Reads through TIniFile, because the helpers under test write defaults and would alter what
    // is being checked. The "<missing>" default tells an absent key from one that is present but
    // empty.
    QString Raw(const QString& section, const QString& key)
    {
        return TIniFile(File()).ReadString(section, key, QStringLiteral("<missing>"));
    }

    // The folder and its files are removed with the fixture, so each test starts without an ini
    // file.
    QTemporaryDir m_dir;
    TIniPasswordCipher m_cipher{TMWKey::Generate()};
};

// A read is also a write here: a key that is absent gets its default stored. The cases separate
// absent, empty and unparsable values, which are not treated alike.
TEST_F(GlobConfigTest, ReadsLeaveEveryKeyInTheFileWithItsDefault)
{
    const QString f = File(QStringLiteral("[S]\nEmpty=\nNumber=abc\nFlag=0\nWhen=not a date\n"));
    // An empty value counts as absent for strings: "dflt" is returned and also replaces the empty
    // text in the file.
    EXPECT_EQ(ReadIniString(f, QStringLiteral("S"), QStringLiteral("Empty"), QStringLiteral("dflt")),
              QStringLiteral("dflt"));
    EXPECT_EQ(Raw(QStringLiteral("S"), QStringLiteral("Empty")), QStringLiteral("dflt"));
    EXPECT_EQ(ReadIniString(f, QStringLiteral("S"), QStringLiteral("New"), QStringLiteral("n")), QStringLiteral("n"));
    EXPECT_EQ(Raw(QStringLiteral("S"), QStringLiteral("New")), QStringLiteral("n"));
    EXPECT_TRUE(ReadIniStringOrEmpty(f, QStringLiteral("S"), QStringLiteral("Blank")).isEmpty());
    EXPECT_EQ(Raw(QStringLiteral("S"), QStringLiteral("Blank")), QString());

    // "abc" is no integer, so the caller gets 7, but the text in the file is kept. Only the absent
    // Count is written, as "12".
    EXPECT_EQ(ReadIniInteger(f, QStringLiteral("S"), QStringLiteral("Number"), 7), 7);
    EXPECT_EQ(Raw(QStringLiteral("S"), QStringLiteral("Number")), QStringLiteral("abc")) << "a present value stays";
    EXPECT_EQ(ReadIniInteger(f, QStringLiteral("S"), QStringLiteral("Count"), 12), 12);
    EXPECT_EQ(Raw(QStringLiteral("S"), QStringLiteral("Count")), QStringLiteral("12"));

    // Flag is present as 0, so the default of true must not win. The absent On is stored as 1 and
    // the absent Off as 0.
    EXPECT_FALSE(IniReadBoolWriteDefault(f, QStringLiteral("S"), QStringLiteral("Flag"), true));
    EXPECT_TRUE(IniReadBoolWriteDefault(f, QStringLiteral("S"), QStringLiteral("On"), true));
    EXPECT_EQ(Raw(QStringLiteral("S"), QStringLiteral("On")), QStringLiteral("1"));
    EXPECT_FALSE(ReadIniBoolOrFalse(f, QStringLiteral("S"), QStringLiteral("Off")));
    EXPECT_EQ(Raw(QStringLiteral("S"), QStringLiteral("Off")), QStringLiteral("0"));

    const TDateTime day = EncodeDate(2026, 4, 1);
    // "not a date" falls back to the given day, as does the absent Since, which is then stored in
    // the DateToStr format.
    EXPECT_EQ(ReadIniDate(f, QStringLiteral("S"), QStringLiteral("When"), day), day);
    EXPECT_EQ(ReadIniDate(f, QStringLiteral("S"), QStringLiteral("Since"), day), day);
    EXPECT_EQ(Raw(QStringLiteral("S"), QStringLiteral("Since")), DateToStr(day));

    WriteIniInteger(f, QStringLiteral("T"), QStringLiteral("I"), 3);
    WriteIniString(f, QStringLiteral("T"), QStringLiteral("S"), QStringLiteral("x"));
    DeleteIniKey(f, QStringLiteral("T"), QStringLiteral("I"));
    // Deleting a key that was never there must pass quietly.
    DeleteIniKey(f, QStringLiteral("T"), QStringLiteral("Never"));
    EXPECT_EQ(Raw(QStringLiteral("T"), QStringLiteral("I")), QStringLiteral("<missing>"));
    // Key S is still in the section at this point, so its absence afterwards comes from the erase
    // and not from the deletions above.
    EraseIniSection(f, QStringLiteral("T"));
    EXPECT_EQ(Raw(QStringLiteral("T"), QStringLiteral("S")), QStringLiteral("<missing>"));
}

// The name check ignores case and accepts ".ini" in the middle of a name, so "UPPER.INI" and
// "a.ini.bak" pass while "settings.cfg" is refused.
TEST_F(GlobConfigTest, FileNamesMustNameAnIniFile)
{
    const struct
    {
        QString name;
        bool accepted;
    } names[] = {
        {m_dir.filePath(QStringLiteral("UPPER.INI")), true},
        {m_dir.filePath(QStringLiteral("a.ini.bak")), true},
        {m_dir.filePath(QStringLiteral("settings.cfg")), false},
    };
    for (const auto& n : names) {
        if (n.accepted) {
            EXPECT_TRUE(OpenIniFile(n.name) != nullptr);
            EXPECT_TRUE(QFile::exists(n.name)) << "a missing file is created";
        } else {
            try {
                ReadIniStringOrEmpty(n.name, QStringLiteral("S"), QStringLiteral("K"));
                // Reached only when the bad name was accepted without an exception.
                ADD_FAILURE() << n.name.toStdString();
            } catch (const EAssertionFailed& e) {
                EXPECT_EQ(e.Message(), QStringLiteral("Ini file name incorrect : ") + n.name);
            }
            // The refusal has to come before the file is opened for writing, or a stray file would
            // be left behind.
            EXPECT_FALSE(QFile::exists(n.name));
        }
    }
}

// The arguments of MoveIniValue are the file, the old section, the old key, the new key and the
// new section; the new section comes last.
TEST_F(GlobConfigTest, MovingAValueOfAMissingKeyOnlyMakesTheNewKey)
{
    const QString f = File(QStringLiteral("[Old]\nA=1\nEmpty=\n[New]\nKept=k\n"));
    MoveIniValue(f, QStringLiteral("Old"), QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("New"));
    EXPECT_EQ(Raw(QStringLiteral("New"), QStringLiteral("B")), QStringLiteral("1"));
    EXPECT_EQ(Raw(QStringLiteral("Old"), QStringLiteral("A")), QStringLiteral("<missing>"));
    // With no source key there is nothing to move, and an existing target keeps its value: Kept
    // stays "k" and is not blanked.
    MoveIniValue(f, QStringLiteral("Old"), QStringLiteral("Missing"), QStringLiteral("Kept"), QStringLiteral("New"));
    EXPECT_EQ(Raw(QStringLiteral("New"), QStringLiteral("Kept")), QStringLiteral("k"));
    // An empty source still counts as present: the new key is made empty and the old one is
    // removed.
    MoveIniValue(f, QStringLiteral("Old"), QStringLiteral("Empty"), QStringLiteral("Made"), QStringLiteral("New"));
    EXPECT_EQ(Raw(QStringLiteral("New"), QStringLiteral("Made")), QString());
    EXPECT_EQ(Raw(QStringLiteral("Old"), QStringLiteral("Empty")), QStringLiteral("<missing>"));
}

// Follows one old file through the upgrade: values move under new names into Accounts, keys
// without a source get defaults, the old sections go, and both passwords end up encrypted, whether
// they were moved or already in place.
TEST_F(GlobConfigTest, TheAccountsIniMovesToItsNewLayoutWithItsFtpPasswordsEncrypted)
{
    // The password "s3cret=;x" holds the separator and the comment sign of ini files, so it
    // survives only if the line is split at its first "=" and the rest is taken whole.
    const QString f =
        File(QStringLiteral("[DBPaths]\nQuorvel=x\nInterfaceRun=y\n[Export]\nExportType=1\nDirectory=/exp\n"
                            "Host=ftp.example\nUserID=acc\nPassword=s3cret=;x\n[AccountClients]\nDirectory=/imp\n"
                            "[Settings]\nDebugging=1\n[Accounts]\nFTP_GLPassword=gl pass\n"));
    UpgradeAccountsIni(f, m_cipher);
    const QString accounts = QStringLiteral("Accounts");
    EXPECT_EQ(Raw(accounts, QStringLiteral("ExportDirectory")), QStringLiteral("/exp"));
    EXPECT_EQ(Raw(accounts, QStringLiteral("ImportDirectory")), QStringLiteral("/imp"));
    EXPECT_EQ(Raw(accounts, QStringLiteral("FTPHost")), QStringLiteral("ftp.example"));
    EXPECT_EQ(Raw(accounts, QStringLiteral("FTPUserID")), QStringLiteral("acc"));
    // The old file has no value for this key or for the two below, so they show the defaults the
    // upgrade fills in.
    EXPECT_EQ(Raw(accounts, QStringLiteral("PostCashClientsAddress")), QStringLiteral("0"));
    EXPECT_EQ(Raw(accounts, QStringLiteral("ArchiveDirectory")), QString());
    EXPECT_EQ(Raw(accounts, QStringLiteral("FTP_GLPort")), QString());
    for (const char* section : {"DBPaths", "Export", "AccountClients", "Settings"})
        EXPECT_FALSE(TIniFile(f).SectionExists(QString::fromLatin1(section))) << section;

    // No password is left in the clear, and each reads back as it was.
    auto contents = [&] {
        // The bytes of the whole file are searched, so a clear password left under any key or
        // section would be found.
        QFile raw(f);
        return raw.open(QIODevice::ReadOnly) ? raw.readAll() : QByteArray();
    };
    const QByteArray text = contents();
    EXPECT_FALSE(text.contains("s3cret")) << text.constData();
    EXPECT_FALSE(text.contains("gl pass"));
    EXPECT_TRUE(TIniPasswordCipher::IsEncrypted(Raw(accounts, QStringLiteral("FTPPassword"))));
    EXPECT_EQ(ReadIniPassword(f, accounts, QStringLiteral("FTPPassword"), m_cipher), QStringLiteral("s3cret=;x"));
    EXPECT_EQ(ReadIniPassword(f, accounts, QStringLiteral("FTP_GLPassword"), m_cipher), QStringLiteral("gl pass"));

    // A second run changes nothing.
    UpgradeAccountsIni(f, m_cipher);
    // Every encryption uses a new nonce, so encrypting a password again would change the bytes.
    // Equal contents show that stored passwords were recognised and left as they were.
    EXPECT_EQ(contents(), text);

    // Another installation's key cannot read them; a password typed in by hand is encrypted at its first read.
    TIniPasswordCipher other(TMWKey::Generate());
    EXPECT_THROW(ReadIniPassword(f, accounts, QStringLiteral("FTPPassword"), other), EIniPasswordCipher);
    WriteIniString(f, accounts, QStringLiteral("FTPPassword"), QStringLiteral("typed"));
    // The clear text is returned as typed, and the same read replaces it in the file with its
    // encrypted form, which the next line checks.
    EXPECT_EQ(ReadIniPassword(f, accounts, QStringLiteral("FTPPassword"), m_cipher), QStringLiteral("typed"));
    EXPECT_TRUE(TIniPasswordCipher::IsEncrypted(Raw(accounts, QStringLiteral("FTPPassword"))));
    // An empty password is stored as an empty value, not as encrypted text, so an unset password
    // stays visible as such.
    WriteIniPassword(f, accounts, QStringLiteral("FTPPassword"), QString(), m_cipher);
    EXPECT_EQ(Raw(accounts, QStringLiteral("FTPPassword")), QString());
}

TEST_F(GlobConfigTest, StoredPasswordsRoundTripAndRefuseTampering)
{
    // The samples cover a single character, text outside ASCII together with ini separators, and a
    // length of 300.
    for (const QString& p : {QStringLiteral("a"), QStringLiteral("pässwörd € with = and ;"), QString(300, u'x')}) {
        const QString stored = m_cipher.Encrypt(p);
        EXPECT_NE(stored, m_cipher.Encrypt(p)) << "each encryption has its own nonce";
        EXPECT_EQ(m_cipher.Decrypt(stored), p);
    }
    QString stored = m_cipher.Encrypt(QStringLiteral("secret"));
    // A character inside the cipher text (past the marker and the nonce), not in the padding.
    stored[25] = stored[25] == u'A' ? u'B' : u'A';
    // In order: altered cipher text, text without the marker, and two with the marker but an
    // unusable body. Each must raise an error rather than return some text.
    for (const QString& bad :
         {stored, QStringLiteral("secret"), QStringLiteral("ENC1:!!"), QStringLiteral("ENC1:AAAA")}) {
        try {
            m_cipher.Decrypt(bad);
            ADD_FAILURE() << bad.toStdString();
        } catch (const EIniPasswordCipher& e) {
            // One of the inputs is itself "secret", so the message may quote neither the stored
            // text nor the password.
            EXPECT_FALSE(e.Message().contains(QStringLiteral("secret")));
        }
    }
    // A key that was only default-constructed is refused when the cipher is made, before anything
    // can be encrypted with it.
    EXPECT_THROW(TIniPasswordCipher{TMWKey()}, EIniPasswordCipher);
}

// A switch matches when it occurs anywhere in an argument, ignoring case: "ishosted" is found in
// "IsHosted:1" and "VERB" in "-Verbose".
TEST(HasCommandLineSwitchTest, MatchesAnyArgumentAfterTheProgramInLowerCase)
{
    TCommandLine::SetArguments(
        {QStringLiteral("/opt/DEBUG/quorvel"), QStringLiteral("IsHosted:1"), QStringLiteral("-Verbose")});
    EXPECT_TRUE(HasCommandLineSwitch(QStringLiteral("ishosted")));
    EXPECT_TRUE(HasCommandLineSwitch(QStringLiteral("VERB")));
    EXPECT_FALSE(HasCommandLineSwitch(QStringLiteral("debug"))) << "the program itself is no switch";
    TCommandLine::SetArguments({QStringLiteral("quorvel")});
    // With the program name alone there is no argument to search, so even an empty switch is not
    // found.
    EXPECT_FALSE(HasCommandLineSwitch(QString()));
    // The arguments are shared by the whole process and would otherwise reach later tests.
    TCommandLine::Reset();
}

} // namespace
