/*
 * Converts a dialog page to and from JSON so that it can travel between server and client. Both
 * directions share one format marker and the same key names, so a key changed in one must change
 * in the other. Reading insists on valid JSON with the marker, but lets missing or mistyped keys
 * become empty values.
 */
#include "contracts/ReportDialogPage.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <stdexcept>

namespace {

const QString format = QStringLiteral("quorvel-dialog");

} // namespace

TReportDialogPage TReportDialogPage::FromJson(const QByteArray& AJson)
{
    QJsonParseError error{};
    const QJsonDocument doc = QJsonDocument::fromJson(AJson, &error);
    const QJsonObject root = doc.object();
    // A top-level array parses without error but gives an empty root, so [1] is refused here by
    // the marker test.
    if (error.error != QJsonParseError::NoError || root.value(QLatin1String("format")).toString() != format)
        throw std::runtime_error("Not a report dialog page");
    TReportDialogPage page;
    page.Caption = root.value(QLatin1String("caption")).toString();
    for (const QJsonValue& v : root.value(QLatin1String("controls")).toArray()) {
        // An element that is not an object still adds a control, with its fields empty.
        const QJsonObject o = v.toObject();
        TControl c;
        c.ClassName = o.value(QLatin1String("class")).toString();
        c.Name = o.value(QLatin1String("name")).toString();
        c.Label = o.value(QLatin1String("label")).toString();
        c.Properties = o.value(QLatin1String("properties")).toObject().toVariantMap();
        page.Controls << c;
    }
    return page;
}

QByteArray TReportDialogPage::ToJson() const
{
    QJsonArray controls;
    for (const TControl& c : Controls)
        controls.append(QJsonObject{{QStringLiteral("class"), c.ClassName},
                                    {QStringLiteral("name"), c.Name},
                                    {QStringLiteral("label"), c.Label},
                                    {QStringLiteral("properties"), QJsonObject::fromVariantMap(c.Properties)}});
    return QJsonDocument(QJsonObject{{QStringLiteral("format"), format},
                                     {QStringLiteral("caption"), Caption},
                                     {QStringLiteral("controls"), controls}})
        .toJson(QJsonDocument::Compact);
}

const TReportDialogPage::TControl* TReportDialogPage::Find(const QString& AName) const
{
    // The first match wins when names differ only in case; the pointer holds only while Controls
    // is unchanged.
    for (const TControl& c : Controls)
        if (c.Name.compare(AName, Qt::CaseInsensitive) == 0)
            return &c;
    return nullptr;
}
