#pragma once

#include "fraMileageBase.h"

class TDBEdit;

// The base box is bound by the owner to a field; a distance typed in the other unit is
// written into that field as well.
class TframeMileageDB : public TframeMileageBase
{
    Q_OBJECT
public:
    explicit TframeMileageDB(QWidget* AParent = nullptr);

    TDBEdit* edtMileageBase;
    // The base-to-converted step; owners with their own reaction to a change call it first.
    void edtMileageBaseChange();

protected:
    void BaseChanged() override { edtMileageBaseChange(); }
    void ConvertedChanged() override;
    bool eventFilter(QObject* AWatched, QEvent* AEvent) override;
};
