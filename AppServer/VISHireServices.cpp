/*
 * Carries a booking system's messages to an insurance scheme: risk quotes, extensions,
 * terminations, referral results, green card applications and claim documents. A call first reads
 * a server setting; when that names an address the message is posted there and the answer passed
 * back, otherwise a built-in insurer answers from the database. Either way the reply is a flag and
 * a text, so the caller handles both alike. The built-in side adds a row to VIS_INSURER_MESSAGES
 * for what it accepts, except for quotes, and it reads the policy history without changing it.
 */
#include "AppServer/VISHireServices.h"

#include "AppServer/AppServer.h"
#include "AppServer/OutsideHttpPost.h"
#include "AppServer/QueryService.h"
#include "AppServer/ServerValues.h"
#include "AppServer/ServiceArgs.h"
#include "vcl/DateTime.h"
#include "contracts/InsuranceSchemeContract.h"

#include <QDateTime>
#include <QDomDocument>
#include <QUrl>
#include <QUuid>
#include <QTextStream>
#include <QUrlQuery>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

#include <cmath>

namespace {

namespace Scheme = InsuranceSchemeContract;

// Ok says whether the message was taken, not whether cover was given: an unknown policy in a quote
// or a termination also answers true, and the XML in Answer tells the outcome.
QVariant schemeReply(bool AOk, const QString& AAnswer)
{
    return Packed<Scheme::Reply>({{Scheme::Reply::Ok, AOk}, {Scheme::Reply::Answer, AAnswer}});
}
// The BOOKING_VIS_HISTORY_TYPE of a cover that is over; builtInTermination then takes the end from
// the row's TO_DT.
constexpr int CoverEnded = 4;

// The built-in insurer keeps what it took, as an insurer keeps its side of each exchange.
void recordMessage(TServiceContext& ctx, const QString& ABookingNo, const QString& APolicyKey, const QString& AMessage)
{
    // A fresh key is made for each row, so a repeated message adds a row and does not replace one.
    // The booking number and the policy key are cut to 10 and 38 characters, and ctx.Function
    // tells which call the row came from.
    RunStatement(ctx,
                 QStringLiteral("insert into VIS_INSURER_MESSAGES (VIS_INSURER_MESSAGE_PKEY, FUNCTION_NAME, BOOKING_NO, "
                                "POLICY_PKEY, RECEIVED_DT, MESSAGE) values (:k, :f, :b, :p, :d, :m)"),
                 {QUuid::createUuid().toString(QUuid::WithoutBraces), ctx.Function, ABookingNo.left(10),
                  APolicyKey.left(38), QVariant::fromValue(Now()), AMessage});
}

// The children of the root element by name; empty when the text is not XML under ARoot.
QHash<QString, QString> childTexts(const QString& AXml, const QString& ARoot)
{
    // When a name occurs twice the last text stays. Elements nested in a child are passed over, so
    // only the child's own text is taken.
    QHash<QString, QString> texts;
    QXmlStreamReader reader(AXml);
    if (!reader.readNextStartElement() || reader.name() != ARoot)
        return texts;
    while (reader.readNextStartElement())
        texts.insert(reader.name().toString(), reader.readElementText(QXmlStreamReader::SkipChildElements).trimmed());
    // XML that breaks off halfway would leave the children read so far. Dropping them lets the
    // caller see an unreadable request and not half of one.
    if (reader.hasError())
        texts.clear();
    return texts;
}

// Four places, a point, no grouping: the text the scheme's peer reads, exact to the last place.
QString fourPlaces(Currency AValue)
{
    // Works on the raw integer, without floating point. The sign is written apart, because -0.5
    // has a whole part of 0 that cannot carry it, and the unsigned negation holds even for the
    // lowest qint64, which has no positive counterpart. At 10000 units to one, raw 125000 gives
    // 12.5000 and raw -5000 gives -0.5000.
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
    // No adjustment is made at the end of a cover, so one figure fills both places.
    const QString cost = fourPlaces(ACost);
    writer.writeTextElement(QStringLiteral("Adjustment"), cost);
    writer.writeTextElement(QStringLiteral("Unadjusted"), cost);
    writer.writeEndElement();
    writer.writeTextElement(QStringLiteral("ToDT"), AEnd.ToQDateTime().toString(Qt::ISODate));
    writer.writeTextElement(QStringLiteral("Success"), ASuccess ? QStringLiteral("true") : QStringLiteral("false"));
    writer.writeEndElement();
    return xml;
}

QVariant builtInTermination(TServiceContext& ctx, const QVariantList& args)
{
    const QHash<QString, QString> request = childTexts(
        TextArg(args, Position(Scheme::SendTermination::Arg::RequestXml)), QStringLiteral("TerminateInsuranceRequest"));
    const QString bookingNo = request.value(QStringLiteral("BookingNo"));
    const QString policyKey = request.value(QStringLiteral("PolicyPkey"));
    // childTexts gives an empty table for text that is not XML or has another root, so this one
    // test covers those cases and a request without a booking number.
    if (bookingNo.isEmpty())
        return schemeReply(false, QStringLiteral("The insurance scheme could not read the termination request"));
    const TResultSet policy =
        RunStatement(ctx,
                     QStringLiteral("select INSURANCE_COST, BOOKING_VIS_HISTORY_TYPE, TO_DT from BOOKING_VIS_HISTORY "
                                    "where BOOKING_VIS_HISTORY_PKEY = :p and BOOKING_NO = :b"),
                     {policyKey, bookingNo});
    // The lookup needs both key and booking, so a policy of another booking is unknown too. The
    // message still counts as taken: Ok is true, Success in the XML is false, and nothing is
    // recorded.
    if (policy.Rows.isEmpty())
        return schemeReply(true, terminationResponse(policyKey, Currency(0), Now(), false));
    // Ending a cover that has ended answers its end again, so a return stopped after the end can be repeated.
    const QVariantList& row = policy.Rows[0];
    // Nothing here writes the end to the history row, so a repeated request answers a newer moment
    // until the row's type reads CoverEnded; from then on it answers TO_DT.
    const TDateTime end = row.value(1).toInt() == CoverEnded ? row.value(2).value<TDateTime>() : Now();
    const QString answer = terminationResponse(policyKey, MoneyOf(row.value(0)), end, true);
    recordMessage(ctx, bookingNo, policyKey, answer);
    return schemeReply(true, answer);
}

// The scheme takes the claim of a vehicle row of a known booking under a reference of up to
// seven characters.
QVariant builtInClaimDocuments(TServiceContext& ctx, const QVariantList& args)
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
    QStringList fields;
    // Goes through the arguments in the contract's order up to Count, so an argument added to the
    // contract joins the record without a change here.
    for (int i = 0; i < int(Arg::Count); ++i)
        fields << TextArg(args, i);
    recordMessage(ctx, bookingNo, QString(), fields.join(u'|'));
    return schemeReply(true, QString());
}

