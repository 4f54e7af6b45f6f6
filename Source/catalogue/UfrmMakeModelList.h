#pragma once

#include "Source/security/UfrmQuorvelForm.h"

class TMakeModel;
class TframeMakeModelList;

// "Make Model List": picks a make and model; the current row is the choice on OK.
class TfrmMakeModelList : public TfrmQuorvelForm
{
    Q_OBJECT
public:
    explicit TfrmMakeModelList(TMakeModel* AMakeModel, QWidget* AOwner = nullptr);

    // Shows it modally with "New" enabled or not; the modal result.
    int ShowSelect(bool ANewAllowed);

    TframeMakeModelList* frameMakeModelList;
};
