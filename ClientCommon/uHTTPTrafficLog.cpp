/*
 * Holds a process-wide switch for HTTP traffic logging and writes traffic lines to the application
 * log with their secrets masked. LogHTTPTraffic tests the switch first, so no masking work is done
 * while logging is off. The switch is atomic, so one thread may set it while others log.
 */
#include "uHTTPTrafficLog.h"

#include "Common/quorvel.common.logging.h"

#include <QRegularExpression>
#include <atomic>

namespace {

std::atomic<bool> g_logHTTPTraffic{false};

} // namespace

void SetLogHTTPTraffic(bool AValue)
{
    g_logHTTPTraffic = AValue;
}

bool GetLogHTTPTraffic()
{
    return g_logHTTPTraffic;
}

QString MaskPasswords(const QString& AText)
{
    // The value pattern steps over escaped characters, so "accessToken":"a\"b" becomes
    // "accessToken":"*****" and does not stop at the inner quote.
    static const QRegularExpression json(QStringLiteral(R"((\"\w*(?:password|token)\"\s*:\s*)\"(?:[^\"\\]|\\.)*\")"),
                                         QRegularExpression::CaseInsensitiveOption);
    // The back-reference \2 makes the closing tag carry the same name as the opening one.
    static const QRegularExpression xml(QStringLiteral(R"((<(\w*password)>)[^<]*(</\2>))"),
                                        QRegularExpression::CaseInsensitiveOption);
    // A field's value ends at "&" or white space: "password=abc&x=1" becomes "password=*****&x=1".
    static const QRegularExpression field(QStringLiteral(R"((\b\w*password=)[^&\s]*)"),
                                          QRegularExpression::CaseInsensitiveOption);
    QString text = AText;
    text.replace(json, QStringLiteral("\\1\"*****\""));
    text.replace(xml, QStringLiteral("\\1*****\\3"));
    text.replace(field, QStringLiteral("\\1*****"));
    return text;
}

void LogHTTPTraffic(const QString& ALine)
{
    if (g_logHTTPTraffic)
        TQuorvelLogger::GetLogger()->Info(MaskPasswords(ALine));
}
