/*
 * Puts a depreciation calculator frame under a toolbar with a single Close button and runs the
 * window modally from one static call.
 */
#include "Source/vehicleops-screens/fDepreciation.h"

#include "Source/vehicleops-screens/fraDepreciation.h"
#include "ui/Bars.h"

#include <QAction>
#include <QVBoxLayout>

TfrmDepreciation::TfrmDepreciation(QWidget* AOwner) : TfrmBaseFormClass(AOwner)
{
    setObjectName(QStringLiteral("frmDepreciation"));
    SetCaption(QStringLiteral("Depreciation"));
    resize(1000, 560);
    actClose = new QAction(QStringLiteral("Close"), this);
    actClose->setObjectName(QStringLiteral("actClose"));
    auto* bar = new TToolBar(this);
    bar->AddToolButton(actClose);
    frameDepreciation = new TframeDepreciation(this);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(bar);
    layout->addWidget(frameDepreciation, 1);
    connect(actClose, &QAction::triggered, this, [this] { SetModalResult(mrOk); });
}

void TfrmDepreciation::ShowDepreciation()
{
    // The window lives on the stack for the modal run, so it and its child frame are gone when the
    // call returns.
    TfrmDepreciation window;
    window.ShowModal();
}
