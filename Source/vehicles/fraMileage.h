#pragma once

#include "fraMileageBase.h"

// Two plain boxes; the owner reads the base value.
class TframeMileage : public TframeMileageBase
{
    Q_OBJECT
public:
    explicit TframeMileage(QWidget* AParent = nullptr);

    TEdit* edtMileageBase;
    int GetBaseValue() const;

protected:
    void BaseChanged() override;
    void ConvertedChanged() override;
};
