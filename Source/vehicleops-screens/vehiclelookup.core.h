#pragma once

#include "vcl/DateTime.h"
#include "vcl/Exceptions.h"

#include <QList>
#include <QString>

class TDataSet;
class TXMLVehicle;
class TXMLXmlVehicles;

VCL_DECLARE_EXCEPTION(EVehicleLookup, Exception)

// One registration the vehicle-data service left unanswered.
struct TVehicleError
{
    QString RegNo;
    int ErrorCode = 0;
    QString ErrorText;
};
using TVehicleErrorArray = QList<TVehicleError>;

// Vehicle details by registration through the server, applied to the make-and-model catalogue
// (saved at once) and to the caller's vehicle rows (posted, not saved).
class TVehicleLookupCore
{
public:
    TVehicleLookupCore() = delete;

    // Every row of AVehicles ("CURRENT_REG_NO") in one batch; no rows: no call and AErrors as
    // they were. A refusal raises EVehicleLookup with the server's message.
    static void LookupVehicles(TDataSet* AVehicles, bool AChargeable, TVehicleErrorArray& AErrors);
    // A durable server event of type 21000 due at ADue, data "T" (AFlag) or "F" then AData.
    static void ScheduleLookupRetry(const QString& AData, int ASubType, bool AFlag, TDateTime ADue);
    // Each reply make and model with a key, inserted or overwritten, saved in one transaction.
    static void UpdateMakeModels(TXMLXmlVehicles* AReply);
    // The empty columns of the first row whose "CURRENT_REG_NO" is the vehicle's (exactly).
    static void ApplyVehicleDetails(TDataSet* AVehicles, TXMLVehicle* AVehicle);
    // The retry data of one registration: in single quotes, inner quotes doubled.
    static QString QuotedRegistration(const QString& ARegistration);
};
