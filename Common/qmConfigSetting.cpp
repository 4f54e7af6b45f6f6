/*
 * Turns the text stored under a configuration key into a typed value and back. Constructing a
 * setting declares its key to the group and hands the group the object; reads and writes then pass
 * through that group, which must outlive them. A numeric or Boolean read fetches the raw text,
 * treats blank as absent, parses it, and on failure logs a warning and answers with the default.
 * Get without an argument computes that default before the text is fetched, even when it is not
 * needed.
 */
#include "Common/qmConfigSetting.h"

#include "Common/quorvel.common.logging.h"

namespace {

constexpr int WarnLevel = 2;

} // namespace

// The base is explicit, so 010 is ten, not octal; $1F gives 31 and 0x10 gives 16. Text beyond the
// int range, such as $FFFFFFFF, fails and does not wrap to -1. On failure AValue is left at 0.
bool ConfigTextToInteger(const QString& AText, int& AValue)
{
    bool ok = false;
    const QString text = AText.trimmed();
    if (text.startsWith(u'$'))
        AValue = text.mid(1).toInt(&ok, 16);
    else if (text.startsWith(QLatin1String("0x"), Qt::CaseInsensitive))
        AValue = text.mid(2).toInt(&ok, 16);
    else
        AValue = text.toInt(&ok, 10);
    return ok;
}

bool ConfigTextToBool(const QString& AText, bool& AValue)
{
    const QString text = AText.trimmed();
    int number = 0;
    if (ConfigTextToInteger(text, number)) {
        AValue = number != 0;
        return true;
    }
    if (text.compare(QLatin1String("True"), Qt::CaseInsensitive) == 0) {
        AValue = true;
        return true;
    }
    if (text.compare(QLatin1String("False"), Qt::CaseInsensitive) == 0) {
        AValue = false;
        return true;
    }
    return false;
}

// --- TConfigSettingBase

TConfigSettingBase::TConfigSettingBase(TConfigGroup* AGroup, const QString& AKey, const QString& ARepositoryName)
    : m_group(AGroup), m_key(AKey), m_repositoryName(ARepositoryName)
{
    AGroup->DeclareSetting(AKey, ARepositoryName);
    // The derived part is not built yet, so the group may only keep the pointer here; DefaultValue
    // and Value are still pure virtual.
    AGroup->AddSetting(this);
}

QString TConfigSettingBase::StoredText() const
{
    const QString text = m_group->ReadString(m_key, QString());
    return text.trimmed().isEmpty() ? QString() : text;
}

void TConfigSettingBase::WarnMalformed(const QString& AText, const char* ATypeName, const QString& ADefault) const
{
    // A single arg call fills all the places in one pass, so a %1 inside the stored text stays as
    // it is.
    TQuorvelLogger::GetLogger()->Log(
        WarnLevel, QStringLiteral("The setting %1 holds '%2', which is not %3; its default %4 is used")
                       .arg(m_key, AText, QString::fromLatin1(ATypeName), ADefault));
}

// --- TConfigSetting

template <>
QString TConfigSetting<QString>::Get(const QString& ADefault) const
{
    // Text skips StoredText, so blanks do not count as absent here.
    return Group()->ReadString(Key(), ADefault);
}

template <>
int TConfigSetting<int>::Get(const int& ADefault) const
{
    const QString text = StoredText();
    if (text.isEmpty())
        return ADefault;
    int value = 0;
    if (ConfigTextToInteger(text, value))
        return value;
    WarnMalformed(text, "a whole number", QString::number(ADefault));
    return ADefault;
}

template <>
quint8 TConfigSetting<quint8>::Get(const quint8& ADefault) const
{
    const QString text = StoredText();
    if (text.isEmpty())
        return ADefault;
    int value = 0;
    // The range is tested before the cast, since 300 would otherwise wrap to 44.
    if (ConfigTextToInteger(text, value) && value >= 0 && value <= 255)
        return quint8(value);
    WarnMalformed(text, "a number from 0 to 255", QString::number(ADefault));
    return ADefault;
}

template <>
bool TConfigSetting<bool>::Get(const bool& ADefault) const
{
    const QString text = StoredText();
    if (text.isEmpty())
        return ADefault;
    bool value = false;
    if (ConfigTextToBool(text, value))
        return value;
    WarnMalformed(text, "a Boolean", ADefault ? QStringLiteral("True") : QStringLiteral("False"));
    return ADefault;
}

template <>
double TConfigSetting<double>::Get(const double& ADefault) const
{
    const QString text = StoredText();
    if (text.isEmpty())
        return ADefault;
    double value = 0;
    if (ConfigTextToFloat(text.trimmed(), value))
        return value;
    WarnMalformed(text, "a number", ConfigFloatToText(ADefault));
    return ADefault;
}

template <>
void TConfigSetting<QString>::Set(const QString& AValue) const
{
    Group()->WriteString(Key(), AValue);
}

template <>
void TConfigSetting<int>::Set(const int& AValue) const
{
    Group()->WriteInteger(Key(), AValue);
}

template <>
void TConfigSetting<quint8>::Set(const quint8& AValue) const
{
    Group()->WriteInteger(Key(), AValue);
}

template <>
void TConfigSetting<bool>::Set(const bool& AValue) const
{
    Group()->WriteBool(Key(), AValue);
}

template <>
void TConfigSetting<double>::Set(const double& AValue) const
{
    Group()->WriteFloat(Key(), AValue);
}

// --- TConfigKeys

TConfigKeys::TConfigKeys(TConfigGroup* AGroup, const QString& ARepositoryName, std::initializer_list<const char*> AKeys)
    : m_repositoryName(ARepositoryName)
{
    // These keys are only declared; with no AddSetting call, the group gets no object to read or
    // write them through.
    for (const char* key : AKeys) {
        m_keys.append(QString::fromLatin1(key));
        AGroup->DeclareSetting(m_keys.last(), ARepositoryName);
    }
}
