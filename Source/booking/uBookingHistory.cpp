/*
 * Inserts booking notes into BOOKING_HISTORY, one row with a generated key for each AddHistory
 * call, through a query from the shared data layer.
 */
#include "Source/booking/uBookingHistory.h"

#include "Common/uQuorvelBusinessObject.h"
#include "Common/uQuorvelDataLayer.h"
#include "middleware/mwClientQuery.h"

#include <memory>

// The lambda lets the base class raise its errors as EBookingHistoryManager without knowing that
// type.
TBookingHistoryManager::TBookingHistoryManager(TComponent* AOwner)
    : TqmBusinessComponentManager(AOwner, staticMetaObject,
                                  [](const QString& AMessage) { throw EBookingHistoryManager(AMessage); })
{}

TBookingHistoryManager* TBookingHistoryManager::GetInstance()
{
    return TQmComponentManager::GetInstance<TBookingHistoryManager>();
}

void TBookingHistoryManager::AddHistory(const QString& ABookingNo, const QString& ANote)
{
    QString id;
    TQuorvelBusinessObject::GeneratePkey(id);
    std::unique_ptr<TMWClientQuery> query(QuorvelDataLayer()->CreateQuery(nullptr, QString()));
    query->SetSQL(
        QStringLiteral("INSERT INTO BOOKING_HISTORY (ID, BOOKING_NO, NOTE) VALUES (:id, :booking_no, :note)"));
    // The values are bound as parameters, so quotes or colons in a free-text note stay data and do
    // not alter the statement.
    query->ParamByName(QStringLiteral("id")).Value = id;
    query->ParamByName(QStringLiteral("booking_no")).Value = ABookingNo;
    query->ParamByName(QStringLiteral("note")).Value = ANote;
    QuorvelDataLayer()->ExecQuery(query.get(), {}, false, 0);
}
