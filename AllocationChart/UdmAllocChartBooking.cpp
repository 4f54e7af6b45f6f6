/*
 * Holds the grid chart's rows in two tables over the same data: m_copy receives what the fetcher
 * delivers, and m_chart is attached to it and shows the filtered view. Init must supply a fetcher
 * before GetChartData or RefreshChart can work. The filter setters only store values; they take
 * effect when SetFilterChanged(true) is followed by RefreshChart. The getters for the
 * registration, group and site read the row m_chart currently stands on. Bookings and counts go to
 * the server and leave both tables as they are.
 */
#include "AllocationChart/UdmAllocChartBooking.h"

#include "AllocationChart/UCSALLOCDATA.h"
#include "AllocationChart/uDailyDiary.h"
#include "AllocationChart/uDailyDiaryUIHelper.h"
#include "ClientCommon/uGlobalCC.h"
#include "Common/uQuorvelDataLayer.h"
#include "Common/uQuorvelServiceHelper.h"
#include "Source/booking/UCSBOOKING.h"
#include "contracts/AllocChartServiceContract.h"
#include "memtable/DataSet.h"
#include "memtable/Field.h"
#include "memtable/FieldAccess.h"
#include "memtable/kbmMemTable.h"
#include "middleware/mwClientQuery.h"
#include "ui/Dialogs.h"

#include <cmath>

// RefreshChart uses this to switch the filter off altogether instead of testing every row. An
// empty group list or registration restricts nothing, just as the text All does for the others.
bool TChartFilters::AllShown() const
{
    const bool site = Site == u"All" || Site.isEmpty();
    return site && Groups.isEmpty() && Model == u"All" && Category == u"All" && VehicleType == u"All"
           && BaseSite == u"All" && Status == u"All" && Registration.isEmpty();
}

TdmAllocChartBooking::TdmAllocChartBooking(TComponent* AOwner, TMWPooledSimpleClient* AClient)
    : TdmAllocChartView(AOwner, AClient), m_copy(std::make_unique<TkbmMemTable>()),
      m_chart(std::make_unique<TkbmMemTable>()),
      m_specialDates(Statement("qSpecialDates", QStringLiteral("select SPECIAL_DATES_PKEY, SPECIAL_DATE, CATEGORY, "
                                                               "COLOUR from special_dates"))),
      m_groups(Statement("qGroups", QStringLiteral("select g.\"Group\", g.\"Category ID\", g.DESCRIPTION from \"Group\" g "
                                                   "order by g.\"Group\"")))
{
    m_copy->setObjectName(QStringLiteral("qAllocChartCopy"));
    m_chart->setObjectName(QStringLiteral("qAllocChart"));
    TCSALLOCDATA::DefineChartTable(m_copy.get());
    m_copy->Open();
    // The filter sits on the attached table only, so m_copy stays unfiltered and the fetcher can
    // find rows the user has hidden.
    m_chart->SetAttachedTo(m_copy.get());
    m_chart->AddIndex(QStringLiteral("PrimaryKey"), QStringLiteral("RegistrationNo"));
    // Reads m_filters anew for each row, so no copy of the filters has to be kept in step. The
    // model filter is compared with VDescription.
    m_chart->SetOnFilterRecord([this](TDataSet* ADataSet, bool& AAccept) {
        AAccept = Accepts(m_filters, FieldText(ADataSet, "CurrentSite"), FieldText(ADataSet, "VGroup"),
                          FieldText(ADataSet, "VCategory"), FieldText(ADataSet, "BaseSite"),
                          FieldText(ADataSet, "VDescription"), FieldText(ADataSet, "VStatus"),
                          FieldText(ADataSet, "RegistrationNo"));
    });
    // Default for m_createBooking; SetBookingCreator can replace it. The site is a separate
    // argument because CreateBooking may choose another one than AReturn.Site.
    m_createBooking = [](const TReturn& AReturn, const QString& ASite) {
        TCSBOOKING booking(nullptr, TDailyDiaryUIHelper::Client());
        booking.CreateNewBooking(AReturn.Group, AReturn.RegNo, AReturn.StartDate, AReturn.StartTime, AReturn.EndDate,
                                 AReturn.EndTime, AReturn.CurrentRegNo, ASite, false);
    };
}

TdmAllocChartBooking::~TdmAllocChartBooking()
{
    // Closed here while m_copy, whose rows it shows, still exists.
    m_chart->Close();
}

