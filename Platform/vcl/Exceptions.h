#pragma once

#include <QByteArray>
#include <QString>
#include <exception>

// The exception base of the whole program: a std::exception carrying a QString message,
// as the system's own exception classes expect of their base.
class Exception : public std::exception
{
public:
    explicit Exception(const QString& message = QString());
    ~Exception() override;

    const QString& Message() const { return m_message; }
    void SetMessage(const QString& message);

    const char* what() const noexcept override { return m_utf8.constData(); }

private:
    QString m_message;
    QByteArray m_utf8;
};

// Declares an exception class that only names a kind of failure.
#define VCL_DECLARE_EXCEPTION(Name, Base) \
    class Name : public Base              \
    {                                     \
    public:                               \
        using Base::Base;                 \
    };

VCL_DECLARE_EXCEPTION(EAbort, Exception)
VCL_DECLARE_EXCEPTION(EConvertError, Exception)
VCL_DECLARE_EXCEPTION(EInvalidCast, Exception)
VCL_DECLARE_EXCEPTION(EInvalidOperation, Exception)
VCL_DECLARE_EXCEPTION(EInvalidArgument, Exception)
VCL_DECLARE_EXCEPTION(EListError, Exception)
VCL_DECLARE_EXCEPTION(EStringListError, EListError)
VCL_DECLARE_EXCEPTION(EComponentError, Exception)
VCL_DECLARE_EXCEPTION(EDatabaseError, Exception)
VCL_DECLARE_EXCEPTION(EVariantError, Exception)
VCL_DECLARE_EXCEPTION(EVariantTypeCastError, EVariantError)
VCL_DECLARE_EXCEPTION(EVariantBadIndexError, EVariantError)
VCL_DECLARE_EXCEPTION(EInOutError, Exception)
VCL_DECLARE_EXCEPTION(EFileStreamError, EInOutError)
VCL_DECLARE_EXCEPTION(EIniFileException, Exception)
VCL_DECLARE_EXCEPTION(EZeroDivide, Exception)
VCL_DECLARE_EXCEPTION(EOverflow, Exception)
VCL_DECLARE_EXCEPTION(EIntfCastError, Exception)
