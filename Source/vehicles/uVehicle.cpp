/*
 * Loads vehicles, their sales records and the category types, and gives typed access to the fields
 * of the current row. Each load selects a named query on the object's data provider, then opens it
 * with its parameters or, where the caller asks for that, leaves it prepared for later. Getters
 * and setters work on the row the load left current, so a load has to come first. Load failures
 * surface as EVehicleManager, with the stock code or registration in the message where one was
 * given.
 */
#include "uVehicle.h"

#include "Common/qmUtils.h"
#include "Common/uQuorvelDataLayer.h"
#include "Common/uQuorvelDataProvider.h"
#include "memtable/DataSet.h"
#include "memtable/Field.h"
#include "middleware/mwClientQuery.h"

namespace {

// Returns the selected query as a TMWClientQuery, because the loads below need its SQL text and
// parameters and not just a dataset.
TMWClientQuery* selectQuery(TQuorvelBusinessObject* AObject, const QString& AQueryName)
{
    return qobject_cast<TMWClientQuery*>(AObject->GetDataProvider()->SelectDataset(AQueryName, QString(), false));
}

} // namespace

void TVehicle::LoadDetailedVehicles(const QStringList& AStockCodes, bool AOpen)
{
    try {
        TMWClientQuery* query = selectQuery(this, QStringLiteral("TVehicle.LoadDetailedVehicles"));
        // The query may still be open from an earlier load, so it is closed before its text is
        // replaced.
        query->Close();
        // The text is fetched afresh on each call, so the WHERE of an earlier call never piles up;
        // with no stock codes the plain text runs and no vehicle is filtered out here.
        QString sql = QuorvelDataLayer()->GetQueryText(QStringLiteral("TVehicle.LoadDetailedVehicles"));
        if (!AStockCodes.isEmpty()) {
            QString list;
            for (const QString& code : AStockCodes)
                TQuorvelDataLayer::AppendQuotedValue(list, code);
            // The clause goes at the very end, so a closing semicolon has to go first, and
            // trimming makes sure it is the last character. This works only while the stored text
            // has no WHERE, GROUP BY or ORDER BY of its own at the outer level.
            sql = TQuorvelDataLayer::StripTrailingSemicolon(sql.trimmed())
                  + QStringLiteral("\nWHERE (\"Vehicle Stock Code\" IN (") + list + QStringLiteral("))");
        }
        query->SetSQL(sql);
        if (AOpen)
            GetDataProvider()->OpenWithParams(query, {});
    } catch (const std::exception& e) {
        throw EVehicleManager(QStringLiteral("Unable to load Vehicles: %1").arg(ExceptionMessage(e)));
    }
}

void TVehicle::LoadVehicleByRegistrationID(const QString& ARegistrationNo)
{
    try {
        GetDataProvider()->OpenWithParams(selectQuery(this, QStringLiteral("TVehicle.LoadVehicleByRegistrationID")),
                                          {ARegistrationNo});
    } catch (const std::exception& e) {
        // The two-argument arg() fills both places in one pass, so a "%2" typed within the
        // registration is not taken for a placeholder.
        throw EVehicleManager(
            QStringLiteral("Unable to load Vehicle registration \"%1\": %2").arg(ARegistrationNo, ExceptionMessage(e)));
    }
}

void TVehicle::LoadVehicleByVehicleID(const QString& AStockCode, bool AOpen)
{
    try {
        TMWClientQuery* query = selectQuery(this, QStringLiteral("TVehicle.LoadVehicleByVehicleID"));
        // Opening passes the code along with the call; otherwise it is stored in the parameter, if
        // the query has one, and waits there for the later open.
        if (AOpen)
            GetDataProvider()->OpenWithParams(query, {AStockCode});
        else if (query->ParamCount() > 0)
            query->Params()[0].Value = AStockCode;
    } catch (const std::exception& e) {
        throw EVehicleManager(
            QStringLiteral("Unable to load VehicleID \"%1\": %2").arg(AStockCode, ExceptionMessage(e)));
    }
}

QString TVehicle::GetCurrentRegNo()
{
    // Reads a different field from GetRegistrationNo: CURRENT_REG_NO here, "Registration No"
    // there. The loaded query must supply the one that is asked for.
    return GetFieldAsString(QStringLiteral("CURRENT_REG_NO"));
}

QString TVehicle::GetCurrentSite()
{
    return GetFieldAsString(QStringLiteral("Current Site"));
}

QString TVehicle::GetRegistrationNo()
{
    return GetFieldAsString(QStringLiteral("Registration No"));
}

