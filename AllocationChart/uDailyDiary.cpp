/*
 * Loads the booking, off-road and tasks diaries into the data provider's current dataset and
 * computes the extra columns of the booking diary. A load picks a catalogue query, has
 * PrepareDataset reset the dataset and fetch the text, adds the site condition and opens the
 * query. While booking rows are calculated, the dataset calls back into CalcFields, which passes
 * the row's values to RowFields and stores the answer. Getters read the current row of the same
 * dataset, so a load must come before them. A failed load ends in LoadFailed, which closes the
 * dataset and throws one exception type.
 */
#include "AllocationChart/uDailyDiary.h"

#include "ClientCommon/uGeneralClientConfigGroup.h"
#include "ClientCommon/uOnlineServiceSettings.h"
#include "ClientCommon/uQuorvelAppClientConfigManager.h"
#include "Common/qmComponentManager.h"
#include "Common/uQuorvelDataLayer.h"
#include "Common/uQuorvelDataProvider.h"
#include "memtable/DataSet.h"
#include "memtable/Field.h"
#include "memtable/FieldAccess.h"
#include "middleware/mwClientQuery.h"
#include "vcl/DateTimeFormat.h"

#include <cmath>

namespace {

const QString SiteField = QStringLiteral("SITE");
const QString GoBackField = QStringLiteral("GOBACK");
const QString ReasonField = QStringLiteral("BOOKING_STATUS_REASON");
// Room for two site ids (20 characters each) and the arrow between them.
constexpr int SiteFieldSize = 42;
// The longest reason written here, "Overdue Checkin", takes 15 characters; a longer new reason
// must still fit this size.
constexpr int ReasonFieldSize = 30;

// Turns a day count into whole minutes, 1440 to the day. The small addition guards against
// floating-point loss: 10:20 is minute 620, but the product may come out as 619.9999999, which
// floor alone would make 619.
qint64 WholeMinutes(TDateTime AMoment)
{
    return qint64(std::floor(AMoment.Value() * 1440.0 + 1e-6));
}

TGeneralClientConfigGroup* GeneralSettings()
{
    return QuorvelAppClientConfigManager()->GeneralClientConfigGroup();
}

} // namespace

// --- TDailyDiary

TDataSet* TDailyDiary::GetDataset()
{
    return GetDataProvider()->CurrentDataset();
}

QString TDailyDiary::Text(const QString& AField)
{
    return FieldText(GetDataset(), AField);
}

QString TDailyDiary::BookingQueryName(bool AAllToDate, bool AKeepOutstanding)
{
    if (AAllToDate)
        return AKeepOutstanding ? QStringLiteral("TDailyDiary.DailDiaryNewOutstanding")
                                : QStringLiteral("TDailyDiary.DailDiaryNew");
    return AKeepOutstanding ? QStringLiteral("TDailyDiary.DailDiaryNewSingleDateOutstanding")
                            : QStringLiteral("TDailyDiary.DailDiaryNewSingleDate");
}

// Blank entries are dropped and the others trimmed, in their given order; a repeated id stays
// repeated, which does no harm inside an SQL "in" list.
QStringList TDailyDiary::SiteIds(const QString& ASites)
{
    QStringList ids;
    for (const QString& id : TQuorvelDataLayer::ParseQuotedValues(ASites))
        if (!id.trimmed().isEmpty())
            ids.append(id.trimmed());
    return ids;
}

QString TDailyDiary::SiteLiterals(const QStringList& ASiteIds)
{
    QString list;
    for (const QString& id : ASiteIds)
        TQuorvelDataLayer::AppendQuotedValue(list, id);
    // No site: a list that matches no row, still a statement.
    return list.isEmpty() ? QStringLiteral("NULL") : list;
}

TDailyDiaryRowFields TDailyDiary::RowFields(const QString& AStatus, const QString& ACResAssignStatus,
                                            const QString& ACurrentSite, const QString& AVehicleCurrentSite,
                                            TDateTime ACurrentDate, const QString& ACurrentTime, TDateTime ANow)
{
    TDailyDiaryRowFields row;
    row.Site = ACurrentSite;
    // A vehicle standing at S1 whose next action is at S2 shows "S1->S2". With a blank vehicle
    // site, or the same site on both sides, only the action's site is shown.
    if (!AVehicleCurrentSite.trimmed().isEmpty() && AVehicleCurrentSite != ACurrentSite)
        row.Site = AVehicleCurrentSite + QStringLiteral("->") + ACurrentSite;
    const QString status = AStatus.trimmed();
    const QString cres = ACResAssignStatus.trimmed();
    // A filled assignment status decides alone: "G" means going back and another value means not,
    // even for a vehicle on hire. Only when it is blank does the hire status count.
    row.GoBack = cres.isEmpty() ? (status == QLatin1String("ON HIRE") || status == QLatin1String("OVERDUE_CI"))
                                : cres == QLatin1String("G");
    TDateTime time;
    if (ACurrentTime.trimmed().isEmpty() || !TryStrToTime(ACurrentTime.trimmed(), time))
        time = TDateTime(0);
    // The date column gives only its day and the time text only its time of day, so a stray time
    // in the one or a stray date in the other cannot shift the due moment.
    const qint64 due = WholeMinutes(TDateTime(std::floor(ACurrentDate.Value())))
                       + WholeMinutes(TDateTime(time.Value() - std::floor(time.Value())));
    const qint64 now = WholeMinutes(ANow);
    // A check-in has two hours' grace and a pick-up has none. With both due at 10:00, the hire is
    // still in time at 12:00 and overdue from 12:01, while the booking is overdue at 10:00 itself.
    if (status == QLatin1String("ON HIRE") && now > due + 120)
        row.StatusReason = QStringLiteral("Overdue Checkin");
    else if (status == QLatin1String("BOOKING") && now >= due)
        row.StatusReason = QStringLiteral("Overdue Pickup");
    return row;
}

