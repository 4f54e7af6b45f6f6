#pragma once

#include "vcl/DateTime.h"
#include "vcl/Graphics.h"

#include <QObject>
#include <QPointer>
#include <QRecursiveMutex>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <functional>
#include <memory>

class TDataSet;
class TDataSource;
class TMWClientQuery;
class TMWPooledSimpleClient;
class TdmAllocChartVehicle;
class TgkResource;
struct TReturn;

// What the current chart shows of the fleet: five comma lists ("All" first for every value),
// the registration searched for and the status ("All", "Available" or "VOR").
struct TDataProviderFilter
{
    QString Sites = QStringLiteral("All"), Groups = QStringLiteral("All"), Models = QStringLiteral("All"),
            Categories = QStringLiteral("All"), BaseSites = QStringLiteral("All"), Registration,
            Status = QStringLiteral("All");

    bool Neutral() const;
    bool operator==(const TDataProviderFilter& AOther) const = default;
};

class TDataBinding;

// One field of a binding's dataset, by name; each read looks the field up in the dataset the
// binding holds then (a missing field or a null reads as empty, 0 or no date).
class TDataFieldBinding : public QObject
{
    Q_OBJECT
public:
    TDataFieldBinding(TDataBinding* AOwner, const QString& AFieldName);
    QString FieldName() const { return m_fieldName; }
    void SetFieldName(const QString& AFieldName) { m_fieldName = AFieldName; }
    QVariant Value() const;
    QString AsText() const { return Value().toString(); }
    int AsInteger() const { return Value().toInt(); }
    TDateTime AsDateTime() const;

private:
    TDataBinding* m_owner;
    QString m_fieldName;
};

// A dataset of the chart, and the record filter it is given.
class TDataBinding : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;
    TDataSet* Dataset() const { return m_dataset; }
    virtual void SetDataset(TDataSet* ADataset) { m_dataset = ADataset; }

protected:
    TDataSet* m_dataset = nullptr;
};

// The bookings on vehicles: every row is shown.
class TBookingBinding : public TDataBinding
{
    Q_OBJECT
public:
    explicit TBookingBinding(QObject* AOwner = nullptr);
    TDataFieldBinding *BkVeh, *BookingNoBinding, *ClientNameBinding, *StatusBinding, *RegistrationNoBinding,
        *PickupDateBinding, *PickupTimeBinding, *ReturnDateBinding, *ReturnTimeBinding, *NameBinding,
        *PickupSiteBinding, *ReturnSiteBinding, *LockedBinding, *RequiredGroupBinding, *ContactPhone, *ContactExt,
        *BestFitRegistrationNoBinding, *ExpectedMileageBinding, *PredictedMileageBinding, *LockReasonIDBinding;
};

// The fleet, filtered by the chart's filter.
class TVehicleResourceBinding : public TDataBinding
{
    Q_OBJECT
public:
    explicit TVehicleResourceBinding(QObject* AOwner = nullptr);
    // The dataset it leaves is unfiltered and keeps no record filter of it.
    ~TVehicleResourceBinding() override;
    void SetDataset(TDataSet* ADataset) override;
    // False when the filter held already equals AFilter: the dataset is not touched.
    bool SetFilter(const TDataProviderFilter& AFilter);
    TDataProviderFilter Filter() const { return m_filter; }
    static bool Accepts(const TDataProviderFilter& AFilter, const QString& ACurrentSite, const QString& AGroup,
                        const QString& ACategory, const QString& AModel, const QString& ABaseSite,
                        const QString& AStatus, const QString& ACurrentRegNo);

    TDataFieldBinding *GroupNameBinding, *CurrentSiteIDBinding, *BaseSiteIDBinding, *ModelBinding, *StatusBinding,
        *RegistrationNoBinding, *PoolCarBinding, *CrossHireBinding, *PrioritiserBinding, *VehicleCategoryIDBinding,
        *OffFleetDateBinding, *OnFleetDateBinding, *CurrentRegistrationNoBinding, *TrackerFittedBinding,
        *EstimatedTrackerOdometerBinding;

private:
    void Apply();
    void Release();
    TDataProviderFilter m_filter;
    // The dataset may go first (the program's end).
    QPointer<TDataSet> m_held;
};

