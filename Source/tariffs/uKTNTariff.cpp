/*
 * Loads, edits and saves rate cards and their related rows, each object working on a dataset
 * picked by a named query. Loaders run LoadNamed inside Loading, which turns a failure into one
 * exception type with the cause in its text. Before a shared period or rate is changed or deleted,
 * TKTNTariffManager::CountIsZero tells whether it is in use. Deleting a card queues a statement
 * that runs only in DoApplyUpdates, which then marks the tariff cache as changed.
 */
#include "Source/tariffs/uKTNTariff.h"

#include "Common/uQuorvelDataLayer.h"
#include "Common/uQuorvelDataProvider.h"
#include "Source/tariffs/uKTNTariffManager.h"
#include "memtable/DataSet.h"
#include "memtable/Field.h"
#include "middleware/mwClientQuery.h"
#include "vcl/Currency.h"
#include "vcl/Variants.h"

namespace {

// Selects the named query as the object's dataset with parameter 0 set, opened when AOpen.
void LoadNamed(TQuorvelBusinessObject* AObject, const QString& AQuery, const QVariantList& AParams, bool AOpen)
{
    TQuorvelDataProvider* p = AObject->GetDataProvider();
    auto* q = qobject_cast<TMWClientQuery*>(p->SelectDataset(AQuery, QString(), false));
    // The key is set whether or not the query is opened, so a query left closed already carries
    // it; a query without parameters is left alone.
    if (q && !AParams.isEmpty() && !q->Params().isEmpty())
        q->Params()[0].Value = AParams.first();
    if (AOpen)
        p->OpenWithParams(q, AParams);
}

// Runs ALoad and rethrows an Exception with its message put into the one placeholder AMessage
// still holds; callers that also name a key must have filled that in beforehand.
template <typename F>
void Loading(const QString& AMessage, F&& ALoad)
{
    try {
        ALoad();
    } catch (const Exception& e) {
        throw EqmBusinessComponentManager(AMessage.arg(e.Message()));
    }
}

// Money and the adjustment's percentages, read once into Currency (empty is 0).
Currency MoneyOf(TQuorvelBusinessObject* AObject, const QString& AField)
{
    const QVariant v = AObject->GetFieldValue(AField);
    return VarIsNull(v) || VarIsEmpty(v) ? Currency(0) : VarAsCurrency(v);
}

QString NewKey()
{
    QString key;
    TQuorvelBusinessObject::GeneratePkey(key);
    return key;
}

} // namespace

Currency TKTNTariff::GetInsXsNoCdw()
{
    return MoneyOf(this, QStringLiteral("INS_XS_NOCDW"));
}
void TKTNTariff::SetInsXsNoCdw(Currency AValue)
{
    SetFieldValue(QStringLiteral("INS_XS_NOCDW"), QVariant::fromValue(AValue));
}
Currency TKTNTariff::GetInsXsWithCdw()
{
    return MoneyOf(this, QStringLiteral("INS_XS_WITHCDW"));
}
void TKTNTariff::SetInsXsWithCdw(Currency AValue)
{
    SetFieldValue(QStringLiteral("INS_XS_WITHCDW"), QVariant::fromValue(AValue));
}
Currency TKTNTariffItemPrice::GetAmountPerUnit()
{
    return MoneyOf(this, QStringLiteral("AMOUNT_PER_UNIT"));
}
void TKTNTariffItemPrice::SetAmountPerUnit(Currency AValue)
{
    SetFieldValue(QStringLiteral("AMOUNT_PER_UNIT"), QVariant::fromValue(AValue));
}

// ---- rate card

TKTNTariff::~TKTNTariff()
{
    // The queued statements belong to this object. Those never saved end here, and deleting
    // through a QPointer that has gone null does nothing.
    for (const QPointer<TMWClientQuery>& q : m_pendingDeletes)
        delete q.data();
}

void TKTNTariff::LoadKTNTariffsByTariffID(const QString& AKey, bool AOpen)
{
    // Both placeholders are filled in one pass, %2 with a literal "%1" that Loading later replaces
    // by the cause: key K7 gives 'Unable to load Tariff "K7": %1'.
    Loading(QStringLiteral("Unable to load Tariff \"%1\": %2").arg(AKey, QStringLiteral("%1")),
            [&] { LoadNamed(this, QStringLiteral("TKTNTariff.LoadKTNTariffsByTariffID"), {AKey}, AOpen); });
}

void TKTNTariff::SetStartDate(TDateTime AValue)
{
    SetFieldValue(QStringLiteral("START_DATE"), QVariant::fromValue(AValue.DatePart()));
}

