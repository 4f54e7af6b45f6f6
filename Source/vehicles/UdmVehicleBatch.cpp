// The vehicle data module's batch update of renewal dates and distances.
#include "UdmVehicle.h"

#include "Common/uQuorvelDataLayer.h"
#include "memtable/Field.h"
#include "middleware/mwClientQuery.h"
#include "ui/Dialogs.h"
#include "vcl/DateTime.h"

// Changes one or more fields on a whole set of vehicles in one go. ShowBatchProcess remembers the
// registrations and opens the entry window; ApplyBatchProcess reads those vehicles into the batch
// query, applies the changes in memory and sends them to the server in a single resolve. The
// remembered registrations have to be in place before the changes are applied.
void TdmVehicle::ShowBatchProcess(const QString& ARegistrations)
{
    m_batchRegistrations = ARegistrations;
    ShowWindow(QStringLiteral("TfrmVehicleBatchProcess"), {});
}

TMWClientQuery* TdmVehicle::qBatchProcess()
{
    // Made without SQL, since ApplyBatchProcess sets the text for each run. The key field has to
    // stay in that select list.
    if (!m_batchProcess)
        m_batchProcess = NewQuery(QStringLiteral("qBatchProcess"), QString(), QStringLiteral("Vehicle"),
                                  QStringLiteral("Vehicle Stock Code"));
    return m_batchProcess;
}

bool TdmVehicle::ApplyBatchProcess(const QList<TBatchProcessRecord>& AItems)
{
    if (m_batchRegistrations.trimmed().isEmpty()) {
        ShowMessage(QStringLiteral("There are no vehicles to process!"));
        return false;
    }
    TMWClientQuery* batch = qBatchProcess();
    batch->Close();
    batch->SetSQL(
        QStringLiteral(
            "select \"Road Tax Expiry\", \"MOT Due\", \"Next Service Date\", \"Next Service Miles\", \"Exit Date\", "
            "NEXT_INSPECTION_DATE, \"Warrenty Expiry\", \"Exit Mileage\", \"Tacho Inspection Date\", "
            "\"Vehicle Stock Code\", FRIDGE_INSPECTION_DATE, LOLER_EXPIRY_DATE, WEIGHT_TEST_DATE from \"Vehicle\" "
            "where \"Registration No\" in (")
        + m_batchRegistrations + u')');
    QuorvelDataLayer()->OpenQuery(batch, {}, true, 0);
    for (const TBatchProcessRecord& item : AItems) {
        // The changes are the outer loop, so a later one on the same field builds on the earlier:
        // 1 March plus 2 weeks, then plus 1 month, gives 15 April.
        for (batch->First(); !batch->Eof(); batch->Next()) {
            TField* field = batch->FieldByName(item.FieldName);
            // A vehicle without the date or distance has nothing to increase.
            if (item.Amount != -1 && field->IsNull())
                continue;
            batch->Edit();
            // With Period 1 and Amount 2 the date moves 14 days; with Period -1 and Amount 500,
            // 12000 becomes 12500.
            if (item.Amount == -1)
                field->SetValue(item.Value);
            else if (item.Period == -1)
                field->SetAsInteger(field->AsInteger() + item.Amount);
            else if (item.Period == 0)
                field->SetAsDateTime(IncDay(field->AsDateTime(), item.Amount));
            else if (item.Period == 1)
                field->SetAsDateTime(IncDay(field->AsDateTime(), 7.0 * item.Amount));
            else
                field->SetAsDateTime(IncMonth(field->AsDateTime(), item.Amount));
            batch->Post();
        }
    }
    TResolveArray resolve;
    QuorvelDataLayer()->AddToResolveArray(batch, resolve);
    QuorvelDataLayer()->ResolveDatasetArray(resolve);
    batch->CheckPoint();
    return true;
}
