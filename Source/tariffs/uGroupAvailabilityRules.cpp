/*
 * Works out which status a vehicle group has for a given hire, and supports editing the rows that
 * decide it. EvaluateGroups reloads the rows through RetrieveAll, which drops dated periods that
 * miss the hire, then stores one DetermineStatus answer per group. DetermineStatus tries the
 * statuses in turn through PassesStatus, which filters the shared dataset and hands row values to
 * the rule objects of TRulesManager. For editing, TakeSnapshot copies the rows, IsDuplicateRule
 * compares the current row with that copy, and SaveRules renews it.
 */
#include "Source/tariffs/uGroupAvailabilityRules.h"

#include "Common/qmUtils.h"
#include "Common/uMemTableDefinition.h"
#include "Common/uQuorvelDataLayer.h"
#include "Common/uQuorvelDataProvider.h"
#include "Source/tariffs/uGroupAvailabilityRuleKinds.h"
#include "memtable/Field.h"
#include "memtable/FieldDefs.h"
#include "memtable/kbmMemTable.h"
#include "middleware/mwClientQuery.h"
#include "vcl/DateTimeFormat.h"
#include "vcl/Variants.h"

#include <QScopeGuard>

#include <cmath>

namespace {

const QString IdField = QStringLiteral("GROUP_AVAILABILITY_ID");
const QString GroupField = QStringLiteral("GROUP_ID");
const QString StartField = QStringLiteral("START_DATE");
const QString EndField = QStringLiteral("END_DATE");
const QString PeriodField = QStringLiteral("PERIOD_NAME");
const QString RuleField = QStringLiteral("RULE_ID");
const QString ValueField = QStringLiteral("RULE_VALUE");
const QString StatusField = QStringLiteral("RULE_STATUS_ID");
const QString KindField = QStringLiteral("GROUP_RULE_TYPE_ID");
// The same word stands for every group in GROUP_ID and for every period in START_DATE.
// PassesStatus spells it out inside its filter texts, so a change here has to be made there too.
const QString Default = QStringLiteral("DEFAULT");
const QString EveryYear = QStringLiteral("??");
constexpr int ResultsKind = 31;

// A filter literal: the text in single quotes, a quote inside it doubled.
QString Quoted(const QString& AText)
{
    QString text = AText;
    return u'\'' + text.replace(u'\'', QStringLiteral("''")) + u'\'';
}

// A yearly date in year AYear; 29 February becomes the 28th in a year without it.
TDateTime ParseYearlyDate(const QString& AText, int AYear)
{
    QString text = AText;
    text.replace(EveryYear, QString::number(AYear));
    if (!IsLeapYear(AYear)) {
        const QString date = text.section(u'|', 0, 0);
        const QStringList parts = date.split(u'/');
        if (parts.size() == 3 && parts[0].trimmed().toInt() == 29 && parts[1].trimmed().toInt() == 2)
            text = QStringLiteral("28/") + text.mid(text.indexOf(u'/') + 1);
    }
    return TGroupAvailabilityRules::ParseRuleDate(text);
}

bool Holds(double AStart, double AEnd, double AMoment)
{
    return AStart <= AMoment && AMoment <= AEnd;
}

} // namespace

TGroupAvailabilityRules::TGroupAvailabilityRules(TqmBusinessComponent* AParent, TComponent* AOwner)
    : TQuorvelBusinessObject(AParent, AOwner)
{}

TGroupAvailabilityRules::~TGroupAvailabilityRules() = default;

void TGroupAvailabilityRules::RetrieveAll(const QStringList&, TDateTime APickupDate, TDateTime AReturnDate)
{
    try {
        TQuorvelDataProvider* p = GetDataProvider();
        TDataSet* ds = p->SelectDataset(QStringLiteral("TGroupAvailability.RetrieveAll"), QString(), false);
        p->OpenWithParams(ds, {});
        TieFieldsToColumns();
        // A zero pick-up keeps all rows. The removal runs inside the try, so a std::exception
        // raised there is reported as a failed load too.
        if (APickupDate.Value() != 0)
            RemovePeriodsOutside(APickupDate, AReturnDate);
    } catch (const std::exception& e) {
        throw EGroupAvailabilityRulesManager(
            QStringLiteral("Unable to load Group Availability Rules : %1").arg(ExceptionMessage(e)));
    }
}

