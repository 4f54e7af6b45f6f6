#include "Common/uSequenceServiceHelper.h"

#include "contracts/RetrievalContract.h"

TSequenceServiceHelper::TSequenceServiceHelper()
{
    Claim(this);
}

TSequenceServiceHelper::~TSequenceServiceHelper()
{
    Release(this);
}

QString TSequenceServiceHelper::GetNextSequence(const QString& ASequenceName, const QString& APrefix)
{
    return Call(RetrievalContract::NextSequence::Call, RetrievalContract::NextSequence::Args(ASequenceName, APrefix))
        .toString();
}

QString TSequenceServiceHelper::GetNextSunExportNo()
{
    return GetNextSequence(QStringLiteral("SEQUENCE_SUNEXPORT_NO"), QStringLiteral("QVL"));
}
