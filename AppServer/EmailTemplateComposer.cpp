/*
 * Fills in the tags of a booking's e-mail template, and carries texts from the older TEXT_TEMPLATE
 * table into EMAIL_TEMPLATE. Compose gets the text from TemplateText, and Render swaps each tag it
 * recognises for what Value returns. Value works from one database row per tag group, which Row
 * fetches on first use and keeps in m_rows, so a composer goes on showing a group as it was when
 * first read. Rows upper-cases the column names, so a direct lookup in a row must use upper case.
 * CarryOverTextTemplates stands apart from the class and rewrites the old tags on the way.
 */
#include "AppServer/EmailTemplateComposer.h"

#include "AppServer/AppServer.h"
#include "AppServer/BookingPricingServices.h"
#include "AppServer/ServerValues.h"
#include "AppServer/ServiceRegistry.h"
#include "Pricing/uQuorvelDayCalculator.h"
#include "texttemplates/TextTemplateCatalogue.h"
#include "texttemplates/TextTemplateDocument.h"
#include "texttemplates/TextTemplateValues.h"
#include "vcl/Currency.h"
#include "vcl/DateTime.h"
#include "vcl/DateTimeFormat.h"
#include "vcl/Exceptions.h"

#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTextDocument>
#include <QUuid>

#include <cmath>

namespace C = TextTemplateCatalogue;
namespace V = TextTemplateValues;

namespace {

// Brings the forms a date column can arrive in to one type. Null becomes day 0, the same as a real
// zero date, so a caller that must tell them apart tests for null first, as Moment does. Anything
// that is no date type is read as a day number, and text that is no number also gives 0.
TDateTime DateOf(const QVariant& AValue)
{
    if (AValue.isNull() || !AValue.isValid())
        return TDateTime(0);
    if (AValue.metaType() == QMetaType::fromType<TDateTime>())
        return AValue.value<TDateTime>();
    if (AValue.typeId() == QMetaType::QDateTime)
        return TDateTime::FromQDateTime(AValue.toDateTime());
    if (AValue.typeId() == QMetaType::QDate)
        return TDateTime::FromQDate(AValue.toDate());
    return TDateTime(AValue.toDouble());
}

// A date column with its time text, as the vehicle row's pick-up and return moments.
QVariant Moment(const QVariant& ADate, const QVariant& ATime)
{
    // A missing date stays null; without this test it would turn into day 0 plus the time.
    if (ADate.isNull())
        return QVariant();
    TDateTime time;
    // The day comes from the date and only the fraction from the time, so a time held in the date
    // column is dropped. Day 45000.75 with 09:30 gives 45000 + 0.3958; a time text that cannot be
    // parsed gives midnight, 45000.0.
    const double day = std::trunc(DateOf(ADate).Value());
    return QVariant::fromValue(
        TDateTime(day + (TryStrToTime(ATime.toString(), time) ? time.Value() - std::trunc(time.Value()) : 0)));
}

} // namespace

TEmailTemplateComposer::TEmailTemplateComposer(TServiceContext& ACtx, const QString& ABookingNo)
    : m_ctx(ACtx)
    , m_bookingNo(ABookingNo)
{
    // Loading the booking here makes an unknown number fail at once, and leaves the row in the
    // cache for the client and vehicle group lookups. A record that was found has columns, so an
    // empty row means no booking. Row needs m_ctx and m_bookingNo, which the initialisers have set
    // by now.
    if (Row(QLatin1String(C::GroupBooking)).isEmpty())
        throw Exception(QStringLiteral("Booking \"%1\" not found").arg(ABookingNo));
}

QList<TEmailTemplateComposer::TRow> TEmailTemplateComposer::Rows(const QString& ASql, const QVariantList& AValues)
{
    const TResultSet rs = m_ctx.Server.Database().RunNative(m_ctx.Db, ASql, AValues);
    QList<TRow> rows;
    for (const QVariantList& values : rs.Rows) {
        TRow row;
        // When a query selects two columns of the same name, the later one replaces the earlier. A
        // record shorter than the column list yields invalid values, which Text shows as empty.
        for (int c = 0; c < rs.Columns.size(); ++c)
            row.insert(rs.Columns[c].Name.toUpper(), values.value(c));
        rows << row;
    }
    return rows;
}

