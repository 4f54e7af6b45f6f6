#pragma once

#include "Common/qmExceptions.h"
#include "Common/uQuorvelServiceHelper.h"
#include "Common/uServiceHelperSingleton.h"

// The client's one door to the insurance scheme: the server's "VISHIRE_SERVICE", which hands
// each message on to the scheme. Each call answers the server's [success, text] unchanged.
class TVIS_ServiceHelper : public TQuorvelServiceHelper,
                           public TServiceHelperSingleton<TVIS_ServiceHelper, EQuorvelServiceHelper>
{
    Q_OBJECT
public:
    TVIS_ServiceHelper();
    ~TVIS_ServiceHelper() override;

    // RiskQuote requests of quote types 1, 2 and the decline.
    QVariant SendRiskXML(const QString& ARequest);
    // A RiskQuote request of quote type 3.
    QVariant SendExtendInstructionXML(const QString& ARequest);
    QVariant SendTerminationInstructionXML(const QString& ARequest);
    QVariant SendReferralResult(const QString& ARiskQuote, const QString& AReferral, const QString& APolicyPkey);
    QVariant SendReferralBackDatedCheckoutResult(const QString& ARiskQuote, const QString& AReferral,
                                                 const QString& APolicyPkey);
    QVariant SendGreenCardData(const QString& AApplication);
    // The claim documents of one vehicle row; AVehicleChanges is the booking's vehicle rows less one.
    QVariant SendClaimDocuments(const QString& ABookingNo, const QString& ABKVeh, const QString& ARentalAgreementFile,
                                const QString& ARegistrationNo, const QString& ARentalNo,
                                const QString& AClaimReference, int ADriverCount, int AVehicleChanges);
};

TVIS_ServiceHelper* VIS_ServiceHelper();
