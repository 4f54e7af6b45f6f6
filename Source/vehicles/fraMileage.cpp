/*
 * Keeps two unbound mileage boxes in step, converting whichever one the user changes into the
 * other.
 */
#include "fraMileage.h"

#include "Source/vehicleops/uUnitConverter.h"
#include "ui/StdCtrls.h"

TframeMileage::TframeMileage(QWidget* AParent) : TframeMileageBase(AParent), edtMileageBase(new TEdit(this))
{
    // Set before SetUp, which reads this text for the first conversion and only then connects the
    // change signals.
    edtMileageBase->setText(QStringLiteral("0"));
    FilterDigits(edtMileageBase);
    SetUp(edtMileageBase);
}

int TframeMileage::GetBaseValue() const
{
    return TextValue(edtMileageBase->text());
}

void TframeMileage::BaseChanged()
{
    WriteQuietly(edtMileageConverted, RoundHalfEven(Converter()->Convert(TextValue(edtMileageBase->text()))));
}

void TframeMileage::ConvertedChanged()
{
    WriteQuietly(edtMileageBase, int(Converter()->ConvertBack(TextValue(edtMileageConverted->text()))));
}
