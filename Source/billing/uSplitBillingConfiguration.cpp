/*
 * Keeps split-billing choices as dataset rows that are located, appended, edited or deleted one at
 * a time. Client rows are loaded on first use, while AssignChargeLineToClient works on whatever
 * booking rows are already open. Each write follows the same order: Append or Edit, set the
 * fields, then Post.
 */
#include "Source/billing/uSplitBillingConfiguration.h"

#include "Common/uQuorvelDataProvider.h"
#include "memtable/DataSet.h"

namespace {

// A new row with a new key; the caller fills and posts it.
void AppendKeyed(TQuorvelBusinessObject* ARecord)
{
    // Append comes first because fields can only be set while the dataset is in insert or edit
    // state.
    ARecord->GetDataset()->Append();
    QString key;
    TQuorvelBusinessObject::GeneratePkey(key);
    ARecord->SetFieldAsString(QStringLiteral("ID"), key);
}

} // namespace

void TSplitBillingClientConfiguration::LoadByClientID(const QString& AClientID)
{
    try {
        TQuorvelDataProvider* p = GetDataProvider();
        p->OpenWithParams(
            p->SelectDataset(QStringLiteral("TSplitBillingClientConfiguration.LoadByClientID"), QString(), false),
            {AClientID});
    } catch (const Exception& e) {
        throw ESplitBillingManager(
            QStringLiteral("Unable to load Split Billing Client Configuration By ClientID \"%1\": %2")
                .arg(AClientID, e.Message()));
    }
}

void TSplitBillingClientConfiguration::EnsureLoaded(const QString& AClientID)
{
    TDataSet* ds = GetDataset();
    // Rows already open are kept whichever client they were loaded for; LoadByClientID switches to
    // another client.
    if (!ds || !ds->Active())
        LoadByClientID(AClientID);
}

void TSplitBillingClientConfiguration::AddChargeableItem(const QString& AClientID, const QString& AItemID)
{
    EnsureLoaded(AClientID);
    AppendKeyed(this);
    SetFieldAsString(QStringLiteral("CLIENT_ID"), AClientID);
    SetFieldAsString(QStringLiteral("DESC_ITEM_ID"), AItemID);
    GetDataset()->Post();
}

bool TSplitBillingClientConfiguration::FindChargeableItem(const QString& AClientID, const QString& AItemID)
{
    EnsureLoaded(AClientID);
    // The values stand in the same order as the field names in the key list.
    return Locate(QStringLiteral("CLIENT_ID;DESC_ITEM_ID"), QVariantList{AClientID, AItemID});
}

void TSplitBillingClientConfiguration::RemoveChargeableItem(const QString& AClientID, const QString& AItemID)
{
    // Delete acts on the current row, so it depends on the search having just moved there.
    if (FindChargeableItem(AClientID, AItemID))
        GetDataset()->Delete();
}

void TSplitBillingBookingChargesConfiguration::AssignChargeLineToClient(const QString& ABookingID,
                                                                        const QString& AClientID,
                                                                        const QString& AChargeLineID)
{
    // A line is one booking's: the same line id of another booking is another row.
    if (!Locate(QStringLiteral("BOOKING_ID;CHARGE_LINE_ID"), QVariantList{ABookingID, AChargeLineID})) {
        AppendKeyed(this);
        SetFieldAsString(QStringLiteral("BOOKING_ID"), ABookingID);
        SetFieldAsString(QStringLiteral("CHARGE_LINE_ID"), AChargeLineID);
    } else {
        // Both branches leave the row open for writing, so the client is set and posted once
        // below. Assigning line L1 of booking B1 to C1 and later to C2 leaves one row, naming C2.
        GetDataset()->Edit();
    }
    SetFieldAsString(QStringLiteral("CLIENT_ID"), AClientID);
    GetDataset()->Post();
}

TSplitBillingManager::TSplitBillingManager(TComponent* AOwner)
    : TQuorvelBusinessObjectManager(AOwner, staticMetaObject,
                                    [](const QString& AMessage) { throw ESplitBillingManager(AMessage); })
{}

TSplitBillingManager* TSplitBillingManager::GetInstance()
{
    return TQmComponentManager::GetInstance<TSplitBillingManager>();
}
