/*
 * Adds a tool bar of fixed height along the top of the base window and overrides the base's
 * placement hooks to make room for it.
 */
#include "UfrmToolBarForm.h"

#include "ui/Bars.h"

namespace {
constexpr int kToolBarHeight = 52;
}

TfrmToolBarForm::TfrmToolBarForm(QWidget* AOwner) : TfrmBaseFormClass(AOwner)
{
    CreateToolBar();
}

TfrmToolBarForm::TfrmToolBarForm(TdmBaseDataClass* ADataModule, QWidget* AParent)
    : TfrmBaseFormClass(ADataModule, AParent)
{
    CreateToolBar();
}

void TfrmToolBarForm::CreateToolBar()
{
    SetCaption(QStringLiteral("Toolbar Form"));
    ToolBar1 = new TToolBar(this);
    ToolBar1->setObjectName(QStringLiteral("ToolBar1"));
    ToolBar1->setFixedHeight(kToolBarHeight);
    ToolBar1->setIconSize(QSize(32, 32));
    ToolBar1->SetShowCaptions(true);
    // Places the new bar at once instead of waiting for the next placement.
    PlaceChrome();
}

void TfrmToolBarForm::ToolButton1Click()
{
    close();
}

int TfrmToolBarForm::SideBarTop() const
{
    // Zero while there is no bar yet, so nothing is reserved for it.
    return ToolBar1 ? kToolBarHeight : 0;
}

void TfrmToolBarForm::PlaceChrome()
{
    TfrmBaseFormClass::PlaceChrome();
    if (ToolBar1)
        ToolBar1->setGeometry(0, 0, width(), kToolBarHeight);
}
