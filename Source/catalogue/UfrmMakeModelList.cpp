/*
 * Wraps the make and model frame in a modal window and turns Select, Cancel or a double-click on a
 * row into the modal result.
 */
#include "Source/catalogue/UfrmMakeModelList.h"

#include "Source/catalogue/fraMakeModelList.h"
#include "ui/DataGrid.h"

#include <QAction>
#include <QPushButton>
#include <QVBoxLayout>

TfrmMakeModelList::TfrmMakeModelList(TMakeModel* AMakeModel, QWidget* AOwner) : TfrmQuorvelForm(AOwner)
{
    setObjectName(QStringLiteral("frmMakeModelList"));
    SetCaption(QStringLiteral("Make Model List"));
    setSizeGripEnabled(true);
    resize(900, 500);
    frameMakeModelList = new TframeMakeModelList(this);
    frameMakeModelList->Initialise(AMakeModel);
    // These two buttons trigger the same actions as the frame's toolbar, which stays visible.
    frameMakeModelList->btnNew->hide();
    frameMakeModelList->btnView->hide();
    connect(frameMakeModelList->actSelect, &QAction::triggered, this, [this] { SetModalResult(mrOk); });
    connect(frameMakeModelList->actCancel, &QAction::triggered, this, [this] { SetModalResult(mrCancel); });
    connect(frameMakeModelList->grdMakeModels, &TDataGrid::RecordDoubleClicked, this, [this] { SetModalResult(mrOk); });
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(frameMakeModelList);
}

int TfrmMakeModelList::ShowSelect(bool ANewAllowed)
{
    // Set on the action, so it governs the toolbar's New; the setting lasts until the next call.
    frameMakeModelList->actNew->setEnabled(ANewAllowed);
    return ShowModal();
}
