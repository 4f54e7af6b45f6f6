#include "Source/booking/uBookingQuoteServiceHelper.h"

#include "Common/uQuorvelDataLayer.h"
#include "memtable/kbmMemTable.h"

TBookingQuoteServiceHelper::TBookingQuoteServiceHelper() { Claim(this); }

TBookingQuoteServiceHelper::~TBookingQuoteServiceHelper() { Release(this); }

bool TBookingQuoteServiceHelper::CreateBookingQuote(const QString& AInvoiceSite, const QString& AGroup, const QString& ARate,
                                                    TDateTime AChargeFrom, TDateTime AChargeTo, TkbmMemTable* AHeader, TkbmMemTable* ALines,
                                                    int AGraceMinutes, bool AChargeVat, int AReserved, const QString& AReservedText)
{
    const QVariantList reply = Call(QStringLiteral("CreateBookingQuoteService"), QString(), QString(),
                                    {AInvoiceSite, AGroup, ARate, QVariant::fromValue(AChargeFrom), QVariant::fromValue(AChargeTo),
                                     AGraceMinutes, AChargeVat, AReserved, AReservedText})
                                   .toList();
    LoadElement(AHeader, reply.value(1));
    LoadElement(ALines, reply.value(2));
    return reply.value(0).toBool();
}

bool TBookingQuoteServiceHelper::RecreateBookingQuote(const TBookingQuoteRecreateArgs& AArgs, TkbmMemTable* AHeader, TkbmMemTable* ALines)
{
    const QVariantList reply = Call(QStringLiteral("RecreateBookingQuoteService"), QString(), QString(), RecreateArguments(AArgs)).toList();
    LoadElement(AHeader, reply.value(1));
    LoadElement(ALines, reply.value(2));
    return reply.value(0).toBool();
}

QVariantList TBookingQuoteServiceHelper::RecreateArguments(const TBookingQuoteRecreateArgs& AArgs, const QVariant& AExtensionStart)
{
    QVariant items;
    if (AArgs.Items && AArgs.Items->Active())
        items = AArgs.Items->SaveToByteArray();
    QVariantList args{items,
                      AArgs.TariffNo,
                      QVariant::fromValue(AArgs.ChargeFrom),
                      QVariant::fromValue(AArgs.ChargeTo),
                      AArgs.GraceMinutes,
                      AArgs.ChargeVat,
                      AArgs.MilesDriven,
                      AArgs.ReRate,
                      AArgs.FixedGross,
                      AArgs.FixedGrossValue,
                      AArgs.ClientNo,
                      AArgs.ForceVatPeriodId,
                      AArgs.BookingNo,
                      AArgs.Extension};
    if (AExtensionStart.isValid())
        args << AExtensionStart;
    return args;
}

void TBookingQuoteServiceHelper::LoadElement(TkbmMemTable* ATable, const QVariant& AElement)
{
    if (!ATable || AElement.typeId() != QMetaType::QByteArray || AElement.toByteArray().isEmpty())
        return;
    if (ATable->Active())
        ATable->EmptyTable();
    QuorvelDataLayer()->LoadDatasetFromVariant(ATable, AElement);
}
