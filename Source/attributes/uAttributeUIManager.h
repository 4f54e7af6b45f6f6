#pragma once

#include "Source/uimanagers/uQuorvelUIManager.h"

VCL_DECLARE_EXCEPTION(EAttributeUIManager, EQuorvelUIManager)

// The way into the attribute windows.
class TAttributeUIManager : public TQuorvelUIManagerOf<TAttributeUIManager, EAttributeUIManager>
{
    Q_OBJECT
public:
    explicit TAttributeUIManager(TComponent* AOwner = nullptr) : TQuorvelUIManagerOf(AOwner) {}

    // "Attributes" over every definition, shown modally.
    void ShowAttributeList();
};
