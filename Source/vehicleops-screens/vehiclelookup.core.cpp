/*
 * Asks the server for vehicle details by registration and spreads the answer over two places.
 * LookupVehicles sends one batch request, then passes the whole reply to UpdateMakeModels, which
 * saves the catalogue. After that it takes the vehicles one at a time: an error text goes into the
 * caller's list, anything else to ApplyVehicleDetails. Both updates walk a column table from the
 * lookup contract and read each element through readElement. Retries are a separate path, which
 * only creates an event.
 */
#include "Source/vehicleops-screens/vehiclelookup.core.h"

#include "ClientCommon/uOnlineServiceSettings.h"
#include "Common/qmUtils.h"
#include "Common/uQuorvelDataLayer.h"
#include "Eventing/quorvel.eventing.servicehelper.h"
#include "Source/vehicleops-screens/VehicleLookup.xml.vehicledetails.batch.request.h"
#include "Source/vehicleops-screens/VehicleLookup.xml.vehicledetails.h"
#include "Source/vehicleops-screens/vehiclelookup.servicehelper.h"
#include "contracts/VehicleLookupContract.h"
#include "memtable/DataSet.h"
#include "memtable/Field.h"
#include "middleware/mwClientQuery.h"
#include "vcl/StrUtils.h"
#include "vcl/Variants.h"

#include <memory>

namespace {

using VehicleLookupContract::TVehicleColumn;

// The element's value as the column table reads it; a date of empty text is none.
QVariant readElement(TXMLNode* ANode, const TVehicleColumn& AColumn)
{
    const QString element = QString::fromLatin1(AColumn.Element);
    switch (AColumn.Kind) {
    case 'I': return ANode->ChildInteger(element);
    case 'F': return ANode->ChildFloat(element);
    case 'D': {
        const QString text = ANode->ChildText(element);
        return text.isEmpty() ? QVariant() : QVariant::fromValue(ISO8601ToDateTime(text));
    }
    default: return ANode->ChildText(element);
    }
}

} // namespace

void TVehicleLookupCore::LookupVehicles(TDataSet* AVehicles, bool AChargeable, TVehicleErrorArray& AErrors)
{
    std::unique_ptr<TVehicleLookupBatchRequestDocument> request = NewVehicleLookupBatchRequest();
    TXMLVehicleLookupBatchRequest* root = request->Root();
    root->SetSubscriberPkey(OnlineServiceSettings().GetCompanyDetailsPkey());
    root->SetChargeable(AChargeable);
    // Rows are posted with their mandatory columns still empty.
    for (TField* field : AVehicles->Fields())
        field->SetRequired(false);
    TXMLVehiclesRequest* vehicles = root->GetVehiclesRequest();
    for (AVehicles->First(); !AVehicles->Eof(); AVehicles->Next())
        vehicles->Add()->SetRegNo(AVehicles->FieldByName(QStringLiteral("CURRENT_REG_NO"))->AsString());
    if (vehicles->Count() == 0)
        return;
    QVariant reply;
    TVehicleLookup_ServiceHelper::GetInstance()->LookupBatch(root->XML(), reply);
    namespace L = VehicleLookupContract::LookupBatch;
    const QVariantList parts = reply.toList();
    // On a refusal the same reply slot holds the message instead of the XML.
    if (!At(parts, L::Reply::Ok).toBool())
        throw EVehicleLookup(VarToStr(At(parts, L::Reply::Answer)));
    std::unique_ptr<TVehicleDetailsDocument> details = LoadxmlVehicles(VarToStr(At(parts, L::Reply::Answer)));
    TXMLXmlVehicles* answered = details->Root();
    // Runs before any vehicle row is filled and covers every answered item, those with an error
    // too. If it throws, no details have reached the rows and AErrors still holds its old content.
    UpdateMakeModels(answered);
    AErrors.clear();
    for (int i = 0; i < answered->Count(); ++i) {
        TXMLXmlVehicle* item = answered->GetXmlVehicle(i);
        TXMLError* error = item->GetError();
        // The text decides, not the code: an error code without text is treated as an answer.
        if (!error->GetErrorText().isEmpty())
            AErrors.append({item->GetVehicle()->GetRegNo(), error->GetErrorCode(), error->GetErrorText()});
        else
            ApplyVehicleDetails(AVehicles, item->GetVehicle());
    }
}

void TVehicleLookupCore::UpdateMakeModels(TXMLXmlVehicles* AReply)
{
    std::unique_ptr<TMWClientQuery> catalogue(
        QuorvelDataLayer()->CreateQuery(nullptr, QStringLiteral("TMakeModel.LoadAllMakeModels")));
    QuorvelDataLayer()->OpenQuery(catalogue.get(), {}, true, 0);
    for (int i = 0; i < AReply->Count(); ++i) {
        TXMLMakeModel* makeModel = AReply->GetXmlVehicle(i)->GetMakeModel();
        const QString key = makeModel->GetMakeModelPkey();
        if (key.isEmpty())
            continue;
        // The record changed in the previous turn is posted before the search moves away from it.
        // A key that comes twice in the reply is therefore found the second time and overwritten,
        // not inserted again.
        if (catalogue->State() != dsBrowse)
            catalogue->Post();
        if (!catalogue->Locate(QStringLiteral("MakeModel No"), key))
            TQuorvelDataLayer::InsertRecord(catalogue.get(), key);
        for (const TVehicleColumn& column : VehicleLookupContract::MakeModelColumns)
            TQuorvelDataLayer::SetFieldValue(catalogue.get(), QString::fromLatin1(column.Column),
                                             readElement(makeModel, column), true);
    }
    // The loop posts a record only when the next key arrives, so the last one is still open here
    // and has to be posted before the save.
    if (catalogue->State() != dsBrowse)
        catalogue->Post();
    QuorvelDataLayer()->ResolveDatasets({catalogue.get()});
}

void TVehicleLookupCore::ApplyVehicleDetails(TDataSet* AVehicles, TXMLVehicle* AVehicle)
{
    // A reply for a registration that is not among the rows is dropped without an error.
    if (!AVehicles->Locate(QStringLiteral("CURRENT_REG_NO"), AVehicle->GetRegNo()))
        return;
    for (const TVehicleColumn& column : VehicleLookupContract::VehicleColumns) {
        const QVariant value = readElement(AVehicle, column);
        // An empty date reads as invalid and is skipped here, while empty text still counts as a
        // valid value.
        if (value.isValid())
            TQuorvelDataLayer::SetFieldValueIfEmpty(AVehicles, QString::fromLatin1(column.Column), value, true);
    }
}

void TVehicleLookupCore::ScheduleLookupRetry(const QString& AData, int ASubType, bool AFlag, TDateTime ADue)
{
    // The flag becomes the first character of the event data: true with the quoted registration
    // 'AB12' gives T'AB12'.
    TQuorvelEventing_ServiceHelper::GetInstance()->CreateEvent(VehicleLookupContract::RetryEventType, ASubType, true,
                                                               (AFlag ? QStringLiteral("T") : QStringLiteral("F"))
                                                                   + AData,
                                                               ADue);
}

QString TVehicleLookupCore::QuotedRegistration(const QString& ARegistration)
{
    return QuotedStr(ARegistration);
}
