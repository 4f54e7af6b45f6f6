#pragma once

#include "ClientCommon/uUser.h"

// A test's workstation logged on with AToken (the portal token its company, risk and mobile
// calls send), the previous token put back when the scope ends.
class TLoggedOnTokenScope
{
public:
    explicit TLoggedOnTokenScope(const QString& AToken = QStringLiteral("tok-ann"))
        : m_saved(TUserHTTPServiceCall::LoggedOnToken())
    {
        TUserHTTPServiceCall::SetLoggedOnToken(AToken);
    }
    ~TLoggedOnTokenScope() { TUserHTTPServiceCall::SetLoggedOnToken(m_saved); }
    TLoggedOnTokenScope(const TLoggedOnTokenScope&) = delete;
    TLoggedOnTokenScope& operator=(const TLoggedOnTokenScope&) = delete;

private:
    QString m_saved;
};
