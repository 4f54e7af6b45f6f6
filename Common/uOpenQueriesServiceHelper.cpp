/*
 * Batches several queries into one server call and hands each returned dataset to the query that
 * asked for it. OpenQueries builds two parallel lists, SQL texts and parameter values, sends them
 * through the inherited Call and matches the reply by position, so item order is the only link
 * between request and result. The constructor and destructor keep the file-local pointer on the
 * one living helper.
 */
#include "Common/uOpenQueriesServiceHelper.h"

#include "Common/qmExceptions.h"
#include "contracts/QueryServiceContract.h"
#include "middleware/mwClientQuery.h"
#include "vcl/Variants.h"

namespace {

TOpenQueriesServiceHelper* instance = nullptr;

} // namespace

TOpenQueriesServiceHelper::TOpenQueriesServiceHelper(TComponent* AOwner) : TQuorvelServiceHelper(AOwner)
{
    // Throwing before the assignment leaves the first helper registered; the destructor does not
    // run for the object that failed.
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
    // The destructor clears the pointer, so a later Instance makes a new helper. Without an
    // instance the delete does nothing.
    delete instance;
}

bool TOpenQueriesServiceHelper::OpenQueries(const TDataSetItems& AItems, bool AAutoPopulate, int ARowLimitKind)
{
    QVariantList sqls;
    QVariantList params;
    for (const TDataSetItem& item : AItems) {
        sqls.append(item.Dataset->SQL());
        if (item.Dataset->ParamCount() == 0) {
            // The placeholder keeps both lists in step: queries with 0 and 2 parameters give
            // [Null, [a, b]].
            params.append(Null());
            continue;
        }
        QVariantList values;
        for (const TMWParam& p : item.Dataset->Params())
            values.append(p.Value);
        // The explicit QVariant keeps the values together as one entry. Appending the bare list
        // would splice its values into params and break the one-entry-per-query match.
        params.append(QVariant(values));
    }
    namespace Open = QueryServiceContract::OpenQueries;
    // The row-limit kind is narrowed to quint8, so it must lie within 0 to 255; 256 would be sent
    // as 0.
    const QVariant reply = Call(Open::Call.Service(), Open::Call.Version(), Open::Call.Function(),
                                Packed<Open::Arg>({{Open::Arg::Sqls, QVariant(sqls)},
                                                   {Open::Arg::Params, QVariant(params)},
                                                   {Open::Arg::AutoPopulate, QVariant(AAutoPopulate)},
                                                   {Open::Arg::RowLimitKind, QVariant::fromValue(quint8(ARowLimitKind))}}));
    const QVariantList elements = reply.toList();
    const QVariantList datasets = At(elements, Open::Reply::Datasets).toList();
    for (int i = 0; i < AItems.size(); ++i) {
        // A missing element is not expected of the server; it leaves its query as it was.
        if (i < datasets.size())
            AItems[i].Dataset->LoadFromVariant(datasets[i]);
    }
    return At(elements, Open::Reply::Ok).toBool();
}
