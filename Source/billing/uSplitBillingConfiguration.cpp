#include "Source/billing/uSplitBillingConfiguration.h"

#include "memtable/DataSet.h"

void TSplitBillingBookingChargesConfiguration::AssignChargeLineToClient(const QString& ABookingID, const QString& AClientID,
                                                                        const QString& AChargeLineID)
{
    TDataSet* ds = GetDataset();
    if (!Locate(QStringLiteral("CHARGE_LINE_ID"), AChargeLineID)) {
        ds->Append();
        QString key;
        GeneratePkey(key);
        SetFieldAsString(QStringLiteral("ID"), key);
        SetFieldAsString(QStringLiteral("BOOKING_ID"), ABookingID);
        SetFieldAsString(QStringLiteral("CHARGE_LINE_ID"), AChargeLineID);
    }
    SetFieldAsString(QStringLiteral("CLIENT_ID"), AClientID);
    ds->Post();
}
