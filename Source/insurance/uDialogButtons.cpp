/*
 * Builds a dialog's button row; the buttons belong to AOwner, but the caller must place the
 * parentless layout and connect the clicks, as nothing is connected here.
 */
#include "uDialogButtons.h"

#include <QHBoxLayout>
#include <QPushButton>

TOkCancelRow OkCancelRow(QWidget* AOwner, const QString& AOkCaption, const QString& ACancelCaption)
{
    auto* ok = new QPushButton(AOkCaption, AOwner);
    ok->setObjectName(QStringLiteral("btnOK"));
    ok->setDefault(true);
    auto* cancel = new QPushButton(ACancelCaption, AOwner);
    cancel->setObjectName(QStringLiteral("btnCancel"));
    auto* layout = new QHBoxLayout;
    layout->addStretch(1);
    layout->addWidget(ok);
    layout->addWidget(cancel);
    return {layout, ok, cancel};
}