// An empty row stands for no match. The queries passed here set no limit, so every match is
// fetched, and where several can match the ORDER BY decides which one counts.
TEmailTemplateComposer::TRow TEmailTemplateComposer::First(const QString& ASql, const QVariantList& AValues)
{
    const QList<TRow> rows = Rows(ASql, AValues);
    return rows.isEmpty() ? TRow() : rows.first();
}

// Upper-cases the column to match the keys made by Rows, so callers may write names as the schema
// does. A missing column and a null both give empty text.
QString TEmailTemplateComposer::Text(const TRow& ARow, const QString& AColumn) const
{
    const QVariant v = ARow.value(AColumn.toUpper());
    if (v.isNull() || !v.isValid())
        return QString();
    // Date-times and money are formatted by their own types before the general conversion at the
    // end.
    if (v.metaType() == QMetaType::fromType<TDateTime>() || v.typeId() == QMetaType::QDateTime)
        return DateTimeToStr(DateOf(v));
    if (v.metaType() == QMetaType::fromType<Currency>())
        return v.value<Currency>().ToString();
    return v.toString();
}

// Fetches a group once; a row that was not found is kept as empty too and is not looked up again.
// The client, vehicle and vehicle group branches call Row for the booking or its vehicle to get
// their key, and those two depend on no other group, so the recursion ends. The reference points
// into m_rows: do not count on it after a call that may insert another group.
const TEmailTemplateComposer::TRow& TEmailTemplateComposer::Row(const QString& AGroup)
{
    if (auto it = m_rows.constFind(AGroup); it != m_rows.constEnd())
        return *it;
    TRow row;
    if (AGroup == QLatin1String(C::GroupBooking)) {
        row = First(QStringLiteral("SELECT * FROM \"Booking\" WHERE \"Booking No\" = ?"), {m_bookingNo});
    } else if (AGroup == QLatin1String(C::GroupBookVehicle)) {
        row = First(QStringLiteral("SELECT * FROM \"BookVehicle\" WHERE \"BookingNo\" = ? ORDER BY \"BKVeh\""),
                    {m_bookingNo});
        // Added even when the booking has no vehicle record, then as nulls, so for this group an
        // empty map is no test for a missing record.
        row.insert(QStringLiteral("PU_DATETIME"), Moment(row.value("PUDATE"), row.value("PUTIME")));
        row.insert(QStringLiteral("RET_DATETIME"), Moment(row.value("RETURNDATE"), row.value("RETURNTIME")));
    } else if (AGroup == QLatin1String(C::GroupClient)) {
        row = First(QStringLiteral("SELECT * FROM \"Client\" WHERE \"Client No\" = ?"),
                    {Text(Row(QLatin1String(C::GroupBooking)), QStringLiteral("Client No"))});
    } else if (AGroup == QLatin1String(C::GroupSite)) {
        // Reads a site whose HQ flag is set, whatever site the booking belongs to; among several,
        // the first by Site ID is used.
        row = First(QStringLiteral("SELECT * FROM \"Site Details\" WHERE HQ <> 0 ORDER BY \"Site ID\""), {});
    } else if (AGroup == QLatin1String(C::GroupRejection)) {
        // The outer join keeps an action whose reply code has no reason record. As reason is
        // selected last, it replaces a column of that name coming from a.*.
        row = First(QStringLiteral("SELECT a.*, r.REASON AS reason FROM BOOK_CRES_ACTION a LEFT OUTER JOIN "
                                   "BOOK_CRES_ACTION_REASONS r ON r.REASON_PKEY = a.REPLY_ACTION WHERE a.BOOKING_NO = ? "
                                   "ORDER BY a.REPLY_DT DESC, a.OFFERED_DT DESC"),
                    {m_bookingNo});
    } else if (AGroup == QLatin1String(C::GroupVehicles)) {
        row = First(QStringLiteral("SELECT * FROM \"Vehicle\" WHERE \"Registration No\" = ?"),
                    {Text(Row(QLatin1String(C::GroupBookVehicle)), QStringLiteral("RegistrationNo"))});
    } else if (AGroup == QLatin1String(C::GroupVehicleGroups)) {
        row = First(QStringLiteral("SELECT * FROM \"Group\" WHERE \"Group\" = ?"),
                    {Text(Row(QLatin1String(C::GroupBooking)), QStringLiteral("Required Group"))});
    }
    return *m_rows.insert(AGroup, row);
}