// --- the built-in insurer's risk quotes
//
// Its written rules, applied to the request in this order:
//  - a request it cannot read (no RiskQuote, no BookingNo or no Client) is refused: [false, a
//    RiskQuoteResponse with one error];
//  - a policy key that is not a history row of the booking gets outcome 0 and the error
//    "Unknown policy"; a decline (QuoteType 5) gets 246;
//  - a driver banned for a conviction (Ban > 0) is declined, 246;
//  - a driver with 6 conviction points or more is referred to the scheme's staff, 236;
//  - an answer other than the question's desired answer (INSURANCE_QUESTIONS) is referred, 231;
//  - a driver under 25 on the first day raises cost and excess by half, 226;
//  - drivers who all passed their test 10 years or more before the first day and have no
//    convictions get a tenth off the cost, 216;
//  - otherwise 1. An extension (QuoteType 3) that would be 1, 216 or 226 is 235.
// The cost is a rate per day for every started day of the period (car 12.50, van 15, minibus
// types 3 and 5 20), the excess 250; a requote (Requote/OriginalPolicyPkey of the booking's
// history) also answers the earlier policy's cost and excess.

constexpr int Unknown = 0, Accepted = 1, Discounted = 216, Increased = 226, Referred = 231, ReferralAccept = 235,
              ReferredContact = 236, Declined = 246;

