/*
 * Feeds the allocation chart: wraps the booking and vehicle datasets in bindings that read fields
 * by name, filters the fleet, and passes moves, new bookings and window requests to the chart
 * vehicle module. A filter goes from TDataprovider to the vehicle binding, which keeps it and lets
 * its dataset ask Accepts about each record. Filter and dataset may arrive in either order,
 * because both setters end in Apply. Nearly everything else goes through ChartVehicle(), which
 * makes the module on the first call, and its queries are opened when first needed and then mostly
 * left open for reuse.
 */
#include "AllocationChart/uDataProvider.h"

#include "AllocationChart/UdmAllocChartVehicle.h"
#include "AllocationChart/uAllocChartDailyDiaryServiceHelper.h"
#include "Common/uAllocationChartSettingsConfigGroup.h"
#include "ClientCommon/UdmSecurity.h"
#include "ClientCommon/uGeneralClientConfigGroup.h"
#include "ClientCommon/uGlobalCC.h"
#include "ClientCommon/uQuorvelAppClientConfigManager.h"
#include "Common/uQuorvelConfigManager.h"
#include "Common/uQuorvelDataLayer.h"
#include "Common/uSetupTableSettingsGroup.h"
#include "memtable/DataSet.h"
#include "memtable/DataSource.h"
#include "memtable/Field.h"
#include "memtable/FieldAccess.h"
#include "middleware/mwClientQuery.h"

#include <algorithm>
#include <cmath>

namespace {

// "All" counts only as the first item; further down the list it is compared like an ordinary
// value. Items and value are trimmed but case matters, so "LON, MAN" accepts "MAN " and refuses
// "man".
bool InList(const QString& AList, const QString& AValue)
{
    const QStringList items = AList.split(u',');
    return items.first().trimmed() == u"All"
           || std::any_of(items.begin(), items.end(), [&](const QString& AItem) { return AItem.trimmed() == AValue.trimmed(); });
}

// Makes registrations comparable however they are spaced or typed: "ab12 cde" becomes "AB12CDE".
QString Squeezed(const QString& AText)
{
    return QString(AText).remove(u' ').toUpper();
}

} // namespace

TDataFieldBinding::TDataFieldBinding(TDataBinding* AOwner, const QString& AFieldName)
    : QObject(AOwner), m_owner(AOwner), m_fieldName(AFieldName)
{
}

// Nothing is cached, so a binding stays usable when its owner changes dataset. With no dataset at
// all the result is an invalid QVariant, the same as for a null field.
QVariant TDataFieldBinding::Value() const
{
    TDataSet* dataset = m_owner ? m_owner->Dataset() : nullptr;
    TField* field = dataset ? dataset->FindField(m_fieldName) : nullptr;
    return field && !field->IsNull() ? field->AsVariant() : QVariant();
}

TDateTime TDataFieldBinding::AsDateTime() const
{
    return Value().value<TDateTime>();
}

TBookingBinding::TBookingBinding(QObject* AOwner) : TDataBinding(AOwner)
{
    // Each field binding is a QObject child of this binding and is deleted with it, so the raw
    // pointers need no clean-up.
    const auto field = [this](const char* AName) { return new TDataFieldBinding(this, QString::fromLatin1(AName)); };
    BkVeh = field("O_BKVEH");
    BookingNoBinding = field("O_BookingNo");
    ClientNameBinding = field("O_Name");
    StatusBinding = field("O_Status");
    RegistrationNoBinding = field("O_REGISTRATIONNO");
    PickupDateBinding = field("O_PUDate");
    PickupTimeBinding = field("O_PUTime");
    ReturnDateBinding = field("O_ReturnDate");
    ReturnTimeBinding = field("O_ReturnTime");
    NameBinding = field("O_Name");
    PickupSiteBinding = field("O_PUSITE");
    ReturnSiteBinding = field("O_RETURNSITE");
    LockedBinding = field("O_LOCKED");
    RequiredGroupBinding = field("O_REQUIRED_GROUP");
    ContactPhone = field("O_CONTACT_PHONE");
    ContactExt = field("O_CONTACT_EXT");
    BestFitRegistrationNoBinding = field("O_BEST_FIT_REG_NO");
    ExpectedMileageBinding = field("O_EXPECTED_MILEAGE");
    PredictedMileageBinding = field("O_PREDICTED_MILEAGE");
    LockReasonIDBinding = field("O_LOCK_REASON_ID");
}