void TKTNTariff::DoDelete()
{
    // The key is read before the base deletes the row; afterwards the current row is a different
    // one or none.
    const QString key = GetPkey();
    TQuorvelBusinessObject::DoDelete();
    TQuorvelDataLayer* dl = QuorvelDataLayer();
    TMWClientQuery* statement = dl->CreateQuery(nullptr, QStringLiteral("TKTNTariff.InternalDelete"));
    statement->SetTransactionOperation(TMWClientQuery::mwtoExecute);
    if (!statement->Params().isEmpty())
        statement->Params()[0].Value = key;
    // The resolver asks every item for key fields; a statement resolves no rows.
    dl->SetKeyFields(statement, QStringLiteral("TARIFF_RATE_CARD_PKEY"));
    m_pendingDeletes.push_back(statement);
}

void TKTNTariff::DoApplyUpdates()
{
    TQuorvelDataLayer* dl = QuorvelDataLayer();
    TResolveArray resolve;
    dl->AddToResolveArray(GetDataset(), resolve);
    for (const QPointer<TMWClientQuery>& q : m_pendingDeletes)
        if (q)
            resolve.append(q.data());
    // With neither changes nor queued statements there is nothing to store, and the cache revision
    // stays as it is.
    if (resolve.isEmpty())
        return;
    // If this throws, the lines below are skipped: the queue survives for the next attempt and the
    // cache is not marked as changed.
    dl->ResolveDatasetArray(resolve);
    for (const QPointer<TMWClientQuery>& q : m_pendingDeletes)
        delete q.data();
    m_pendingDeletes.clear();
    TKTNTariffManager::GetInstance()->MarkTariffCacheChanged();
}

void TKTNTariff::DoAfterAppend()
{
    TQuorvelBusinessObject::DoAfterAppend();
    SetPkey(NewKey());
    SetGrossTariff(true);
    SetStartDate(Date());
    SetTariffPublished(false);
}

// ---- items

void TKTNTariffItem::LoadTariffItemByTarrifID(const QString& AKey, bool AOpen)
{
    ClearFilter();
    Loading(QStringLiteral("Unable to load Tariff Items for TarriffID \"%1\": %2").arg(AKey, QStringLiteral("%1")),
            [&] { LoadNamed(this, QStringLiteral("TKTNTariffItem.LoadTariffItemByTarrifID"), {AKey}, AOpen); });
}

void TKTNTariffItem::ClearFilter()
{
    // A missing dataset or one without an active filter is left alone, so the loader can call this
    // before the first load.
    if (TDataSet* ds = GetDataset(); ds && ds->Filtered())
        ds->SetFiltered(false);
}

void TKTNTariffItem::DoAfterAppend()
{
    TQuorvelBusinessObject::DoAfterAppend();
    SetPkey(NewKey());
}

// ---- item prices

void TKTNTariffItemPrice::LoadTariffItemPriceByTarrifID(const QString& AKey, bool AOpen)
{
    ClearFilter();
    Loading(
        QStringLiteral("Unable to load Tariff Item Prices for TarriffID \"%1\": %2").arg(AKey, QStringLiteral("%1")),
        [&] { LoadNamed(this, QStringLiteral("TKTNTariffItemPrice.LoadTariffItemPriceByTarrifID"), {AKey}, AOpen); });
}

// Call it only after a load, as the dataset must exist. The old filter is switched off first so
// that switching it on at the end applies the new handler to the rows.
void TKTNTariffItemPrice::SetFilter(const QString& AItemKey, int AMode)
{
    TDataSet* ds = GetDataset();
    if (ds->Filtered())
        ds->SetFiltered(false);
    // Key and mode are captured by value because the handler outlives this call and runs whenever
    // the dataset tests a row.
    ds->SetOnFilterRecord([AItemKey, AMode](TDataSet* ADataSet, bool& AAccept) {
        // A row without a specific period is a daily band. In mode 2 such a row gives daily true
        // and kind false, so it is rejected whatever its item.
        const bool daily = ADataSet->FieldByName(QStringLiteral("TARIFF_ITEM_SPECIFIC_PKEY"))->IsNull();
        const bool kind = AMode == fmAll || (AMode == fmDaily && daily) || (AMode == fmSpecific && !daily);
        AAccept = kind && ADataSet->FieldByName(QStringLiteral("TARIFF_ITEM_PKEY"))->AsString() == AItemKey;
    });
    ds->SetFiltered(true);
}

void TKTNTariffItemPrice::ClearFilter()
{
    if (TDataSet* ds = GetDataset(); ds && ds->Filtered())
        ds->SetFiltered(false);
}

void TKTNTariffItemPrice::DoAfterAppend()
{
    TQuorvelBusinessObject::DoAfterAppend();
    SetPkey(NewKey());
}

// ---- specific periods

void TKTNSpecificPeriods::LoadAllSpecificPeriods(bool AOpen)
{
    Loading(QStringLiteral("Unable to load All Specific Periods: %1"),
            [&] { LoadNamed(this, QStringLiteral("TKTNSpecificPeriods.LoadAllSpecificPeriods"), {}, AOpen); });
}