QString Elem(const QDomElement& AParent, const char* AName)
{
    // A missing child is a null element with an empty text, and its own children are null as well.
    // Callers can therefore read through absent levels without checking each.
    return AParent.firstChildElement(QString::fromLatin1(AName)).text().trimmed();
}

TDateTime Moment(const QString& AText)
{
    // The first 19 characters hold the date and time to the second, as in 2024-05-01T10:30:00; a
    // fraction or a zone after them is dropped. Unreadable text gives the serial 0, which is 30
    // December 1899.
    const QDateTime at = QDateTime::fromString(AText.left(19), Qt::ISODate);
    return at.isValid() ? TDateTime::FromQDateTime(at) : TDateTime(0);
}

int WholeNumber(const QString& AText)
{
    bool ok = false;
    const int value = AText.toInt(&ok);
    // Text that is not a whole number counts as 0, the same as a missing element.
    return ok ? value : 0;
}

// Whole years from ABorn to AOn.
int YearsBetween(TDateTime ABorn, TDateTime AOn)
{
    const QDate born = ABorn.ToQDate(), on = AOn.ToQDate();
    int years = on.year() - born.year();
    // A year is taken off while the day has not come round: someone born on 15 June 2000 is 24 on
    // 14 June 2025 and 25 one day later.
    if (on.month() < born.month() || (on.month() == born.month() && on.day() < born.day()))
        --years;
    return years;
}

void AddText(QDomDocument& ADoc, QDomElement& AParent, const QString& AName, const QString& AText)
{
    QDomElement e = ADoc.createElement(AName);
    // A text node has its markup characters escaped when the document is saved, so the text may
    // hold an ampersand or an angle bracket.
    e.appendChild(ADoc.createTextNode(AText));
    AParent.appendChild(e);
}

void AddCost(QDomDocument& ADoc, QDomElement& AParent, const QString& AName, Currency AAdjusted, Currency ABase)
{
    QDomElement e = ADoc.createElement(AName);
    AddText(ADoc, e, QStringLiteral("Adjustment"), fourPlaces(AAdjusted));
    AddText(ADoc, e, QStringLiteral("Unadjusted"), fourPlaces(ABase));
    AParent.appendChild(e);
}

QString Markup(const QDomDocument& ADoc)
{
    QString text;
    QTextStream out(&text);
    // Saving the root element and not the document leaves out an XML declaration, and the indent
    // of -1 adds no line breaks or spaces.
    ADoc.documentElement().save(out, -1);
    return text;
}

// What a quote answers, filled step by step by builtInRiskQuote and written out by ResponseXml.
// The Base amounts are the price before the rules and stay as first set; Cost and Excess are what
// the outcome makes of them. The Original amounts are written only when Requote is set.
struct TQuoteAnswer
{
    int Outcome = Unknown;
    Currency Cost, CostBase, Excess, ExcessBase;
    QString BookingNo;
    QStringList Errors;
    bool Requote = false;
    Currency OriginalCost, OriginalExcess;
};

QString ResponseXml(const TQuoteAnswer& AAnswer)
{
    QDomDocument doc;
    QDomElement root = doc.createElement(QStringLiteral("RiskQuoteResponse"));
    doc.appendChild(root);
    AddText(doc, root, QStringLiteral("Outcome"), QString::number(AAnswer.Outcome));
    AddText(doc, root, QStringLiteral("BookingNo"), AAnswer.BookingNo);
    AddCost(doc, root, QStringLiteral("Insurance"), AAnswer.Cost, AAnswer.CostBase);
    AddCost(doc, root, QStringLiteral("Excess"), AAnswer.Excess, AAnswer.ExcessBase);
    // Errors, and OriginalInsurance further down, appear only when there is something to put in
    // them, whereas Requote is written in either case as 0 or 1.
    if (!AAnswer.Errors.isEmpty()) {
        QDomElement errors = doc.createElement(QStringLiteral("Errors"));
        for (const QString& text : AAnswer.Errors) {
            QDomElement error = doc.createElement(QStringLiteral("Error"));
            AddText(doc, error, QStringLiteral("ErrorText"), text);
            errors.appendChild(error);
        }
        root.appendChild(errors);
    }
    AddText(doc, root, QStringLiteral("Requote"), AAnswer.Requote ? QStringLiteral("1") : QStringLiteral("0"));
    if (AAnswer.Requote) {
        QDomElement original = doc.createElement(QStringLiteral("OriginalInsurance"));
        // The history lookup brings one figure for each earlier amount, so it fills both the
        // adjusted and the unadjusted place.
        AddCost(doc, original, QStringLiteral("InsuranceCost"), AAnswer.OriginalCost, AAnswer.OriginalCost);
        AddCost(doc, original, QStringLiteral("Excess"), AAnswer.OriginalExcess, AAnswer.OriginalExcess);
        root.appendChild(original);
    }
    return Markup(doc);
}