TVehicleResourceBinding::TVehicleResourceBinding(QObject* AOwner) : TDataBinding(AOwner)
{
    const auto field = [this](const char* AName) { return new TDataFieldBinding(this, QString::fromLatin1(AName)); };
    GroupNameBinding = field("VGroup");
    CurrentSiteIDBinding = field("CurrentSite");
    BaseSiteIDBinding = field("BaseSite");
    ModelBinding = field("VDescription");
    StatusBinding = field("VStatus");
    RegistrationNoBinding = field("RegistrationNo");
    PoolCarBinding = field("Pool_Car");
    CrossHireBinding = field("Cross_Hire");
    PrioritiserBinding = field("prioritiser_value");
    VehicleCategoryIDBinding = field("VCategory");
    OffFleetDateBinding = field("OffFleetDate");
    OnFleetDateBinding = field("OnFleetDate");
    CurrentRegistrationNoBinding = field("CURRENT_REG_NO");
    TrackerFittedBinding = field("tracker_fitted");
    EstimatedTrackerOdometerBinding = field("estimated_tracker_odometer");
}

bool TDataProviderFilter::Neutral() const
{
    return *this == TDataProviderFilter();
}

// A vehicle must pass the five lists, then the status, then the registration search. An empty list
// refuses every vehicle; only "All" lifts a restriction. The function is static and reads nothing
// but its arguments, so the rule can be tried without a dataset.
bool TVehicleResourceBinding::Accepts(const TDataProviderFilter& AFilter, const QString& ACurrentSite,
                                      const QString& AGroup, const QString& ACategory, const QString& AModel,
                                      const QString& ABaseSite, const QString& AStatus, const QString& ACurrentRegNo)
{
    const std::pair<const QString*, const QString*> lists[] = {{&AFilter.Sites, &ACurrentSite},
                                                               {&AFilter.Groups, &AGroup},
                                                               {&AFilter.Categories, &ACategory},
                                                               {&AFilter.Models, &AModel},
                                                               {&AFilter.BaseSites, &ABaseSite}};
    for (const auto& [list, value] : lists)
        if (list->isEmpty() || !InList(*list, *value))
            return false;
    // Only "AVAILABLE" and "VOR" restrict anything, in whatever case they come; another status,
    // "All" included, lets the vehicle through. "AVAILABLE" is defined by exclusion, so a vehicle
    // status not named in the list below counts as available.
    const QString status = AFilter.Status.toUpper();
    const QString vehicle = AStatus.trimmed().toUpper();
    if (status == u"AVAILABLE"
        && QStringList({QStringLiteral("ON HIRE"), QStringLiteral("VOR"), QStringLiteral("POSX"),
                        QStringLiteral("POSEXT"), QStringLiteral("CHECKING OUT")})
               .contains(vehicle))
        return false;
    if (status == u"VOR" && vehicle != u"VOR")
        return false;
    // The search matches part of a registration: "12 c" is squeezed to "12C" and finds "AB12 CDE".
    return AFilter.Registration.isEmpty() || Squeezed(ACurrentRegNo).contains(Squeezed(AFilter.Registration));
}

TVehicleResourceBinding::~TVehicleResourceBinding()
{
    Release();
}

// The record filter captures this binding, so it has to be taken off before the binding goes or
// turns to another dataset. m_held becomes null by itself when the dataset is destroyed first, and
// then there is nothing to undo.
void TVehicleResourceBinding::Release()
{
    if (m_held) {
        m_held->SetFiltered(false);
        m_held->SetOnFilterRecord(nullptr);
    }
    m_held = nullptr;
}

void TVehicleResourceBinding::SetDataset(TDataSet* ADataset)
{
    // Setting the same dataset again skips the release; its record filter is simply installed anew
    // below.
    if (ADataset != m_held)
        Release();
    TDataBinding::SetDataset(ADataset);
    m_held = ADataset;
    if (!m_dataset)
        return;
    // The callback reads m_filter when it runs, not when it is installed, so SetFilter need not
    // install it again.
    m_dataset->SetOnFilterRecord([this](TDataSet*, bool& AAccept) {
        AAccept = Accepts(m_filter, CurrentSiteIDBinding->AsText(), GroupNameBinding->AsText(),
                          VehicleCategoryIDBinding->AsText(), ModelBinding->AsText(), BaseSiteIDBinding->AsText(),
                          StatusBinding->AsText(), CurrentRegistrationNoBinding->AsText());
    });
    Apply();
}

