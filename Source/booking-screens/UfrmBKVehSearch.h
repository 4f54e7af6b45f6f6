#pragma once

#include "Common/qmClasses.h"
#include "Source/booking/IBookingScreens.h"
#include "Source/security/UfrmQuorvelForm.h"
#include "vcl/DateTime.h"
#include "vcl/Exceptions.h"

#include <functional>
#include <memory>

class QAction;
class QLabel;
class QWidget;
class TDataGrid;
class TDataSource;
class TMWClientQuery;
class TQuorvelClientCriteria;
class TToolBar;
class TfrmBKVehSearch;

VCL_DECLARE_EXCEPTION(EBookVehicleSearchUIHelper, Exception)

// The search of "Vehicle Search": the "BookVehicleSearch" criteria over the catalogue's vehicle
// search, and the result dataset. Owns both.
class TBookVehicleSearchUIHelper : public TComponent
{
    Q_OBJECT
public:
    explicit TBookVehicleSearchUIHelper(TfrmBKVehSearch* AOwner);
    ~TBookVehicleSearchUIHelper() override;

    TQuorvelClientCriteria* Criteria() const { return m_criteria.get(); }
    TMWClientQuery* Results();
    // Runs the search with the criteria as they stand; the number of vehicles found.
    int Search();

    // The status lists the criteria offer; "EntryDate" is now for these, else open.
    static bool IsOnFleetStatusList(const QString& AStatusValue);

    // A search for a booking leaves out the vehicles another booking holds over its period
    // (pick-up to return), and any vehicle still out past its return.
    void SetPeriod(TDateTime APickup, TDateTime AReturn, const QString& ABookingNo);
    bool HasPeriod() const { return m_hasPeriod; }

private:
    TfrmBKVehSearch* m_window;
    bool m_hasPeriod = false;
    TDateTime m_pickup, m_return;
    QString m_bookingNo;
    std::unique_ptr<TQuorvelClientCriteria> m_criteria;
    std::unique_ptr<TMWClientQuery> m_results;
};

// "Vehicle Search": vehicles by site, group, model, status and plate; returns the chosen
// vehicle's registration and plate.
class TfrmBKVehSearch : public TfrmQuorvelForm
{
    Q_OBJECT
public:
    explicit TfrmBKVehSearch(QWidget* AOwner = nullptr);
    ~TfrmBKVehSearch() override;

    // Presets the criteria, searches, shows the window modally and fills AResult (both texts
    // empty when nothing was selected). A previous registration makes a choice audited under
    // AReference.
    void SearchVehicle(const QString& ASiteId, const QString& AGroup, IBookingScreens::TVehicleSearchResult& AResult,
                       const QString& AReference, const QString& APreviousRegistration, bool AAvailableOnly);
    // SearchVehicle without showing: the presets and the first search.
    void Prepare(const QString& ASiteId, const QString& AGroup, const QString& AReference,
                 const QString& APreviousRegistration, bool AAvailableOnly);
    void Search();
    // Takes the focused vehicle, audits the change of vehicle and closes with OK.
    void Select();

    TBookVehicleSearchUIHelper* Helper() const { return m_helper.get(); }
    const IBookingScreens::TVehicleSearchResult& Chosen() const { return m_chosen; }

    // Writes the audit row of a change of vehicle (text, reference); the rights model's audit unless replaced.
    std::function<void(const QString& AText, const QString& AReference)> WriteAudit;

    TDataGrid* grdVehicles = nullptr;
    QWidget* pnlSearch = nullptr;
    QLabel* lblStatus = nullptr;
    TToolBar* tbActions = nullptr;
    QAction *actFind = nullptr, *actSearch = nullptr, *actSelect = nullptr, *actClose = nullptr;

private:
    friend class TBookVehicleSearchUIHelper;
    void BuildColumns();

    std::unique_ptr<TBookVehicleSearchUIHelper> m_helper;
    std::unique_ptr<TDataSource> m_source;
    IBookingScreens::TVehicleSearchResult m_chosen;
    QString m_reference;
    QString m_previousRegistration;
};
