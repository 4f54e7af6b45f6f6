/*
 * Sends one conversion request to the server and turns its list reply into a rate card key.
 * Arguments are packed by name, while the reply is read by position and checked in steps before
 * the key is handed out. An Exception on the way is rethrown with the fixed prefix and leaves the
 * caller's key as it was.
 */
#include "Source/tariffs/uKTNTariffServiceHelper.h"

#include "contracts/BrokerNetworkContract.h"

void TKTNTariffServiceHelper::ConvertTariffsToKTNTariff(const QString& AName, const QString& ARegionKey,
                                                        TDateTime AStartDate, const QStringList& ATariffNos,
                                                        QString& ANewRateCardKey)
{
    try {
        QVariantList tariffs;
        for (const QString& no : ATariffNos)
            tariffs.append(no);
        namespace Convert = BrokerNetworkContract::ConvertTariffs;
        using Arg = Convert::Arg;
        const QVariantList reply = Call(Convert::Call, Packed<Arg>({{Arg::Name, AName},
                                                                    {Arg::RegionKey, ARegionKey},
                                                                    {Arg::StartDate, QVariant::fromValue(AStartDate)},
                                                                    {Arg::TariffNos, QVariant(tariffs)}}))
                                       .toList();
        // One reply element holds the key on success and the error text on failure, so the Ok
        // element decides how to read it.
        const QString keyOrError = At(reply, Convert::Reply::RateCardKeyOrError).toString();
        if (!At(reply, Convert::Reply::Ok).toBool())
            throw Exception(keyOrError.isEmpty() ? QStringLiteral("The server gave no rate card") : keyOrError);
        // Tested after Ok, so that an error text from the server wins over this general message.
        if (!Complete<Convert::Reply>(reply))
            throw Exception(QStringLiteral("The server gave no rate card"));
        ANewRateCardKey = keyOrError;
    } catch (const Exception& e) {
        throw EKTNTariffServiceHelper(QStringLiteral("An error occured while converting tariffs: %1").arg(e.Message()));
    }
}