// Nothing is cached here: each tag that needs a site runs its own query. An unknown site id gives
// empty text.
QString TEmailTemplateComposer::SiteField(const QString& ASiteId, const QString& AColumn)
{
    const TRow site = First(QStringLiteral("SELECT * FROM \"Site Details\" WHERE \"Site ID\" = ?"), {ASiteId});
    return Text(site, AColumn);
}

// Turns one catalogue tag into text. The reference to the row holds throughout, because the
// queries below go through First and Rows, which leave m_rows alone. Empty text is an answer and
// replaces the tag, whereas nullopt, for a kind without a case here, makes Render leave the tag as
// written.
std::optional<QString> TEmailTemplateComposer::Value(const C::TTagGroup& AGroup, const C::TTag& ATag)
{
    const TRow& row = Row(AGroup.Name);
    switch (ATag.Kind) {
    case C::TValueKind::Text:
        return Text(row, ATag.Field);
    case C::TValueKind::Date:
        return V::DateValue(DateOf(row.value(ATag.Field.toUpper())));
    case C::TValueKind::Time:
        return V::TimeValue(Text(row, ATag.Field));
    case C::TValueKind::Money:
        return V::MoneyValue(MoneyOf(row.value(ATag.Field.toUpper())));
    case C::TValueKind::MileageAllowance: {
        const QVariant v = row.value(ATag.Field.toUpper());
        // Null goes in as -1, so an allowance that was never set stays distinct from a real 0.
        return V::MileageValue(v.isNull() || !v.isValid() ? -1 : v.toInt());
    }
    // The row supplies the site id and the tag's Field names the site column to show. The SiteName
    // case is the other way round: Field names the row's column that holds the id.
    case C::TValueKind::InvoiceSite:
        return SiteField(Text(row, QStringLiteral("InvoiceSite")), ATag.Field);
    case C::TValueKind::SiteName:
        return SiteField(Text(row, ATag.Field), QStringLiteral("Site Name"));
    case C::TValueKind::Source:
        // Without the column, as when the row is empty, there is no key to look up and the query
        // is spared.
        if (!row.contains(ATag.Field.toUpper()))
            return QString();
        return Text(First(QStringLiteral("SELECT \"Description\" FROM \"Source\" WHERE \"SourcePKey\" = ?"),
                          {Text(row, ATag.Field)}),
                    QStringLiteral("Description"));
    case C::TValueKind::ChargeableDays: {
        // A null grace goes in as -1, distinct from a grace of 0 minutes. Only -1 in
        // USE_GRACE_DAYS counts as set, so a 1 does not; when set, the client number goes to the
        // calculator, otherwise empty text.
        const QVariant grace = row.value(QStringLiteral("GRACE_MINUTES"));
        const bool useGraceDays = row.value(QStringLiteral("USE_GRACE_DAYS")).toInt() == -1;
        const auto at = [&](const char* ADate, const char* ATime) {
            return DateOf(Moment(row.value(QLatin1String(ADate)), row.value(QLatin1String(ATime))));
        };
        // The calculator is given a bare pointer to the rules, so their owner is declared first
        // and is destroyed after it.
        const std::unique_ptr<IGraceDayRuleSource> rules = NewServerGraceDayRuleSource(m_ctx);
        TQuorvelDayCalculator days(rules.get());
        return QString::number(days.CalculateChargeableDays(
            grace.isNull() || !grace.isValid() ? -1 : grace.toInt(),
            useGraceDays ? Text(row, QStringLiteral("Client No")) : QString(), at("REQUIRED CO DATE", "REQUIRED CO TIME"),
            at("REQUIRED CI DATE", "REQUIRED CI TIME")));
    }
    case C::TValueKind::ChargeLines: {
        QList<V::TChargeLine> lines;
        // The outer join keeps a charge whose item has no DESCITEM record; it is listed with an
        // empty item description. The record id settles the order of equal line numbers.
        for (const TRow& line : Rows(QStringLiteral("SELECT d.Description AS item_description, c.RATE_CALC_DESCRIPTION, "
                                                    "c.Net, c.VAT FROM CHRGLINE c LEFT OUTER JOIN DESCITEM d ON "
                                                    "d.Item_Ref = c.Item_Ref WHERE c.Booking_No = ? ORDER BY "
                                                    "c.Line_No, c.Charge_Line_Rec_ID"),
                                     {m_bookingNo}))
            lines.append(V::TChargeLine{Text(line, QStringLiteral("item_description")),
                                        Text(line, QStringLiteral("RATE_CALC_DESCRIPTION")), MoneyOf(line.value("NET")),
                                        MoneyOf(line.value("VAT"))});
        return V::ChargeLinesValue(lines);
    }
    case C::TValueKind::Payments: {
        QList<V::TPayment> payments;
        // A payment belongs to the booking through its receipt number in Payment Assignment. The
        // oldest come first, and receipts of the same date go by number.
        for (const TRow& p : Rows(QStringLiteral("SELECT p.* FROM \"Payment\" p JOIN \"Payment Assignment\" a ON "
                                                 "a.\"Receipt No\" = p.\"Receipt No\" WHERE a.\"Booking No\" = ? ORDER BY "
                                                 "p.\"Date\", p.\"Receipt No\""),
                                  {m_bookingNo})) {
            V::TPayment payment;
            const QString type = Text(p, QStringLiteral("Type"));
            // The type is compared exactly, while the status below is upper-cased first: "held" is
            // recognised, but "deposit" ends up as Unknown.
            payment.Kind = type == QLatin1String("Payment")   ? V::TPaymentKind::Payment
                           : type == QLatin1String("Deposit") ? V::TPaymentKind::Deposit
                           : type == QLatin1String("Refund")  ? V::TPaymentKind::Refund
                           : type == QLatin1String("RefDep")  ? V::TPaymentKind::RefundedDeposit
                                                              : V::TPaymentKind::Unknown;
            const QString status = Text(p, QStringLiteral("Status")).toUpper();
            payment.Status = status == QLatin1String("HELD")       ? V::TPaymentStatus::Held
                             : status == QLatin1String("RETURNED") ? V::TPaymentStatus::Returned
                                                                   : V::TPaymentStatus::Unknown;
            payment.Method = Text(p, QStringLiteral("Method of Payment"));
            payment.Amount = MoneyOf(p.value("PAYMENT"));
            payments << payment;
        }
        return V::PaymentsValue(payments);
    }
    case C::TValueKind::DisplayName: {
        // Only client type P gets a name built from parts; other clients show Name alone. Blank
        // parts are left out before joining, so "Mr", "" and "Smith" give "Mr Smith" with a single
        // space.
        if (Text(row, QStringLiteral("Client Type")) != QLatin1String("P"))
            return Text(row, QStringLiteral("Name"));
        QStringList parts;
        for (const char* column : {"Title", "Name2", "Name"})
            if (const QString part = Text(row, QLatin1String(column)).trimmed(); !part.isEmpty())
                parts << part;
        return parts.join(u' ');
    }
    }
    return std::nullopt;
}

