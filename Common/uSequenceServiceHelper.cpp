#include "Common/uSequenceServiceHelper.h"

#include "Common/uRetrievalServices.h"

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
    return Call(QString::fromLatin1(UNIQUE_SEQUENCE_SERVICE_NAME), QString(), QString(), {ASequenceName, APrefix})
        .toString();
}

QString TSequenceServiceHelper::GetNextSunExportNo()
{
    return GetNextSequence(QStringLiteral("SEQUENCE_SUNEXPORT_NO"), QStringLiteral("QVL"));
}