// The result tells the caller whether the filter changed. A filter set before there is a dataset
// is kept and takes effect in SetDataset.
bool TVehicleResourceBinding::SetFilter(const TDataProviderFilter& AFilter)
{
    if (AFilter == m_filter)
        return false;
    m_filter = AFilter;
    Apply();
    return true;
}

void TVehicleResourceBinding::Apply()
{
    if (!m_dataset)
        return;
    // Filtering goes off before it goes on, so that a changed filter is applied afresh to a
    // dataset already filtered. A neutral filter leaves it off, which spares the callback for
    // every record.
    m_dataset->SetFiltered(false);
    if (!m_filter.Neutral())
        m_dataset->SetFiltered(true);
}

TDataprovider::TDataprovider(QObject* AOwner, TMWPooledSimpleClient* AClient)
    : QObject(AOwner), m_bookings(new TBookingBinding(this)), m_vehicles(new TVehicleResourceBinding(this)),
      m_client(AClient)
{
    setObjectName(QStringLiteral("DataProvider"));
    // The default move reaches for ChartVehicle() only when it is called, so constructing the
    // provider does not yet make the module.
    m_move = [this](const QString& ABKVeh, const QString& ARegistrationNo) {
        return ChartVehicle()->RequestMove(ABKVeh, ARegistrationNo);
    };
}

TdmAllocChartVehicle* TDataprovider::ChartVehicle()
{
    // The module gets no parent because the unique_ptr owns it; a parent would be a second owner.
    if (!m_chart)
        m_chart = std::make_unique<TdmAllocChartVehicle>(nullptr, m_client);
    return m_chart.get();
}

// Defined here because the header only forward-declares TdmAllocChartVehicle, and unique_ptr needs
// the complete type to delete it.
TDataprovider::~TDataprovider() = default;

// The filter is taken by value because its categories are rewritten: the vehicle field they are
// compared with, VCategory, holds ids, while the caller passes descriptions. "All" and an empty
// list skip the lookup.
void TDataprovider::SetFilter(TDataProviderFilter AFilter)
{
    if (AFilter.Categories != u"All" && !AFilter.Categories.isEmpty()) {
        TMWClientQuery* categories = ChartVehicle()->qCategories();
        if (!categories->Active())
            QuorvelDataLayer()->OpenQuery(categories, {}, true, rlkFromComment);
        QStringList ids;
        // With "Van" stored under id 7, "Van,Other" becomes "7,Other" when no category is
        // described as "Other". The order is kept, so a leading "All" still comes first.
        for (const QString& description : AFilter.Categories.split(u','))
            ids << (categories->Locate(QStringLiteral("Description"), description.trimmed())
                        ? FieldText(categories, "Category ID")
                        : description);
        AFilter.Categories = ids.join(u',');
    }
    m_vehicles->SetFilter(AFilter);
}

TDateTime TDataprovider::StartDate()
{
    return ChartVehicle()->GetStartDate();
}

// The move uses the new registration, while the audit text names the old and new current
// registrations. Without a security module the move still stands and is simply not audited.
bool TDataprovider::MoveBooking(const QString& ABKVeh, const QString& ABookingNo, const QString&,
                                const QString& ANewRegistration, const QString& AOldCurrentRegistration,
                                const QString& ANewCurrentRegistration)
{
    const bool moved = m_move(ABKVeh, ANewRegistration);
    // Only a move that was made is recorded.
    if (moved)
        if (TdmSecurity* security = GetSecurity())
            security->AuditAction(QStringLiteral("formNewAllocationChart.RecordVehicleChanged"),
                                  GlobalCC() ? GlobalCC()->GetThisSiteID() : QString(),
                                  QStringLiteral("Booking/ChangeVehicle"), ABookingNo,
                                  QStringLiteral("Vehicle Changed from ") + AOldCurrentRegistration + QStringLiteral(" to ")
                                      + ANewCurrentRegistration);
    // Set after a refused move as well as after one that was made.
    ChartVehicle()->SetFilterChanged(true);
    return moved;
}