QString TEmailTemplateComposer::TemplateText(const QString& AKey, const QString& AType)
{
    const C::TTemplateType* type = C::FindType(AType);
    // An unknown type has no default, so its fallback is empty text.
    const QString fallback = type ? type->DefaultText : QString();
    if (AKey.trimmed().isEmpty())
        return fallback;
    // The id must belong to a template of the requested type, so a key of another type finds
    // nothing here. The type is compared without regard to case, the id as it stands after
    // trimming.
    const TRow stored = First(QStringLiteral("SELECT TEMPLATE_TEXT_BLOB FROM EMAIL_TEMPLATE WHERE TEMPLATE_ID = ? AND "
                                             "UPPER(TEMPLATE_IDENTIFIER) = UPPER(?)"),
                              {AKey.trimmed(), AType});
    QTextDocument document;
    TextTemplateDocument::Load(document, stored.value(QStringLiteral("TEMPLATE_TEXT_BLOB")).toByteArray());
    const QString text = TextTemplateDocument::PlainText(document);
    // The stored document is reduced to plain text, and one holding nothing but white space counts
    // as absent and gives the default.
    return text.trimmed().isEmpty() ? fallback : text;
}

// Copies the text between matches and puts a value in place of each tag. With a tag at positions 3
// to 6 of a ten-character text, the first 3 characters are copied, then the value, then the rest
// from 7. Matching runs over AText and not over the result, so a value that happens to look like a
// tag is not expanded.
QString TEmailTemplateComposer::Render(const QString& AText)
{
    QString out;
    qsizetype at = 0;
    for (auto it = C::TagExpression().globalMatch(AText); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        out += AText.mid(at, m.capturedStart() - at);
        // The value starts as the tag's own text, so a tag that cannot be split, or whose group or
        // name is unknown, appears unchanged in the message.
        QString value = m.captured(0);
        QString group, tag;
        if (C::SplitTag(value, group, tag))
            if (const C::TTagGroup* g = C::FindGroup(group))
                if (const C::TTag* t = g->FindTag(tag))
                    if (const std::optional<QString> v = Value(*g, *t))
                        value = *v;
        out += value;
        at = m.capturedEnd();
    }
    return out + AText.mid(at);
}

