#pragma once

#include "UfrmBaseFormClass.h"

class TToolBar;

// A base window with a captioned tool bar along the top; the side bar starts below it.
class TfrmToolBarForm : public TfrmBaseFormClass
{
    Q_OBJECT
public:
    explicit TfrmToolBarForm(QWidget* AOwner = nullptr);
    TfrmToolBarForm(TdmBaseDataClass* ADataModule, QWidget* AParent);

    TToolBar* ToolBar1 = nullptr;

public slots:
    // Closes the window; descendants bind their "Close" button to it.
    void ToolButton1Click();

protected:
    int SideBarTop() const override;
    void PlaceChrome() override;

private:
    void CreateToolBar();
};