// Called by the dataset through OnCalcFields. The clock is read again on each call, so rows
// calculated later are judged against a later moment unless SetClock fixed it.
void TDailyDiary::CalcFields(TDataSet* ADataSet)
{
    const TDailyDiaryRowFields row = RowFields(FieldText(ADataSet, QStringLiteral("Status")),
                                               FieldText(ADataSet, QStringLiteral("CResAssignStatus")),
                                               FieldText(ADataSet, QStringLiteral("Current Site")),
                                               FieldText(ADataSet, QStringLiteral("VEHICLE_CURRENT_SITE")),
                                               FieldDate(ADataSet, QStringLiteral("Current Date")),
                                               FieldText(ADataSet, QStringLiteral("Current Time")), ClockNow());
    ADataSet->FieldByName(SiteField)->SetAsString(row.Site);
    ADataSet->FieldByName(GoBackField)->SetAsBoolean(row.GoBack);
    if (!row.StatusReason.isEmpty())
        ADataSet->FieldByName(ReasonField)->SetAsString(row.StatusReason);
}

TMWClientQuery* TDailyDiary::PrepareDataset(const QString& AQueryName, QString& AText)
{
    // The handler set by a booking load points at a diary object, so it is removed from the
    // outgoing dataset before another one is selected.
    if (TDataSet* previous = GetDataset()) {
        previous->Close();
        previous->OnCalcFields = nullptr;
    }
    TQuorvelDataProvider* provider = GetDataProvider();
    auto* query = qobject_cast<TMWClientQuery*>(provider->SelectDataset(AQueryName, QString(), false));
    // The cast gives null both for no dataset and for one of another class. The exception is
    // thrown inside the callers' try blocks, so it reaches the user as the cause within an "Unable
    // to load" message.
    if (!query)
        throw EDailyDiaryManager(QStringLiteral("Cannot find query '%1'").arg(AQueryName));
    query->Close();
    // The VOR and tasks loads set no handler of their own. One left on this query from an earlier
    // load would go on writing booking columns, so it is cleared here.
    query->OnCalcFields = nullptr;
    // The text also goes back through AText, because the callers add their conditions to it and
    // set the SQL a second time.
    AText = provider->GetDataLayer()->GetQueryText(AQueryName);
    query->SetSQL(AText);
    return query;
}

void TDailyDiary::LoadFailed(const char* AFormat, const QString& ASites, const QString& ACause)
{
    if (TDataSet* ds = GetDataset())
        ds->Close();
    // Passing both values to a single arg call fills the two places in one pass, so a "%2"
    // occurring in the site text is not itself replaced.
    throw EDailyDiaryManager(QString::fromLatin1(AFormat).arg(ASites, ACause));
}

void TDailyDiary::Load(const QString& ASites, bool AAllToDate, TDateTime ADate)
{
    static const char* const failure = "Unable to load Daily Diary for site ID \"%1\": %2";
    try {
        const QString name =
            BookingQueryName(AAllToDate, GeneralSettings()->GetDailyDiaryKeepOutstandingBalanceOnDailyDiary());
        QString text;
        TMWClientQuery* query = PrepareDataset(name, text);
        TQuorvelDataLayer* layer = GetDataProvider()->GetDataLayer();
        query->SetSQL(TQuorvelDataLayer::AddWhereClause(
            text, QStringLiteral("(bldd.\"Current Site\" in (") + SiteLiterals(SiteIds(ASites)) + QStringLiteral("))"),
            true));
        // CalcFields finds these three columns by name, so they have to be on the query before it
        // is opened and its rows are calculated.
        layer->AddStringCalcField(query, false, SiteField, SiteFieldSize, false);
        layer->AddBooleanCalcField(query, false, GoBackField, false);
        layer->AddStringCalcField(query, false, ReasonField, ReasonFieldSize, false);
        // The handler holds a bare pointer to this diary, so the diary must outlive the
        // calculating of the query's rows.
        query->OnCalcFields = [this](TDataSet* ADataSet) { CalcFields(ADataSet); };
        // The date loses its time of day and is passed with AAllToDate too, so the catalogue
        // queries for both cases must accept one date parameter.
        layer->OpenQuery(query, {QVariant::fromValue(TDateTime(std::floor(ADate.Value())))}, true, rlkFromComment);
    } catch (const Exception& e) {
        LoadFailed(failure, ASites, e.Message());
    } catch (const std::exception& e) {
        LoadFailed(failure, ASites, QString::fromUtf8(e.what()));
    }
}

