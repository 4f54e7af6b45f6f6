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
    // "QVL" is the company code the sequence is kept under; the export names its file by the
    // number alone.
    const QString company = QStringLiteral("QVL");
    const QString next = GetNextSequence(QStringLiteral("SEQUENCE_SUNEXPORT_NO"), company);
    return next.startsWith(company) ? next.mid(company.size()) : next;
}