// Can be called again at each log-on: a null fetcher or an empty site leaves the earlier one in
// place, while the special dates are read again and the all-sites mode is overwritten.
void TdmAllocChartBooking::Init(TCSALLOCDATA* AAllocData, const QString& ASiteID, bool AAllSites)
{
    m_specialDates->Close();
    QuorvelDataLayer()->OpenQuery(m_specialDates.get(), {}, true, rlkFromComment);
    if (AAllocData)
        m_allocData = AAllocData;
    if (!ASiteID.isEmpty()) {
        m_filters.Site = ASiteID;
        m_siteFilter = m_previousSiteFilter = ASiteID;
        // The counts keep to this site; RefreshChart changes the site filter of the rows but not
        // this one.
        m_countsSite = ASiteID;
    }
    m_allSites = AAllSites;
}

// A comma or a quote marks more than one site, or a quoted one, such as LH,MA or 'LH'.
static bool IsSiteList(const QString& ASite)
{
    return ASite.contains(u',') || ASite.contains(u'\'');
}

bool TdmAllocChartBooking::GetChartData(TDateTime ADate)
{
    // A TDateTime that was never set has the value 0, so this catches a caller that passed no
    // date.
    if (ADate.Value() == 0)
        throw Exception(QStringLiteral("Date passed to Alloc Chart is zero."));
    if (!m_allocData)
        throw Exception(QStringLiteral("The chart data fetcher is not set"));
    // Set by the first fetch only. Later fetches for other days leave GetStartDate at that first
    // day.
    if (m_startDate.Value() == 0)
        m_startDate = TDateTime(std::floor(ADate.Value()));
    // The fetcher takes one site or, when empty, all of them. A list such as LH,MA is therefore
    // fetched as all sites and narrowed afterwards by Accepts.
    QString site = m_allSites ? QString() : m_siteFilter;
    if (site == u"All" || IsSiteList(site))
        site.clear();
    const bool result = m_allocData->GetData(m_copy.get(), site, ADate);
    // Reached only when the fetch did not throw, so after a failure RefreshChart still sees the
    // day as changed.
    m_lastFetch = TDateTime(std::floor(ADate.Value()));
    if (!m_chart->Active())
        m_chart->Open();
    if (m_chart->IndexName() != u"PrimaryKey")
        m_chart->SetIndexName(QStringLiteral("PrimaryKey"));
    return result;
}

bool TdmAllocChartBooking::RefreshChart(TDateTime ADate)
{
    // Must be worked out before GetChartData, which overwrites m_lastFetch with the new day.
    const bool dayChanged = std::floor(ADate.Value()) != m_lastFetch.Value();
    GetChartData(ADate);
    // Accepts reads the site from m_filters, so the selected site has to be copied there before
    // the filter runs.
    m_filters.Site = m_siteFilter;
    if (!m_filterChanged)
        return dayChanged;
    // Nothing restricts the rows, so the filter goes off. The result then depends on the day
    // alone, whereas applying a filter returns true even on the same day.
    if (m_filters.AllShown()) {
        m_chart->SetFiltered(false);
        m_filterChanged = false;
        return dayChanged;
    }
    ApplyFilter();
    return true;
}

void TdmAllocChartBooking::ApplyFilter()
{
    // Switched off and on again so that rows are tested against the new values even if the filter
    // was already active.
    m_chart->SetFiltered(false);
    m_filterChanged = false;
    m_chart->SetFiltered(true);
}

// A row must pass every test. Registration is a case-sensitive part match: AB1 accepts XAB12 but
// not xab12. Status ignores case, while category, base site and model must match exactly.
bool TdmAllocChartBooking::Accepts(const TChartFilters& AFilters, const QString& ACurrentSite, const QString& AGroup,
                                   const QString& ACategory, const QString& ABaseSite, const QString& AModel,
                                   const QString& AStatus, const QString& ARegistration)
{
    const QString site = AFilters.Site.trimmed();
    // The site filter may be a list, so an exact match is tried first and then membership of the
    // ids in that list.
    const bool siteOk = site.isEmpty() || site == u"All" || ACurrentSite == site
                        || TDailyDiary::SiteIds(site).contains(ACurrentSite.trimmed());
    const bool groupOk = AFilters.Groups.isEmpty() || AFilters.Groups.contains(AGroup.trimmed());
    const bool categoryOk = AFilters.Category == u"All" || ACategory == AFilters.Category;
    const bool baseOk = AFilters.BaseSite == u"All" || ABaseSite == AFilters.BaseSite;
    const bool modelOk = AFilters.Model == u"All" || AModel == AFilters.Model;
    const bool statusOk = AFilters.Status == u"All" || AStatus.trimmed().toUpper() == AFilters.Status.toUpper();
    const bool regOk = AFilters.Registration.isEmpty() || ARegistration.contains(AFilters.Registration);
    return siteOk && groupOk && categoryOk && baseOk && modelOk && statusOk && regOk;
}

