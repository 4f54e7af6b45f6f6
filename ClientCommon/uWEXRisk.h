#pragma once

#include "uWEX.h"

// The portal's driver-risk register: checks of a booking or a client and the user's answer
// to a match.
class TWEXRisk : public TWEX
{
    Q_OBJECT
public:
    static constexpr int RiskCheckTimeOutMs = 5000;

    using TWEX::TWEX;

    // AResponse "MATCH_ABORT" or "MATCH_CONTINUE"; the reply is ignored.
    void RecordUserRiskResponse(const QString& ACheckReference, const QString& AResponse);
    // With the busy cursor; a failure raises.
    void RiskCheckBooking(const QString& ABookingKey, QString& AReply);
    void RiskCheckClient(const QString& AClientKey, QString& AReply);
    // Without the busy cursor; the handlers receive the outcome.
    void RiskCheckBookingAsync(const QString& ABookingKey, const THTTPSuccessHandler& ASuccess,
                               const THTTPErrorHandler& AError);
    void RiskCheckClientAsync(const QString& AClientKey, const THTTPSuccessHandler& ASuccess,
                              const THTTPErrorHandler& AError);

    int RiskCheckTimeOut() const { return m_riskCheckTimeOutMs; }
    void SetRiskCheckTimeOut(int AMilliseconds) { m_riskCheckTimeOutMs = AMilliseconds; }

    // A value placed as one path part: every character that could end or change the path
    // ("/", "?", "%", "#", "&", blanks) is percent-encoded.
    static QString PathPart(const QString& AValue);

private:
    int m_riskCheckTimeOutMs = RiskCheckTimeOutMs;
};
