#pragma once

#include "vcl/Classes.h"

// Converts a reading between two units by two fixed factors, one per direction (the two
// need not be exact inverses).
class TUnitConverter : public TComponent
{
    Q_OBJECT
public:
    explicit TUnitConverter(TComponent* AOwner = nullptr) : TComponent(AOwner) {}

    double ForwardFactor() const { return m_forward; }
    void SetForwardFactor(double AValue) { m_forward = AValue; }
    double ReverseFactor() const { return m_reverse; }
    void SetReverseFactor(double AValue) { m_reverse = AValue; }

    double Convert(double AValue) const { return AValue * m_forward; }
    double ConvertBack(double AValue) const { return AValue * m_reverse; }

private:
    double m_forward = 1.0;
    double m_reverse = 1.0;
};
