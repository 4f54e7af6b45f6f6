/*
 * Keeps one process-wide list of the control classes a report dialog page may name, and implements
 * four of the widgets in it. Register adds an entry under a mutex, Find and Classes read the list
 * under the same mutex, and an entry's Create function makes the widget for a given parent. Each
 * widget here wraps a single editor that fills it and passes its value property straight through
 * to that editor. RegisterStandardControls has to run before the standard class names can be
 * found.
 */
#include "Source/reports/uReportDialogControls.h"

#include "Source/criteria/fraQuorvelCriteriaMultiSelector.h"
#include "Source/reports/uPivotGridControl.h"
#include "vcl/Exceptions.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QMutex>
#include <QRegularExpressionValidator>

namespace {

QList<TReportDialogControls::TClass>& classes()
{
    // Built on first use, so a Register call made during static initialisation finds a ready list
    // whatever the order of the source files.
    static QList<TReportDialogControls::TClass> list;
    return list;
}

QMutex& classesMutex()
{
    static QMutex m;
    return m;
}

// One editor filling the control.
void Hold(QWidget* AControl, QWidget* AEditor, const QSize& ASize)
{
    auto* layout = new QHBoxLayout(AControl);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(AEditor);
    // QSize() counts as empty and leaves the control at the size it already has.
    if (!ASize.isEmpty())
        AControl->resize(ASize);
}

const QSize standardSize(145, 21);

} // namespace

void TReportDialogControls::Register(const TClass& AClass)
{
    QMutexLocker lock(&classesMutex());
    // The comparison ignores case just as Find does; otherwise two entries differing only in case
    // could both register and Find would reach only the first.
    for (const TClass& c : classes())
        if (c.ClassName.compare(AClass.ClassName, Qt::CaseInsensitive) == 0)
            throw Exception(QStringLiteral("Report dialog control %1 already registered").arg(AClass.ClassName));
    classes().append(AClass);
}

const TReportDialogControls::TClass* TReportDialogControls::Find(const QString& AClassName)
{
    QMutexLocker lock(&classesMutex());
    // The result points at the entry inside the shared list, not at a copy, so it holds only until
    // the next Register, which may move the entries.
    for (const TClass& c : classes())
        if (c.ClassName.compare(AClassName, Qt::CaseInsensitive) == 0)
            return &c;
    return nullptr;
}

QList<TReportDialogControls::TClass> TReportDialogControls::Classes()
{
    // Returns a copy, so callers can walk it without holding the lock.
    QMutexLocker lock(&classesMutex());
    return classes();
}

void TReportDialogControls::RegisterStandardControls()
{
    // The first class stands for the whole set: if it is there, a repeated call ends here instead
    // of running into the duplicate exception. No lock is held here, as Find and Register each
    // take the non-recursive mutex themselves.
    if (Find(QStringLiteral("TfrxQVDateEditControl")))
        return;
    Register({QStringLiteral("TfrxQVDateEditControl"), QStringLiteral("Quorvel Date Edit"), standardSize,
              [](QWidget* p) { return new TfrxQVDateEditControl(p); }});
    Register({QStringLiteral("TfrxSiteSelectorControl"), QStringLiteral("Site Selector"), standardSize,
              [](QWidget* p) { return new TfrxSiteSelectorControl(p); }});
    Register({QStringLiteral("TfrxQVEditControl"), QStringLiteral("Quorvel edit control supporting masks"), QSize(),
              [](QWidget* p) { return new TfrxQVEditControl(p); }});
    Register({QStringLiteral("TfrxQVCheckboxControl"), QStringLiteral("Quorvel checkbox"), standardSize,
              [](QWidget* p) { return new TfrxQVCheckboxControl(p); }});
    Register({QStringLiteral("TfrxQVPivotGrid"), QStringLiteral("PivotGrid"), QSize(),
              [](QWidget* p) { return new TfrxQVPivotGrid(p); }});
}

TfrxQVDateEditControl::TfrxQVDateEditControl(QWidget* AParent) : QWidget(AParent), m_edit(new QDateEdit(this))
{
    m_edit->setCalendarPopup(true);
    m_edit->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
    m_edit->setDate(QDate::currentDate());
    Hold(this, m_edit, standardSize);
}

QDate TfrxQVDateEditControl::Date() const
{
    return m_edit->date();
}

void TfrxQVDateEditControl::SetDate(const QDate& ADate)
{
    // An invalid date is ignored and the date shown stays as it was.
    if (ADate.isValid())
        m_edit->setDate(ADate);
}

TfrxSiteSelectorControl::TfrxSiteSelectorControl(QWidget* AParent)
    : QWidget(AParent), m_selector(new TframeQuorvelCriteriaSiteMultiSelector(this))
{
    Hold(this, m_selector, standardSize);
}

QString TfrxSiteSelectorControl::Sites() const
{
    return m_selector->Value();
}

void TfrxSiteSelectorControl::SetSites(const QString& ASites)
{
    m_selector->SetValue(ASites);
}

TfrxQVEditControl::TfrxQVEditControl(QWidget* AParent) : QWidget(AParent), m_edit(new QLineEdit(this))
{
    Hold(this, m_edit, QSize());
}

QVariant TfrxQVEditControl::Value() const
{
    return m_edit->text();
}

void TfrxQVEditControl::SetValue(const QVariant& AValue)
{
    m_edit->setText(AValue.toString());
}

void TfrxQVEditControl::SetRegEx(const QString& ARegEx)
{
    if (ARegEx.isEmpty())
        return;
    m_regEx = ARegEx;
    // The line edit does not take ownership of a validator, so it is made the parent to free it.
    // The pattern has to match the whole text: with \d{3}, "12" can still be typed on, while "12a"
    // is refused. SetValue is not held to it, since setText skips validation.
    m_edit->setValidator(new QRegularExpressionValidator(QRegularExpression(ARegEx), m_edit));
}

TfrxQVCheckboxControl::TfrxQVCheckboxControl(QWidget* AParent) : QWidget(AParent), m_check(new QCheckBox(this))
{
    Hold(this, m_check, standardSize);
}

bool TfrxQVCheckboxControl::Checked() const
{
    return m_check->isChecked();
}

void TfrxQVCheckboxControl::SetChecked(bool AValue)
{
    m_check->setChecked(AValue);
}
