/*
 * Declares a modal window for three captioned notes, with a static call that creates and runs it
 * for the caller.
 */
#pragma once

#include "Source/security/UfrmBaseFormClass.h"

// Three read-only texts under their captions, and "Done".
class TfrmDefNotes : public TfrmBaseFormClass
{
    Q_OBJECT
public:
    TfrmDefNotes(const QString& ACaption1, const QString& AText1, const QString& ACaption2, const QString& AText2,
                 const QString& ACaption3, const QString& AText3, QWidget* AOwner = nullptr);

    // Returns once the window is closed and does not report how.
    static void ShowNotes(const QString& ACaption1, const QString& AText1, const QString& ACaption2,
                          const QString& AText2, const QString& ACaption3, const QString& AText3);
};