void TDataprovider::NewBookingTimes(const TNewBookingData& AData, TDateTime AAM, TDateTime APM, bool A24HourSlots,
                                    TReturn& AReturn)
{
    // A TDateTime counts days, so the whole part is the date and the fraction the time; 0.5 is
    // noon, and noon itself counts as afternoon. With AM 09:00 and PM 17:00, a drawing from the
    // 10th 08:00 to the 12th 15:00 starts on the 10th at 09:00 and ends on the 12th at 17:00, or
    // with 24-hour slots on the 13th at 09:00.
    const auto afterNoon = [](TDateTime ATime) { return ATime.Value() - std::floor(ATime.Value()) >= 0.5; };
    AReturn.StartDate = TDateTime(std::floor(AData.Start.Value()));
    AReturn.EndDate = TDateTime(std::floor(AData.End.Value()));
    AReturn.StartTime = afterNoon(AData.Start) ? APM : AAM;
    if (A24HourSlots) {
        AReturn.EndTime = AReturn.StartTime;
        if (afterNoon(AData.End))
            AReturn.EndDate = TDateTime(AReturn.EndDate.Value() + 1);
    } else {
        AReturn.EndTime = afterNoon(AData.End) ? APM : AAM;
    }
    AReturn.RegNo = AData.Registration;
    AReturn.Group = AData.Group;
    AReturn.Site = AData.CurrentSite;
    AReturn.CurrentRegNo = AData.CurrentRegistration;
    AReturn.ReturnType = TReturn::rtCreateBooking;
}

// Takes the day from the date and only the fraction from the time, so a stray day part in a time
// does no harm. Drawn from 10:00 to 11:00 on one day, both ends become the AM time and the result
// is false; with 24-hour slots a drawing within one afternoon lasts a day and passes.
bool TDataprovider::HasLength(const TReturn& ABooking)
{
    const auto at = [](TDateTime ADate, TDateTime ATime) {
        return std::floor(ADate.Value()) + (ATime.Value() - std::floor(ATime.Value()));
    };
    return at(ABooking.EndDate, ABooking.EndTime) > at(ABooking.StartDate, ABooking.StartTime);
}

void TDataprovider::CreateBooking(const TNewBookingData& AData)
{
    TSetupTableSettingsGroup* setup = QuorvelConfigManager()->SetupTableSettingsGroup();
    TReturn booking;
    NewBookingTimes(AData, setup->GetDefaultAM(), setup->GetDefaultPM(),
                    QuorvelAppClientConfigManager()->GeneralClientConfigGroup()->GetBookIn24HourSlots(), booking);
    // A drawing without length is dropped silently; the caller gets no sign of it.
    if (HasLength(booking))
        ChartVehicle()->CreateBooking(booking);
}

bool TDataprovider::BookingsOnVehicle(TDataSource* ADataSource, const QString& ARegistration, TDateTime AFrom,
                                      TDateTime ATo)
{
    TMWClientQuery* query = ChartVehicle()->qViewBookingsNewAllocChart();
    // Closed first so that it reopens with the new parameters. They go in by position, the end day
    // before the start day, and both are cut to whole days.
    query->Close();
    QuorvelDataLayer()->OpenQuery(query,
                                  {QVariant::fromValue(TDateTime(std::floor(ATo.Value()))),
                                   QVariant::fromValue(TDateTime(std::floor(AFrom.Value()))), ARegistration},
                                  true, rlkFromComment);
    // With no rows the data source is left as it was, so a caller must go by the result and not by
    // what the source shows.
    if (query->IsEmpty())
        return false;
    if (ADataSource)
        ADataSource->SetDataSet(query);
    return true;
}

bool TDataprovider::CentralResBookings(TDataSource* ADataSource)
{
    return ChartVehicle()->OpenCResBookings(ADataSource);
}

bool TDataprovider::UnallocatedBookings(TDataSource* ADataSource)
{
    return ChartVehicle()->OpenUnallocatedBookings(ADataSource);
}

TColor TDataprovider::SpecialDateColor(TDateTime ADate)
{
    // A zero date means no date and gets -1 before the module or its query is touched.
    if (ADate.Value() == 0)
        return -1;
    TMWClientQuery* dates = ChartVehicle()->qSpecialDates();
    if (!dates->Active())
        QuorvelDataLayer()->OpenQuery(dates, {}, true, rlkFromComment);
    return ChartVehicle()->SpecialDateColour(ADate);
}

void TDataprovider::ShowBooking(const QString& ABookingNo)
{
    TReturn view;
    view.ReturnType = TReturn::rtViewBooking;
    view.BookingNo = ABookingNo;
    ChartVehicle()->ViewBooking(view);
}

void TDataprovider::ShowDailyDiary(TDateTime ADate)
{
    TReturn diary;
    diary.ReturnType = TReturn::rtDailyDiary;
    diary.StartDate = ADate;
    ChartVehicle()->ShowDailyDiary(diary);
}

