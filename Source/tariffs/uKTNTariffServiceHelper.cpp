#include "Source/tariffs/uKTNTariffServiceHelper.h"

void TKTNTariffServiceHelper::ConvertTariffsToKTNTariff(const QString& AName, const QString& ARegionKey, TDateTime AStartDate,
                                                        const QStringList& ATariffNos, QString& ANewRateCardKey)
{
    try {
        QVariantList tariffs;
        for (const QString& no : ATariffNos)
            tariffs.append(no);
        const QVariantList reply = Call(QStringLiteral("CONVERT_TARIFFS_TO_KTN_TARIFF_SERVICE"), QString(), QString(),
                                        {AName, ARegionKey, QVariant::fromValue(AStartDate), QVariant(tariffs)})
                                       .toList();
        if (!reply.value(0).toBool())
            throw Exception(reply.value(1).toString().isEmpty() ? QStringLiteral("The server gave no rate card") : reply.value(1).toString());
        if (reply.size() < 2)
            throw Exception(QStringLiteral("The server gave no rate card"));
        ANewRateCardKey = reply[1].toString();
    } catch (const Exception& e) {
        throw EKTNTariffServiceHelper(QStringLiteral("An error occured while converting tariffs: %1").arg(e.Message()));
    }
}
