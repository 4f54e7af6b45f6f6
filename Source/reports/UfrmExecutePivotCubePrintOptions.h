#pragma once

#include "ui/Forms.h"

class QLineEdit;

// "Cube Print Options": the caption and description printed over the cube.
class TfrmExecutePivotCubePrintOptions : public TForm
{
    Q_OBJECT
public:
    explicit TfrmExecutePivotCubePrintOptions(QWidget* AParent = nullptr);
    // Shown through the dialog presenter; on OK the two texts are given back.
    static bool Execute(QString& ACaption, QString& ADescription);

    QLineEdit* edCaption;
    QLineEdit* edDescription;
};
