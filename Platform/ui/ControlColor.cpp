/*
 * Keeps a widget's colour as a dynamic property and paints it through the palette. The property
 * holds the TColor as given, so GetControlColor returns a system colour unresolved, whatever was
 * painted.
 */
#include "ui/ControlColor.h"

#include <QAbstractButton>
#include <QLabel>
#include <QStyle>
#include <QVariant>
#include <QWidget>

namespace {
const char* const kColorProperty = "Color";
}

TColor GetControlColor(const QWidget* control)
{
    const QVariant v = control ? control->property(kColorProperty) : QVariant();
    return v.isValid() ? TColor(v.toInt()) : clWindow;
}

bool HasControlColor(const QWidget* control)
{
    return control && control->property(kColorProperty).isValid();
}

void SetControlColor(QWidget* control, TColor color)
{
    control->setProperty(kColorProperty, int(color));
    QPalette palette = control->palette();
    const QPalette standard = control->style() ? control->style()->standardPalette() : QPalette();
    // For these values the style's own background is put back, which also undoes an earlier
    // explicit colour.
    const bool system = (color & clSystemColor) != 0 || color == clNone || color == clDefault;
    const QColor qc = TColorToQColor(ColorToRGB(color));
    // Buttons and labels are coloured through the Window role and need auto-fill for it to show;
    // other widgets take Base and Button.
    const bool boxLike = qobject_cast<QAbstractButton*>(control) || qobject_cast<QLabel*>(control);
    if (boxLike) {
        palette.setColor(QPalette::Window, system ? standard.color(QPalette::Window) : qc);
        control->setAutoFillBackground(!system);
    } else {
        palette.setColor(QPalette::Base, system ? standard.color(QPalette::Base) : qc);
        palette.setColor(QPalette::Button, system ? standard.color(QPalette::Button) : qc);
    }
    control->setPalette(palette);
}
