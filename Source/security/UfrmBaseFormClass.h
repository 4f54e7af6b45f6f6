#pragma once

#include "UfrmQuorvelForm.h"

class QObject;

// The base of the data-entry and list windows. Colour is the contract: a yellow control is
// mandatory.
class TfrmBaseFormClass : public TfrmQuorvelForm
{
    Q_OBJECT
public:
    explicit TfrmBaseFormClass(QWidget* AOwner = nullptr);

    // False for a yellow, enabled control of a checked kind that is empty (edits, combo
    // boxes and lookup combo boxes also visible and over an open dataset; memos visible).
    static bool IsMandatoryFilled(QObject* AComponent);
    // At the first unfilled mandatory control shows "Check Mandatory Fields" and answers false.
    bool CheckMandatoryFields();
};
