#include "uConvictionCodes.h"

#include "Common/qmUtils.h"
#include "Common/uQuorvelDataProvider.h"

void TConvictionCode::LoadAll()
{
    try {
        GetDataProvider()->OpenWithParams(
            GetDataProvider()->SelectDataset(QStringLiteral("TConvictionCodes.AllConvictionCodes"), QString(), false), {});
    } catch (const std::exception& e) {
        throw EConvictionCodeManager(QStringLiteral("Unable to load Conviction Codes : %1").arg(ExceptionMessage(e)));
    }
}

QString TConvictionCode::GetCodePkey()
{
    return GetFieldAsString(QStringLiteral("CODE_PKEY"));
}

void TConvictionCode::SetCodePkey(const QString& AValue)
{
    SetFieldValue(QStringLiteral("CODE_PKEY"), AValue);
}

void TConvictionCode::DoAfterAppend()
{
    QString key;
    GeneratePkey(key);
    SetCodePkey(key);
}

TConvictionCodeManager* TConvictionCodeManager::GetInstance()
{
    return TQmComponentManager::GetInstance<TConvictionCodeManager>();
}
