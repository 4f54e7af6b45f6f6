#pragma once

#include "vcl/Currency.h"
#include "vcl/DateTime.h"
#include "vcl/FormatSettings.h"

#include <QString>
#include <QVariant>
#include <QVariantList>

#include <string>
#include <type_traits>

enum TFloatFormat { ffGeneral, ffExponent, ffFixed, ffNumber, ffCurrency };

// Delphi's number pictures: 0 a digit or 0; # a digit or nothing; . the decimal separator;
// , thousand separators; E+ E- e+ e- scientific with the 0s after it as exponent digits;
// '…' "…" text; up to three sections "positive;negative;zero". A value that rounds to
// zero at the shown digits takes the zero section; an empty or missing negative section
// takes the first with a leading '-'. The shown digits round halves away from zero.
QString FormatFloat(const QString& picture, double value);
QString FormatFloat(const QString& picture, double value, const TFormatSettings& settings);
QString FormatCurr(const QString& picture, Currency value);
QString FormatCurr(const QString& picture, Currency value, const TFormatSettings& settings);

// 15 significant digits in ffGeneral: "0.3", "1E20", "1.5E-5".
QString FloatToStr(double value);
QString FloatToStr(double value, const TFormatSettings& settings);
QString FloatToStrF(double value, TFloatFormat format, int precision, int digits);
QString FloatToStrF(double value, TFloatFormat format, int precision, int digits, const TFormatSettings& settings);
QString CurrToStr(Currency value);
QString CurrToStr(Currency value, const TFormatSettings& settings);
QString CurrToStrF(Currency value, TFloatFormat format, int digits);
QString CurrToStrF(Currency value, TFloatFormat format, int digits, const TFormatSettings& settings);

// Blanks around, a sign, digits with DecimalSeparator and an exponent; no thousand
// separators. Errors raise EConvertError "'%s' is not a valid floating point value".
double StrToFloat(const QString& text);
double StrToFloat(const QString& text, const TFormatSettings& settings);
bool TryStrToFloat(const QString& text, double& value);
bool TryStrToFloat(const QString& text, double& value, const TFormatSettings& settings);
double StrToFloatDef(const QString& text, double defaultValue);
Currency StrToCurr(const QString& text);
Currency StrToCurr(const QString& text, const TFormatSettings& settings);
bool TryStrToCurr(const QString& text, Currency& value);
bool TryStrToCurr(const QString& text, Currency& value, const TFormatSettings& settings);
Currency StrToCurrDef(const QString& text, Currency defaultValue);

// Delphi's Format: "%" [index ":"] ["-"] [width] ["." precision] type, with '*' taking
// width or precision from the arguments, "%%" a percent sign. Types: d u x (integers),
// e f g n m (numbers, currency and date-times), s (strings and characters). A type that
// does not fit its argument raises EConvertError "Format '%s' invalid or incompatible with
// argument"; a missing argument "No argument for format '%s'".
QString Format(const QString& format, const QVariantList& args);
QString Format(const QString& format, const QVariantList& args, const TFormatSettings& settings);

namespace FormatDetail {
inline QVariant Pack(const QString& v)
{
    return v;
}
inline QVariant Pack(const char* v)
{
    return QString::fromUtf8(v);
}
inline QVariant Pack(const std::string& v)
{
    return QString::fromStdString(v);
}
inline QVariant Pack(QLatin1String v)
{
    return QString(v);
}
inline QVariant Pack(QStringView v)
{
    return v.toString();
}
inline QVariant Pack(QChar v)
{
    return QString(v);
}
inline QVariant Pack(char v)
{
    return QString(QLatin1Char(v));
}
inline QVariant Pack(TDateTime v)
{
    return QVariant::fromValue(v);
}
inline QVariant Pack(Currency v)
{
    return QVariant::fromValue(v);
}
inline QVariant Pack(const QVariant& v)
{
    return v;
}
template <typename T>
requires std::is_arithmetic_v<T> QVariant Pack(T v)
{
    if constexpr (std::is_same_v<T, bool>)
        return QVariant(v);
    else if constexpr (std::is_floating_point_v<T>)
        return QVariant(double(v));
    else if constexpr (std::is_signed_v<T>)
        return sizeof(T) <= sizeof(int) ? QVariant(int(v)) : QVariant(qlonglong(v));
    else
        return sizeof(T) <= sizeof(uint) ? QVariant(uint(v)) : QVariant(qulonglong(v));
}
template <typename T>
requires std::is_enum_v<T> QVariant Pack(T v)
{
    return Pack(std::underlying_type_t<T>(v));
}
} // namespace FormatDetail

template <typename... Args>
QString Format(const QString& format, const Args&... args)
{
    return Format(format, QVariantList{FormatDetail::Pack(args)...});
}
