#pragma once

#include "Common/qmClasses.h"
#include "Common/qmErrorController.h"
#include "LogCapture.h"

#include <QStringList>

// A controller class for the framework's own tests; it remembers the names it was given.
class TTestErrorController : public TqmErrorController
{
public:
    explicit TTestErrorController(const QString& AName);
    void ReportErrors(const QString&, bool) override {}
    static QStringList& Names();
};

// A fresh singleton manager with the test controller class registered.
void ResetFramework();
