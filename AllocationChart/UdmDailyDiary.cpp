/*
 * Loads the booking diary into one client query, adds two calculated columns to it and runs
 * actions on its current row. LoadDiary has to come first: the getters read m_diary through Text
 * and give empty strings until it is open. Most screen actions pass those values on to
 * TDailyDiaryUIHelper, while ForceReturnBooking edits the booking tables itself and sends the
 * changes as one batch. Printing goes either to the bulk printer or to a local report over the
 * loaded rows.
 */
#include "AllocationChart/UdmDailyDiary.h"

#include "AllocationChart/UfrmDailyDiary.h"
#include "AllocationChart/uDailyDiary.h"
#include "AllocationChart/uDailyDiaryUIHelper.h"
#include "ClientCommon/uGeneralClientConfigGroup.h"
#include "ClientCommon/uGlobalCC.h"
#include "ClientCommon/uRaveSystem.h"
#include "ClientCommon/uQuorvelAppClientConfigManager.h"
#include "Common/uBookingConfigGroup.h"
#include "Common/uQuorvelConfigManager.h"
#include "Common/uQuorvelDataLayer.h"
#include "Common/uReportConfigGroup.h"
#include "Common/uResolveBatch.h"
#include "Common/uQuorvelServiceHelper.h"
#include "Source/booking-screens/uBookinglistDailyDiaryServiceHelper.h"
#include "Source/records/INoteNeighbours.h"
#include "Source/reports/uBulkReportPrinter.h"
#include "contracts/AllocChartServiceContract.h"
#include "memtable/DataSet.h"
#include "memtable/DataSource.h"
#include "report/ReportInputs.h"
#include "memtable/Field.h"
#include "memtable/FieldAccess.h"
#include "middleware/mwClientQuery.h"
#include "ui/Dialogs.h"
#include "vcl/DateTimeFormat.h"

#include <QApplication>
#include <QFileInfo>

#include <cmath>

namespace {

QString Upper(const QString& AText)
{
    return AText.trimmed().toUpper();
}

// A statement on the server that the batch resolves: table and key for the resolver.
std::shared_ptr<TMWClientQuery> OpenForWrite(const QString& ATable, const QString& AKey, const QString& ASql,
                                             const QVariantList& AParams)
{
    // The query comes back open and shared, because ForceReturnBooking hands it to the batch with
    // Keep and goes on editing through its own pointer.
    TQuorvelDataLayer* layer = QuorvelDataLayer();
    std::shared_ptr<TMWClientQuery> query(layer->CreateRawQuery(true));
    layer->SetTableName(query.get(), ATable);
    layer->SetKeyFields(query.get(), AKey);
    layer->SetSQL(query.get(), ASql);
    layer->OpenQuery(query.get(), AParams, true, rlkFromComment);
    return query;
}

// The hourglass for the length of a load.
struct TBusyCursor
{
    // Qt stacks override cursors, so every set needs one restore. Doing that in the destructor
    // also covers a load that ends in an exception.
    TBusyCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~TBusyCursor() { QApplication::restoreOverrideCursor(); }
};

} // namespace

TdmDailyDiary::TdmDailyDiary(TComponent* AOwner, TMWPooledSimpleClient* AClient)
    : TdmBaseDataClass(AOwner, AClient), m_diary(QuorvelDataLayer()->CreateRawQuery(true))
{
    setObjectName(QStringLiteral("dmDailyDiary"));
    m_diary->setObjectName(QStringLiteral("qryDailyDiary"));
}

TdmDailyDiary::~TdmDailyDiary() = default;

QString TdmDailyDiary::Text(const char* AField) const
{
    // A closed or empty diary, an unknown field and a null value all come back as an empty string,
    // so callers cannot tell these cases apart.
    if (!m_diary->Active() || m_diary->IsEmpty())
        return QString();
    TField* field = m_diary->FindField(QString::fromLatin1(AField));
    return field && !field->IsNull() ? field->AsString() : QString();
}

void TdmDailyDiary::ShowDiary(const QString& ASiteID, TDateTime ADate)
{
    TfrmDailyDiary window(this, ASiteID);
    window.ShowDiary(ADate);
}

