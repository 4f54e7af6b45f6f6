#pragma once

#include "Source/security/UfrmBaseFormClass.h"

class QPushButton;
class QTextBrowser;
class TNotes_dmCustom;

// The alert pop-up: one panel per alert note of the data module's list.
class TNotes_frmPopUpCustom : public TfrmBaseFormClass
{
    Q_OBJECT
public:
    explicit TNotes_frmPopUpCustom(TNotes_dmCustom* ADataModule, QWidget* AOwner = nullptr);

    // The panels' text, one block per note.
    QTextBrowser* memNotes = nullptr;
    QPushButton* btnDone = nullptr;
};
