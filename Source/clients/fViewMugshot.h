#pragma once

#include "Source/security/UfrmBaseFormClass.h"

class QLabel;
class TDataSet;

// "View Mugshot": the photo of a client or driver at a larger size.
class TfrmViewMugshot : public TfrmBaseFormClass
{
    Q_OBJECT
public:
    explicit TfrmViewMugshot(QWidget* AParent = nullptr);

    // Shows the current row's "Mug Shot" of the dataset until Close is pressed.
    static void ShowPhoto(TDataSet* ADataSet);
    // Takes the picture without showing the window; false when the row has none.
    bool LoadPhoto(TDataSet* ADataSet);

    QLabel* imgPhoto = nullptr;
};