// The booking a user draws on the chart.
struct TNewBookingData
{
    bool Active = false;
    TgkResource* Resource = nullptr;
    TDateTime Started;
    QString Registration, Group, CurrentSite, CurrentRegistration;
    TDateTime Start, End;
};

// The current chart's data beyond its two tables: the fleet filter, the booking lists beside
// the chart, and the move, create and open actions.
class TDataprovider : public QObject
{
    Q_OBJECT
public:
    using TMoveCall = std::function<bool(const QString& ABKVeh, const QString& ARegistrationNo)>;

    explicit TDataprovider(QObject* AOwner = nullptr, TMWPooledSimpleClient* AClient = nullptr);
    ~TDataprovider() override;

    TBookingBinding* BookingBinding() const { return m_bookings; }
    TVehicleResourceBinding* VehicleBinding() const { return m_vehicles; }
    // The grid chart's vehicle module, made on first use (it opens its statements then).
    TdmAllocChartVehicle* ChartVehicle();
    // Category descriptions become their ids (an unknown one passes as it is).
    void SetFilter(TDataProviderFilter AFilter);
    TDateTime StartDate();

    // Audited only when the server made it.
    bool MoveBooking(const QString& ABKVeh, const QString& ABookingNo, const QString& AOldRegistration,
                     const QString& ANewRegistration, const QString& AOldCurrentRegistration,
                     const QString& ANewCurrentRegistration);
    // The server's move unless replaced.
    void SetMoveCall(TMoveCall ACall) { m_move = std::move(ACall); }
    // The drawn booking's days and times: AM before noon, PM after; with 24-hour slots the return
    // is at the pick-up time, a day on when the drawing ends after noon.
    static void NewBookingTimes(const TNewBookingData& AData, TDateTime AAM, TDateTime APM, bool A24HourSlots,
                                TReturn& AReturn);
    // False when the times made of a drawing do not end after they start (a drawing inside one
    // half day); no booking is made of it.
    static bool HasLength(const TReturn& ABooking);
    void CreateBooking(const TNewBookingData& AData);
    bool BookingsOnVehicle(TDataSource* ADataSource, const QString& ARegistration, TDateTime AFrom, TDateTime ATo);
    bool CentralResBookings(TDataSource* ADataSource);
    bool UnallocatedBookings(TDataSource* ADataSource);
    TColor SpecialDateColor(TDateTime ADate);
    void ShowBooking(const QString& ABookingNo);
    void ShowDailyDiary(TDateTime ADate);
    void ShowVehicle(const QString& ARegistration);

    // The filter lists, "All" first: category descriptions; "group,description" of groups with
    // a vehicle on fleet; the models of vehicles on fleet by the model name setting.
    QStringList ListCategories();
    QStringList ListGroups();
    QStringList ListModels();
    // Names and ids side by side: the current site and the sites it manages with the managed
    // sites setting, else every site by name; "All" first in both when AWithAll.
    void ListSites(QStringList& ANames, QStringList& AIds, bool AWithAll);
    // Requested, unallocated, tasks and enquiries (-1 while web enquiries are off).
    void GetFlashCounts(int& ARequested, int& AUnallocated, int& ATasks, int& AEnquiries);
    void Lock() { m_lock.lock(); }
    void Unlock() { m_lock.unlock(); }

private:
    QStringList Column(TMWClientQuery* AQuery, const char* AField, const char* ASecond = nullptr);

    TBookingBinding* m_bookings;
    TVehicleResourceBinding* m_vehicles;
    std::unique_ptr<TdmAllocChartVehicle> m_chart;
    TMWPooledSimpleClient* m_client;
    TMoveCall m_move;
    QRecursiveMutex m_lock;
};
