/*
 * Asks for two texts in a small modal form and hands them back to the caller. Execute drives it:
 * it builds the form as a local, fills both edits from its arguments, shows the form and reads the
 * edits again once it closes with mrOk.
 */
#include "Source/reports/UfrmExecutePivotCubePrintOptions.h"

#include "ui/Dialogs.h"

#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

TfrmExecutePivotCubePrintOptions::TfrmExecutePivotCubePrintOptions(QWidget* AParent) : TForm(AParent)
{
    setObjectName(QStringLiteral("frmExecutePivotCubePrintOptions"));
    SetCaption(QStringLiteral("Cube Print Options"));
    auto* title = new QGroupBox(QStringLiteral("Title"), this);
    edCaption = new QLineEdit(title);
    edCaption->setObjectName(QStringLiteral("edCaption"));
    edDescription = new QLineEdit(title);
    edDescription->setObjectName(QStringLiteral("edDescription"));
    auto* form = new QFormLayout(title);
    form->addRow(QStringLiteral("Cube caption"), edCaption);
    form->addRow(QStringLiteral("Description"), edDescription);
    auto* ok = new QPushButton(QStringLiteral("&Ok"), this);
    ok->setObjectName(QStringLiteral("btnOk"));
    ok->setDefault(true);
    auto* cancel = new QPushButton(QStringLiteral("&Cancel"), this);
    cancel->setObjectName(QStringLiteral("btnCancel"));
    // Execute tells the outcomes apart by these results alone, so a further button that should
    // accept the texts must also give mrOk.
    SetModalResultOnClick(ok, mrOk);
    SetModalResultOnClick(cancel, mrCancel);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(title);
    layout->addLayout(buttons);
    // The height comes from the layout's size hint, so this follows the adding of all rows and
    // buttons.
    resize(420, sizeHint().height());
}

bool TfrmExecutePivotCubePrintOptions::Execute(QString& ACaption, QString& ADescription)
{
    TfrmExecutePivotCubePrintOptions form;
    form.edCaption->setText(ACaption);
    form.edDescription->setText(ADescription);
    // Any result but mrOk leaves both references as they came in.
    if (DialogPresenter().ShowModalForm(form) != mrOk)
        return false;
    ACaption = form.edCaption->text();
    ADescription = form.edDescription->text();
    return true;
}