// Needs the open dataset, where it looks the fields up; one the query does not return is skipped.
// The rule kind gets no origin here and is made read-only.
void TGroupAvailabilityRules::TieFieldsToColumns()
{
    TDataSet* ds = GetDataset();
    for (const QString& name :
         {IdField, GroupField, StartField, EndField, PeriodField, RuleField, ValueField, StatusField})
        if (TField* f = ds->FindField(name))
            f->SetOrigin(QStringLiteral("GROUP_AVAILABILITY.") + name);
    if (TField* kind = ds->FindField(KindField))
        kind->SetReadOnly(true);
}

void TGroupAvailabilityRules::RemovePeriodsOutside(TDateTime APickupDate, TDateTime AReturnDate)
{
    TDataSet* ds = GetDataset();
    ds->DisableControls();
    auto enable = qScopeGuard([ds] { ds->EnableControls(); });
    ds->First();
    // Delete leaves the cursor on the following row, so only a kept row calls Next; calling it
    // after both would skip rows. "DEFAULT" is tested first because PeriodApplies would raise on
    // it.
    while (!ds->Eof()) {
        const QString start = ds->FieldByName(StartField)->AsString();
        if (start != Default && !PeriodApplies(start, ds->FieldByName(EndField)->AsString(), APickupDate, AReturnDate))
            ds->Delete();
        else
            ds->Next();
    }
    // The removal is not a change to save.
    if (auto* table = qobject_cast<TkbmCustomMemTable*>(ds))
        table->CheckPoint();
    ds->First();
}

// Both ends are inclusive, but only the two moments are tested: a period lying wholly between
// pick-up and return does not apply. An end without a time is midnight at the start of that day,
// so "10/6/2025" does not hold a pick-up at 09:00 on 10 June.
bool TGroupAvailabilityRules::PeriodApplies(const QString& AStartDate, const QString& AEndDate, TDateTime APickupDate,
                                            TDateTime AReturnDate)
{
    const double pickup = APickupDate.Value(), ret = AReturnDate.Value();
    if (!AStartDate.contains(EveryYear)) {
        const double s = ParseRuleDate(AStartDate), e = ParseRuleDate(AEndDate);
        return Holds(s, e, pickup) || Holds(s, e, ret);
    }
    for (int y = YearOf(APickupDate) - 1; y <= YearOf(AReturnDate) + 1; ++y) {
        const double s = ParseYearlyDate(AStartDate, y);
        double e = ParseYearlyDate(AEndDate, y);
        if (s > e)
            e = AEndDate.contains(EveryYear) ? ParseYearlyDate(AEndDate, y + 1) : IncYear(e, 1);
        if (Holds(s, e, pickup) || Holds(s, e, ret))
            return true;
    }
    return false;
}

// The time is added as a fraction of a day: "5/1/2025|09:30" is 5 January 2025 plus about 0.396.
// TryEncodeDate refuses days such as 31 February, and "DEFAULT" or an empty text fails the
// three-part check.
TDateTime TGroupAvailabilityRules::ParseRuleDate(const QString& AText)
{
    const qsizetype bar = AText.indexOf(u'|');
    const QString datePart = bar < 0 ? AText : AText.left(bar);
    const QStringList parts = datePart.split(u'/');
    bool okDay = false, okMonth = false, okYear = false;
    int day = 0, month = 0, year = 0;
    if (parts.size() == 3) {
        day = parts[0].trimmed().toInt(&okDay);
        month = parts[1].trimmed().toInt(&okMonth);
        year = parts[2].trimmed().toInt(&okYear);
    }
    TDateTime date;
    if (!okDay || !okMonth || !okYear || !TryEncodeDate(year, month, day, date))
        throw EConvertError(QStringLiteral("'%1' is not a valid date").arg(datePart));
    if (bar < 0)
        return date;
    const TDateTime time = StrToTime(AText.mid(bar + 1).trimmed());
    return date.Value() + time.Value();
}

