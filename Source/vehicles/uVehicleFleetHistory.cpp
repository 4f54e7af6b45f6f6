/*
 * Records when a resource enters and leaves its availability periods by calling server procedures,
 * and reads back the latest fleet dates and whether a period is open. The writing methods build a
 * statement with its values and pass it to Exec, which either adds it to the caller's batch or
 * runs it at once. The reading methods open queries of their own and do not look at the batch. The
 * managers create these objects, and the Rival classes reuse the same period calls under the type
 * RIVAL.
 */
#include "uVehicleFleetHistory.h"

#include "Common/uQuorvelApplication.h"
#include "Common/uQuorvelDataLayer.h"
#include "Common/uResolveBatch.h"
#include "memtable/Field.h"
#include "middleware/mwClientQuery.h"

#include <memory>

namespace uVehicleFleetHistory {

// The values carry no names, so their order must follow the order of the parameters in the SQL
// text.
void TResourceAvailability::Exec(const QString& ASql, const QVariantList& AValues)
{
    // With a batch set, the statement is only added here; running it is the batch owner's step. A
    // read made before then cannot count on seeing its effect.
    if (m_batch) {
        m_batch->AddStatement(ASql, AValues);
        return;
    }
    std::unique_ptr<TMWClientQuery> query(QuorvelDataLayer()->CreateQuery(nullptr, QString()));
    query->SetSQL(ASql);
    QuorvelDataLayer()->ExecQuery(query.get(), AValues, true, 0);
}

void TResourceAvailability::StartFleetPeriod(const QString& AResourceKey, const QString& AReference, TDateTime AStart)
{
    CreatePeriod(QStringLiteral("FLEET"), AResourceKey, AStart, QString(), AReference);
}

void TResourceAvailability::StartSitePeriod(const QString& AResourceKey, const QString& AReference, TDateTime AStart,
                                            const QString& ASite)
{
    CreatePeriod(QStringLiteral("SITE"), AResourceKey, AStart, QString(), AReference, ASite);
}

// Ends the open registration period and starts a new one whose reference is ANewRegNo. An empty
// ANewRegNo marks the first registration: AB1 with notes "x" gives "Initial Reg No : AB1. x",
// while AB1 replaced by CD2 gives "Changed Reg No from AB1 to CD2.x".
void TResourceAvailability::ChangeCurrentRegNo(const QString& AResourceKey, const QString& ACurrentRegNo,
                                               TDateTime AMoment, const QString& ANotes, const QString& ANewRegNo)
{
    const QString type = QStringLiteral("CHANGE_CURRENT_REG_NO");
    // The end goes before the start because EndPeriod selects by type and resource only; in the
    // other order the new period would match as well. The end is stamped by Clock(), the new start
    // by AMoment.
    EndPeriod(type, AResourceKey);
    const QString note = ANewRegNo.isEmpty()
                             ? QStringLiteral("Initial Reg No : ") + ACurrentRegNo + QStringLiteral(". ") + ANotes
                             : QStringLiteral("Changed Reg No from ") + ACurrentRegNo + QStringLiteral(" to ")
                                   + ANewRegNo + QStringLiteral(".") + ANotes;
    CreatePeriod(type, AResourceKey, AMoment, note, ANewRegNo);
}

void TResourceAvailability::CreatePeriod(const QString& AType, const QString& AResourceKey, TDateTime AStart,
                                         const QString& ANotes, const QString& AReference, const QString& AContext)
{
    // The procedure's parameter order differs from this method's: reference and type follow the
    // key, and the notes come last. The two ASS_REC values are passed as empty strings.
    Exec(QStringLiteral(
             "execute procedure create_resource_availability(:res_pkey, :res_ref, :res_type, :res_context, :dt, "
             ":ASS_REC_TYPE, :ASS_REC_PKEY, :NOTES)"),
         {AResourceKey, AReference, AType, AContext, QVariant::fromValue(AStart), QString(), QString(), ANotes});
}

void TResourceAvailability::EndPeriod(const QString& AType, const QString& AResourceKey)
{
    Exec(QStringLiteral("execute procedure end_resource_availability(:res_pkey, :res_type, :dt)"),
         {AResourceKey, AType, QVariant::fromValue(Clock())});
}

void TResourceAvailability::EndAllPeriods(const QString& AResourceKey)
{
    Exec(QStringLiteral("execute procedure end_all_resource_availability(:res_pkey, :dt)"),
         {AResourceKey, QVariant::fromValue(Clock())});
}

void TResourceAvailability::AlterFleetStart(const QString& AResourceKey, TDateTime ANewStart)
{
    Exec(QStringLiteral("EXECUTE PROCEDURE RESOURCE_AVAIL_ALTER_START(:resourcePkey, :new_date)"),
         {AResourceKey, QVariant::fromValue(ANewStart)});
}

void TResourceAvailability::AlterFleetEnd(const QString& AResourceKey, TDateTime ANewEnd)
{
    Exec(QStringLiteral("EXECUTE PROCEDURE RESOURCE_AVAILABILITY_ALTER_END(:resourcePkey, :new_date)"),
         {AResourceKey, QVariant::fromValue(ANewEnd)});
}

// Runs a named query for the resource's FLEET periods and takes the first column of its first row
// as the date.
TDateTime TResourceAvailability::FirstDate(const QString& AQueryName, const QString& AResourceKey)
{
    std::unique_ptr<TMWClientQuery> query(QuorvelDataLayer()->CreateQuery(nullptr, AQueryName));
    QuorvelDataLayer()->OpenQuery(query.get(), {AResourceKey, QStringLiteral("FLEET")}, true, 0);
    // Both tests are needed: a query may return no row, while an SQL aggregate over no rows
    // returns one row holding NULL. Either way the caller gets 0.
    if (query->IsEmpty() || query->Fields()[0]->IsNull())
        return TDateTime(0);
    return TDateTime(query->Fields()[0]->AsFloat());
}

TDateTime TResourceAvailability::GetLatestOnFleetDateTime(const QString& AResourceKey)
{
    return FirstDate(QStringLiteral("TResourceAvailability.GetMaxResourceOnFleetDateTime"), AResourceKey);
}

TDateTime TResourceAvailability::GetLatestOffFleetDateTime(const QString& AResourceKey)
{
    return FirstDate(QStringLiteral("TResourceAvailability.GetMaxResourceOffFleetDateTime"), AResourceKey);
}

// The end date alone decides, and the comparison is strict: a period that ends exactly at AMoment
// no longer counts as open.
bool TResourceAvailability::HasOpenPeriod(const QString& AType, const QString& AResourceKey, TDateTime AMoment)
{
    std::unique_ptr<TMWClientQuery> query(QuorvelDataLayer()->CreateQuery(nullptr, QString()));
    query->SetSQL(
        QStringLiteral("select * from resource_availability where resource_pkey = :ipkey "
                       "and resource_availability_type_pkey = :itype and end_dt > :iDate"));
    QuorvelDataLayer()->OpenQuery(query.get(), {AResourceKey, AType, QVariant::fromValue(AMoment)}, true, 0);
    return !query->IsEmpty();
}

// Gives an appended row its key straight away, from the application's ID source.
void TResourceAvailability::DoAfterAppend()
{
    SetFieldValue(QStringLiteral("VEHICLE_FLEET_HISTORY_PKEY"), QuorvelApplication()->GetNextID(QStringLiteral("#")));
}

TResourceAvailabilityManager::TResourceAvailabilityManager(TComponent* AOwner)
    : TqmBusinessComponentManager(AOwner, staticMetaObject)
{}

// For derived managers, which pass their own meta-object so that the base is set up with their
// class and not this one.
TResourceAvailabilityManager::TResourceAvailabilityManager(TComponent* AOwner, const QMetaObject& AClass)
    : TqmBusinessComponentManager(AOwner, AClass)
{}

TResourceAvailabilityManager* TResourceAvailabilityManager::GetInstance()
{
    return TQmComponentManager::GetInstance<TResourceAvailabilityManager>();
}

// The caller owns the new object. OpenPeriod and ClosePeriod obtain theirs here, so an override
// changes the class they work with.
TResourceAvailability* TResourceAvailabilityManager::NewResourceAvailability()
{
    return new TResourceAvailability();
}

// The temporary object has no batch, so the request runs at once. Reference and context stay
// empty.
void TResourceAvailabilityManager::OpenPeriod(const QString& AType, const QString& AResourceKey, TDateTime AStart,
                                              const QString& ANotes)
{
    std::unique_ptr<TResourceAvailability> period(NewResourceAvailability());
    period->CreatePeriod(AType, AResourceKey, AStart, ANotes, QString());
}

void TResourceAvailabilityManager::ClosePeriod(const QString& AType, const QString& AResourceKey)
{
    std::unique_ptr<TResourceAvailability> period(NewResourceAvailability());
    period->EndPeriod(AType, AResourceKey);
}

} // namespace uVehicleFleetHistory

// The moment comes from Clock, so a caller that drives the clock also decides the moment tested
// here.
bool TQuorvelVehicleAvailability::IsInRivalFleet(const QString& AResourceKey)
{
    return HasOpenPeriod(QStringLiteral("RIVAL"), AResourceKey, Clock());
}

void TQuorvelVehicleAvailability::StartRivalPeriod(const QString& AResourceKey, const QString& AReference)
{
    CreatePeriod(QStringLiteral("RIVAL"), AResourceKey, Clock(), QString(), AReference);
}

void TQuorvelVehicleAvailability::EndRivalPeriod(const QString& AResourceKey)
{
    EndPeriod(QStringLiteral("RIVAL"), AResourceKey);
}

// Inside this constructor staticMetaObject is this class's own, which the protected base
// constructor passes on.
TQuorvelVehicleAvailabilityManager::TQuorvelVehicleAvailabilityManager(TComponent* AOwner)
    : TResourceAvailabilityManager(AOwner, staticMetaObject)
{}

TQuorvelVehicleAvailabilityManager* TQuorvelVehicleAvailabilityManager::GetInstance()
{
    return TQmComponentManager::GetInstance<TQuorvelVehicleAvailabilityManager>();
}