QVariant refusal(const QString& AWhy)
{
    // Built from the defaults, so it carries outcome 0 and an empty booking number; the error text
    // alone tells the reason.
    TQuoteAnswer answer;
    answer.Errors << AWhy;
    return schemeReply(false, ResponseXml(answer));
}

Currency RatePerDay(int AVehicleType)
{
    switch (AVehicleType) {
    case 2: return Currency(15);
    case 3:
    case 5: return Currency(20);
    // Any other type is priced as a car, including a missing or unreadable one, which WholeNumber
    // turns into 0.
    default: return Currency(12.5);
    }
}

QVariant builtInRiskQuote(TServiceContext& ctx, const QString& AXml)
{
    QDomDocument doc;
    if (!doc.setContent(AXml) || doc.documentElement().tagName() != QLatin1String("RiskQuote"))
        return refusal(QStringLiteral("The insurance scheme could not read the risk quote"));
    const QDomElement root = doc.documentElement();
    const QDomElement booking = root.firstChildElement(QStringLiteral("BookingDetails"));
    const QDomElement clients = root.firstChildElement(QStringLiteral("Clients"));
    TQuoteAnswer answer;
    answer.BookingNo = Elem(booking, "BookingNo");
    // The driver loop further down relies on at least one Client: with none, experienced would
    // stay true and the discount would be given.
    if (answer.BookingNo.isEmpty() || clients.firstChildElement(QStringLiteral("Client")).isNull())
        return refusal(QStringLiteral("The risk quote names no booking or no driver"));
    const QString policy = Elem(root, "PolicyPkey");
    const int quoteType = WholeNumber(Elem(booking, "QuoteType"));
    const TDateTime from = Moment(Elem(booking, "FromDT")), to = Moment(Elem(booking, "ToDT"));
    // A period that ends before it starts counts as 0 minutes, and the next line still charges one
    // day for it.
    const qint64 minutes = qMax<qint64>(0, qint64(from.ToQDateTime().secsTo(to.ToQDateTime()) / 60));
    // Adding 1439 rounds up to started days: 1440 minutes give 1 day and 1441 give 2. A van for
    // 1441 minutes thus has a base cost of 2 × 15 = 30.
    const qint64 days = qMax<qint64>(1, (minutes + 1439) / 1440);
    answer.CostBase = RatePerDay(WholeNumber(Elem(booking, "VehicleType"))) * Currency(qint64(days));
    answer.ExcessBase = Currency(250);

    const TResultSet known = RunStatement(
        ctx,
        QStringLiteral("select 1 from BOOKING_VIS_HISTORY where BOOKING_VIS_HISTORY_PKEY = :p and BOOKING_NO = :b"),
        {policy, answer.BookingNo});
    // The earlier amounts are fetched before the policy is judged, so the answers for an unknown
    // policy and for a decline carry them too. An original key that is not in this booking's
    // history is passed over without an error.
    const QString original = Elem(root.firstChildElement(QStringLiteral("Requote")), "OriginalPolicyPkey");
    if (!original.isEmpty()) {
        const TResultSet earlier =
            RunStatement(ctx,
                         QStringLiteral("select INSURANCE_COST, EXCESS_COST from BOOKING_VIS_HISTORY "
                                        "where BOOKING_VIS_HISTORY_PKEY = :p and BOOKING_NO = :b"),
                         {original, answer.BookingNo});
        if (!earlier.Rows.isEmpty()) {
            answer.Requote = true;
            answer.OriginalCost = MoneyOf(earlier.Rows[0].value(0));
            answer.OriginalExcess = MoneyOf(earlier.Rows[0].value(1));
        }
    }
    // The outcome keeps its default 0 and the adjusted amounts stay unset, while the unadjusted
    // ones already show the base price.
    if (known.Rows.isEmpty()) {
        answer.Errors << QStringLiteral("Unknown policy %1").arg(policy);
        return schemeReply(true, ResponseXml(answer));
    }
    // Answered before the questions and drivers are read, so nothing in them can change the
    // outcome.
    if (quoteType == 5) {
        answer.Outcome = Declined;
        return schemeReply(true, ResponseXml(answer));
    }

    // Identifiers are lower-cased here and again at the lookup, so they match whatever case the
    // XML writes them in.
    QHash<QString, int> desired;
    for (const QVariantList& row :
         RunStatement(
             ctx, QStringLiteral("select INSURANCE_QUESTIONS_PKEY, QUESTION_SUCCESS_ANSWER from INSURANCE_QUESTIONS"))
             .Rows)
        desired.insert(row.value(0).toString().toLower(), row.value(1).toInt());
    // Stops at the first item that fails. A question that is not in the table, or whose desired
    // answer is 0, is passed over; for the others a missing response reads as 0 and so differs
    // from the wanted one. A missing list has no items and fails nothing.
    const auto failsQuestions = [&desired](const QDomElement& AList, const char* AItem) {
        for (QDomElement q = AList.firstChildElement(QString::fromLatin1(AItem)); !q.isNull();
             q = q.nextSiblingElement(QString::fromLatin1(AItem))) {
            const int wanted = desired.value(Elem(q, "QuestionID").toLower(), 0);
            if (wanted != 0 && WholeNumber(Elem(q, "QuestionResponse")) != wanted)
                return true;
        }
        return false;
    };
    // These flags gather over the whole request: one driver is enough to set banned, points,
    // referred or young, while experienced holds only if no driver breaks it.
    bool banned = false, points = false,
         referred = failsQuestions(booking.firstChildElement(QStringLiteral("BookingQuestions")), "BookingQuestion");
    bool young = false, experienced = true;
    for (QDomElement client = clients.firstChildElement(QStringLiteral("Client")); !client.isNull();
         client = client.nextSiblingElement(QStringLiteral("Client"))) {
        // Points add up per driver and not over the booking: one driver with two convictions of 3
        // points is referred, two drivers with 3 points each are not.
        int total = 0;
        const QDomElement convictions = client.firstChildElement(QStringLiteral("Convictions"));
        for (QDomElement c = convictions.firstChildElement(QStringLiteral("Conviction")); !c.isNull();
             c = c.nextSiblingElement(QStringLiteral("Conviction"))) {
            total += WholeNumber(Elem(c, "Points"));
            banned = banned || WholeNumber(Elem(c, "Ban")) > 0;
            // A conviction ends the discount for the whole booking even when it carries no points
            // and no ban.
            experienced = false;
        }
        points = points || total >= 6;
        referred = referred || failsQuestions(client.firstChildElement(QStringLiteral("Questions")), "Question");
        // Ages and driving years are taken on the first day of the period and not today, so a
        // driver who turns 25 on that day no longer counts as young.
        young = young || YearsBetween(Moment(Elem(client, "DateOfBirth")), from) < 25;
        experienced = experienced && YearsBetween(Moment(Elem(client, "DateOfTest")), from) >= 10;
    }
    answer.Cost = answer.CostBase;
    answer.Excess = answer.ExcessBase;
    // The order is the ranking, and the first case that applies wins: a banned driver of 22 gets
    // 246 and not 226. On a base of 30 and 250, the young outcome makes 45 and 375, and the
    // discount makes 27 with the excess still 250.
    if (banned) {
        answer.Outcome = Declined;
    } else if (points) {
        answer.Outcome = ReferredContact;
    } else if (referred) {
        answer.Outcome = Referred;
    } else if (young) {
        answer.Outcome = Increased;
        answer.Cost = answer.CostBase * Currency(1.5);
        answer.Excess = answer.ExcessBase * Currency(1.5);
    } else if (experienced) {
        answer.Outcome = Discounted;
        answer.Cost = answer.CostBase * Currency(0.9);
    } else {
        answer.Outcome = Accepted;
    }
    // Comes after the price is set, so an extension for a young driver answers 235 but keeps the
    // raised cost and excess.
    if (quoteType == 3 && (answer.Outcome == Accepted || answer.Outcome == Discounted || answer.Outcome == Increased))
        answer.Outcome = ReferralAccept;
    // Without cover there is no price, so the adjusted amounts go to zero; the unadjusted ones
    // still show the base. ReferralAccept is not in this list and keeps its price.
    if (answer.Outcome == Declined || answer.Outcome == Referred || answer.Outcome == ReferredContact)
        answer.Cost = answer.Excess = Currency();
    return schemeReply(true, ResponseXml(answer));
}

