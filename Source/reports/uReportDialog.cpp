#include "Source/reports/uReportDialog.h"

#include "Source/reports/uReportDialogControls.h"
#include "contracts/ReportDialogPage.h"
#include "ui/Dialogs.h"
#include "vcl/Exceptions.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QMetaProperty>
#include <QPushButton>

TfrmReportDialog::TfrmReportDialog(const TReportDialogPage& APage, QWidget* AParent)
    : TForm(AParent), m_page(std::make_unique<TReportDialogPage>(APage))
{
    setObjectName(QStringLiteral("frmReportDialog"));
    SetCaption(APage.Caption);
    auto* layout = new QFormLayout(this);
    for (const TReportDialogPage::TControl& c : APage.Controls) {
        const TReportDialogControls::TClass* kind = TReportDialogControls::Find(c.ClassName);
        if (!kind)
            throw Exception(QStringLiteral("Unknown report dialog control %1").arg(c.ClassName));
        QWidget* control = kind->Create(this);
        control->setObjectName(c.Name);
        for (auto it = c.Properties.cbegin(); it != c.Properties.cend(); ++it)
            control->setProperty(it.key().toLatin1().constData(), it.value());
        layout->addRow(c.Label, control);
    }
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    SetModalResultOnClick(buttons->button(QDialogButtonBox::Ok), mrOk);
    SetModalResultOnClick(buttons->button(QDialogButtonBox::Cancel), mrCancel);
    layout->addRow(buttons);
}

TfrmReportDialog::~TfrmReportDialog() = default;

QWidget* TfrmReportDialog::Control(const QString& AName) const
{
    return findChild<QWidget*>(AName, Qt::FindDirectChildrenOnly);
}

TReportDialogPage TfrmReportDialog::Answer() const
{
    TReportDialogPage answer = *m_page;
    for (TReportDialogPage::TControl& c : answer.Controls) {
        const QWidget* control = Control(c.Name);
        if (!control)
            continue;
        // The control's own published properties, not those of its widget bases.
        const QMetaObject* meta = control->metaObject();
        for (int i = meta->propertyOffset(); i < meta->propertyCount(); ++i) {
            const QMetaProperty p = meta->property(i);
            c.Properties.insert(QString::fromLatin1(p.name()), p.read(control));
        }
    }
    return answer;
}

bool ShowReportDialogPage(const QByteArray& APage, QByteArray& AAnswer)
{
    TReportDialogControls::RegisterStandardControls();
    TReportDialogPage page;
    try {
        page = TReportDialogPage::FromJson(APage);
    } catch (const std::exception& e) {
        throw Exception(QString::fromUtf8(e.what()));
    }
    TfrmReportDialog form(page);
    if (DialogPresenter().ShowModalForm(form) != mrOk)
        return false;
    AAnswer = form.Answer().ToJson();
    return true;
}
