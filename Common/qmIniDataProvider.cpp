/*
 * Stores typed values in an ini file, splitting the compound key into section and ident for each
 * access. DoOpen creates the file object that the reads and writes use without a null check, so
 * they may run only between DoOpen and DoClose. Floats travel as text through ConfigFloatToText
 * and ConfigTextToFloat, while the other types use the matching TIniFile calls.
 */
#include "Common/qmIniDataProvider.h"

#include "Common/qmConfigManager.h"
#include "vcl/IniFiles.h"

TqmCustomIniDataProvider::~TqmCustomIniDataProvider() = default;

void TqmCustomIniDataProvider::SplitKey(const QString& ACompoundKey, QString& ASection, QString& AIdent)
{
    // "Server.Db.Port" gives section "Server" and ident "Port"; the middle part takes no part in
    // the lookup.
    const qsizetype first = ACompoundKey.indexOf(u'.');
    ASection = first < 0 ? QString() : ACompoundKey.left(first);
    // Without a dot lastIndexOf gives -1, so mid(0) takes the whole key as ident.
    AIdent = ACompoundKey.mid(ACompoundKey.lastIndexOf(u'.') + 1);
}

void TqmCustomIniDataProvider::DoOpen(const QString& AName)
{
    m_iniFile = std::make_unique<TIniFile>(AName);
}

void TqmCustomIniDataProvider::DoClose()
{
    // IsConnected tests this pointer, so it answers false from here on.
    m_iniFile.reset();
}

// Declares section and ident as locals of the calling method, so it fits once per scope.
#define QM_SPLIT(Key)       \
    QString section, ident; \
    SplitKey(Key, section, ident)

void TqmCustomIniDataProvider::DoWriteString(const QString& AName, const QString& AValue)
{
    QM_SPLIT(AName);
    m_iniFile->WriteString(section, ident, AValue);
}

void TqmCustomIniDataProvider::DoWriteFloat(const QString& AName, double AValue)
{
    QM_SPLIT(AName);
    m_iniFile->WriteString(section, ident, ConfigFloatToText(AValue));
}

void TqmCustomIniDataProvider::DoWriteInteger(const QString& AName, int AValue)
{
    QM_SPLIT(AName);
    m_iniFile->WriteInteger(section, ident, AValue);
}

void TqmCustomIniDataProvider::DoWriteDateTime(const QString& AName, TDateTime AValue)
{
    QM_SPLIT(AName);
    m_iniFile->WriteDateTime(section, ident, AValue);
}

void TqmCustomIniDataProvider::DoWriteBool(const QString& AName, bool AValue)
{
    QM_SPLIT(AName);
    m_iniFile->WriteBool(section, ident, AValue);
}

QString TqmCustomIniDataProvider::DoReadString(const QString& AName, const QString& ADefault)
{
    QM_SPLIT(AName);
    return m_iniFile->ReadString(section, ident, ADefault);
}

double TqmCustomIniDataProvider::DoReadFloat(const QString& AName, double ADefault)
{
    QM_SPLIT(AName);
    double value = 0;
    // Text that ConfigTextToFloat rejects yields ADefault, not the 0 that value starts with.
    return ConfigTextToFloat(m_iniFile->ReadString(section, ident, QString()), value) ? value : ADefault;
}

int TqmCustomIniDataProvider::DoReadInteger(const QString& AName, int ADefault)
{
    QM_SPLIT(AName);
    return m_iniFile->ReadInteger(section, ident, ADefault);
}

TDateTime TqmCustomIniDataProvider::DoReadDateTime(const QString& AName, TDateTime ADefault)
{
    QM_SPLIT(AName);
    return m_iniFile->ReadDateTime(section, ident, ADefault);
}

bool TqmCustomIniDataProvider::DoReadBool(const QString& AName, bool ADefault)
{
    QM_SPLIT(AName);
    return m_iniFile->ReadBool(section, ident, ADefault);
}
#undef QM_SPLIT
