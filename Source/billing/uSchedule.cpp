#include "Source/billing/uSchedule.h"

#include "Common/uQuorvelDataProvider.h"
#include "vcl/Variants.h"

void TSchedule::LoadScheduleByRelatedItemID(const QString& ARelatedItemID, const QString& ARelatedItemType,
                                            const QString& AScheduleType)
{
    try {
        TQuorvelDataProvider* p = GetDataProvider();
        TDataSet* ds = p->SelectDataset(QStringLiteral("TScheduleDataProvider.LoadScheduleByRelatedItemID"), QString(), false);
        p->OpenWithParams(ds, {ARelatedItemID, ARelatedItemType, AScheduleType});
        First();
    } catch (const Exception& e) {
        throw ESchedule(QStringLiteral("Unable to load Schedule: %1").arg(e.Message()));
    }
}

void TSchedule::DoAfterAppend()
{
    TQuorvelBusinessObject::DoAfterAppend();
    QString key;
    GeneratePkey(key);
    SetPkey(key);
}

void TSchedule::SetDate(const char* AName, TDateTime AValue, bool ANullIfZero)
{
    const QString name = QString::fromLatin1(AName);
    if (ANullIfZero && AValue == 0)
        SetFieldValue(name, Null());
    else
        SetFieldValue(name, VarFromDateTime(AValue));
}
