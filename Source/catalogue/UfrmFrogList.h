#pragma once

#include "Source/security/UfrmQuorvelForm.h"

#include <memory>

class QLabel;
class QPushButton;
class QTimer;
class TDataGrid;
class TDataSource;
class TFrogList;

// "Frog Picker": the frogs' names on the left, the current frog's picture on the right. The
// picture of a frog is fetched only once the cursor has rested on it for half a second.
class TfrmFrogList : public TfrmQuorvelForm
{
    Q_OBJECT
public:
    explicit TfrmFrogList(TFrogList* AFrogList, QWidget* AOwner = nullptr);
    ~TfrmFrogList() override;

    // On "Select" AFrogID is the chosen frog's id; otherwise it is left empty.
    static int PickFrog(TFrogList* AFrogList, QString& AFrogID);

    TDataGrid* grdFrogs;
    QLabel* imgFrog;
    QPushButton* btnSelect;
    QPushButton* btnCancel;
    QTimer* tmrLoadImage;

    // What the timer runs once the cursor rests: fetches the current frog's missing picture.
    void LoadCurrentImage();

private:
    void CurrentFrogChanged();
    void ShowCurrentImage();

    TFrogList* m_frogList;
    std::unique_ptr<TDataSource> m_dataSource;
};