// A referral decision of a policy of a known booking is taken; anything else is refused.
QVariant builtInReferralResult(TServiceContext& ctx, const QVariantList& args)
{
    using Arg = Scheme::SendReferralResult::Arg;
    // Only the booking number is taken from the referral. The decision in it is not interpreted,
    // just recorded with the rest of the XML further down.
    const QHash<QString, QString> referral =
        childTexts(TextArg(args, Position(Arg::ReferralXml)), QStringLiteral("ManualReferralRequest"));
    const QString policy = TextArg(args, Position(Arg::PolicyPkey)).trimmed();
    const TResultSet known = RunStatement(
        ctx,
        QStringLiteral("select 1 from BOOKING_VIS_HISTORY where BOOKING_VIS_HISTORY_PKEY = :p and BOOKING_NO = :b"),
        {policy, referral.value(QStringLiteral("BookingNo"))});
    if (known.Rows.isEmpty())
        return schemeReply(false, QStringLiteral("The insurance scheme knows no policy %1 of booking %2")
                                      .arg(policy, referral.value(QStringLiteral("BookingNo"))));
    recordMessage(ctx, referral.value(QStringLiteral("BookingNo")), policy, TextArg(args, Position(Arg::ReferralXml)));
    return schemeReply(true, QString());
}

