/*
 * Wraps the loan calculator frame in a modal window whose toolbar holds just a Close button.
 */
#include "Source/vehicleops-screens/fLoan.h"

#include "Source/vehicleops-screens/fraLoan.h"
#include "ui/Bars.h"

#include <QAction>
#include <QVBoxLayout>

TfrmLoan::TfrmLoan(QWidget* AOwner) : TfrmBaseFormClass(AOwner)
{
    setObjectName(QStringLiteral("frmLoan"));
    SetCaption(QStringLiteral("Loan"));
    resize(1000, 560);
    actClose = new QAction(QStringLiteral("Close"), this);
    actClose->setObjectName(QStringLiteral("actClose"));
    auto* bar = new TToolBar(this);
    bar->AddToolButton(actClose);
    frameLoan = new TframeLoan(this);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(bar);
    layout->addWidget(frameLoan, 1);
    // Setting the result ends the modal run in ShowLoan, whose stack window then goes out of scope
    // and takes its child widgets along.
    connect(actClose, &QAction::triggered, this, [this] { SetModalResult(mrOk); });
}

void TfrmLoan::ShowLoan()
{
    TfrmLoan window;
    window.ShowModal();
}
