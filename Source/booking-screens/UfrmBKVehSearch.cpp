/*
 * Lets the user pick a vehicle: a modal window shows search criteria and a result grid, and a
 * helper turns the criteria into SQL and runs it. SearchVehicle goes through Prepare, which
 * presets the criteria and runs a first search, then shows the window and copies m_chosen out when
 * it closes. Window and helper share one result dataset: the grid displays it through m_source and
 * Select reads its current row. The helper calls back into BuildColumns before it closes that
 * dataset, so the window's Search must attach it again afterwards. A booking's period narrows only
 * the searches run after SetPeriod.
 */
#include "Source/booking-screens/UfrmBKVehSearch.h"

#include "ClientCommon/UdmSecurity.h"
#include "ClientCommon/uGlobalCC.h"
#include "ClientCommon/uQuorvelAppClientApplication.h"
#include "Common/qmLookupStringList.h"
#include "Common/uQuorvelDataLayer.h"
#include "Source/criteria/uQuorvelClientCriteria.h"
#include "memtable/DataSource.h"
#include "memtable/Field.h"
#include "memtable/kbmMemTable.h"
#include "middleware/mwClientQuery.h"
#include "ui/Bars.h"
#include "ui/DataGrid.h"
#include "vcl/StrUtils.h"
#include "vcl/Variants.h"

#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QVBoxLayout>

namespace {

// Prepare writes the criteria item under this name and the helper reads it back, so both sides
// must use the same constant.
const QString StatusItem = QStringLiteral("Status");

// Rows of other bookings that hold their vehicle: overlapping the period, or still out late.
const QString HeldOverPeriod = QStringLiteral(
    "(\"Registration No\" NOT IN (select bv.\"RegistrationNo\" from (select v.\"RegistrationNo\", v.\"BookingNo\", "
    "v.\"Status\", "
    "v.\"PUDate\" + (coalesce(cast(nullif(substring(v.\"PUTime\" from 1 for 2), '') as integer), 0) * 60 "
    "+ coalesce(cast(nullif(substring(v.\"PUTime\" from 4 for 2), '') as integer), 0)) / 1440.0 as pu_datetime, "
    "v.\"ReturnDate\" + (coalesce(cast(nullif(substring(v.\"ReturnTime\" from 1 for 2), '') as integer), 0) * 60 "
    "+ coalesce(cast(nullif(substring(v.\"ReturnTime\" from 4 for 2), '') as integer), 0)) / 1440.0 as ret_datetime "
    "from \"BookVehicle\" v) bv where bv.\"RegistrationNo\" is not null and bv.\"RegistrationNo\" <> '' "
    "and bv.\"BookingNo\" <> :i_booking_no "
    "and bv.\"Status\" in ('BOOKING', 'OVERDUE_PU', 'UNCONFIRMED', 'CENTRAL', 'CHECKING OUT', 'ON HIRE', 'OVERDUE_CI') "
    "and (bv.\"Status\" = 'OVERDUE_CI' or (bv.ret_datetime > :ipickup_dt and bv.pu_datetime < :ireturn_dt))))");

// The choices of a list item the set was registered without (it is registered before log-on):
// the values of the lookup table's field, each once, sorted.
void FillChoices(TQuorvelClientCriteria* ACriteria, const QString& AItem, TkbmMemTable* ATable, const QString& AField)
{
    auto* item = ACriteria->ClientItem(AItem);
    auto* combo = item ? qobject_cast<QComboBox*>(item->Control()) : nullptr;
    // More than one entry means the list already has real choices, which are kept; a single entry
    // is taken as the blank row. The table must be open and have the field, because the loop below
    // reads it without further checks.
    if (!combo || combo->count() > 1 || !ATable || !ATable->Active() || !ATable->FindField(AField))
        return;
    QStringList values;
    // The tables passed in belong to the shared client cache, and the walk moves their cursor, so
    // the position is remembered here and restored after the loop.
    const TBookmark at = ATable->GetBookmark();
    for (ATable->First(); !ATable->Eof(); ATable->Next()) {
        const QString value = ATable->FieldByName(AField)->AsString().trimmed();
        // Values are compared after trimming, so "A ", "A" and a blank give the single choice "A".
        // The comparison is case-sensitive, so "a" would be a second choice.
        if (!value.isEmpty() && !values.contains(value))
            values.append(value);
    }
    if (ATable->BookmarkValid(at))
        ATable->GotoBookmark(at);
    values.sort();
    // The blank row must come first so that the user can leave the criterion open; a list that
    // already holds its one entry gets the values added behind it.
    if (combo->count() == 0)
        combo->addItem(QString());
    combo->addItems(values);
}

} // namespace

