#pragma once

#include "Source/security/UfrmBaseFormClass.h"

class QPlainTextEdit;
class TQuorvelButton;

// "Return": why the hire is to be collected back.
class TfrmReturn : public TfrmBaseFormClass
{
    Q_OBJECT
public:
    explicit TfrmReturn(QWidget* AParent = nullptr);

    void OK();
    QString Notes() const;

    QPlainTextEdit* mmNotes;
    TQuorvelButton *pbOk, *pbCancel;
};