QString TEmailTemplateComposer::Compose(const QString& AKey, const QString& AType)
{
    return Render(TemplateText(AKey, AType));
}

// ---------------------------------------------------------------- the earlier texts

QString RewriteTextTemplateTags(const QString& AText)
{
    // The pairs are applied in this order, each to the result of the one before. A text with
    // "{{Title}} {{Name}}" misses the first pair, has its name replaced by the second, and loses
    // the leftover title below, which leaves the client name tag alone. The list is built once and
    // kept.
    static const QList<QPair<QString, QString>> tags = {
        {QStringLiteral("{{Title}} {{Name2}} {{Name}}"), C::TagText("CLIENT", "CLIENT_NAME")},
        {QStringLiteral("{{Name}}"), C::TagText("CLIENT", "CLIENT_NAME")},
        {QStringLiteral("{{Booking No}}"), C::TagText("BOOKING", "BOOKING_NO")},
        {QStringLiteral("{{Rental No}}"), C::TagText("BOOKING", "RA_NO")},
        {QStringLiteral("{{Order Ref}}"), C::TagText("BOOKING", "ORDER_REF")},
        {QStringLiteral("{{Required Group}}"), C::TagText("BOOKING", "REQUIRED_GROUP")},
        {QStringLiteral("{{Required CO Date}}"), C::TagText("BOOKING", "CHECKOUT_DATE")},
        {QStringLiteral("{{Required CO Time}}"), C::TagText("BOOKING", "CHECKOUT_TIME")},
        {QStringLiteral("{{Required CI Date}}"), C::TagText("BOOKING", "CHECKIN_DATE")},
        {QStringLiteral("{{Required CI Time}}"), C::TagText("BOOKING", "CHECKIN_TIME")},
        {QStringLiteral("{{Gross Total}}"), C::TagText("BOOKING", "GROSS_TOTAL")},
        {QStringLiteral("{{Site Name}}"), C::TagText("BOOKVEHICLE", "PICKUP_SITE_NAME")},
        {QStringLiteral("{{Telephone No}}"), C::TagText("BOOKING", "TELEPHONE_NO")},
        {QStringLiteral("{{Comments}}"), C::TagText("BOOKING", "COMMENTS")},
    };
    QString text = AText;
    for (const auto& [from, to] : tags)
        text.replace(from, to, Qt::CaseInsensitive);
    // The display name holds the title and second name.
    text.replace(QStringLiteral("{{Title}} "), QString(), Qt::CaseInsensitive);
    text.replace(QStringLiteral("{{Name2}} "), QString(), Qt::CaseInsensitive);
    return text;
}

