/*
 * Reads a report's dialog page from JSON, writes it back and hands its values on as run
 * parameters. The control's kind decides which type its QVariant holds, and reading and writing
 * each switch on it, so the two switches have to agree. Malformed JSON, an unknown control type or
 * a missing name stops reading with EReport, while a missing value falls back to a default.
 */
#include "report/ReportDialog.h"

#include "report/ReportLayout.h"
#include "vcl/DateTime.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace {

using TKind = TReportDialogControl::TKind;

// Read in both directions, type name to kind and kind to type name. A new kind needs an entry here
// and a case in both FromJson and ToJson.
const QList<QPair<TKind, QString>> Kinds = {{TKind::Date, QStringLiteral("date")},
                                            {TKind::Sites, QStringLiteral("sites")},
                                            {TKind::Edit, QStringLiteral("edit")},
                                            {TKind::CheckBox, QStringLiteral("checkbox")}};

const QString IsoDate = QStringLiteral("yyyy-MM-dd");

} // namespace

TReportDialog TReportDialog::FromJson(const QByteArray& AJson)
{
    QJsonParseError error{};
    const QJsonDocument doc = QJsonDocument::fromJson(AJson, &error);
    if (error.error != QJsonParseError::NoError || !doc.isObject())
        throw EReport(QStringLiteral("Not a report dialog: %1").arg(error.errorString()));
    TReportDialog dialog;
    dialog.Title = doc.object().value(QLatin1String("title")).toString();
    // A missing "controls" entry reads as an empty array and gives a dialog without controls.
    for (const QJsonValue& v : doc.object().value(QLatin1String("controls")).toArray()) {
        const QJsonObject o = v.toObject();
        TReportDialogControl c;
        const QString type = o.value(QLatin1String("type")).toString();
        bool known = false;
        for (const auto& [kind, name] : Kinds)
            if (name == type) {
                c.Kind = kind;
                known = true;
            }
        if (!known)
            throw EReport(QStringLiteral("Unknown dialog control \"%1\"").arg(type));
        c.Name = o.value(QLatin1String("name")).toString();
        if (c.Name.isEmpty())
            throw EReport(QStringLiteral("A dialog control needs a name"));
        // The name stands in when the caption is missing or not a string. A caption given as an
        // empty string stays empty.
        c.Caption = o.value(QLatin1String("caption")).toString(c.Name);
        c.AutoToday = o.value(QLatin1String("autoToday")).toBool();
        c.RegEx = o.value(QLatin1String("regex")).toString();
        const QJsonValue value = o.value(QLatin1String("value"));
        switch (c.Kind) {
        case TKind::Date: {
            const QDate d = QDate::fromString(value.toString(), IsoDate);
            // Today replaces the saved date when autoToday is set, and also when the date is
            // missing or cannot be read, such as "2026-02-30".
            c.Value = c.AutoToday || !d.isValid() ? QVariant::fromValue(Date())
                                                  : QVariant::fromValue(TDateTime::FromQDate(d));
            break;
        }
        case TKind::Sites: {
            QStringList keys;
            // The keys keep their order and duplicates. Anything other than an array gives an
            // empty list.
            for (const QJsonValue& k : value.toArray())
                keys << k.toString();
            c.Value = keys;
            break;
        }
        case TKind::Edit: c.Value = value.toString(); break;
        // Only a JSON true ticks the box; a text or a number reads as false.
        case TKind::CheckBox: c.Value = value.toBool(); break;
        }
        dialog.Controls << c;
    }
    return dialog;
}

QByteArray TReportDialog::ToJson() const
{
    QJsonArray controls;
    for (const TReportDialogControl& c : Controls) {
        QJsonObject o;
        for (const auto& [kind, name] : Kinds)
            if (kind == c.Kind)
                o.insert(QLatin1String("type"), name);
        o.insert(QLatin1String("name"), c.Name);
        o.insert(QLatin1String("caption"), c.Caption);
        // Written only when set, as a missing entry reads back as false; the mask below follows
        // the same rule.
        if (c.AutoToday)
            o.insert(QLatin1String("autoToday"), true);
        if (!c.RegEx.isEmpty())
            o.insert(QLatin1String("regex"), c.RegEx);
        switch (c.Kind) {
        case TKind::Date:
            // The date is written even with autoToday, though FromJson then puts today in its
            // place.
            o.insert(QLatin1String("value"), c.Value.value<TDateTime>().ToQDate().toString(IsoDate));
            break;
        case TKind::Sites: o.insert(QLatin1String("value"), QJsonArray::fromStringList(c.Value.toStringList())); break;
        case TKind::Edit: o.insert(QLatin1String("value"), c.Value.toString()); break;
        case TKind::CheckBox: o.insert(QLatin1String("value"), c.Value.toBool()); break;
        }
        controls.append(o);
    }
    return QJsonDocument(QJsonObject{{QLatin1String("title"), Title}, {QLatin1String("controls"), controls}})
        .toJson(QJsonDocument::Compact);
}

// Names are map keys with their case kept. Of two controls with exactly the same name the later
// value wins, while "pReg" and "preg" stay two entries.
QVariantMap TReportDialog::Values() const
{
    QVariantMap values;
    for (const TReportDialogControl& c : Controls)
        values.insert(c.Name, c.Value);
    return values;
}

// The first control whose name matches in any case, or nullptr. The pointer leads into Controls
// and is good only until that list changes.
TReportDialogControl* TReportDialog::Find(const QString& AName)
{
    for (TReportDialogControl& c : Controls)
        if (c.Name.compare(AName, Qt::CaseInsensitive) == 0)
            return &c;
    return nullptr;
}

const TReportDialogControl* TReportDialog::Find(const QString& AName) const
{
    // Goes through the other overload so that both match names by one rule; the result is const
    // again for the caller.
    return const_cast<TReportDialog*>(this)->Find(AName);
}