// --- TVORDailyDiary

void TVORDailyDiary::Load(const QString& ASites, bool, TDateTime)
{
    static const char* const failure = "Unable to load VOR Daily Diary for site ID \"%1\": %2";
    try {
        TGeneralClientConfigGroup* settings = GeneralSettings();
        // Only the exact setting "EXCLUDE" selects the plain query; other values lead to the query
        // with a "rate" parameter, which is filled below.
        const bool exclude = settings->GetDailyDiaryVORType() == QLatin1String("EXCLUDE");
        const QString name =
            exclude ? QStringLiteral("TVORDailyDiary.Load") : QStringLiteral("TVORDailyDiary.LoadBasedOnRate");
        QString text;
        TMWClientQuery* query = PrepareDataset(name, text);
        // The condition is simply put at the end, so the catalogue text must stop before a WHERE
        // clause and must not end in an ORDER BY.
        query->SetSQL(text + QStringLiteral(" WHERE (t1.pu_site in (") + SiteLiterals(SiteIds(ASites))
                      + QStringLiteral("))"));
        if (!exclude) {
            const QString rate = settings->GetDailyDiaryVORRate();
            // An empty rate is a value to compare with, not a missing one.
            query->ParamByName(QStringLiteral("rate")).Value = rate.isNull() ? QStringLiteral("") : rate;
        }
        GetDataProvider()->GetDataLayer()->OpenQuery(query, {}, true, rlkFromComment);
    } catch (const Exception& e) {
        LoadFailed(failure, ASites, e.Message());
    } catch (const std::exception& e) {
        LoadFailed(failure, ASites, QString::fromUtf8(e.what()));
    }
}

// --- TTasksDailyDiary

QString TTasksDailyDiary::TargetSiteLiterals(const QStringList& ASiteIds, const QString& ACompanyKey)
{
    // Sites S1 and S2 with company key 7 give 'S1','S2','S1_7','S2_7'. Without sites the result is
    // NULL, as in SiteLiterals.
    QStringList targets = ASiteIds;
    for (const QString& id : ASiteIds)
        targets.append(id + u'_' + ACompanyKey);
    return SiteLiterals(targets);
}

void TTasksDailyDiary::Load(const QString& ASites, bool AAllToDate, TDateTime ADate)
{
    static const char* const failure = "Unable to load Tasks Daily Diary for site ID \"%1\": %2";
    try {
        QString text;
        TMWClientQuery* query = PrepareDataset(QStringLiteral("TTasksDiary.List"), text);
        // The text starts with "and", so the catalogue query must already have a WHERE clause.
        // Tasks without a target site, and those aimed at a hire company, are listed whatever
        // sites were asked for, even none.
        text += QStringLiteral(" and (((nh.target_site_id in (")
                + TargetSiteLiterals(SiteIds(ASites), OnlineServiceSettings().GetCompanyDetailsPkey())
                + QStringLiteral(")) or (nh.target_site_id is null) or (nh.target_hire_company_id is not null)))");
        QVariantList params;
        if (!AAllToDate) {
            // The tasks of the whole day: the date edit holds a day, a task's action has its time.
            text += QStringLiteral(" AND (cast(nh.action_datetime as Date) = :iDate) ");
            params.append(QVariant::fromValue(TDateTime(std::floor(ADate.Value()))));
        }
        // Replaces the bare catalogue text that PrepareDataset set. The parameter list holds a
        // date only if the date condition was added, so the two must change together.
        query->SetSQL(text);
        GetDataProvider()->GetDataLayer()->OpenQuery(query, params, true, rlkFromComment);
    } catch (const Exception& e) {
        LoadFailed(failure, ASites, e.Message());
    } catch (const std::exception& e) {
        LoadFailed(failure, ASites, QString::fromUtf8(e.what()));
    }
}

// --- TDailyDiaryManager

TDailyDiaryManager* TDailyDiaryManager::GetInstance()
{
    return TQmComponentManager::GetInstance<TDailyDiaryManager>();
}

std::unique_ptr<TDailyDiary> TDailyDiaryManager::CreateDailyDiary()
{
    return std::make_unique<TDailyDiary>();
}

std::unique_ptr<TVORDailyDiary> TDailyDiaryManager::CreateVORDailyDiary()
{
    return std::make_unique<TVORDailyDiary>();
}

std::unique_ptr<TTasksDailyDiary> TDailyDiaryManager::CreateTasksDailyDiary()
{
    return std::make_unique<TTasksDailyDiary>();
}