// ---------------------------------------------------------------- search helper

TBookVehicleSearchUIHelper::TBookVehicleSearchUIHelper(TfrmBKVehSearch* AOwner)
    : TComponent(nullptr),
      m_window(AOwner),
      m_criteria(QuorvelClientCriteriaManager()->CreateClientCriteria(QStringLiteral("BookVehicleSearch")))
{}

// Defined here because the header only forward-declares the criteria and query classes, and the
// unique_ptr members need the complete types to delete them.
TBookVehicleSearchUIHelper::~TBookVehicleSearchUIHelper() = default;

// The query is created on the first call and reused for the helper's whole life, so a pointer
// taken earlier stays valid across searches. The helper owns it, and callers must not delete it.
TMWClientQuery* TBookVehicleSearchUIHelper::Results()
{
    if (!m_results)
        m_results.reset(QuorvelDataLayer()->CreateQuery(nullptr, QString()));
    return m_results.get();
}

// Being static, it has no criteria of its own and builds a temporary set just to reach the status
// lookup. A lookup of another class makes the cast null and the answer false.
bool TBookVehicleSearchUIHelper::IsOnFleetStatusList(const QString& AStatusValue)
{
    auto* criteria = QuorvelClientCriteriaManager()->CreateClientCriteria(QStringLiteral("BookVehicleSearch"));
    const std::unique_ptr<TQuorvelClientCriteria> owner(criteria);
    auto* lookup = dynamic_cast<TqmLookupStringList*>(criteria->FindItem(StatusItem)->LookupList());
    // The empty test comes before the comparisons so that a blank status cannot match a lookup
    // that returns empty text.
    return lookup && !AStatusValue.isEmpty()
           && (AStatusValue == lookup->GetLookupValue(QStringLiteral("Available"))
               || AStatusValue == lookup->GetLookupValue(QStringLiteral("On Fleet")));
}

int TBookVehicleSearchUIHelper::Search()
{
    QString sql;
    try {
        // The text is fetched before anything is changed, so a failure here leaves the previous
        // result open and reaches the caller as the helper's own exception type.
        sql = QuorvelDataLayer()->GetQueryText(QStringLiteral("TBookVehicleSearch.VehicleSearch"));
    } catch (const Exception& e) {
        throw EBookVehicleSearchUIHelper(QStringLiteral("Unable to Reset Supplier Search Query: %1").arg(e.Message()));
    }
    m_criteria->CheckMandatoryItems();
    // Vehicles not yet entered on the fleet are left out of the on-fleet lists only.
    const QString status = VarToStr(m_criteria->FindItem(StatusItem)->GetValue());
    // Both branches set the item, so a date left by an earlier on-fleet search cannot linger. It
    // has to happen before ApplyToSQL, which works the item values into the text.
    m_criteria->SetItemValue(QStringLiteral("EntryDate"),
                             IsOnFleetStatusList(status) ? QVariant(Now().Value()) : QVariant(1.0));
    m_criteria->ApplyToSQL(sql);
    TParamVariantArray params;
    if (m_hasPeriod) {
        // In this clause a time of 10:30 counts as 10 * 60 + 30 = 630 minutes, and 630 / 1440 =
        // 0.4375 of a day is added to the date; an empty time counts as 00:00. The comparisons are
        // strict, so a vehicle due back at 10:30 is free for a pick-up at 10:30. A row in
        // OVERDUE_CI holds its vehicle whatever its dates.
        sql = TQuorvelDataLayer::AddWhereClause(sql, HeldOverPeriod, true);
        // The values follow the order in which the clause names its parameters: booking number,
        // pick-up, return. Changing one order means changing the other.
        params = {m_bookingNo, QVariant::fromValue(m_pickup), QVariant::fromValue(m_return)};
    }

    TMWClientQuery* results = Results();
    // Detaches the grid from the dataset before it is closed and given new SQL. The helper also
    // works without a window, and then there is no grid to detach.
    if (m_window)
        m_window->BuildColumns();
    results->Close();
    results->SetSQL(sql);
    QuorvelDataLayer()->OpenQuery(results, params, true, 0);
    return results->RecordCount();
}