QString TdmDailyDiary::SiteCondition(const QString& ASites)
{
    // Two ids LON and MAN give ((BOOKLIST_DAILYDIARY."Current Site" = 'LON') OR
    // (BOOKLIST_DAILYDIARY."Current Site" = 'MAN')). The outer brackets keep the OR terms together
    // beside other conditions. With no ids the condition is empty and adds no site restriction.
    const QStringList ids = TDailyDiary::SiteIds(ASites);
    if (ids.isEmpty())
        return QString();
    QStringList terms;
    for (const QString& id : ids)
        terms << QStringLiteral("(BOOKLIST_DAILYDIARY.\"Current Site\" = %1)").arg(TQuorvelDataLayer::SQLQuotedValue(id));
    return u'(' + terms.join(QStringLiteral(" OR ")) + u')';
}

int TdmDailyDiary::LoadDiary(const QString& ASites, bool AAllToDate, TDataSource* ADataSource, TDateTime ADate)
{
    TBookinglistDailyDiaryServiceHelper::GetInstance()->UpdateBookList();
    TBusyCursor busy;
    m_sites = ASites;
    m_date = ADate;
    // Has to be read before Close, since Text returns an empty string on a closed query and the
    // row could not be found again.
    const QString remembered = GetBookVehicleID();
    TQuorvelDataLayer* layer = QuorvelDataLayer();
    m_diary->Close();
    // The handler and the day filter of an earlier load are taken off before the query is prepared
    // again; otherwise a filter for the old day would still hide rows of the new one.
    m_diary->OnCalcFields = nullptr;
    m_diary->SetFiltered(false);
    const bool owing = QuorvelAppClientConfigManager()
                           ->GeneralClientConfigGroup()
                           ->GetDailyDiaryKeepOutstandingBalanceOnDailyDiary();
    layer->PrepareQuery(m_diary.get(),
                        owing ? QStringLiteral("UdmDailyDiary.qryDailyDiaryOutstandingBalance")
                              : QStringLiteral("UdmDailyDiary.qryDailyDiary"),
                        SiteCondition(ASites));
    // Room for two site ids and the arrow between them.
    layer->AddStringCalcField(m_diary.get(), false, QStringLiteral("Site"), 42, false);
    layer->AddBooleanCalcField(m_diary.get(), false, QStringLiteral("GoBack"), false);
    // CalcFields finds Site and GoBack by name, so both columns are added before the handler is
    // set and the query opens.
    m_diary->OnCalcFields = [this](TDataSet* ADataSet) { CalcFields(ADataSet); };
    // A TDateTime counts days, with the time as the fraction, so 45000.75 (18:00) is passed as
    // 45000, the start of that day.
    layer->OpenQuery(m_diary.get(), {QVariant::fromValue(TDateTime(std::floor(ADate.Value())))}, true,
                     rlkFromComment);
    // Going to the top first gives a defined row when the remembered vehicle is no longer in the
    // diary.
    m_diary->First();
    if (!remembered.isEmpty())
        m_diary->Locate(QStringLiteral("BOOK_VEHICLE_ID"), remembered);
    if (ADataSource)
        ADataSource->SetDataSet(m_diary.get());
    if (!AAllToDate) {
        // The day is captured by value because the filter goes on running after this method has
        // returned. Both sides are cut to whole days, so a row at 45000.4 matches a diary date of
        // 45000.75.
        const double day = std::floor(ADate.Value());
        m_diary->SetOnFilterRecord([day](TDataSet* ADataSet, bool& AAccept) {
            AAccept = std::floor(FieldDate(ADataSet, QStringLiteral("CURRENTDATE")).Value()) == day;
        });
        m_diary->SetFiltered(true);
    }
    return m_diary->RecordCount();
}

void TdmDailyDiary::CalcFields(TDataSet* ADataSet)
{
    // Both columns come from one RowFields call. A clock given through SetClock replaces the
    // current time here, but not in ForceReturnBooking.
    const TDailyDiaryRowFields row = TDailyDiary::RowFields(
        FieldText(ADataSet, "BOOKING_STATUS"), FieldText(ADataSet, "CRES_STATUS"), FieldText(ADataSet, "CURRENTSITE"),
        FieldText(ADataSet, "VEHICLE_CURRENT_SITE"), FieldDate(ADataSet, QStringLiteral("CURRENTDATE")),
        FieldText(ADataSet, "CURRENTTIME"), m_clock ? m_clock() : Now());
    ADataSet->FieldByName(QStringLiteral("Site"))->SetAsString(row.Site);
    ADataSet->FieldByName(QStringLiteral("GoBack"))->SetAsBoolean(row.GoBack);
}

