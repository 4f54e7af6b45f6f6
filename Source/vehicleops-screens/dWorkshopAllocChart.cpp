/*
 * Feeds a scheduler chart with workshop bookings, one resource per vehicle registration. The
 * constructor sets up and opens two queries, one for the vehicles at site 'W' and one for the
 * bookings picked up there, and adds a calculated colour column to the bookings. FillStorage then
 * walks both result sets and hands the storage complete lists of resources and events, linked by
 * registration number. Colours travel as decimal text from JobColour through the calculated column
 * to ColourFromValue.
 */
#include "Source/vehicleops-screens/dWorkshopAllocChart.h"

#include "Common/uQuorvelDataLayer.h"
#include "Source/vehicleops-screens/fWorkshopAllocChart.h"
#include "memtable/Field.h"
#include "middleware/mwClientQuery.h"
#include "scheduler/SchedulerStorage.h"
#include "vcl/DateTime.h"
#include "vcl/DateTimeFormat.h"

namespace {

void AddCalculatedText(TDataSet* ADataSet, const QString& AName, int ASize)
{
    TField* field = TField::CreateField(ftString);
    field->SetFieldName(AName);
    field->SetSize(ASize);
    field->SetFieldKind(fkCalculated);
    field->SetDataSet(ADataSet);
}

// A booking keeps its date and its "hh:mm" time apart.
QDateTime JobTime(TDataSet* AJobs, const char* ADate, const char* ATime)
{
    // A null date gives an invalid QDateTime, which FillStorage tests for; a time that cannot be
    // parsed only falls back to midnight of that day.
    const TField* date = AJobs->FieldByName(QString::fromLatin1(ADate));
    if (date->IsNull())
        return {};
    const QDate day = date->AsDateTime().ToQDateTime().date();
    TDateTime time;
    if (!TryStrToTime(AJobs->FieldByName(QString::fromLatin1(ATime))->AsString(), time))
        return QDateTime(day, QTime(0, 0));
    return QDateTime(day, time.ToQDateTime().time());
}

} // namespace

TdmWorkshopAllocChart::TdmWorkshopAllocChart(TComponent* AOwner, TMWPooledSimpleClient* AClient)
    : TdmBaseDataClass(AOwner, AClient)
{
    setObjectName(QStringLiteral("dmWorkshopAllocChart"));
    TQuorvelDataLayer* data = QuorvelDataLayer();
    qResources = data->CreateQuery(this, QString());
    qResources->setObjectName(QStringLiteral("qResources"));
    qResources->SetSQL(QStringLiteral("select v.\"Registration No\" from \"Vehicle\" v where v.\"Current Site\" = 'W'"));
    qJobs = data->CreateQuery(this, QString());
    qJobs->setObjectName(QStringLiteral("qJobs"));
    // The aliases matter more than the source columns: job_type, which picks the colour, is read
    // from garage_town, and reg_no, the event caption, from garage_name. The join returns one row
    // per matching vehicle, so a booking with two such vehicles gives two events with the same Id.
    qJobs->SetSQL(QStringLiteral(
        "select b.\"Booking No\", b.\"Required CO Date\" as co_datetime, b.\"Required CO Time\" as co_time, "
        "b.\"Required CI Date\" as ci_datetime, b.\"Required CI Time\" as ci_time, bv.\"RegistrationNo\", b.garage_name as reg_no, "
        "b.garage_town as job_type, bv.\"PUSite\", 0 as options, 0 as event_type, b.bkreason as notes "
        "from \"Booking\" b inner join \"BookVehicle\" bv on b.\"Booking No\" = bv.\"BookingNo\" where bv.\"PUSite\" = 'W'"));
    if (AClient)
        BindToConnection();
    qResources->Open();
    // The columns are known once the query has run; the calculated one joins them then.
    qJobs->Open();
    qJobs->Close();
    qJobs->CreateFields();
    AddCalculatedText(qJobs, QStringLiteral("Colour"), 10);
    // Runs per record, so the colour follows JOB_TYPE without being part of the SQL.
    qJobs->OnCalcFields = [](TDataSet* ADataSet) {
        ADataSet->FieldByName(QStringLiteral("Colour"))
            ->SetAsString(JobColour(ADataSet->FieldByName(QStringLiteral("JOB_TYPE"))->AsString()));
    };
    qJobs->Open();
}

TdmWorkshopAllocChart::~TdmWorkshopAllocChart() = default;

QString TdmWorkshopAllocChart::JobColour(const QString& AJobType)
{
    // Exact and case-sensitive: "mot" is not a MOT job.
    if (AJobType == QLatin1String("MOT"))
        return QStringLiteral("255");
    if (AJobType == QLatin1String("SERVICE"))
        return QStringLiteral("65535");
    if (AJobType == QLatin1String("TYRES"))
        return QStringLiteral("32768");
    if (AJobType == QLatin1String("DAMAGE"))
        return QStringLiteral("16776960");
    return QStringLiteral("16711680");
}

QColor TdmWorkshopAllocChart::ColourFromValue(const QString& AValue)
{
    // The lowest byte is red, then green, then blue: "16776960" is 0xFFFF00, which gives red 0,
    // green 255, blue 255. Text that is not a number converts to 0, which is black.
    const uint v = AValue.toUInt();
    return QColor(int(v & 0xFF), int((v >> 8) & 0xFF), int((v >> 16) & 0xFF));
}

// Although const, this moves the cursors of both queries; qJobs is put back on its first row
// afterwards, qResources is left at its end.
void TdmWorkshopAllocChart::FillStorage(TSchedulerStorage& AStorage) const
{
    QVector<TSchedulerResource> resources;
    for (qResources->First(); !qResources->Eof(); qResources->Next()) {
        const QString reg = qResources->FieldByName(QStringLiteral("Registration No"))->AsString();
        resources.push_back({reg, reg});
    }
    QVector<TSchedulerEvent> events;
    auto text = [this](const char* AName) { return qJobs->FieldByName(QString::fromLatin1(AName))->AsString(); };
    for (qJobs->First(); !qJobs->Eof(); qJobs->Next()) {
        TSchedulerEvent e;
        e.Id = text("Booking No");
        e.Start = JobTime(qJobs, "CO_DATETIME", "CO_TIME");
        if (!e.Start.isValid())
            continue; // a job without a date has no place on the chart
        e.Finish = JobTime(qJobs, "CI_DATETIME", "CI_TIME");
        // Without a return date the event has zero length at its start.
        if (!e.Finish.isValid())
            e.Finish = e.Start;
        // A finish before the start is pulled up to it: out at 14:00 and back the same day with no
        // time reads as 00:00, so the finish becomes 14:00.
        if (e.Finish < e.Start)
            e.Finish = e.Start;
        e.Caption = text("REG_NO");
        e.Location = text("PUSite");
        e.Message = text("NOTES");
        e.ResourceId = text("RegistrationNo");
        e.LabelColor = ColourFromValue(text("Colour"));
        e.EventType = qJobs->FieldByName(QStringLiteral("EVENT_TYPE"))->AsInteger();
        e.Options = qJobs->FieldByName(QStringLiteral("OPTIONS"))->AsInteger();
        events.push_back(e);
    }
    qJobs->First();
    AStorage.SetResources(resources);
    AStorage.SetEvents(events);
}

void TdmWorkshopAllocChart::ShowWorkshopAllocChart()
{
    // Declared before the window that holds a pointer to it, so it is destroyed after the window.
    TdmWorkshopAllocChart data;
    TfrmWorkshopAllocChart window(&data);
    window.ShowModal();
}
