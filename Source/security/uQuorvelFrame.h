#pragma once

#include "Common/uValidationResult.h"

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