QVariant builtInGreenCard(TServiceContext& ctx, const QVariantList& args)
{
    QDomDocument doc;
    const QString xml = TextArg(args, Position(Scheme::SendGreenCard::Arg::ApplicationXml));
    if (!doc.setContent(xml))
        return schemeReply(false, QStringLiteral("The insurance scheme could not read the green card application"));
    const QDomElement root = doc.documentElement();
    // Missing elements read as an empty text, so this can run before the root's name is checked.
    const QString bookingNo = root.firstChildElement(QStringLiteral("Rental")).firstChildElement(QStringLiteral("BookingNo")).text().trimmed();
    if (root.tagName() != QLatin1String("GreenCardApplication"))
        return schemeReply(false, QStringLiteral("The insurance scheme could not read the green card application"));
    // The booking must exist, but the rest of the application is not examined; it is recorded as
    // it came.
    if (RunStatement(ctx, QStringLiteral("select 1 from \"Booking\" where \"Booking No\" = :b"), {bookingNo})
            .Rows.isEmpty())
        return schemeReply(false, QStringLiteral("The green card application names no booking"));
    recordMessage(ctx, bookingNo, QString(), xml);
    return schemeReply(true, QString());
}

// --- the insurer's own address
//
// When the server setting names an address, every message goes there instead, as
// POST <address>/<function name>: the XML functions with the request as an XML body (the
// referral results as one ReferralResult element holding the policy key and both requests),
// the claim documents as a form of their eight fields. A 2xx answer is [true, body], any
// other [false, body or the status]; no answer is [false, why]. Only HTTPS leaves the
// machine: plain HTTP is taken only for a loopback address.

constexpr long InsurerTimeoutMs = 60000;

