#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

// A report's dialog page: the values a user fills in before the report runs, sent between
// server and client as a small JSON form and read back as the run's parameters.
//   {"title": "…", "controls": [{"type": "date", "name": "pFrom", "caption": "From",
//     "value": "2026-03-01", "autoToday": true}, {"type": "sites", "name": "pSites",
//     "value": ["S1", "S2"]}, {"type": "edit", "name": "pReg", "value": "…", "regex": "…"},
//     {"type": "checkbox", "name": "pAll", "value": true}]}
struct TReportDialogControl
{
    enum class TKind { Date, Sites, Edit, CheckBox };
    TKind Kind = TKind::Edit;
    QString Name; // the parameter it fills
    QString Caption;
    // A date: TDateTime (a date-only day count); sites: a QStringList of site keys; an edit:
    // its text; a check box: bool.
    QVariant Value;
    bool AutoToday = false; // a date that starts at today whatever it was saved with
    QString RegEx;          // an edit's mask
};

struct TReportDialog
{
    QString Title;
    QList<TReportDialogControl> Controls;

    static TReportDialog FromJson(const QByteArray& AJson); // EReport when it is not one
    QByteArray ToJson() const;
    // The controls' values by parameter name, for the run's parameters.
    QVariantMap Values() const;
    TReportDialogControl* Find(const QString& AName);
    const TReportDialogControl* Find(const QString& AName) const;
};
