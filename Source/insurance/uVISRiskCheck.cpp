#include "uVISRiskCheck.h"

#include "uVIS_ServiceHelper.h"

#include "ClientCommon/uOnlineServiceSettings.h"
#include "Common/uQuorvelDataLayer.h"
#include "memtable/Field.h"
#include "middleware/mwClientQuery.h"
#include "vcl/Exceptions.h"

#include <QDateTime>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

#include <cmath>
#include <memory>

namespace {

constexpr int CoverEnded = 4;

int Part(const QString& AText, int AFrom, int ALength)
{
    bool ok = false;
    const int value = AText.mid(AFrom - 1, ALength).toInt(&ok);
    return ok ? value : 0;
}

} // namespace

QString TVISRiskCheck::TerminateInsuranceRequest(const QString& ACompanyPkey, const QString& ABookingNo,
                                                 const QString& APolicyPkey)
{
    QString xml;
    QXmlStreamWriter writer(&xml);
    writer.writeStartElement(QStringLiteral("TerminateInsuranceRequest"));
    writer.writeTextElement(QStringLiteral("CompanyPkey"), ACompanyPkey);
    writer.writeTextElement(QStringLiteral("BookingNo"), ABookingNo);
    writer.writeTextElement(QStringLiteral("PolicyPkey"), APolicyPkey);
    writer.writeEndElement();
    return xml;
}

TVISRiskCheck::TTerminateInsuranceResponse TVISRiskCheck::ReadTerminateInsuranceResponse(const QString& AXml)
{
    TTerminateInsuranceResponse response;
    QXmlStreamReader reader(AXml);
    if (!reader.readNextStartElement() || reader.name() != QLatin1String("TerminateInsuranceResponse"))
        return response;
    while (reader.readNextStartElement()) {
        const QString name = reader.name().toString();
        if (name == QLatin1String("FinalInsuranceCost")) {
            while (reader.readNextStartElement()) {
                if (reader.name() == QLatin1String("Adjustment"))
                    response.Adjustment =
                        Currency(std::round(reader.readElementText().trimmed().toDouble() * 10000.0) / 10000.0);
                else
                    reader.skipCurrentElement();
            }
        } else if (name == QLatin1String("ToDT")) {
            response.ToDT = SchemeDateTime(reader.readElementText());
        } else if (name == QLatin1String("Success")) {
            response.Success =
                reader.readElementText().trimmed().compare(QLatin1String("true"), Qt::CaseInsensitive) == 0;
        } else if (name == QLatin1String("PolicyPkey")) {
            response.PolicyPkey = reader.readElementText().trimmed();
        } else {
            reader.skipCurrentElement();
        }
    }
    if (reader.hasError())
        return {};
    return response;
}

TDateTime TVISRiskCheck::SchemeDateTime(const QString& AText)
{
    const QString text = AText.trimmed();
    const QDate date(Part(text, 1, 4), Part(text, 6, 2), Part(text, 9, 2));
    if (!date.isValid())
        return TDateTime(0);
    const int hour = text.size() > 10 ? Part(text, 12, 2) : 0;
    const int minute = text.size() > 10 ? Part(text, 15, 2) : 0;
    const int second = text.size() >= 19 ? Part(text, 18, 2) : 0;
    return TDateTime::FromQDateTime(QDateTime(date, QTime(hour, minute, second)));
}

Currency TVISRiskCheck::TerminateInsurance(const QString& ABookingNo)
{
    TQuorvelDataLayer* layer = QuorvelDataLayer();
    std::unique_ptr<TMWClientQuery> policy(
        layer->CreateQuery(nullptr, QStringLiteral("TVISRiskCheck.LoadBookingVISPolicyToOffHire")));
    layer->OpenQuery(policy.get(), {ABookingNo}, true, 0);
    const QString policyKey =
        policy->IsEmpty() ? QString() : policy->FieldByName(QStringLiteral("BOOKING_VIS_HISTORY_PKEY"))->AsString();
    const QVariantList reply = VIS_ServiceHelper()
                                   ->SendTerminationInstructionXML(TerminateInsuranceRequest(
                                       OnlineServiceSettings().GetCompanyDetailsPkey(), ABookingNo, policyKey))
                                   .toList();
    if (!reply.value(0).toBool())
        throw Exception(reply.value(1).toString());
    const TTerminateInsuranceResponse response = ReadTerminateInsuranceResponse(reply.value(1).toString());
    if (!response.Success)
        throw Exception(QStringLiteral("Cannot terminate the insurance."));
    if (!policy->IsEmpty()) {
        policy->Edit();
        policy->FieldByName(QStringLiteral("TO_DT"))->SetAsDateTime(response.ToDT);
        policy->FieldByName(QStringLiteral("INSURANCE_COST"))->SetAsFloat(response.Adjustment.ToDouble());
        policy->FieldByName(QStringLiteral("BOOKING_VIS_HISTORY_TYPE"))->SetAsInteger(CoverEnded);
        policy->Post();
        layer->ResolveDatasets({policy.get()});
    }
    return response.Adjustment;
}