QString setting(TServiceContext& ctx, const QString& AName)
{
    // Read at each call, so a changed address applies from the next message without a restart. A
    // missing row and a value of spaces both read as empty, which selects the built-in insurer.
    const TResultSet rs = ctx.Server.Database().RunNative(
        ctx.Db, QStringLiteral("SELECT configuration_value FROM configuration WHERE configuration_name = ?"), {AName});
    return rs.Rows.isEmpty() ? QString() : rs.Rows[0][0].toString().trimmed();
}

bool isLoopback(const QString& AHost)
{
    // The host is compared as text and no name is looked up. QUrl gives an IPv6 host without its
    // brackets, hence the bare ::1.
    return AHost == QLatin1String("127.0.0.1") || AHost == QLatin1String("::1")
           || AHost.compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0;
}

QVariant forward(const QString& AAddress, const char* AFunction, const QByteArray& ABody,
                 const QByteArray& AContentType)
{
    const QUrl base(AAddress);
    const QString scheme = base.scheme().toLower();
    // Checked before anything is sent: an address without a host, with another scheme, or with
    // plain HTTP to another machine ends here as a refused reply.
    if (!base.isValid() || base.host().isEmpty()
        || !(scheme == QLatin1String("https") || (scheme == QLatin1String("http") && isLoopback(base.host()))))
        return schemeReply(false, QStringLiteral("The insurance scheme's address is not an HTTPS address"));
    QString url = AAddress;
    // An address written with or without a closing slash leads to the same URL.
    if (!url.endsWith(u'/'))
        url += u'/';
    url += QString::fromLatin1(AFunction);
    const TOutsidePostResult result =
        PostToOutsideService(url, ABody, {QByteArrayLiteral("Content-Type: ") + AContentType}, InsurerTimeoutMs);
    // Without an answer there is neither status nor body to read, so the transport's error goes
    // into the text. It comes back as an ordinary refused reply, like the other failures here.
    if (!result.Answered)
        return schemeReply(false, QStringLiteral("The insurance scheme did not answer (%1)").arg(result.Error));
    const QString body = QString::fromUtf8(result.Body);
    // Integer division leaves the hundreds: 200 and 204 give 2, 302 gives 3 and 500 gives 5. The
    // scheme's own body is the better explanation, so the status stands in only when the body is
    // blank.
    if (result.Status / 100 != 2)
        return schemeReply(false,
                           body.trimmed().isEmpty()
                               ? QStringLiteral("The insurance scheme refused the request (HTTP %1)").arg(result.Status)
                               : body);
    return schemeReply(true, body);
}

using TBuiltIn = std::function<QVariant(TServiceContext&, const QVariantList&)>;

// One XML function: forwarded when the risk quote address is set, else answered here.
TServiceHandler xmlFunction(const char* AFunction, TBuiltIn ABuiltIn)
{
    // AFunction is captured as a pointer and not as a copy of the text, so the name must outlive
    // the handler; the registrations below pass the FunctionName of the contract's calls.
    return [AFunction, ABuiltIn](TServiceContext& ctx, const QVariantList& args) -> QVariant {
        const QString address = setting(ctx, QStringLiteral("VIS_RISK_QUOTE_ADDRESS"));
        if (address.isEmpty())
            return ABuiltIn(ctx, args);
        // The request must be the first argument of a function registered through this wrapper, as
        // it is sent by position.
        return forward(address, AFunction, TextArg(args, 0).toUtf8(), QByteArrayLiteral("application/xml"));
    };
}

