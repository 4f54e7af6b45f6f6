#pragma once

#include "Common/qmBusinessComponent.h"
#include "Common/qmExceptions.h"
#include "Common/uQuorvelBusinessObject.h"
#include "Source/booking/IBookingInsuranceHistory.h"
#include "vcl/DateTime.h"

#include <memory>

VCL_DECLARE_EXCEPTION(EBookingInsuranceManager, EqmBusinessComponentManager)

// The insurance log of one booking (BOOKING_INSURANCE_HISTORY): rows are only ever added.
class TBookingInsuranceHistory : public TQuorvelBusinessObject, public IBookingInsuranceHistory
{
    Q_OBJECT
public:
    using TQuorvelBusinessObject::TQuorvelBusinessObject;

    QString GetKeyFieldName() override { return QStringLiteral("BOOKING_INSURANCE_HISTORY_PKEY"); }
    // APopulate false opens without fetching the rows (the appending path needs none).
    void LoadSingleBooking(const QString& ABookingNo, bool APopulate) override;
    void SetBookingNo(const QString& ABookingNo) override;
    void SetInsuranceAction(const QString& AAction) override;
    void SetInsuranceActionDT(TDateTime AMoment) override;
    void SetComments(const QString& AComments) override;
    // Resolves the log's rows in one transaction.
    void Save() override;

protected:
    // A new row takes a new lower-case GUID key.
    void DoAfterAppend() override;
};

class TBookingInsuranceManager : public TqmBusinessComponentManager
{
    Q_OBJECT
public:
    // EBookingInsuranceManager "Singleton violation for TBookingInsuranceManager" for a second one.
    explicit TBookingInsuranceManager(TComponent* AOwner = nullptr);

    static TBookingInsuranceManager* GetInstance();
    TqmBusinessComponent* CreateBusinessComponent() override { return new TBookingInsuranceHistory(); }
    std::unique_ptr<TBookingInsuranceHistory> NewHistory();

    // The one writer of the log: appends one entry for the booking at AMoment and saves it.
    void AddInsuranceHistory(const QString& ABookingNo, const QString& AComments, const QString& AAction,
                             TDateTime AMoment);
};

TBookingInsuranceManager* BookingInsuranceManager();

// The booking module's insurance log objects, made by the manager.
class TBookingInsuranceHistories : public IBookingInsuranceManager
{
public:
    std::unique_ptr<IBookingInsuranceHistory> NewHistory() override { return BookingInsuranceManager()->NewHistory(); }
};
