/*
 * Shows a report's dialog page and brings back the answers. ShowReportDialogPage reads the page
 * from JSON, TfrmReportDialog builds one control per entry through the registered classes, and
 * Answer copies the page with each value read back from its control. Controls are tied to entries
 * by object name, so the names on a page need to differ. The standard classes are registered
 * before the form is built, because its constructor throws on a class it cannot find.
 */
#include "Source/reports/uReportDialog.h"

#include "Common/uQuorvelDataLayer.h"
#include "Source/reports/uReportDialogControls.h"
#include "report/ReportDialog.h"
#include "ui/Dialogs.h"
#include "vcl/DateTime.h"
#include "vcl/Exceptions.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QPushButton>

namespace {

using TKind = TReportDialogControl::TKind;

// The registered class of each kind of control a page names.
QString ClassOf(TKind AKind)
{
    switch (AKind) {
    case TKind::Date: return QStringLiteral("TfrxQVDateEditControl");
    case TKind::Sites: return QStringLiteral("TfrxSiteSelectorControl");
    case TKind::Edit: return QStringLiteral("TfrxQVEditControl");
    case TKind::CheckBox: return QStringLiteral("TfrxQVCheckboxControl");
    }
    return QString();
}

// Site keys as the selector writes them: each quoted, quotes doubled.
QString QuotedKeys(const QStringList& AKeys)
{
    // The keys NTH and STH become 'NTH','STH'; an empty list gives an empty text.
    QStringList quoted;
    for (const QString& key : AKeys)
        quoted << TQuorvelDataLayer::SQLQuotedValue(key);
    return quoted.join(u',');
}

} // namespace

TfrmReportDialog::TfrmReportDialog(const TReportDialog& APage, QWidget* AParent)
    : TForm(AParent), m_page(std::make_unique<TReportDialog>(APage))
{
    setObjectName(QStringLiteral("frmReportDialog"));
    SetCaption(APage.Title);
    auto* layout = new QFormLayout(this);
    for (const TReportDialogControl& c : APage.Controls) {
        const TReportDialogControls::TClass* kind = TReportDialogControls::Find(ClassOf(c.Kind));
        // Thrown while the form is being built, so no dialog appears with a control left out.
        if (!kind)
            throw Exception(QStringLiteral("Unknown report dialog control %1").arg(ClassOf(c.Kind)));
        QWidget* control = kind->Create(this);
        control->setObjectName(c.Name);
        if (auto* date = qobject_cast<TfrxQVDateEditControl*>(control)) {
            date->SetAutoToday(c.AutoToday);
            // AutoToday outranks the stored value, so an old date kept in the page is not shown.
            date->SetDate(c.AutoToday ? QDate::currentDate() : c.Value.value<TDateTime>().ToQDate());
        } else if (auto* sites = qobject_cast<TfrxSiteSelectorControl*>(control)) {
            sites->SetSites(QuotedKeys(c.Value.toStringList()));
        } else if (auto* edit = qobject_cast<TfrxQVEditControl*>(control)) {
            edit->SetRegEx(c.RegEx);
            edit->SetValue(c.Value);
        } else if (auto* check = qobject_cast<TfrxQVCheckboxControl*>(control)) {
            check->SetChecked(c.Value.toBool());
        }
        layout->addRow(c.Caption, control);
    }
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    SetModalResultOnClick(buttons->button(QDialogButtonBox::Ok), mrOk);
    SetModalResultOnClick(buttons->button(QDialogButtonBox::Cancel), mrCancel);
    layout->addRow(buttons);
}

TfrmReportDialog::~TfrmReportDialog() = default;

QWidget* TfrmReportDialog::Control(const QString& AName) const
{
    // Only direct children are searched, so a widget inside one of the controls cannot be taken
    // for a control by its name.
    return findChild<QWidget*>(AName, Qt::FindDirectChildrenOnly);
}

TReportDialog TfrmReportDialog::Answer() const
{
    // Starts from the page as it was given, so captions, kinds and patterns come back unchanged
    // and m_page keeps its own values.
    TReportDialog answer = *m_page;
    for (TReportDialogControl& c : answer.Controls) {
        QWidget* control = Control(c.Name);
        // The user's date, not today's, is the answer.
        c.AutoToday = false;
        if (auto* date = qobject_cast<TfrxQVDateEditControl*>(control))
            c.Value = QVariant::fromValue(TDateTime::FromQDate(date->Date()));
        else if (auto* sites = qobject_cast<TfrxSiteSelectorControl*>(control))
            c.Value = TQuorvelDataLayer::ParseQuotedValues(sites->Sites());
        else if (auto* edit = qobject_cast<TfrxQVEditControl*>(control))
            c.Value = edit->Value().toString();
        else if (auto* check = qobject_cast<TfrxQVCheckboxControl*>(control))
            c.Value = check->Checked();
    }
    return answer;
}

bool ShowReportDialogPage(const QByteArray& APage, QByteArray& AAnswer)
{
    TReportDialogControls::RegisterStandardControls();
    TfrmReportDialog form(TReportDialog::FromJson(APage));
    // On cancel AAnswer is left untouched, so it holds a new answer only when the result is true.
    if (DialogPresenter().ShowModalForm(form) != mrOk)
        return false;
    AAnswer = form.Answer().ToJson();
    return true;
}
