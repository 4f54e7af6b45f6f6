/*
 * Loads, checks, copies, saves and deletes tariffs, and fetches what belongs to the current row
 * when it is asked for. Cells, template and dependent tariff are held in members, and a remembered
 * key or the held object's own key tells whether they still match the row. The loads go through
 * one private routine that can also leave a query prepared for a later batch. Posting checks for
 * overlaps first, and applying updates sends tariff and cells together before the cache revision
 * is changed.
 */
#include "Source/tariffs/uTariff.h"

#include "Common/uQuorvelDataLayer.h"
#include "Common/uQuorvelDataProvider.h"
#include "Pricing/uRateInterpreter.h"
#include "Source/tariffs/IBookingsOfTariff.h"
#include "Source/tariffs/uDescItems.h"
#include "Source/tariffs/uTariffItem.h"
#include "Source/tariffs/uTariffManager.h"
#include "Source/tariffs/uTariffTemplate.h"
#include "Source/uimanagers/uQuorvelUIManager.h"
#include "memtable/DataSet.h"
#include "middleware/mwClientQuery.h"
#include "vcl/Variants.h"

TTariff::TTariff(TqmBusinessComponent* AParent) : TQuorvelBusinessObject(AParent) {}

TTariff::~TTariff() = default;

void TTariff::Load(const QString& AQueryName, const QString& ADatasetName, bool ARecreate, const QVariantList& AParams,
                   bool AOpen)
{
    try {
        TQuorvelDataProvider* p = GetDataProvider();
        auto* q = qobject_cast<TMWClientQuery*>(p->SelectDataset(AQueryName, ADatasetName, ARecreate));
        if (AOpen) {
            p->OpenWithParams(q, AParams);
        } else if (q) {
            // Without AOpen the values are only stored for whoever opens the query later. The
            // double bound stops at the shorter list, so surplus values or parameters are passed
            // over.
            for (int i = 0; i < AParams.size() && i < q->Params().size(); ++i)
                q->Params()[i].Value = AParams[i];
        }
    } catch (const Exception& e) {
        throw ETariffTemplate(QStringLiteral("Unable to load Tariff: %1").arg(e.Message()));
    }
}

void TTariff::LoadAllTariffs(bool AOpen, bool ARecreate)
{
    Load(QStringLiteral("TTariff.LoadAllTariffs"), QStringLiteral("AllTariffs"), ARecreate, {}, AOpen);
}

void TTariff::LoadTariffByTariffID(const QString& AID, bool AOpenTogether)
{
    // This path fetches the tariff alone; GetItems and GetTariffTemplate load their parts on first
    // use.
    if (!AOpenTogether) {
        Load(QStringLiteral("TTariff.LoadTariffByTariffID"), QString(), false, {AID}, true);
        return;
    }
    // Prepared but not opened, because the query is opened below together with the cells.
    Load(QStringLiteral("TTariff.LoadTariffByTariffID"), QString(), false, {AID}, false);
    // The template is loaded after this block, so an ETariff about a missing template reaches the
    // caller unwrapped.
    try {
        TTariffItem* cells = ItemObject();
        cells->LoadTariffItemByTariffID(AID, false);
        // Set by hand because the cells were loaded without LoadTariffItems. Without it GetItems
        // would see a different key and fetch the same cells again.
        m_itemsKey = AID;
        TMWClientQuery* descItems = nullptr;
        // The item list joins the batch only when the cells object does not hold one yet, and it
        // too is prepared unopened.
        if (!cells->HasDescItem()) {
            cells->GetDescItem()->LoadAllDescItems(false);
            descItems = cells->GetDescItem()->GetQuery();
        }
        if (descItems)
            QuorvelDataLayer()->OpenQueries({GetQuery(), cells->GetQuery(), descItems}, true, rlkFromComment);
        else
            QuorvelDataLayer()->OpenQueries({GetQuery(), cells->GetQuery()}, true, rlkFromComment);
    } catch (const Exception& e) {
        throw ETariffTemplate(QStringLiteral("Unable to load Tariff: %1").arg(e.Message()));
    }
    // A key that matches no tariff leaves nothing whose template could be read.
    if (!IsEmpty())
        LoadTariffTemplate(true);
}

void TTariff::LoadTariffsByDependentTariffID(const QString& AID)
{
    Load(QStringLiteral("TTariff.LoadTariffsByDependentTariffID"), QString(), false, {AID}, true);
}

void TTariff::LoadDependentTariffs(const QString& ATariffNo, const QString& ATemplateKey, bool ARecreate, bool AOpen)
{
    Load(QStringLiteral("TTariff.LoadDependentTariffs"), QString(), ARecreate, {ATariffNo, ATemplateKey}, AOpen);
}

