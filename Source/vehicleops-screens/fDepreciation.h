#pragma once

#include "Source/security/UfrmBaseFormClass.h"

class QAction;
class TframeDepreciation;

// "Depreciation": the calculator's frame under a "Close" button; modal, nothing stored.
class TfrmDepreciation : public TfrmBaseFormClass
{
    Q_OBJECT
public:
    explicit TfrmDepreciation(QWidget* AOwner = nullptr);

    static void ShowDepreciation();

    TframeDepreciation* frameDepreciation = nullptr;
    QAction* actClose = nullptr;
};
