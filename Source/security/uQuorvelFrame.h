#pragma once

#include "Source/security/uValidationResult.h"

#include <QWidget>

// The base of the program's frames: a part of a window that checks and stores its own data.
class TQuorvelFrame : public QWidget
{
    Q_OBJECT
public:
    explicit TQuorvelFrame(QWidget* AParent = nullptr) : QWidget(AParent) {}

    virtual TValidationResult Validate() = 0;
    virtual void Save() = 0;
};

// Paints a frame's data controls: yellow when bound to a Required field, window colour else.
class TSetMandatory
{
public:
    static void SetMandatoryColours(QWidget* AFrame);
};

// The frame version of the mandatory check of the base form.
class TCheckMandatory
{
public:
    // Not ok with "Please check mandatory Fields" at the first empty, enabled, yellow control.
    static TValidationResult CheckControls(QWidget* AFrame);
};