bool TKTNSpecificPeriods::CanEditSpecificPeriod()
{
    // A row still being inserted has not been stored, so no card can refer to it and the count
    // query is skipped.
    if (GetDataset()->State() == dsInsert)
        return true;
    return TKTNTariffManager::CountIsZero(QStringLiteral("TKTNSpecificPeriods.CanEditSpecificPeriod"), {GetPkey()});
}

bool TKTNSpecificPeriods::KeyFieldsUnchanged()
{
    TDataSet* ds = GetDataset();
    // A field has to be listed here to be locked while the period is in use.
    static const char* const fields[] = {
        "TARIFF_ITEM_SPECIFIC_PKEY", "TITLE", "START_DOW", "START_TIME", "END_DOW", "END_TIME", "MINS_TOLERANCE"};
    for (const char* name : fields) {
        const TField* f = ds->FieldByName(QString::fromLatin1(name));
        const QVariant oldValue = f->OldValue(), newValue = f->Value();
        // Null and an invalid variant count as the same emptiness. Setting an empty START_DOW to 0
        // is a change, because the null flags differ.
        const bool oldNull = VarIsNull(oldValue) || !oldValue.isValid();
        const bool newNull = VarIsNull(newValue) || !newValue.isValid();
        if (oldNull != newNull || (!oldNull && oldValue != newValue))
            return false;
    }
    return true;
}

void TKTNSpecificPeriods::DoPost()
{
    // The field comparison comes first because it needs no query; the usage check runs only when a
    // locked field differs.
    if (KeyFieldsUnchanged() || CanEditSpecificPeriod()) {
        TQuorvelBusinessObject::DoPost();
        return;
    }
    // The edit is dropped before the throw, so the dataset does not stay in edit state with values
    // that cannot be posted.
    Cancel();
    throw EqmBusinessComponentManager(QStringLiteral(
        "Unable to save changes to specific period. This specific period is in use by one or more rate cards."));
}

void TKTNSpecificPeriods::DoDelete()
{
    if (!CanEditSpecificPeriod())
        throw EqmBusinessComponentManager(QStringLiteral(
            "Unable to delete specific period. This specific period is in use by one or more rate cards."));
    TQuorvelBusinessObject::DoDelete();
}

void TKTNSpecificPeriods::DoAfterAppend()
{
    TQuorvelBusinessObject::DoAfterAppend();
    SetPkey(NewKey());
    SetMinsTolerance(0);
    SetArchived(false);
}

// ---- rates

void TKTNTariffRate::LoadAllKTNTariffRates(bool AOpen)
{
    Loading(QStringLiteral("Unable to load All Tariff Rates: %1"),
            [&] { LoadNamed(this, QStringLiteral("TKTNTariffRate.LoadAllKTNTariffRates"), {}, AOpen); });
}

bool TKTNTariffRate::CanDelete()
{
    TDataSet* ds = GetDataset();
    if (!ds || !ds->Active())
        throw EqmBusinessComponentManager(QStringLiteral("KTNTariffRate dataset not initialised"));
    // An empty dataset has no rate whose use could be counted, so the answer needs no query.
    if (ds->IsEmpty())
        return true;
    return TKTNTariffManager::CountIsZero(QStringLiteral("TKTNTariffRate.CanDelete"), {GetPkey()});
}

void TKTNTariffRate::DoDelete()
{
    if (!CanDelete())
        throw EqmBusinessComponentManager(
            QStringLiteral("Unable to delete rate \"%1\", it has been assigned to one more tariffs.").arg(GetName()));
    TQuorvelBusinessObject::DoDelete();
}

void TKTNTariffRate::DoAfterAppend()
{
    TQuorvelBusinessObject::DoAfterAppend();
    SetPkey(NewKey());
}

// ---- group items and specific-period assignments

void TKTNTariffGroupItems::LoadKTNTariffGroupItemsForTariffID(const QString& AKey, bool AOpen)
{
    Loading(
        QStringLiteral("Unable to load TariffGroupItems for Tariff \"%1\": %2").arg(AKey, QStringLiteral("%1")), [&] {
            // Capturing AKey and AOpen by reference works because Loading runs the lambda before
            // it returns.
            LoadNamed(this, QStringLiteral("TKTNTariffGroupItems.LoadKTNTariffGroupItemsForTariffID"), {AKey}, AOpen);
        });
}

void TKTNTariffSpecificPeriods::LoadTariffSpecificPeriodsForTariffID(const QString& AKey, bool AOpen)
{
    Loading(
        QStringLiteral("Unable to load TariffSpecificPeriods for Tariff \"%1\": %2").arg(AKey, QStringLiteral("%1")),
        [&] {
            LoadNamed(this, QStringLiteral("TKTNTariffSpecificPeriods.LoadTariffSpecificPeriodsForTariffID"), {AKey},
                      AOpen);
        });
}
