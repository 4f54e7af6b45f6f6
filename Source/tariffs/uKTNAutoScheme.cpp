/*
 * Loads the auto scheme's settings and lookup values through named queries, and opens the setup
 * window. Both Load methods go through LoadNamed, which fills the object's own dataset;
 * GetContextValues then reads that dataset, so Load has to come first. The net rates use a
 * separate query and do not depend on Load.
 */
#include "Source/tariffs/uKTNAutoScheme.h"

#include "Common/uQuorvelDataLayer.h"
#include "Common/uQuorvelDataProvider.h"
#include "Source/tariffs/fKTNAutoSchemeSetup.h"
#include "memtable/DataSet.h"
#include "memtable/Field.h"
#include "middleware/mwClientQuery.h"
#include "ui/Dialogs.h"

namespace {

// Shared by both Load methods, so a failure in either carries the same "Lookup Data" message.
void LoadNamed(TQuorvelBusinessObject* AObject, const QString& AQuery)
{
    try {
        TQuorvelDataProvider* p = AObject->GetDataProvider();
        p->OpenWithParams(p->SelectDataset(AQuery, QString(), false), {});
    } catch (const Exception& e) {
        throw EKTNAutoSchemeManager(QStringLiteral("Unable to load Lookup Data %1").arg(e.Message()));
    }
}

} // namespace

void TKTNAutoScheme::Load()
{
    LoadNamed(this, QStringLiteral("TKTNAutoScheme.Load"));
}

TKTNAutoSchemeLookupData::TKTNAutoSchemeLookupData(TqmBusinessComponent* AParent) : TQuorvelBusinessObject(AParent) {}

TKTNAutoSchemeLookupData::~TKTNAutoSchemeLookupData() = default;

void TKTNAutoSchemeLookupData::Load()
{
    LoadNamed(this, QStringLiteral("TKTNAutoSchemeLookupData.Load"));
}

// Walks the whole dataset and leaves its cursor at the end. The context has to match exactly,
// including case; rows "A"/"7", "B"/"9" and "A"/"14" give "7,14" for "A", and an unknown context
// gives an empty text.
QString TKTNAutoSchemeLookupData::GetContextValues(const QString& AContext)
{
    QStringList values;
    TDataSet* ds = GetDataset();
    for (ds->First(); !ds->Eof(); ds->Next())
        if (ds->FieldByName(QStringLiteral("context"))->AsString() == AContext)
            values.append(ds->FieldByName(QStringLiteral("context_value"))->AsString());
    return values.join(u',');
}

TDataSet* TKTNAutoSchemeLookupData::GetKTNNetTariffRates()
{
    if (!m_netRates) {
        std::unique_ptr<TMWClientQuery> q(
            QuorvelDataLayer()->CreateQuery(nullptr, QStringLiteral("TKTNAutoSchemeLookupData.GetKTNNetTariffRates")));
        QuorvelDataLayer()->OpenQuery(q.get(), {}, true, 1);
        // Kept only after a successful open, so a failed one is tried again on the next call. The
        // caller gets a pointer this object still owns.
        m_netRates = std::move(q);
    }
    return m_netRates.get();
}

TKTNAutoSchemeManager::TKTNAutoSchemeManager(TComponent* AOwner)
    : TQmComponentManager(AOwner, staticMetaObject,
                          [](const QString& AMessage) { throw EKTNAutoSchemeManager(AMessage); })
{}

TKTNAutoSchemeManager* TKTNAutoSchemeManager::GetInstance()
{
    return TQmComponentManager::GetInstance<TKTNAutoSchemeManager>();
}

void TKTNAutoSchemeManager::ShowAutoSchemeSetup()
{
    TfrmKTNAutoSchemeSetup form;
    DialogPresenter().ShowModalForm(form);
}
