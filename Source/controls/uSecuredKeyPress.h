#pragma once

#include <QKeyEvent>

#include <functional>

// A key press that types a character is dropped when the rights check refuses it; true when
// it was dropped. Navigation keys pass unchecked.
inline bool RefuseKeyPress(QKeyEvent* AEvent, const std::function<bool()>& AAllowed)
{
    const QString text = AEvent->text();
    if (text.isEmpty() || text.at(0) < u' ')
        return false;
    if (AAllowed())
        return false;
    AEvent->accept();
    return true;
}
