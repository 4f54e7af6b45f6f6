#pragma once

#include "Common/qmBusinessComponent.h"
#include "Common/uQuorvelBusinessObject.h"
#include "vcl/DateTime.h"
#include "vcl/Exceptions.h"

#include <functional>

class TResolveBatch;

VCL_DECLARE_EXCEPTION(EResourceAvailabilityManager, Exception)

namespace uVehicleFleetHistory {

// The fleet history of a resource (a vehicle's stock code): availability periods on the
// server, opened and ended by its procedures, each call a request of its own, or, while a
// batch is set, a part of the caller's one transaction.
class TResourceAvailability : public TQuorvelBusinessObject
{
    Q_OBJECT
public:
    using TQuorvelBusinessObject::TQuorvelBusinessObject;

    // While a batch is set the operations below join it, in order, as statements of its one
    // transaction; without one each is a request of its own.
    void SetBatch(TResolveBatch* ABatch) { m_batch = ABatch; }

    // The moment "now" of the operations; the system clock unless a caller drives it.
    std::function<TDateTime()> Clock = [] { return ::Now(); };

    void StartFleetPeriod(const QString& AResourceKey, const QString& AReference, TDateTime AStart);
    void StartSitePeriod(const QString& AResourceKey, const QString& AReference, TDateTime AStart,
                         const QString& ASite);
    void ChangeCurrentRegNo(const QString& AResourceKey, const QString& ACurrentRegNo, TDateTime AMoment,
                            const QString& ANotes, const QString& ANewRegNo);
    void CreatePeriod(const QString& AType, const QString& AResourceKey, TDateTime AStart, const QString& ANotes,
                      const QString& AReference, const QString& AContext = QString());
    void EndPeriod(const QString& AType, const QString& AResourceKey);
    void EndAllPeriods(const QString& AResourceKey);
    void AlterFleetStart(const QString& AResourceKey, TDateTime ANewStart);
    void AlterFleetEnd(const QString& AResourceKey, TDateTime ANewEnd);
    // 0 when the resource has no fleet period.
    TDateTime GetLatestOnFleetDateTime(const QString& AResourceKey);
    TDateTime GetLatestOffFleetDateTime(const QString& AResourceKey);
    bool HasOpenPeriod(const QString& AType, const QString& AResourceKey, TDateTime AMoment);

protected:
    void DoAfterAppend() override;

private:
    void Exec(const QString& ASql, const QVariantList& AValues);
    TResolveBatch* m_batch = nullptr;
    TDateTime FirstDate(const QString& AQueryName, const QString& AResourceKey);
};

class TResourceAvailabilityManager : public TqmBusinessComponentManager
{
    Q_OBJECT
public:
    explicit TResourceAvailabilityManager(TComponent* AOwner = nullptr);

    static TResourceAvailabilityManager* GetInstance();
    TqmBusinessComponent* CreateBusinessComponent() override { return NewResourceAvailability(); }
    virtual TResourceAvailability* NewResourceAvailability();
    virtual void OpenPeriod(const QString& AType, const QString& AResourceKey, TDateTime AStart, const QString& ANotes);
    virtual void ClosePeriod(const QString& AType, const QString& AResourceKey);

protected:
    TResourceAvailabilityManager(TComponent* AOwner, const QMetaObject& AClass);
};

} // namespace uVehicleFleetHistory

// The fleet history with the second insurer's (Rival) fleet.
class TQuorvelVehicleAvailability : public uVehicleFleetHistory::TResourceAvailability
{
    Q_OBJECT
public:
    using TResourceAvailability::TResourceAvailability;

    bool IsInRivalFleet(const QString& AResourceKey);
    void StartRivalPeriod(const QString& AResourceKey, const QString& AReference);
    void EndRivalPeriod(const QString& AResourceKey);
};

// Its own singleton: whichever manager is asked for first, this one always makes
// TQuorvelVehicleAvailability objects.
class TQuorvelVehicleAvailabilityManager : public uVehicleFleetHistory::TResourceAvailabilityManager
{
    Q_OBJECT
public:
    explicit TQuorvelVehicleAvailabilityManager(TComponent* AOwner = nullptr);

    static TQuorvelVehicleAvailabilityManager* GetInstance();
    uVehicleFleetHistory::TResourceAvailability* NewResourceAvailability() override { return NewVehicleAvailability(); }
    TQuorvelVehicleAvailability* NewVehicleAvailability() { return new TQuorvelVehicleAvailability(); }
};