void TBookVehicleSearchUIHelper::SetPeriod(TDateTime APickup, TDateTime AReturn, const QString& ABookingNo)
{
    // Once set, the flag stays set for this helper, so later searches keep the period until
    // another call replaces it.
    m_hasPeriod = true;
    m_pickup = APickup;
    m_return = AReturn;
    m_bookingNo = ABookingNo;
}

// ---------------------------------------------------------------- window

TfrmBKVehSearch::TfrmBKVehSearch(QWidget* AOwner)
    : TfrmQuorvelForm(AOwner),
      m_helper(std::make_unique<TBookVehicleSearchUIHelper>(this)),
      m_source(std::make_unique<TDataSource>())
{
    setObjectName(QStringLiteral("frmBKVehSearch"));
    SetCaption(QStringLiteral("Vehicle Search"));
    resize(820, 520);
    auto action = [this](const char* AName, const QString& ACaption) {
        auto* a = new QAction(ACaption, this);
        a->setObjectName(QString::fromLatin1(AName));
        return a;
    };
    actFind = action("actFind", QStringLiteral("Find"));
    actFind->setCheckable(true);
    // Checked before the toggled signal is connected further down, so this matches the panel's
    // initial visible state without running the handler.
    actFind->setChecked(true);
    actSearch = action("actSearch", QStringLiteral("&Search"));
    actSelect = action("actSelect", QStringLiteral("&Select"));
    actClose = action("actClose", QStringLiteral("&Close"));
    tbActions = new TToolBar(this);
    tbActions->setObjectName(QStringLiteral("tbActions"));
    for (QAction* a : {actFind, actSearch, actSelect, actClose})
        tbActions->AddToolButton(a);

    pnlSearch = new QWidget(this);
    pnlSearch->setObjectName(QStringLiteral("pnlSearch"));
    // Creates the combo boxes that FillChoices looks up, so it must run before the two calls
    // below.
    m_helper->Criteria()->BuildControls(pnlSearch, 4);
    if (TGlobalCC* cache = GlobalCC()) {
        FillChoices(m_helper->Criteria(), QStringLiteral("Group"), cache->mtGroup, QStringLiteral("Group"));
        FillChoices(m_helper->Criteria(), QStringLiteral("Model"), cache->mtMakeModel, QStringLiteral("Model"));
    }

    grdVehicles = new TDataGrid(this);
    grdVehicles->setObjectName(QStringLiteral("grdVehicles"));
    grdVehicles->SetEditing(false);
    grdVehicles->SetFilterRowVisible(false);
    BuildColumns();
    // The grid stays bound to this source for good; searches only swap the dataset behind the
    // source.
    grdVehicles->SetDataSource(m_source.get());
    lblStatus = new QLabel(this);
    lblStatus->setObjectName(QStringLiteral("lblStatus"));

    // The security module is looked up at the time of each audit, not when the window is built,
    // and without one no row is written. As a public member the function can be replaced by the
    // window's user.
    WriteAudit = [](const QString& AText, const QString& AReference) {
        TdmSecurity* security = GetSecurity();
        if (!security)
            return;
        security->WriteAudit(security->GetLoggedInUser(), QStringLiteral("frmBKVehSearch.actEdit"), CurrentSiteID(),
                             QStringLiteral("Booking/ChangeVehicle"), AReference, AText, TdmSecurity::rcAllowed,
                             QString(), QString());
    };

    connect(actSearch, &QAction::triggered, this, &TfrmBKVehSearch::Search);
    connect(actSelect, &QAction::triggered, this, &TfrmBKVehSearch::Select);
    connect(actClose, &QAction::triggered, this, [this] { SetModalResult(mrCancel); });
    connect(actFind, &QAction::toggled, pnlSearch, &QWidget::setVisible);
    // The row index is dropped because Select reads the dataset's current record.
    connect(grdVehicles, &TDataGrid::RecordDoubleClicked, this, [this](int) { Select(); });

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(tbActions);
    layout->addWidget(pnlSearch);
    layout->addWidget(grdVehicles);
    layout->addWidget(lblStatus);
}

