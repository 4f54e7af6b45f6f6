/*
 * Loads the conviction codes and keeps each code from being entered twice. A new row gets its key
 * right after it is appended, and DoBeforeSave relies on that key to tell the row from the others.
 * The duplicate check asks the database and throws when another row has the code.
 */
#include "uConvictionCodes.h"

#include "Common/qmUtils.h"
#include "Common/uQuorvelDataLayer.h"
#include "Common/uQuorvelDataProvider.h"
#include "memtable/DataSet.h"
#include "memtable/Field.h"
#include "middleware/mwClientQuery.h"

#include <memory>

void TConvictionCode::LoadAll()
{
    try {
        GetDataProvider()->OpenWithParams(
            GetDataProvider()->SelectDataset(QStringLiteral("TConvictionCodes.AllConvictionCodes"), QString(), false),
            {});
    } catch (const std::exception& e) {
        throw EConvictionCodeManager(QStringLiteral("Unable to load Conviction Codes : %1").arg(ExceptionMessage(e)));
    }
}

QString TConvictionCode::GetCodePkey()
{
    return GetFieldAsString(QStringLiteral("CODE_PKEY"));
}

void TConvictionCode::SetCodePkey(const QString& AValue)
{
    SetFieldValue(QStringLiteral("CODE_PKEY"), AValue);
}

void TConvictionCode::DoAfterAppend()
{
    QString key;
    GeneratePkey(key);
    SetCodePkey(key);
}

void TConvictionCode::DoBeforeSave()
{
    TQuorvelBusinessObject::DoBeforeSave();
    TDataSet* ds = GetDataset();
    if (!ds || !ds->Active() || ds->IsEmpty())
        return;
    // Posting ends a pending edit or insert, so the check below reads the code as it stands in the
    // row.
    if (ds->State() == dsEdit || ds->State() == dsInsert)
        ds->Post();
    const QString code = GetFieldAsString(QStringLiteral("Code")).trimmed();
    if (code.isEmpty())
        return;
    // Points are looked up by code: two rows of one code would make the look-up a guess.
    TQuorvelDataLayer* layer = QuorvelDataLayer();
    std::unique_ptr<TMWClientQuery> query(layer->CreateRawQuery(true));
    query->SetParamCheck(true);
    // Case is ignored, so "dr10" clashes with "DR10". Leaving out the row's own key lets an
    // existing code be saved again without clashing with itself.
    layer->SetSQL(query.get(),
                  QStringLiteral("select count(*) as n from \"Conviction Codes\" where upper(\"Code\") = upper(:code) "
                                 "and CODE_PKEY <> :pkey"));
    // The values follow the order of the parameters in the SQL: code first, then key.
    layer->OpenQuery(query.get(), {code, GetCodePkey()}, true, 0);
    if (query->Fields()[0]->AsInteger() > 0)
        throw EConvictionCodeManager(QStringLiteral("The conviction code %1 already exists.").arg(code));
}

TConvictionCodeManager* TConvictionCodeManager::GetInstance()
{
    return TQmComponentManager::GetInstance<TConvictionCodeManager>();
}
