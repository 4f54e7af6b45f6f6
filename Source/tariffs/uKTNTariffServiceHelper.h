#pragma once

#include "Common/qmExceptions.h"
#include "Common/uQuorvelServiceHelper.h"
#include "vcl/DateTime.h"

#include <QStringList>

VCL_DECLARE_EXCEPTION(EKTNTariffServiceHelper, EQuorvelServiceHelper)

// Converts standard tariffs into a new, unpublished broker-network rate card on the server.
class TKTNTariffServiceHelper : public TQuorvelServiceHelper
{
    Q_OBJECT
public:
    using TQuorvelServiceHelper::TQuorvelServiceHelper;

    // "CONVERT_TARIFFS_TO_KTN_TARIFF_SERVICE"; element 1 of the reply is the new card's key.
    // Any failure raises EKTNTariffServiceHelper "An error occured while converting tariffs: %s".
    void ConvertTariffsToKTNTariff(const QString& AName, const QString& ARegionKey, TDateTime AStartDate,
                                   const QStringList& ATariffNos, QString& ANewRateCardKey);
};
