#include "uVIS_ServiceHelper.h"

TVIS_ServiceHelper::TVIS_ServiceHelper() { Claim(this); }

TVIS_ServiceHelper::~TVIS_ServiceHelper() { Release(this); }

TVIS_ServiceHelper* VIS_ServiceHelper() { return TVIS_ServiceHelper::GetInstance(); }

QVariant TVIS_ServiceHelper::SendTerminationInstructionXML(const QString& ARequest)
{
    return Call(QStringLiteral("VISHIRE_SERVICE"), QString(), QStringLiteral("CONST_VISHIRE_SEND_TERMINATION_INSURANCE_INSTRUCTION_XML"),
                {ARequest});
}