void TTariff::LoadTariffByRate(const QString& ARate, bool AFirstOnly)
{
    Load(AFirstOnly ? QStringLiteral("TTariff.LoadFirstTariffByRate") : QStringLiteral("TTariff.LoadTariffByRate"),
         QString(), false, {ARate}, true);
}

void TTariff::LoadEmptyTariff()
{
    Load(QStringLiteral("TTariff.LoadEmptyTariff"), QString(), false, {}, true);
}

namespace {

QVariant DateOrNull(TDateTime AValue)
{
    // A zero date means "no date" here and becomes a database null, both as a query parameter in
    // IsOverlapping and as a stored value in SetDate.
    return AValue == TDateTime(0) ? Null() : QVariant::fromValue(AValue);
}

// Opens a named query on an object of its own, so that the tariff's current row stays.
std::unique_ptr<TQuorvelBusinessObject> OpenProbe(const QString& AQueryName, const QVariantList& AParams)
{
    auto probe = std::make_unique<TQuorvelBusinessObject>();
    try {
        TQuorvelDataProvider* p = probe->GetDataProvider();
        p->OpenWithParams(p->SelectDataset(AQueryName, QString(), false), AParams);
    } catch (const Exception& e) {
        throw ETariffTemplate(QStringLiteral("Unable to load Tariff: %1").arg(e.Message()));
    }
    return probe;
}

} // namespace

bool TTariff::IsOverlapping()
{
    std::unique_ptr<TQuorvelBusinessObject> others =
        OpenProbe(QStringLiteral("TTariff.MoreThanOneTariffDateOverlap"),
                  {GetPkey(), GetRate(), GetGroup(), DateOrNull(GetValidFrom()), DateOrNull(GetValidUntil())});
    // One row found is still accepted; from two rows on the dates count as overlapping and DoPost
    // refuses the row.
    return others->GetDataset()->RecordCount() > 1;
}

int TTariff::GetDefaultMinimumAge()
{
    // The member starts at -1, which means "not read yet". After the first call the value, or 18
    // when no row came back, is kept for the life of this object.
    if (m_defaultMinimumAge < 0) {
        std::unique_ptr<TQuorvelBusinessObject> row =
            OpenProbe(QStringLiteral("TTariff.RetrieveDefaultTariffMinimumAge"), {});
        m_defaultMinimumAge =
            row->IsEmpty() ? 18 : row->GetFieldAsInteger(QStringLiteral("TARIFF_DEFAULT_MINIMUM_AGE"));
    }
    return m_defaultMinimumAge;
}

TTariffItem* TTariff::ItemObject()
{
    if (!m_items)
        m_items = std::make_unique<TTariffItem>(this);
    return m_items.get();
}

void TTariff::LoadTariffItems(const QString& AID, bool AOpen)
{
    const QString key = AID.isEmpty() ? GetPkey() : AID;
    ItemObject()->LoadTariffItemByTariffID(key, AOpen);
    // The key is also noted when AOpen is false. GetItems then finds a match and does not load, so
    // the caller has to open the query itself.
    m_itemsKey = key;
}

TTariffItem* TTariff::GetItems()
{
    const QString key = GetPkey();
    // The cells are fetched again once the current row has a different key. An empty key never
    // counts as a match.
    if (!m_items || m_itemsKey.isEmpty() || m_itemsKey != key)
        LoadTariffItems(key, true);
    return m_items.get();
}

void TTariff::LoadTariffTemplate(bool AOpenTogether)
{
    const QString templateKey = GetTemplateRef();
    if (templateKey.isEmpty())
        throw ETariff(
            QStringLiteral("Unable to initialise tariff template for tariff. No tariff template ID specified."));
    // The template object is created once and reloaded in place, so a pointer from an earlier call
    // stays valid but shows the new template's rows.
    if (!m_template)
        m_template = std::make_unique<TTariffTemplate>(this);
    m_template->LoadTariffTemplateByID(templateKey, AOpenTogether);
    if (m_template->IsEmpty())
        throw ETariff(QStringLiteral("Tariff Template \"%1\" not found for Tariff \"%2\"").arg(templateKey, GetPkey()));
    // Noted only after the template was found; GetTariffTemplate compares it with the row's
    // Tmpl_Ref to decide on a reload.
    m_templateKey = templateKey;
}

TTariffTemplate* TTariff::GetTariffTemplate()
{
    if (m_templateKey.isEmpty() || m_templateKey != GetTemplateRef())
        LoadTariffTemplate(false);
    return m_template.get();
}

TTariff* TTariff::GetDependentTariff()
{
    const QString id = GetDependentTariffID();
    if (id.isEmpty()) {
        m_dependent.reset();
        return nullptr;
    }
    if (!m_dependent || m_dependent->GetPkey() != id) {
        // Replacing the object ends the life of the previous dependent tariff, so callers must not
        // keep the returned pointer after moving to another row.
        m_dependent = std::make_unique<TTariff>();
        m_dependent->LoadTariffByTariffID(id, false);
        if (m_dependent->IsEmpty()) {
            // The empty object is dropped before the error is raised, so nothing is left that a
            // later call could take for a loaded tariff.
            m_dependent.reset();
            throw ETariff(QStringLiteral("Unable to find dependent tariff: \"%1\"").arg(id));
        }
    }
    return m_dependent.get();
}

