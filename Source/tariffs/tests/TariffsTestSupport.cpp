/*
 * Puts grace day rows into the database through the data layer and reads configurations back
 * through the business object, so tests can set up data without the code under test writing it.
 * The three store methods differ in query name, parameters and fields and share StoreRow, which
 * opens the query, appends one row and resolves it. Rows must be stored before LoadAll is called,
 * as LoadAll returns what its query finds at that moment.
 */
#include "TariffsTestSupport.h"

#include "Common/uQuorvelDataLayer.h"
#include "Source/tariffs/uGraceDayConfiguration.h"
#include "Source/tariffs/uGraceDayConfigurationManager.h"
#include "memtable/Field.h"
#include "middleware/mwClientQuery.h"

namespace {

// AFields and AValues are matched by position, so AValues needs at least as many entries as
// AFields.
void StoreRow(const QString& AQueryName, const QVariantList& AParams, const QStringList& AFields,
              const QVariantList& AValues)
{
    TQuorvelDataLayer* dl = QuorvelDataLayer();
    std::unique_ptr<TMWClientQuery> q(dl->CreateQuery(nullptr, AQueryName));
    dl->OpenQuery(q.get(), AParams, true, rlkFromComment);
    q->Append();
    for (int i = 0; i < AFields.size(); ++i)
        q->FieldByName(AFields[i])->SetValue(AValues[i]);
    q->Post();
    // Post only completes the row in the client dataset; resolving sends it on. A failed
    // ASSERT_TRUE returns from this helper alone, so the calling test runs on.
    ASSERT_TRUE(dl->ResolveDatasets({q.get()}));
}

} // namespace

void GraceDayServerTest::StoreConfiguration(const QString& AKey, const QString& AName, int AType,
                                            const QString& AString)
{
    StoreRow(QStringLiteral("TGraceDayConfiguration.LoadAllGraceDayConfigurations"), {},
             {QStringLiteral("GRACE_DAY_CONFIGURATION_ID"), QStringLiteral("GRACE_DAY_CONFIGURATION_NAME"),
              QStringLiteral("GRACE_DAY_CONFIGURATION_TYPE"), QStringLiteral("GRACE_DAY_CONFIGURATION_STRING")},
             {AKey, AName, AType, AString});
}

void GraceDayServerTest::StoreSpecialDate(const QString& AKey, TDateTime ADate, const QString& ACategory)
{
    StoreRow(QStringLiteral("TSpecialDate.LoadSpecialDates"), {},
             {QStringLiteral("SPECIAL_DATES_PKEY"), QStringLiteral("SPECIAL_DATE"), QStringLiteral("CATEGORY")},
             {AKey, QVariant::fromValue(ADate), ACategory});
}

void GraceDayServerTest::StoreAssignment(const QString& AConfigurationKey, const QString& AClientNo)
{
    // The query is opened with the same client number and type that the new row carries.
    StoreRow(QStringLiteral("TGraceDayConfigurationAssignments.LoadGraceDayConfigurationsAssignmentsByRelatedItemID"),
             {AClientNo, QStringLiteral("CLIENT")},
             {QStringLiteral("GRACE_DAY_CONFIGURATION_ID"), QStringLiteral("RELATED_ITEM_ID"),
              QStringLiteral("RELATED_ITEM_TYPE")},
             {AConfigurationKey, AClientNo, QStringLiteral("CLIENT")});
}

std::unique_ptr<TGraceDayConfiguration> GraceDayServerTest::LoadAll(const QString& AKey)
{
    std::unique_ptr<TGraceDayConfiguration> c =
        TGraceDayConfigurationManager::GetInstance()->NewGraceDayConfiguration();
    c->LoadAllGraceDayConfigurations(true);
    // Without a key the cursor stays where loading left it. A key that isn't found fails the test
    // but still returns the object, positioned on some other row or none.
    if (!AKey.isEmpty())
        EXPECT_TRUE(c->Locate(QStringLiteral("GRACE_DAY_CONFIGURATION_ID"), AKey));
    return c;
}