void TGroupAvailabilityRules::EvaluateGroups(const QStringList& AGroups, TDateTime APickupDate, TDateTime AReturnDate)
{
    TkbmMemTable* results = Results();
    // Emptied before the load, so a load that raises leaves no results of an earlier hire behind.
    results->EmptyTable();
    RetrieveAll(AGroups, APickupDate, AReturnDate);
    QStringList groups = AGroups;
    if (groups.isEmpty()) {
        TQuorvelDataLayer* dl = GetDataProvider()->GetDataLayer();
        std::unique_ptr<TMWClientQuery> all(dl->CreateRawQuery(true));
        dl->SetSQL(all.get(), dl->GetQueryText(QStringLiteral("TGroupAvailability.AllGroups")));
        dl->OpenQuery(all.get(), {}, true, rlkTenThousand);
        for (all->First(); !all->Eof(); all->Next())
            groups.append(all->FieldByName(QStringLiteral("Group"))->AsString());
    }
    TDataSet* ds = GetDataset();
    for (const QString& group : groups) {
        // A group with no row of its own is judged by the "DEFAULT" rows alone. This search relies
        // on PassesStatus having taken its filter off again.
        bool own = false;
        for (int row = 0; row < ds->RecordCount() && !own; ++row)
            own = ds->RowValue(row, ds->FieldByName(GroupField)).toString() == group;
        const QString status = DetermineStatus(own ? group : Default, APickupDate, AReturnDate);
        results->Append();
        results->FieldByName(GroupField)->SetAsString(group);
        results->FieldByName(QStringLiteral("GROUP_RULE_STATUS_NAME"))->SetAsString(status);
        results->Post();
    }
    results->First();
}

// The order decides when several statuses would pass, and "NO" is also the answer when none does.
// With a minimum of 3 days for "YES", 1 day for "LIMITED" and no "NO" row, a 2-day hire fails
// "YES" and gets "LIMITED".
QString TGroupAvailabilityRules::DetermineStatus(const QString& AGroup, TDateTime APickupDate, TDateTime AReturnDate)
{
    for (const QString& status : {QStringLiteral("NO"), QStringLiteral("YES"), QStringLiteral("LIMITED")})
        if (PassesStatus(AGroup, status, APickupDate, AReturnDate))
            return status;
    return QStringLiteral("NO");
}

// Takes the group's own rows together with those of the "DEFAULT" group. Dated rows that miss the
// hire have to be gone already, because the last loop tests the rule and not the period.
bool TGroupAvailabilityRules::PassesStatus(const QString& AGroup, const QString& AStatus, TDateTime APickupDate,
                                           TDateTime AReturnDate)
{
    TDataSet* ds = GetDataset();
    const QString filter = QStringLiteral("((GROUP_ID = %1) OR (GROUP_ID = 'DEFAULT')) AND (RULE_STATUS_ID = %2)")
                               .arg(Quoted(AGroup), Quoted(AStatus));
    // Clears the filter on every way out, also when a rule value raises; left on, it would hide
    // rows from later readers of the dataset.
    auto unfilter = qScopeGuard([ds] {
        ds->SetFiltered(false);
        ds->SetFilter(QString());
    });
    // An id ending in "*" is compared whole, not as a prefix.
    ds->SetFilterOptions(foNoPartialCompare);
    ds->SetFilter(filter);
    ds->SetFiltered(true);
    bool dated = false;
    for (ds->First(); !ds->Eof() && !dated; ds->Next()) {
        const QString start = ds->FieldByName(StartField)->AsString();
        dated =
            start != Default && PeriodApplies(start, ds->FieldByName(EndField)->AsString(), APickupDate, AReturnDate);
    }
    // One applying dated row sets the "DEFAULT" periods aside for this status. With a standing
    // minimum of 3 days and a Christmas minimum of 7, a Christmas hire is tested against 7 only.
    if (dated)
        ds->SetFilter(filter + QStringLiteral(" AND (START_DATE <> 'DEFAULT')"));
    ds->First();
    if (ds->Eof())
        return false;
    // A "NO" row blocks the group by being there; its rule and value are not looked at.
    if (AStatus == QLatin1String("NO"))
        return true;
    // All remaining rows have to be met, the group's own and the "DEFAULT" ones alike, and the
    // first failure settles it.
    for (; !ds->Eof(); ds->Next()) {
        // A rule of a kind without a rule object cannot be met.
        TRule* rule = TRulesManager::GetInstance()->GetRule(ds->FieldByName(KindField)->AsInteger());
        if (!rule || !rule->IsValid(ds->FieldByName(ValueField)->Value(), APickupDate, AReturnDate))
            return false;
    }
    return true;
}

TkbmMemTable* TGroupAvailabilityRules::Results()
{
    if (!m_results)
        m_results.reset(MemTableManager()->CreateMemTable(ResultsKind));
    return m_results.get();
}

