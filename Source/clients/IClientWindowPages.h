#pragma once

#include <QString>

class QWidget;
class TResolveBatch;
class TfrmClient;

// Tabs of the client windows that later subsystems fill: "GDPR Marketing" and "GDPR Data
// Management" (the consent screens). Registered in the composition root; while nothing is
// registered, or a tab is not made, the tab stays disabled.
class IClientWindowPages
{
public:
    virtual ~IClientWindowPages() = default;
    // The page of the tab for the window, a child of AParent; null when this tab is not made.
    virtual QWidget* CreatePage(const QString& ATab, TfrmClient* AWindow, QWidget* AParent) = 0;
    // What the page holds, added to the window's save (one transaction with the client row).
    virtual void AddPageToSave(QWidget* APage, TfrmClient* AWindow, TResolveBatch& ABatch)
    {
        (void)APage;
        (void)AWindow;
        (void)ABatch;
    }
};
