#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QVariant>
#include <QVariantMap>

// A report's dialog page as the report server sends it and the client sends it back filled
// in: a caption and named controls of registered classes, each with its property values.
// JSON: {"format": "quorvel-dialog", "caption": …, "controls": [{"class": …, "name": …,
// "label": …, "properties": {…}}]}.
struct TReportDialogPage
{
    struct TControl
    {
        QString ClassName;
        QString Name;
        QString Label;
        QVariantMap Properties;
    };
    QString Caption;
    QList<TControl> Controls;

    // Raises Exception "Not a report dialog page" for anything else.
    static TReportDialogPage FromJson(const QByteArray& AJson);
    QByteArray ToJson() const;
    // The control named so, ignoring case; nullptr when there is none.
    const TControl* Find(const QString& AName) const;
};
