#include "uVIS_ServiceHelper.h"

TVIS_ServiceHelper::TVIS_ServiceHelper() { Claim(this); }

TVIS_ServiceHelper::~TVIS_ServiceHelper() { Release(this); }

TVIS_ServiceHelper* VIS_ServiceHelper() { return TVIS_ServiceHelper::GetInstance(); }

QVariant TVIS_ServiceHelper::SendTerminationInstructionXML(const QString& ARequest)
{
    return Call(QStringLiteral("VISHIRE_SERVICE"), QString(), QStringLiteral("CONST_VISHIRE_SEND_TERMINATION_INSURANCE_INSTRUCTION_XML"),
                {ARequest});
}

QVariant TVIS_ServiceHelper::SendClaimDocuments(const QString& ABookingNo, const QString& ABKVeh, const QString& ARentalAgreementFile,
                                                const QString& ARegistrationNo, const QString& ARentalNo, const QString& AClaimReference,
                                                int ADriverCount, int AVehicleChanges)
{
    return Call(QStringLiteral("VISHIRE_SERVICE"), QString(), QStringLiteral("VISHIRE_SEND_CLAIM_DOCUMENTS"),
                {ABookingNo, ABKVeh, ARentalAgreementFile, ARegistrationNo, ARentalNo, AClaimReference, qint32(ADriverCount),
                 qint32(AVehicleChanges)});
}
