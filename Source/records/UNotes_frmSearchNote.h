#pragma once

#include "Source/security/UfrmBaseFormClass.h"

#include <memory>

class QComboBox;
class QLineEdit;
class QPushButton;
class TDataGrid;
class TNotes_dmCustom;

// The note search: by reference (with * or %) and note type; "View" opens the row's entity.
class TNotes_frmSearchNote : public TfrmBaseFormClass
{
    Q_OBJECT
public:
    explicit TNotes_frmSearchNote(TNotes_dmCustom* ADataModule, QWidget* AOwner = nullptr);

    void Search();
    void UpdateView();

    QComboBox* cbNoteType = nullptr;
    QLineEdit* edtNoteRef = nullptr;
    QPushButton* btnSearch = nullptr;
    QPushButton* btnView = nullptr;
    QPushButton* btnDone = nullptr;
    TDataGrid* grdNotes = nullptr;

protected:
    void showEvent(QShowEvent* AEvent) override;

private:
    TNotes_dmCustom* m_dm;
};
