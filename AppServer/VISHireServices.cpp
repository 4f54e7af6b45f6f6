#include "AppServer/VISHireServices.h"

#include "AppServer/AppServer.h"
#include "AppServer/QueryService.h"
#include "AppServer/ServerValues.h"
#include "AppServer/ServiceArgs.h"
#include "vcl/DateTime.h"
#include "contracts/InsuranceSchemeContract.h"

#include <QXmlStreamReader>
#include <QXmlStreamWriter>

#include <cmath>

namespace {

namespace Scheme = InsuranceSchemeContract;

QVariant schemeReply(bool AOk, const QString& AAnswer)
{
    return Packed<Scheme::Reply>({{Scheme::Reply::Ok, AOk}, {Scheme::Reply::Answer, AAnswer}});
}
constexpr int CoverEnded = 4;

// The children of the root element by name; empty when the text is not XML under ARoot.
QHash<QString, QString> childTexts(const QString& AXml, const QString& ARoot)
{
    QHash<QString, QString> texts;
    QXmlStreamReader reader(AXml);
    if (!reader.readNextStartElement() || reader.name() != ARoot)
        return texts;
    while (reader.readNextStartElement())
        texts.insert(reader.name().toString(), reader.readElementText(QXmlStreamReader::SkipChildElements).trimmed());
    if (reader.hasError())
        texts.clear();
    return texts;
}

// Four places, a point, no grouping: the text the scheme's peer reads, exact to the last place.
QString fourPlaces(Currency AValue)
{
    const qint64 raw = AValue.Raw();
    const quint64 magnitude = raw < 0 ? 0 - quint64(raw) : quint64(raw);
    return (raw < 0 ? QStringLiteral("-") : QString()) + QString::number(magnitude / Currency::Scale) + QLatin1Char('.')
           + QString::number(magnitude % Currency::Scale).rightJustified(4, QLatin1Char('0'));
}

QString terminationResponse(const QString& APolicyKey, Currency ACost, TDateTime AEnd, bool ASuccess)
{
    QString xml;
    QXmlStreamWriter writer(&xml);
    writer.writeStartElement(QStringLiteral("TerminateInsuranceResponse"));
    writer.writeTextElement(QStringLiteral("PolicyPkey"), APolicyKey);
    writer.writeStartElement(QStringLiteral("FinalInsuranceCost"));
    const QString cost = fourPlaces(ACost);
    writer.writeTextElement(QStringLiteral("Adjustment"), cost);
    writer.writeTextElement(QStringLiteral("Unadjusted"), cost);
    writer.writeEndElement();
    writer.writeTextElement(QStringLiteral("ToDT"), AEnd.ToQDateTime().toString(Qt::ISODate));
    writer.writeTextElement(QStringLiteral("Success"), ASuccess ? QStringLiteral("true") : QStringLiteral("false"));
    writer.writeEndElement();
    return xml;
}

QVariant sendTermination(TServiceContext& ctx, const QVariantList& args)
{
    const QHash<QString, QString> request = childTexts(
        TextArg(args, Position(Scheme::SendTermination::Arg::RequestXml)), QStringLiteral("TerminateInsuranceRequest"));
    const QString bookingNo = request.value(QStringLiteral("BookingNo"));
    const QString policyKey = request.value(QStringLiteral("PolicyPkey"));
    if (bookingNo.isEmpty())
        return schemeReply(false, QStringLiteral("The insurance scheme could not read the termination request"));
    const TResultSet policy =
        RunStatement(ctx,
                     QStringLiteral("select INSURANCE_COST, BOOKING_VIS_HISTORY_TYPE, TO_DT from BOOKING_VIS_HISTORY "
                                    "where BOOKING_VIS_HISTORY_PKEY = :p and BOOKING_NO = :b"),
                     {policyKey, bookingNo});
    if (policy.Rows.isEmpty())
        return schemeReply(true, terminationResponse(policyKey, Currency(0), Now(), false));
    // Ending a cover that has ended answers its end again, so a return stopped after the end can be repeated.
    const QVariantList& row = policy.Rows[0];
    const TDateTime end = row.value(1).toInt() == CoverEnded ? row.value(2).value<TDateTime>() : Now();
    return schemeReply(true, terminationResponse(policyKey, MoneyOf(row.value(0)), end, true));
}

// The scheme takes the claim of a vehicle row of a known booking under a reference of up to
// seven characters.
QVariant sendClaimDocuments(TServiceContext& ctx, const QVariantList& args)
{
    using Arg = Scheme::SendClaimDocuments::Arg;
    const QString bookingNo = TextArg(args, Position(Arg::BookingNo)).trimmed();
    const QString bkVeh = TextArg(args, Position(Arg::BookVehicle)).trimmed();
    const QString reference = TextArg(args, Position(Arg::ClaimReference)).trimmed();
    if (reference.isEmpty() || reference.size() > 7)
        return schemeReply(false, QStringLiteral("The claim reference must have one to seven characters"));
    const TResultSet row =
        RunStatement(ctx, QStringLiteral("select 1 from \"BookVehicle\" where \"BookingNo\" = :b and \"BKVeh\" = :v"),
                     {bookingNo, bkVeh});
    if (row.Rows.isEmpty())
        return schemeReply(false, QStringLiteral("Booking %1 has no vehicle row %2").arg(bookingNo, bkVeh));
    return schemeReply(true, QString());
}

} // namespace

void RegisterVISHireServices(TAppServer& AServer)
{
    AServer.Services().Register(Scheme::SendTermination::Call, sendTermination,
                                TServiceRight::AnyOf({QStringLiteral("@bookings")}));
    AServer.Services().Register(Scheme::SendClaimDocuments::Call, sendClaimDocuments,
                                TServiceRight::AnyOf({QStringLiteral("@bookings")}));
}
