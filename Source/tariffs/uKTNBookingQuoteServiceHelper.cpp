#include "Source/tariffs/uKTNBookingQuoteServiceHelper.h"

#include "Common/uQuorvelDataLayer.h"
#include "memtable/kbmMemTable.h"

TKTNBookingQuoteServiceHelper::TKTNBookingQuoteServiceHelper() { Claim(this); }

TKTNBookingQuoteServiceHelper::~TKTNBookingQuoteServiceHelper() { Release(this); }

bool TKTNBookingQuoteServiceHelper::CreateBookingQuote(const QString& AInvoiceSite, const QString& AGroup, const QString& ARate,
                                                       TDateTime ACheckOut, TDateTime ACheckIn, int AGraceMinutes, bool AChargeVat,
                                                       int AReserved, const QString& AReservedText, TkbmMemTable* AHeader,
                                                       TkbmMemTable* ALines)
{
    const QVariant reply = Call(QStringLiteral("CREATE_KTN_BOOKING_QUOTE_SERVICE"), QString(), QString(),
                                {AInvoiceSite, AGroup, ARate, QVariant::fromValue(ACheckOut), QVariant::fromValue(ACheckIn),
                                 AGraceMinutes, AChargeVat, AReserved, AReservedText});
    return ApplyReply(reply, AHeader, ALines);
}

bool TKTNBookingQuoteServiceHelper::RecreateBookingQuote(const TRecreateArgs& AArgs, TkbmMemTable* AHeader, TkbmMemTable* ALines)
{
    QVariant items;
    if (AArgs.Items && AArgs.Items->Active())
        items = AArgs.Items->SaveToByteArray();
    const QVariant reply = Call(QStringLiteral("RECREATE_KTN_BOOKING_QUOTE_SERVICE"), QString(), QString(),
                                {items, AArgs.TariffNo, AArgs.Group, QVariant::fromValue(AArgs.CheckOut),
                                 QVariant::fromValue(AArgs.CheckIn), AArgs.GraceMinutes, AArgs.ChargeVat, AArgs.ExcessMileage, false,
                                 AArgs.FixedGrossTotal, AArgs.FixedGrossValue, AArgs.ClientNo, AArgs.ForceVatPeriodId, AArgs.KtnResRef,
                                 AArgs.DatesChanged, AArgs.KtnSchemePkey});
    return ApplyReply(reply, AHeader, ALines);
}

bool TKTNBookingQuoteServiceHelper::ApplyReply(const QVariant& AReply, TkbmMemTable* AHeader, TkbmMemTable* ALines)
{
    const QVariantList reply = AReply.toList();
    auto load = [](TkbmMemTable* ATable, const QVariant& AElement) {
        if (!ATable || AElement.typeId() != QMetaType::QByteArray || AElement.toByteArray().isEmpty())
            return;
        if (ATable->Active())
            ATable->EmptyTable();
        QuorvelDataLayer()->LoadDatasetFromVariant(ATable, AElement);
    };
    load(AHeader, reply.value(1));
    load(ALines, reply.value(2));
    return reply.value(0).toBool();
}
