#pragma once

#include "Source/clients/IClientWindowPages.h"

// The consent pages of the private client window: "GDPR Marketing" (the client's tag answers)
// and "GDPR Data Management" (retention and redaction). Each loads when its tab is first shown.
class TClientWindowPages : public IClientWindowPages
{
public:
    static TClientWindowPages* GetInstance();
    QWidget* CreatePage(const QString& ATab, TfrmClient* AWindow, QWidget* AParent) override;
    void AddPageToSave(QWidget* APage, TfrmClient* AWindow, TResolveBatch& ABatch) override;
};