// Rebuilds the definitions each time, so the copy follows the dataset's current stored fields. The
// field list keeps the same order, so each row's values line up with the definitions.
void TGroupAvailabilityRules::TakeSnapshot()
{
    if (!m_snapshot)
        m_snapshot.reset(MemTableManager()->NewMemTable(false));
    TDataSet* ds = GetDataset();
    m_snapshot->Close();
    m_snapshot->FieldDefs().Clear();
    QList<const TField*> fields;
    for (TField* f : ds->Fields())
        if (f->IsStored()) {
            m_snapshot->FieldDefs().Add(f->FieldName(), f->DataType(), f->Size());
            fields.append(f);
        }
    m_snapshot->Open();
    // Read row by row, so that a row being edited stays in edit and can still be cancelled.
    const int rows = ds->RecordCount();
    for (int row = 0; row < rows; ++row) {
        QVariantList values;
        for (const TField* f : fields)
            values.append(ds->RowValue(row, f));
        m_snapshot->AppendRecord(values);
    }
}

// Sees the rows as they were at the last TakeSnapshot; without a snapshot nothing is a duplicate.
// The id test keeps a row from matching its own copy: row 7 left unchanged is no duplicate, but
// row 8 with the same four values is.
bool TGroupAvailabilityRules::IsDuplicateRule()
{
    if (!m_snapshot || !m_snapshot->Active() || m_snapshot->IsEmpty())
        return false;
    const QString period = GetPeriodName(), group = GetGroupID(), rule = GetRuleID(), status = GetRuleStatusID();
    const QString id = GetGroupAvailabilityID();
    for (m_snapshot->First(); !m_snapshot->Eof(); m_snapshot->Next()) {
        auto text = [this](const QString& AName) { return VarToStr(m_snapshot->FieldByName(AName)->Value()); };
        if (text(PeriodField) == period && text(GroupField) == group && text(RuleField) == rule
            && text(StatusField) == status && text(IdField) != id)
            return true;
    }
    return false;
}

void TGroupAvailabilityRules::SaveRules()
{
    Save(true);
    TakeSnapshot();
}

QString TGroupAvailabilityRules::GetStartDate()
{
    return GetFieldAsString(StartField);
}
void TGroupAvailabilityRules::SetStartDate(const QString& AValue)
{
    SetFieldAsString(StartField, AValue);
}
QString TGroupAvailabilityRules::GetEndDate()
{
    return GetFieldAsString(EndField);
}
void TGroupAvailabilityRules::SetEndDate(const QString& AValue)
{
    SetFieldAsString(EndField, AValue);
}
QString TGroupAvailabilityRules::GetPeriodName()
{
    return GetFieldAsString(PeriodField);
}
void TGroupAvailabilityRules::SetPeriodName(const QString& AValue)
{
    SetFieldAsString(PeriodField, AValue);
}
QString TGroupAvailabilityRules::GetGroupAvailabilityID()
{
    return GetFieldAsString(IdField);
}
void TGroupAvailabilityRules::SetGroupAvailabilityID(const QString& AValue)
{
    SetFieldAsString(IdField, AValue);
}
QString TGroupAvailabilityRules::GetGroupID()
{
    return GetFieldAsString(GroupField);
}
QString TGroupAvailabilityRules::GetRuleID()
{
    return GetFieldAsString(RuleField);
}
QString TGroupAvailabilityRules::GetRuleStatusID()
{
    return GetFieldAsString(StatusField);
}

// A new row gets its key at once, before any save, so IsDuplicateRule can tell it from the rows in
// the snapshot.
void TGroupAvailabilityRules::DoAfterAppend()
{
    QString key;
    GeneratePkey(key);
    SetGroupAvailabilityID(key);
}

TGroupAvailabilityRulesManager::TGroupAvailabilityRulesManager(TComponent* AOwner)
    : TqmBusinessComponentManager(AOwner, staticMetaObject,
                                  [](const QString& AMessage) { throw EGroupAvailabilityRulesManager(AMessage); })
{}

TGroupAvailabilityRulesManager* TGroupAvailabilityRulesManager::GetInstance()
{
    return TQmComponentManager::GetInstance<TGroupAvailabilityRulesManager>();
}

std::unique_ptr<TGroupAvailabilityRules> TGroupAvailabilityRulesManager::NewGroupAvailabilityRules()
{
    return std::make_unique<TGroupAvailabilityRules>();
}
