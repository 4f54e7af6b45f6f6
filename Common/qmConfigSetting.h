#pragma once

#include "Common/qmConfigManager.h"

#include <QString>
#include <QStringList>
#include <QVariant>

#include <functional>
#include <initializer_list>
#include <type_traits>

// One setting of a group, declared once: its key, the repository it is bound to, its type
// and its default. Its group binds the key at set-up (RegisterSettings), in declaration order.
class TConfigSettingBase
{
public:
    TConfigSettingBase(TConfigGroup* AGroup, const QString& AKey, const QString& ARepositoryName);
    virtual ~TConfigSettingBase() = default;
    TConfigSettingBase(const TConfigSettingBase&) = delete;
    TConfigSettingBase& operator=(const TConfigSettingBase&) = delete;

    QString Key() const { return m_key; }
    QString RepositoryName() const { return m_repositoryName; }
    TConfigGroup* Group() const { return m_group; }

    // The setting as a variant of its type, for code that handles settings alike.
    virtual QVariant DefaultValue() const = 0;
    virtual QVariant Value() const = 0;
    virtual void SetValue(const QVariant& AValue) const = 0;

protected:
    // The stored text of the key, empty when nothing (or nothing but blanks) is stored.
    QString StoredText() const;
    // Logs that the stored text is no value of the type and that the default is used.
    void WarnMalformed(const QString& AText, const char* ATypeName, const QString& ADefault) const;

private:
    TConfigGroup* m_group;
    QString m_key;
    QString m_repositoryName;
};

// Stored integers: decimal, or hexadecimal after "0x" or "$". Stored Booleans: a number
// (any but 0 is true) or True/False in any case.
bool ConfigTextToInteger(const QString& AText, int& AValue);
bool ConfigTextToBool(const QString& AText, bool& AValue);

// A typed setting: QString, int, quint8, bool or double. Get gives the stored value, or the
// default when nothing is stored or the stored text is no value of the type (then with a
// warning in the log); Set stores at once. The default is a value or, where it depends on
// other settings or on the moment, a function asked at each read.
template <class T>
class TConfigSetting : public TConfigSettingBase
{
    static_assert(
        std::is_same_v<
            T,
            QString> || std::is_same_v<T, int> || std::is_same_v<T, quint8> || std::is_same_v<T, bool> || std::is_same_v<T, double>,
        "a setting is text, an integer, a byte, a Boolean or a floating-point number");

public:
    using TDefault = std::function<T()>;

    TConfigSetting(TConfigGroup* AGroup, const QString& AKey, const QString& ARepositoryName, T ADefault)
        : TConfigSettingBase(AGroup, AKey, ARepositoryName), m_default([ADefault] { return ADefault; })
    {}
    TConfigSetting(TConfigGroup* AGroup, const QString& AKey, const QString& ARepositoryName, TDefault ADefault)
        : TConfigSettingBase(AGroup, AKey, ARepositoryName), m_default(std::move(ADefault))
    {}
    template <class F, std::enable_if_t<std::is_invocable_r_v<T, F> && !std::is_convertible_v<F, T>, int> = 0>
    TConfigSetting(TConfigGroup* AGroup, const QString& AKey, const QString& ARepositoryName, F ADefault)
        : TConfigSetting(AGroup, AKey, ARepositoryName, TDefault(std::move(ADefault)))
    {}
    // Text literals as the default of a text setting.
    template <class U = T, std::enable_if_t<std::is_same_v<U, QString>, int> = 0>
    TConfigSetting(TConfigGroup* AGroup, const QString& AKey, const QString& ARepositoryName, const char* ADefault)
        : TConfigSetting(AGroup, AKey, ARepositoryName, T(QString::fromUtf8(ADefault)))
    {}

    T Default() const { return m_default(); }
    T Get() const { return Get(m_default()); }
    T Get(const T& ADefault) const;
    void Set(const T& AValue) const;

    QVariant DefaultValue() const override { return QVariant::fromValue(Default()); }
    QVariant Value() const override { return QVariant::fromValue(Get()); }
    void SetValue(const QVariant& AValue) const override { Set(AValue.value<T>()); }

private:
    TDefault m_default;
};

template <>
QString TConfigSetting<QString>::Get(const QString& ADefault) const;
template <>
int TConfigSetting<int>::Get(const int& ADefault) const;
template <>
quint8 TConfigSetting<quint8>::Get(const quint8& ADefault) const;
template <>
bool TConfigSetting<bool>::Get(const bool& ADefault) const;
template <>
double TConfigSetting<double>::Get(const double& ADefault) const;
template <>
void TConfigSetting<QString>::Set(const QString& AValue) const;
template <>
void TConfigSetting<int>::Set(const int& AValue) const;
template <>
void TConfigSetting<quint8>::Set(const quint8& AValue) const;
template <>
void TConfigSetting<bool>::Set(const bool& AValue) const;
template <>
void TConfigSetting<double>::Set(const double& AValue) const;

// Keys a group binds without offering an accessor, in the order given.
class TConfigKeys
{
public:
    TConfigKeys(TConfigGroup* AGroup, const QString& ARepositoryName, std::initializer_list<const char*> AKeys);
    const QStringList& Keys() const { return m_keys; }
    QString RepositoryName() const { return m_repositoryName; }

private:
    QStringList m_keys;
    QString m_repositoryName;
};

// Declares a setting and its accessors inside a group: Get<Name> (read) and, for the R/W
// form, Set<Name>. The setting object itself is <Name>Setting.
#define QM_SETTING_R(Type, Name, Key, Repository, ...)                                              \
    const TConfigSetting<Type> Name##Setting{this, QStringLiteral(Key), Repository(), __VA_ARGS__}; \
    Type Get##Name() const                                                                          \
    {                                                                                               \
        return Name##Setting.Get();                                                                 \
    }

#define QM_SETTING_RW(Type, Name, Key, Repository, ...)    \
    QM_SETTING_R(Type, Name, Key, Repository, __VA_ARGS__) \
    void Set##Name(const Type& AValue) const               \
    {                                                      \
        Name##Setting.Set(AValue);                         \
    }

// A setting bound and typed but reached only through operations of the group's own.
#define QM_SETTING(Type, Name, Key, Repository, ...) \
    const TConfigSetting<Type> Name##Setting{this, QStringLiteral(Key), Repository(), __VA_ARGS__};