// Three requested and seven unallocated bookings give "3,7". The pooled client is used when there
// is one, otherwise a service helper.
QString TdmAllocChartBooking::GetCounts(bool AAfterChange)
{
    using namespace AllocChartServiceContract;
    const QVariantList args = CResAndUnallocatedCounts::Args(m_countsSite, AAfterChange);
    const QVariantList reply =
        (kbmmwPlClient() ? kbmmwPlClient()->Request(CResAndUnallocatedCounts::Call.Service(),
                                                   CResAndUnallocatedCounts::Call.Version(),
                                                   CResAndUnallocatedCounts::Call.Function(), args)
                         : TQuorvelServiceHelper().Call(CResAndUnallocatedCounts::Call, args))
            .toList();
    return At(reply, CResAndUnallocatedCounts::Reply::Requested).toString() + u','
           + At(reply, CResAndUnallocatedCounts::Reply::Unallocated).toString();
}

// ACell counts from 0 and picks one character of the current row's status text. A cell past the
// end of that text gives an empty string, as do a missing row and a null field.
QString TdmAllocChartBooking::GetSegmentStatus(int ACell)
{
    try {
        if (!m_chart->Active() || m_chart->IsEmpty() || m_chart->Eof())
            return QString();
        TField* field = m_chart->FieldByName(QStringLiteral("SegmentBKStatus"));
        if (field->IsNull())
            return QString();
        return field->AsString().mid(ACell, 1);
    } catch (const Exception& e) {
        ShowMessage(e.Message());
        return QString();
    }
}

void TdmAllocChartBooking::CreateBooking(const TReturn& AReturn)
{
    // A wrong action type is a caller's mistake and throws; a missing vehicle is the user's and
    // only shows a message. Contract hire passes both checks but creates no booking here.
    if (AReturn.ReturnType != TReturn::rtCreateBooking && AReturn.ReturnType != TReturn::rtContractHire)
        throw Exception(QStringLiteral("Return Type is not of type Create Booking"));
    if (AReturn.RegNo.isEmpty()) {
        MessageDlg(QStringLiteral("Please select a vehicle the registration number cannot be blank"), mtError, {mbOK});
        return;
    }
    if (AReturn.ReturnType == TReturn::rtContractHire)
        return;
    // A central reservations site books for the site named in the action; elsewhere the booking
    // belongs to the own site.
    const bool centralReservations = GlobalCC() && GlobalCC()->ThisSiteIsCRes();
    m_createBooking(AReturn, centralReservations ? AReturn.Site : ThisSite());
}

// Returns -1 for a day without a colour and before Init has opened the dates. Times are cut off on
// both sides, and if a day is listed twice the first row wins. The search moves the query's
// current row.
TColor TdmAllocChartBooking::SpecialDateColour(TDateTime ADate)
{
    if (!m_specialDates->Active())
        return -1;
    const double day = std::floor(ADate.Value());
    for (m_specialDates->First(); !m_specialDates->Eof(); m_specialDates->Next())
        if (std::floor(FieldDate(m_specialDates.get(), QStringLiteral("SPECIAL_DATE")).Value()) == day)
            return m_specialDates->FieldByName(QStringLiteral("COLOUR"))->AsInteger();
    return -1;
}

// m_filters.Site lags behind until RefreshChart runs, so the copy gets the site selected now.
TChartFilters TdmAllocChartBooking::GetFilters() const
{
    TChartFilters filters = m_filters;
    filters.Site = m_siteFilter;
    return filters;
}

// Quotes, blanks and empty parts are dropped: 'A', 'B C', becomes A and B C. An empty text leaves
// no groups, which lets every group through.
void TdmAllocChartBooking::SetGroups(const QString& ACommaText)
{
    m_filters.Groups.clear();
    for (const QString& group : QString(ACommaText).remove(u'\'').remove(u'"').split(u',', Qt::SkipEmptyParts))
        if (!group.trimmed().isEmpty())
            m_filters.Groups << group.trimmed();
}

// "North, LH" gives LH. An item without the separator, such as All, is kept whole.
void TdmAllocChartBooking::SetBaseSite(const QString& AComboItem)
{
    const int at = AComboItem.indexOf(QStringLiteral(", "));
    m_filters.BaseSite = at < 0 ? AComboItem : AComboItem.mid(at + 2);
}

// Follows the cursor of the filtered table, so the answer changes when the user selects another
// row. It is empty when the table is closed or shows no rows.
QString TdmAllocChartBooking::GetRegNo() const
{
    return m_chart->Active() && !m_chart->IsEmpty() ? FieldText(m_chart.get(), "RegistrationNo") : QString();
}

QString TdmAllocChartBooking::GetGroup() const
{
    return m_chart->Active() && !m_chart->IsEmpty() ? FieldText(m_chart.get(), "VGroup") : QString();
}

QString TdmAllocChartBooking::GetCurrentSite() const
{
    return m_chart->Active() && !m_chart->IsEmpty() ? FieldText(m_chart.get(), "CurrentSite") : QString();
}