// Meant to be run repeatedly: TEXT_TEMPLATE is only read, and a type already carried over is
// skipped, so later edits to the new template survive. An error throws at that row; templates
// inserted and kept before it are found and passed over on the next run.
void CarryOverTextTemplates(QSqlDatabase& ADb)
{
    if (!ADb.tables().contains(QStringLiteral("text_template"), Qt::CaseInsensitive)
        && !ADb.tables().contains(QStringLiteral("TEXT_TEMPLATE")))
        return;
    QSqlQuery old(ADb);
    if (!old.exec(QStringLiteral("SELECT TEXT_TEMPLATE_NAME, TEXT_TEMPLATE_TEXT FROM TEXT_TEMPLATE")))
        throw Exception(QStringLiteral("Text templates: %1").arg(old.lastError().text()));
    // The key is a version 5 UUID, derived from this namespace and the type's identifier, so each
    // run and each server computes the same one. Changing the namespace would make the carried
    // templates unrecognisable and insert them a second time.
    static const QUuid space = QUuid::fromString(QStringLiteral("{6f1c3b2e-8a47-4d5e-9b60-2c7e1f0a9d34}"));
    while (old.next()) {
        const QString name = old.value(0).toString().trimmed();
        const C::TTemplateType* type = C::FindType(name);
        if (!type) {
            qWarning("Text template %s names no template type; it stays in TEXT_TEMPLATE", qPrintable(name));
            continue;
        }
        const QString key = QUuid::createUuidV5(space, type->Identifier).toString(QUuid::WithoutBraces);
        QSqlQuery exists(ADb);
        exists.prepare(QStringLiteral("SELECT COUNT(*) FROM EMAIL_TEMPLATE WHERE TEMPLATE_ID = ?"));
        exists.addBindValue(key);
        if (!exists.exec() || !exists.next())
            throw Exception(QStringLiteral("Text templates: %1").arg(exists.lastError().text()));
        // Old rows that resolve to the same type share a key, so the first one read is carried
        // over and the others stop here.
        if (exists.value(0).toInt() > 0)
            continue;
        QTextDocument document;
        // The old text is taken as plain text, so characters that look like markup stay literal.
        document.setPlainText(RewriteTextTemplateTags(old.value(1).toString()));
        QSqlQuery insert(ADb);
        // Two servers starting at once: the key decides, the second insert is a no-op.
        insert.prepare(QStringLiteral("INSERT INTO EMAIL_TEMPLATE (TEMPLATE_ID, TEMPLATE_IDENTIFIER, TEMPLATE_NAME, "
                                      "TEMPLATE_TEXT_BLOB) VALUES (?, ?, ?, ?) ON CONFLICT DO NOTHING"));
        insert.addBindValue(key);
        // Stores the catalogue's identifier and not the name read from the old table, since
        // TemplateText looks the template up by type.
        insert.addBindValue(type->Identifier);
        insert.addBindValue(type->DisplayName);
        insert.addBindValue(TextTemplateDocument::Save(document));
        if (!insert.exec())
            throw Exception(QStringLiteral("Text templates: %1").arg(insert.lastError().text()));
    }
}
