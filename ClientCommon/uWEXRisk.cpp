/*
 * Sends the portal's risk calls through the request methods and addresses of TWEX. The checks
 * exist in a waiting form that returns the reply and an asynchronous form that hands it to a
 * handler; both use the risk check's own time-out.
 */
#include "uWEXRisk.h"

#include <QUrl>

QString TWEXRisk::PathPart(const QString& AValue)
{
    // Encodes "/" as well, so a value stays one part of the address: "A/1 b" becomes "A%2F1%20b".
    return QString::fromLatin1(QUrl::toPercentEncoding(AValue));
}

void TWEXRisk::RecordUserRiskResponse(const QString& ACheckReference, const QString& AResponse)
{
    PutText(PortalURL({QStringLiteral("risk"), QStringLiteral("recordUserRiskResponse"), PathPart(ACheckReference),
                       PathPart(AResponse)}),
            TimeOut());
}

void TWEXRisk::RiskCheckBooking(const QString& ABookingKey, QString& AReply)
{
    // The setting stays on the object between calls, so each check sets it anew: true where the
    // caller waits, false in the asynchronous forms.
    SetShowBusyCursor(true);
    AReply = Get(PortalURL({QStringLiteral("risk"), QStringLiteral("riskCheckBooking"), PortalKey(ABookingKey)}),
                 hctJSON, nullptr, nullptr, false, m_riskCheckTimeOutMs);
}

void TWEXRisk::RiskCheckClient(const QString& AClientKey, QString& AReply)
{
    SetShowBusyCursor(true);
    AReply = Get(PortalURL({QStringLiteral("risk"), QStringLiteral("riskCheckClient"), PortalKey(AClientKey)}), hctJSON,
                 nullptr, nullptr, false, m_riskCheckTimeOutMs);
}

void TWEXRisk::RiskCheckBookingAsync(const QString& ABookingKey, const THTTPSuccessHandler& ASuccess,
                                     const THTTPErrorHandler& AError)
{
    SetShowBusyCursor(false);
    // Returns before the reply is there; the outcome reaches the caller through the two handlers.
    Get(PortalURL({QStringLiteral("risk"), QStringLiteral("riskCheckBooking"), PortalKey(ABookingKey)}), hctJSON,
        ASuccess, AError, true, m_riskCheckTimeOutMs);
}

void TWEXRisk::RiskCheckClientAsync(const QString& AClientKey, const THTTPSuccessHandler& ASuccess,
                                    const THTTPErrorHandler& AError)
{
    SetShowBusyCursor(false);
    Get(PortalURL({QStringLiteral("risk"), QStringLiteral("riskCheckClient"), PortalKey(AClientKey)}), hctJSON,
        ASuccess, AError, true, m_riskCheckTimeOutMs);
}
