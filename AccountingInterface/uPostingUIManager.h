#pragma once

#include "Source/uimanagers/uQuorvelUIManager.h"
#include "ui/Controls.h"

VCL_DECLARE_EXCEPTION(EPostingUIManager, EQuorvelUIManager)

// Opens the posting screens.
class TPostingUIManager : public TQuorvelUIManagerOf<TPostingUIManager, EPostingUIManager>
{
    Q_OBJECT
public:
    explicit TPostingUIManager(TComponent* AOwner = nullptr) : TQuorvelUIManagerOf(AOwner) {}

    // "Day Sheets Post", shown modally.
    TModalResult ShowDaySheetsPost();
};

TPostingUIManager* PostingUIManager();

// The "Postings" window, shown modally.
TModalResult ShowPostings();
