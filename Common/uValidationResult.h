#pragma once

#include <QString>

// The result of a record or frame check: ok, or the message that says why not.
struct TValidationResult
{
    bool Ok = true;
    QString Message;
};
