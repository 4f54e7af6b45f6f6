#include "Common/uOpenQueriesServiceHelper.h"

#include "Common/qmExceptions.h"
#include "middleware/mwClientQuery.h"
#include "vcl/Variants.h"

namespace {

TOpenQueriesServiceHelper* instance = nullptr;

} // namespace

TOpenQueriesServiceHelper::TOpenQueriesServiceHelper(TComponent* AOwner) : TQuorvelServiceHelper(AOwner)
{
    if (instance)
        throw EQuorvelServiceHelper(QStringLiteral("Singleton violation for TOpenQueriesServiceHelper"));
    instance = this;
}

TOpenQueriesServiceHelper::~TOpenQueriesServiceHelper()
{
    if (instance == this)
        instance = nullptr;
}

TOpenQueriesServiceHelper* TOpenQueriesServiceHelper::Instance()
{
    return instance ? instance : new TOpenQueriesServiceHelper();
}

void TOpenQueriesServiceHelper::FreeInstance()
{
    delete instance;
}

bool TOpenQueriesServiceHelper::OpenQueries(const TDataSetItems& AItems, bool AAutoPopulate, int ARowLimitKind)
{
    QVariantList sqls;
    QVariantList params;
    for (const TDataSetItem& item : AItems) {
        sqls.append(item.Dataset->SQL());
        if (item.Dataset->ParamCount() == 0) {
            params.append(Null());
            continue;
        }
        QVariantList values;
        for (const TMWParam& p : item.Dataset->Params())
            values.append(p.Value);
        params.append(QVariant(values));
    }
    const QVariant reply =
        Call(QString::fromLatin1(OPEN_QUERIES_SERVICE_NAME), QString(), QString(),
             {QVariant(sqls), QVariant(params), QVariant(AAutoPopulate), QVariant::fromValue(quint8(ARowLimitKind))});
    const QVariantList elements = reply.toList();
    const QVariantList datasets = elements.value(2).toList();
    for (int i = 0; i < AItems.size(); ++i) {
        // A missing element is not expected of the server; it leaves its query as it was.
        if (i < datasets.size())
            AItems[i].Dataset->LoadFromVariant(datasets[i]);
    }
    return elements.value(0).toBool();
}