// m_source is declared after m_helper and is therefore destroyed first, while the result dataset
// it points to still exists.
TfrmBKVehSearch::~TfrmBKVehSearch() = default;

void TfrmBKVehSearch::BuildColumns()
{
    // The grid must not follow the dataset while its columns are rebuilt. It shows no rows until
    // Search attaches the dataset again.
    m_source->SetDataSet(nullptr);
    grdVehicles->ClearColumns();
    grdVehicles->AddColumn(QStringLiteral("CURRENT_REG_NO"), QStringLiteral("Current Reg No"), 98);
    grdVehicles->AddColumn(QStringLiteral("Current Site"), QStringLiteral("Site ID"), 78);
    grdVehicles->AddColumn(QStringLiteral("Site Name"), QStringLiteral("Site Name"), 120);
    grdVehicles->AddColumn(QStringLiteral("Status"), QStringLiteral("Status"), 112);
    grdVehicles->AddColumn(QStringLiteral("Group"), QStringLiteral("Group"), 101);
    grdVehicles->AddColumn(QStringLiteral("Make"), QStringLiteral("Make"), 130);
    grdVehicles->AddColumn(QStringLiteral("Model"), QStringLiteral("Model"), 130);
}

void TfrmBKVehSearch::Search()
{
    const int found = m_helper->Search();
    // Attached only after the helper is done, because its search has detached the source through
    // BuildColumns.
    m_source->SetDataSet(m_helper->Results());
    lblStatus->setText(QStringLiteral("  ") + QString::number(found) + u' ' + QStringLiteral("Vehicles")
                       + QStringLiteral(" Found"));
}

void TfrmBKVehSearch::Prepare(const QString& ASiteId, const QString& AGroup, const QString& AReference,
                              const QString& APreviousRegistration, bool AAvailableOnly)
{
    TQuorvelClientCriteria* criteria = m_helper->Criteria();
    // A blank site or group becomes an empty variant rather than empty text. The site is passed
    // already quoted, so S1 goes in as 'S1', while the group is passed as plain text.
    criteria->SetItemValue(QStringLiteral("SiteID"),
                           ASiteId.trimmed().isEmpty() ? QVariant() : QVariant(QuotedStr(ASiteId.trimmed())));
    criteria->SetItemValue(QStringLiteral("Group"),
                           AGroup.trimmed().isEmpty() ? QVariant() : QVariant(AGroup.trimmed()));
    criteria->SetItemValue(StatusItem, AAvailableOnly ? QStringLiteral("Available") : QStringLiteral("On Fleet"));
    m_reference = AReference;
    m_previousRegistration = APreviousRegistration;
    // Cleared so that a window closed without a choice returns empty texts and not the choice of
    // an earlier call.
    m_chosen = {};
    Search();
}

void TfrmBKVehSearch::SearchVehicle(const QString& ASiteId, const QString& AGroup,
                                    IBookingScreens::TVehicleSearchResult& AResult, const QString& AReference,
                                    const QString& APreviousRegistration, bool AAvailableOnly)
{
    Prepare(ASiteId, AGroup, AReference, APreviousRegistration, AAvailableOnly);
    ShowModal();
    AResult = m_chosen;
}

void TfrmBKVehSearch::Select()
{
    TMWClientQuery* results = m_helper->Results();
    // With no search result or no rows there is nothing to take, and since no modal result is set
    // the window stays open.
    if (!results->Active() || results->IsEmpty())
        return;
    m_chosen.RegistrationNo = results->FieldByName(QStringLiteral("Registration No"))->AsString();
    m_chosen.CurrentRegistrationNo = results->FieldByName(QStringLiteral("CURRENT_REG_NO"))->AsString();
    // Only a replacement is audited; a booking that had no vehicle before writes nothing. The
    // function is tested too, because calling an empty std::function throws.
    if (!m_previousRegistration.trimmed().isEmpty() && WriteAudit)
        WriteAudit(QStringLiteral("Vehicle Changed from ") + m_previousRegistration + QStringLiteral(" to ")
                       + m_chosen.RegistrationNo,
                   m_reference);
    // Set last, so an exception from the audit leaves the window open instead of closing it with
    // OK.
    SetModalResult(mrOk);
}
