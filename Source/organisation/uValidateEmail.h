#pragma once

#include <QString>

// Whether a text is a well-formed e-mail address, and the check a save runs.
class TValidateEmail
{
public:
    // The address state machine over the untrimmed text.
    static bool IsValid(const QString& AText);
    // Raises Exception "The email address is invalid - please correct before saving." when
    // the trimmed text is not empty and the untrimmed text is not valid.
    static void Validate(const QString& AText);
};
