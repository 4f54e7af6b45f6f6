#pragma once

#include "Source/uimanagers/uQuorvelUIHelper.h"

class TfrmGraceDayConfigurationList;

// What the list window does in its mode: which actions it offers and how a row opens.
class TGraceDayConfigurationListUIHelper : public TQuorvelUIHelper
{
public:
    explicit TGraceDayConfigurationListUIHelper(TfrmGraceDayConfigurationList* AWindow) : m_window(AWindow) {}
    virtual ~TGraceDayConfigurationListUIHelper();

    virtual void ConfigureActions() = 0;
    // Opens the editor on the current row; nothing on an empty list.
    virtual void OpenCurrent() = 0;
    virtual void ConfigureGrid() {}

protected:
    TfrmGraceDayConfigurationList* Window() const { return m_window; }
    void OpenCurrentIn(bool AViewOnly);

private:
    TfrmGraceDayConfigurationList* m_window;
};

// Maintenance: new, edit and delete, closed with Close.
class TGraceDayConfigurationEditListUIHelper : public TGraceDayConfigurationListUIHelper
{
public:
    using TGraceDayConfigurationListUIHelper::TGraceDayConfigurationListUIHelper;
    void ConfigureActions() override;
    void OpenCurrent() override { OpenCurrentIn(false); }
};

// Selection: several rows picked, viewed read-only, OK or Cancel.
class TGraceDayConfigurationSelectionListUIHelper : public TGraceDayConfigurationListUIHelper
{
public:
    using TGraceDayConfigurationListUIHelper::TGraceDayConfigurationListUIHelper;
    void ConfigureActions() override;
    void OpenCurrent() override { OpenCurrentIn(true); }
    void ConfigureGrid() override;
};