void TdmDailyDiary::ReturnBooking(const QString& ABookingNo)
{
    TDailyDiaryUIHelper::ReturnBooking(ABookingNo, false);
}

void TdmDailyDiary::ForceReturnBooking(const QString& ABookingNo)
{
    // The time is read once, so that the return date and the return time cannot fall on different
    // sides of midnight.
    const TDateTime now = Now();
    // Edited queries are gathered here and sent by Resolve at the very end. An exception before
    // that, such as the one for a missing booking, leaves without resolving anything.
    TResolveBatch batch;
    auto booking = OpenForWrite(QStringLiteral("Booking"), QStringLiteral("Booking No"),
                                QStringLiteral("select \"Booking No\", UPDATEDAT, \"Status\", \"Required ARET Date\", "
                                               "\"Required ARET Time\", \"CCINS\" from \"Booking\" "
                                               "where \"Booking No\" = :PBKNO"),
                                {ABookingNo});
    batch.Keep(booking);
    if (booking->IsEmpty())
        throw Exception(QStringLiteral("Booking %1 not found").arg(ABookingNo));
    booking->Edit();
    booking->FieldByName(QStringLiteral("Status"))->SetAsString(QStringLiteral("RETURNED"));
    booking->FieldByName(QStringLiteral("Required ARET Date"))->SetAsDateTime(TDateTime(std::floor(now.Value())));
    // Whole minutes, as every time of the booking is kept.
    booking->FieldByName(QStringLiteral("Required ARET Time"))->SetAsString(FormatDateTime(QStringLiteral("hh:nn"), now));
    booking->Post();
    batch.Add(booking.get());
    // Only rows still out are selected, so vehicles of the booking in another status keep it.
    auto vehicles = OpenForWrite(QStringLiteral("BookVehicle"), QStringLiteral("BKVeh"),
                                 QStringLiteral("select \"BKVeh\", UPDATEDAT, \"BookingNo\", \"Status\", "
                                                "\"RegistrationNo\" from \"BookVehicle\" where \"BookingNo\" = :PBKNO "
                                                "and \"Status\" in ('ON HIRE', 'OVERDUE_CI')"),
                                 {ABookingNo});
    batch.Keep(vehicles);
    QStringList registrations;
    for (vehicles->First(); !vehicles->Eof(); vehicles->Next()) {
        // Status and registration are taken before Edit overwrites the status. A row without a
        // registration is still set to RETURNED, but adds no vehicle to the statistics step.
        const QString status = Upper(FieldText(vehicles.get(), "Status"));
        const QString registration = FieldText(vehicles.get(), "RegistrationNo").trimmed();
        if ((status == u"ON HIRE" || status == u"OVERDUE_CI") && !registration.isEmpty())
            registrations << registration;
        vehicles->Edit();
        vehicles->FieldByName(QStringLiteral("Status"))->SetAsString(QStringLiteral("RETURNED"));
        vehicles->Post();
    }
    batch.Add(vehicles.get());
    // Every vehicle's statistics in a query of its own, so that no change is dropped; the
    // statistics name the booking the vehicle is out on.
    for (const QString& registration : registrations) {
        // Matching the booking number as well as the registration leaves the statistics alone when
        // the vehicle's last hire is a different booking.
        auto stats = OpenForWrite(QStringLiteral("Vehicle Stats"), QStringLiteral("Registration No"),
                                  QStringLiteral("select \"Registration No\", UPDATEDAT, \"Status\", VOR, "
                                                 "\"Last Hired Req No\" from \"Vehicle Stats\" "
                                                 "where \"Registration No\" = :PREGNO and \"Last Hired Req No\" = :PBKNO"),
                                  {registration, ABookingNo});
        batch.Keep(stats);
        // No matching row, or a status other than ON HIRE, means there is nothing to change, and
        // the query is not added to the batch.
        if (!stats->IsEmpty() && Upper(FieldText(stats.get(), "Status")) == u"ON HIRE") {
            stats->Edit();
            stats->FieldByName(QStringLiteral("Status"))->SetAsString(QStringLiteral("RETURNED"));
            stats->Post();
            batch.Add(stats.get());
        }
    }
    batch.Resolve();
}

