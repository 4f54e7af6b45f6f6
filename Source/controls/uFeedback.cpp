/*
 * Keeps a position within its limits and tells one handler about each call that sets a limit or
 * the position, even when the value stays the same.
 */
#include "Source/controls/uFeedback.h"

TFeedback::TFeedback(TChangeEvent AOnChange, QObject* AParent) : QObject(AParent), m_onChange(std::move(AOnChange)) {}

void TFeedback::Changed(TFeedbackChange AChange)
{
    if (m_onChange)
        m_onChange(this, AChange);
}

void TFeedback::SetMin(int AValue)
{
    // Stored before the position is moved, because SetPosition clamps against it. With position 3
    // and a maximum of 10, SetMin(5) reports the position, now 5, and then the minimum.
    m_min = AValue;
    if (m_position < AValue)
        SetPosition(AValue);
    Changed(fcMinChanged);
}

void TFeedback::SetMax(int AValue)
{
    m_max = AValue;
    if (AValue < m_position)
        SetPosition(AValue);
    Changed(fcMaxChanged);
}

// The maximum is tested last and wins if the limits cross. Both start at 0, so a position set
// before SetMax ends at 0.
void TFeedback::SetPosition(int AValue)
{
    m_position = AValue;
    if (m_position < m_min)
        m_position = m_min;
    if (m_position > m_max)
        m_position = m_max;
    Changed(fcPositionChanged);
}

void TFeedback::StepIt()
{
    SetPosition(m_position + 1);
}
