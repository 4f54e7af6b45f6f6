/*
 * Posts a log-on form to the firewall and reports the outcome through a callback. Logon first asks
 * the settings whether a log-on is needed, then takes the address from FirewallAddress and judges
 * the answer by its header text alone. Its return value tells whether the form went out; the
 * callback, called before Logon returns, tells whether the firewall accepted it.
 */
#include "uWatchguard.h"

#include "uSecureHTTP.h"
#include "uServerSettings.h"

#include "Common/quorvel.common.logging.h"
#include "Common/uQuorvelEnvironment.h"
#include "vcl/IniFiles.h"
#include "vcl/StrUtils.h"

namespace {
// Deployment default; [General] FirewallAddress of "quorvel.ini" names the real one.
const char DefaultFirewallAddress[] = "https://firewall.quorvel.com:4100/wgcgi.cgi";
} // namespace

// The trailing delimiter lets FirewallAddress append the ini file's name directly.
TWatchguard::TWatchguard(const QString& AProgramFolder)
    : m_programFolder(IncludeTrailingPathDelimiter(AProgramFolder.isEmpty() ? TQuorvelEnvironment::GetExeDirectory()
                                                                            : AProgramFolder))
{}

QString TWatchguard::FirewallAddress() const
{
    // Read at each call, so an edited address counts from the next log-on; a missing or empty
    // entry falls back to the default.
    const QString address = TIniFile(m_programFolder + QStringLiteral("quorvel.ini"))
                                .ReadString(QStringLiteral("General"), QStringLiteral("FirewallAddress"), QString());
    return address.isEmpty() ? QString::fromLatin1(DefaultFirewallAddress) : address;
}

bool TWatchguard::Logon(const TServerSettings& ASettings, TWatchguardResponseEvent ACallback)
{
    // Without a needed log-on the callback is kept but not called, so a caller must not wait for
    // it after true.
    m_callback = std::move(ACallback);
    if (!ASettings.NeedsFirewallLogon())
        return true;

    THTTPRequest request;
    request.AddFormField(QStringLiteral("fw_username"), ASettings.GetWatchguardUserName());
    request.AddFormField(QStringLiteral("fw_password"), ASettings.GetWatchguardPassword());
    request.AddFormField(QStringLiteral("fw_domain"), QStringLiteral("Firebox-DB"));
    request.AddFormField(QStringLiteral("submit"), QStringLiteral("Login"));
    request.AddFormField(QStringLiteral("action"), QStringLiteral("fw_logon"));
    request.AddFormField(QStringLiteral("fw_logon_type"), QStringLiteral("logon"));
    request.SetHeader(QStringLiteral("Content-Type"), QStringLiteral("application/x-www-form-urlencoded"));

    TLogger* logger = TQuorvelLogger::GetLogger();
    const QString address = FirewallAddress();
    logger->Debug(address);
    for (const auto& [name, value] : request.FormFields())
        logger->Debug(name + QStringLiteral(" : ") + (name == QLatin1String("fw_password") ? QString() : value));

    QString headerText;
    try {
        TSecureHTTP http;
        // Zero or a negative value leaves the client's own time-out in force.
        if (ASettings.GetHTTPTimeOut() > 0)
            http.SetTimeOut(ASettings.GetHTTPTimeOut());
        // The outcome is in the redirect the firewall answers with.
        http.GetHttp().AllowRedirects = false;
        http.GetHttp().SilentHTTP = true;
        http.SendRequest(QStringLiteral("POST"), address, nullptr, nullptr, &request);
        headerText = http.GetResponseHeader().join(QStringLiteral("\r\n"));
    } catch (const Exception& e) {
        // A failed post is reported by the return value only; the callback is not called.
        logger->Debug(e.Message());
        return false;
    }
    // A reply that names neither outcome is no log-on: the caller hears so and never waits.
    if (m_callback) {
        // The match is case-sensitive over the joined header lines; a reply without headers is a
        // failure with an empty text.
        if (headerText.contains(QLatin1String("success")))
            m_callback({true, QString()});
        else
            m_callback({false, headerText});
    }
    return true;
}