bool TTariff::HasDependentTariffs()
{
    // A separate object runs the query, which keeps this tariff's own rows and position.
    TTariff dependents;
    dependents.LoadTariffsByDependentTariffID(GetPkey());
    return !dependents.IsEmpty();
}

bool TTariff::IsUsedByBookings()
{
    return TUIManagerRegistry::Require<IBookingsOfTariff>()->IsTariffUsedByBookings(GetPkey());
}

bool TTariff::IsModified()
{
    if (TQuorvelBusinessObject::IsModified())
        return true;
    // Cells that were never loaded or are not open cannot hold changes, so they are not loaded
    // just to answer this.
    return m_items && m_items->IsActive() && m_items->IsModified();
}

QString TTariff::BuildDisplayName()
{
    // Template "STD", group "B" and rate "R1" give "STD, B, R1"; with an empty group the result is
    // "STD, R1".
    QString name = GetTariffTemplate()->GetTemplateRef();
    if (!GetGroup().isEmpty())
        name += QStringLiteral(", ") + GetGroup();
    if (!GetRate().isEmpty())
        name += QStringLiteral(", ") + GetRate();
    return name;
}

TRateInterpreter* TTariff::GetRateInterpreter()
{
    if (!m_rateInterpreter)
        m_rateInterpreter = std::make_unique<TRateInterpreter>();
    return m_rateInterpreter.get();
}

void TTariff::CopyFrom(TkbmMemTable* AIncreases)
{
    const QString key = GetPkey();
    std::unique_ptr<TTariff> source = TTariffManager::GetInstance()->NewTariff();
    // The source is read from the server into its own object, so unsaved edits in this one do not
    // reach the copy.
    source->LoadTariffByTariffID(key, false);
    if (source->IsEmpty())
        throw ETariff(QStringLiteral("Unable to copy Tariff. Source Tariff %1 not found").arg(key));
    TTariffManager::GetInstance()->CopyTariff(AIncreases, source.get(), nullptr, this);
    GetItems()->BuildPriceGrid();
}

void TTariff::SetDate(const QString& AField, TDateTime AValue)
{
    SetFieldValue(AField, DateOrNull(AValue));
}

void TTariff::DoPost()
{
    // Checked before the inherited post, so a refused row is never posted.
    if (IsOverlapping())
        throw ETariff(
            QStringLiteral("Unable to save tariff. Cannot have more than 2 Tariffs spanning the same date range."));
    TQuorvelBusinessObject::DoPost();
}

void TTariff::DoDelete()
{
    if (HasDependentTariffs())
        throw ETariff(QStringLiteral("Unable to delete tariff, another tariff is dependent on it"));
    if (IsUsedByBookings())
        throw ETariff(QStringLiteral("Unable to delete tariff. It is in use by a booking"));
    // The cells are reloaded for the current key first, since m_items may hold another tariff's
    // cells. They go before the row because the key is read from that row.
    LoadTariffItems(QString(), true);
    m_items->DeleteAll();
    TQuorvelBusinessObject::DoDelete();
}

void TTariff::DoApplyUpdates()
{
    try {
        TQuorvelDataLayer* dl = QuorvelDataLayer();
        TResolveArray resolve;
        dl->AddToResolveArray(GetDataset(), resolve);
        // Cells take part only when open; otherwise the tariff is resolved alone.
        if (m_items && m_items->IsActive())
            dl->AddToResolveArray(m_items->GetDataset(), resolve);
        if (!resolve.isEmpty())
            dl->ResolveDatasetArray(resolve);
        // Comes after the resolve, so a save that raised an error does not change the revision. It
        // also runs when there was nothing to resolve.
        TTariffManager::GetInstance()->UpdateTariffCacheRevision();
    } catch (const Exception& e) {
        // The cause is written to the log here, because the exception raised next carries only the
        // general text.
        TQuorvelDataLayer::LogError(QStringLiteral("Unable to commit Tariff and Tariff Items"), &e);
        throw ETariffTemplate(QStringLiteral("Unable to commit Tariff and Tariff Items"));
    }
}

void TTariff::DoAfterAppend()
{
    TQuorvelBusinessObject::DoAfterAppend();
    SetTariffActive(true);
    QString key;
    GeneratePkey(key);
    // New cells copy this key into their Tariff_No, so it must be set before any cell is appended.
    SetPkey(key);
    SetValidFrom(Date());
    // The first append on this object may run a query for the default age; later ones use the held
    // value.
    SetMinimumAge(GetDefaultMinimumAge());
    SetIsSupplierTariff(false);
}