// Serves both referral functions. The built-in insurer looks only at the referral and the policy
// key, whereas an outside address also gets the risk quote.
TServiceHandler referralFunction(const char* AFunction)
{
    return [AFunction](TServiceContext& ctx, const QVariantList& args) -> QVariant {
        const QString address = setting(ctx, QStringLiteral("VIS_RISK_QUOTE_ADDRESS"));
        if (address.isEmpty())
            return builtInReferralResult(ctx, args);
        using Arg = Scheme::SendReferralResult::Arg;
        QDomDocument doc;
        QDomElement root = doc.createElement(QStringLiteral("ReferralResult"));
        doc.appendChild(root);
        AddText(doc, root, QStringLiteral("PolicyPkey"), TextArg(args, Position(Arg::PolicyPkey)));
        for (Arg part : {Arg::RiskQuoteXml, Arg::ReferralXml}) {
            QDomDocument inner;
            // A part that is not XML is left out and the message still goes. A node belongs to the
            // document that parsed it, so it has to be imported before it can be appended here;
            // the deep copy brings its children along.
            if (inner.setContent(TextArg(args, Position(part))))
                root.appendChild(doc.importNode(inner.documentElement(), true));
        }
        return forward(address, AFunction, Markup(doc).toUtf8(), QByteArrayLiteral("application/xml"));
    };
}

QVariant sendClaimDocuments(TServiceContext& ctx, const QVariantList& args)
{
    // Claim documents have an address setting of their own, so they can go outside while quotes
    // are answered here, or the other way round.
    const QString address = setting(ctx, QStringLiteral("VIS_CLAIM_DOCS_ADDRESS"));
    if (address.isEmpty())
        return builtInClaimDocuments(ctx, args);
    using Arg = Scheme::SendClaimDocuments::Arg;
    QUrlQuery form;
    // The form's names differ from the contract's in places, such as BookingVehicleId for
    // BookVehicle, so each argument is paired with its name by hand. An argument added to the
    // contract is sent only once it has a pair here.
    const std::pair<Arg, const char*> fields[] = {{Arg::BookingNo, "BookingNo"},
                                                  {Arg::BookVehicle, "BookingVehicleId"},
                                                  {Arg::RentalAgreementFile, "RentalAgreementFileName"},
                                                  {Arg::RegistrationNo, "RegistrationNo"},
                                                  {Arg::RentalNo, "RentalAgreementNo"},
                                                  {Arg::ClaimReference, "ClaimReference"},
                                                  {Arg::DriverCount, "AdditionalDrivers"},
                                                  {Arg::VehicleChanges, "VehicleChanges"}};
    for (const auto& [arg, name] : fields)
        form.addQueryItem(QString::fromLatin1(name), TextArg(args, Position(arg)));
    return forward(address, Scheme::SendClaimDocuments::Call.FunctionName, form.toString(QUrl::FullyEncoded).toUtf8(),
                   QByteArrayLiteral("application/x-www-form-urlencoded"));
}

} // namespace

void RegisterVISHireServices(TAppServer& AServer)
{
    const TServiceRight bookings = TServiceRight::AnyOf({QStringLiteral("@bookings")});
    // One function serves new risks and extensions, because QuoteType 3 in the XML makes a quote
    // an extension and not the name it was called under.
    const auto riskQuote = [](TServiceContext& ctx, const QVariantList& args) {
        return builtInRiskQuote(ctx, TextArg(args, 0));
    };
    AServer.Services().Register(Scheme::SendRisk::Call, xmlFunction(Scheme::SendRisk::Call.FunctionName, riskQuote),
                                bookings);
    AServer.Services().Register(Scheme::SendExtension::Call,
                                xmlFunction(Scheme::SendExtension::Call.FunctionName, riskQuote), bookings);
    AServer.Services().Register(Scheme::SendTermination::Call,
                                xmlFunction(Scheme::SendTermination::Call.FunctionName, builtInTermination), bookings);
    AServer.Services().Register(Scheme::SendReferralResult::Call,
                                referralFunction(Scheme::SendReferralResult::Call.FunctionName), bookings);
    // Takes the same path as the plain referral result; outside, only the function name at the end
    // of the URL differs, and inside, the name kept with the record.
    AServer.Services().Register(Scheme::SendReferralBackDatedCheckoutResult::Call,
                                referralFunction(Scheme::SendReferralBackDatedCheckoutResult::Call.FunctionName),
                                bookings);
    AServer.Services().Register(Scheme::SendGreenCard::Call,
                                xmlFunction(Scheme::SendGreenCard::Call.FunctionName, builtInGreenCard), bookings);
    AServer.Services().Register(Scheme::SendClaimDocuments::Call, sendClaimDocuments, bookings);
}