bool TdmDailyDiary::PreRentalCheck()
{
    // The last argument tells whether the row has a delivery or collection address; one made of
    // spaces counts as none.
    return TDailyDiaryUIHelper::PreRentalCheck(GetBookingNo(), GetBookVehicleID(), GetRegistrationNo(),
                                               GetVehicleCurrentSite(),
                                               !Text("CURRENT_DELCOL_ADDRESS").trimmed().isEmpty());
}

void TdmDailyDiary::ShowBooking()
{
    TDailyDiaryUIHelper::ShowBooking(GetBookingNo());
}

bool TdmDailyDiary::InspectVehicle()
{
    return TDailyDiaryUIHelper::CreateVehicleInspection(GetRegistrationNo(), QString(), GetVehicleCurrentSite());
}

bool TdmDailyDiary::PrintDiary(const QString& ASites, bool AAllToDate, TDateTime ADate)
{
    const QString setting = QuorvelConfigManager()->ReportConfigGroup()->GetReportInternalDailydiary();
    // The extension alone picks the route, in either case: "Diary.FR3" goes to the bulk printer,
    // while an empty setting or another extension prints the local report. That report takes the
    // rows already in m_diary and does not use the three arguments.
    if (QFileInfo(setting).suffix().compare(QStringLiteral("fr3"), Qt::CaseInsensitive) != 0) {
        TReportInputs inputs;
        inputs.AddDataSet(QStringLiteral("dscDailyDiary"), qryDailyDiary());
        return (ReportSystem ? ReportSystem : GlobalCC()->rvRaveSystem)
            ->ExecuteReport(QStringLiteral("DailyDiary.rav"), QString(), inputs);
    }
    try {
        TBulkReportPrinter printer;
        // The item packs the report's parameters into one text, divided by bars: the short date,
        // the site list as it was passed in, then TRUE or FALSE for all to date.
        printer.AddItemToPrint(FormatDateTime(QStringLiteral("ddddd"), ADate) + u'|' + ASites + u'|'
                                   + (AAllToDate ? QStringLiteral("TRUE") : QStringLiteral("FALSE")),
                               TDailyDiaryUIHelper::ReportNameOf(setting), false);
        printer.PrintQueuedItems(true, false, true);
    } catch (const Exception& e) {
        // Failures on this route reach the caller as one exception type that keeps the original
        // message. A result of false can come from the local report alone.
        throw EBulkReportPrinter(QStringLiteral("Unable To Print Report: %1").arg(e.Message()));
    }
    return true;
}

void TdmDailyDiary::PrintDeliveryCollectionReport()
{
    TDailyDiaryUIHelper::PrintDeliveryCollectionReport();
}

void TdmDailyDiary::GetGroupedDailyDiaryCounts(int& AOutstandingInterimBills, int& AUnpostedInvoices,
                                               int& AUnprintedUnemailedInvoices)
{
    TDailyDiaryUIHelper::GetGroupedDailyDiaryCounts(GlobalCC() ? GlobalCC()->GetThisSiteID() : QString(),
                                                    AOutstandingInterimBills, AUnpostedInvoices,
                                                    AUnprintedUnemailedInvoices);
}

QString TdmDailyDiary::GetCResAndUnallocatedCounts()
{
    using namespace AllocChartServiceContract;
    TQuorvelServiceHelper service;
    const QVariantList reply =
        service
            .Call(CResAndUnallocatedCounts::Call,
                  CResAndUnallocatedCounts::Args(GlobalCC() ? GlobalCC()->GetThisSiteID() : QString(), false))
            .toList();
    // The reply is a plain list read by position, so it is checked for completeness before At
    // picks values from it. Counts of 3 and 7 give "3,7".
    if (!Complete<CResAndUnallocatedCounts::Reply>(reply))
        throw Exception(QStringLiteral("The central reservation and unallocated counts reply is incomplete"));
    return At(reply, CResAndUnallocatedCounts::Reply::Requested).toString() + u','
           + At(reply, CResAndUnallocatedCounts::Reply::Unallocated).toString();
}