void TDataprovider::ShowVehicle(const QString& ARegistration)
{
    // Refused before the module is asked; the exception's text is meant for the user.
    if (ARegistration.trimmed().isEmpty())
        throw Exception(QStringLiteral("There is no vehicle selected!"));
    TReturn vehicle;
    vehicle.ReturnType = TReturn::rtVehicle;
    vehicle.RegNo = ARegistration;
    ChartVehicle()->ShowVehicle(vehicle);
}

// Walks the query from its first row and gathers distinct, non-blank values in row order after
// "All": rows B, A, B give All, B, A. The query stays open, so later calls list the rows already
// read, and its cursor is left at the end.
QStringList TDataprovider::Column(TMWClientQuery* AQuery, const char* AField, const char* ASecond)
{
    QStringList items{QStringLiteral("All")};
    if (!AQuery->Active())
        QuorvelDataLayer()->OpenQuery(AQuery, {}, true, rlkFromComment);
    for (AQuery->First(); !AQuery->Eof(); AQuery->Next()) {
        QString item = FieldText(AQuery, AField);
        if (ASecond)
            item += u',' + FieldText(AQuery, ASecond);
        if (!item.trimmed().isEmpty() && !items.contains(item))
            items << item;
    }
    return items;
}

QStringList TDataprovider::ListCategories()
{
    return Column(ChartVehicle()->qLiveCategories(), "Description");
}

QStringList TDataprovider::ListGroups()
{
    return Column(ChartVehicle()->qLiveGroups(), "Group", "DESCRIPTION");
}

QStringList TDataprovider::ListModels()
{
    // Setting 0 takes the user model names, any other value the make and model query; both supply
    // a field called "Model".
    const bool makeAndModel = QuorvelConfigManager()->AllocationChartSettingsConfigGroup()->GetAllocationChartModelNameType() != 0;
    return Column(makeAndModel ? ChartVehicle()->qLiveModels() : ChartVehicle()->qLiveModelsUserModelName(), "Model");
}

// Both lists are filled in step, so the same index gives a site's name and id. Without a lookup
// cache they hold only "All", or nothing when AWithAll is false.
void TDataprovider::ListSites(QStringList& ANames, QStringList& AIds, bool AWithAll)
{
    ANames.clear();
    AIds.clear();
    TGlobalCC* cache = GlobalCC();
    if (cache && QuorvelConfigManager()->AllocationChartSettingsConfigGroup()->GetAllocationChartUseManageSites()) {
        const QString site = cache->GetThisSiteID();
        if (cache->mtSite->Active() && cache->mtSite->Locate(QStringLiteral("Site ID"), site)) {
            ANames << FieldText(cache->mtSite, "Site Name");
            AIds << site;
        }
        cache->OpenManagedSites();
        TDataSet* managed = cache->qManageSites;
        for (managed->First(); !managed->Eof(); managed->Next()) {
            const QString id = FieldText(managed, "MANAGED_SITE_ID");
            // Skips the current site, already added above, and a managed site that comes up twice.
            if (AIds.contains(id))
                continue;
            ANames << FieldText(managed, "Site Name");
            AIds << id;
        }
    } else if (cache && cache->mtSite->Active()) {
        QList<std::pair<QString, QString>> sites;
        for (cache->mtSite->First(); !cache->mtSite->Eof(); cache->mtSite->Next())
            sites.append({FieldText(cache->mtSite, "Site Name"), FieldText(cache->mtSite, "Site ID")});
        // Names and ids are sorted as pairs so that they cannot drift apart. Case is ignored, and
        // sites of equal name keep their table order.
        std::stable_sort(sites.begin(), sites.end(), [](const auto& A, const auto& B) {
            return QString::compare(A.first, B.first, Qt::CaseInsensitive) < 0;
        });
        for (const auto& [name, id] : sites) {
            ANames << name;
            AIds << id;
        }
    }
    if (AWithAll) {
        ANames.prepend(QStringLiteral("All"));
        AIds.prepend(QStringLiteral("All"));
    }
}

// Goes straight to the daily diary service helper, so asking for the counts does not make the
// vehicle module.
void TDataprovider::GetFlashCounts(int& ARequested, int& AUnallocated, int& ATasks, int& AEnquiries)
{
    AllocChartDailyDiaryServiceHelper()->GetFlashCounts(false, ARequested, AUnallocated, ATasks, AEnquiries);
}