Currency TVehicle::GetSalePrice()
{
    // A null or missing price gives a default Currency; otherwise the amount is read from the
    // field itself as Currency, not converted from the variant.
    const QVariant value = GetFieldValue(QStringLiteral("SalePrice"));
    return value.isNull() || !value.isValid() ? Currency()
                                              : GetDataset()->FieldByName(QStringLiteral("SalePrice"))->AsCurrency();
}

void TVehicle::SetBaseSite(const QString& AValue)
{
    SetFieldValue(QStringLiteral("Base Site"), AValue);
}

void TVehicle::SetCurrentSite(const QString& AValue)
{
    SetFieldValue(QStringLiteral("Current Site"), AValue);
}

void TVehicleForSale::LoadByVehicleID(const QString& AStockCode)
{
    try {
        GetDataProvider()->OpenWithParams(selectQuery(this, QStringLiteral("TVehicleForSale.LoadByVehicleID")),
                                          {AStockCode});
    } catch (const std::exception& e) {
        throw EVehicleManager(QStringLiteral("Unable to load Vehicles for Sale by Vehicle ID \"%1\": %2")
                                  .arg(AStockCode, ExceptionMessage(e)));
    }
}

TDateTime TVehicleForSale::GetAvailableFromDate()
{
    return GetFieldAsDateTime(QStringLiteral("AVAILABLE_FROM_DATE"));
}

TDateTime TVehicleForSale::GetForSaleFromDate()
{
    return GetFieldAsDateTime(QStringLiteral("FOR_SALE_FROM_DATE"));
}

TDateTime TVehicleForSale::GetSoldDate()
{
    return GetFieldAsDateTime(QStringLiteral("SOLD_DATE"));
}

int TVehicleForSale::GetState()
{
    return GetFieldAsInteger(QStringLiteral("STATE"));
}

void TVehicleForSale::SetAvailableFromDate(TDateTime AValue)
{
    SetFieldValue(QStringLiteral("AVAILABLE_FROM_DATE"), QVariant::fromValue(AValue));
}

void TVehicleForSale::SetForSaleFromDate(TDateTime AValue)
{
    SetFieldValue(QStringLiteral("FOR_SALE_FROM_DATE"), QVariant::fromValue(AValue));
}

void TVehicleForSale::SetState(int AValue)
{
    // The number is stored as given; GetSaleStateText has words for 0, 1 and 2.
    SetFieldValue(QStringLiteral("STATE"), AValue);
}

void TVehicleForSale::SetVehicleID(const QString& AValue)
{
    SetFieldValue(QStringLiteral("VEHICLE_ID"), AValue);
}

void TVehicleForSale::SetVehicleForSaleID(const QString& AValue)
{
    // Goes through SetFieldAsPkey, unlike the other setters, so that the key's length is checked
    // before it is stored.
    SetFieldAsPkey(QStringLiteral("VEHICLE_FOR_SALE_ID"), AValue);
}

void TVehicleCategoryType::LoadAllVehicleCategoryTypes(bool AOpen)
{
    try {
        TDataSet* query = GetDataProvider()->SelectDataset(
            QStringLiteral("TVehicleCategoryType.LoadAllVehicleCategoryTypes"), QString(), false);
        // Without AOpen the query is only selected, and the caller has to open it before reading a
        // type.
        if (AOpen)
            GetDataProvider()->OpenWithParams(query, {});
    } catch (const std::exception& e) {
        throw EVehicleManager(QStringLiteral("Unable to load Vehicle Category Types: %1").arg(ExceptionMessage(e)));
    }
}

QString TVehicleCategoryType::GetVehicleCategoryType()
{
    return GetFieldAsString(QStringLiteral("VEHICLE_CATEGORY_TYPE"));
}

void TVehicleCategoryType::SetVehicleCategoryType(const QString& AValue)
{
    SetFieldValue(QStringLiteral("VEHICLE_CATEGORY_TYPE"), AValue);
}

TVehicleManager* TVehicleManager::GetInstance()
{
    return TQmComponentManager::GetInstance<TVehicleManager>();
}

void TVehicleManager::GetSaleStateText(int AState, QString& AText)
{
    // Callers should set AText beforehand: with state 3 and "SOLD" left from the previous row, it
    // would still read "SOLD".
    switch (AState) {
    case 0: AText = QStringLiteral("ON FLEET"); break;
    case 1: AText = QStringLiteral("FOR SALE"); break;
    case 2: AText = QStringLiteral("SOLD"); break;
    default: break;
    }
}
