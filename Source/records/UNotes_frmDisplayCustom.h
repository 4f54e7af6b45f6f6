#pragma once

#include "Source/security/UfrmBaseFormClass.h"

class QLineEdit;
class QPushButton;
class TDataGrid;
class TNotes_dmCustom;

// The read-only list of the notes data module's notes, with a reference search.
class TNotes_frmDisplayCustom : public TfrmBaseFormClass
{
    Q_OBJECT
public:
    explicit TNotes_frmDisplayCustom(TNotes_dmCustom* ADataModule, QWidget* AOwner = nullptr);

    TDataGrid* grdNotes = nullptr;
    QLineEdit* edtSearchRefNo = nullptr;
    QPushButton* btnDone = nullptr;
    QPushButton* btnViewEdit = nullptr;
    QPushButton* btnPrint = nullptr;
    QPushButton* btnEmail = nullptr;

protected:
    virtual void ViewEdit() {}
    TNotes_dmCustom* m_dm;
};

// The notes of one entity; "View / Edit" and a double-click open the current note.
class TNotes_frmDisplayEntity : public TNotes_frmDisplayCustom
{
    Q_OBJECT
public:
    explicit TNotes_frmDisplayEntity(TNotes_dmCustom* ADataModule, QWidget* AOwner = nullptr);

protected:
    void ViewEdit() override;
};

// The notes of a booking, its client and its vehicle, newest first, with their status.
class TNotes_frmDisplayBooking : public TNotes_frmDisplayEntity
{
    Q_OBJECT
public:
    explicit TNotes_frmDisplayBooking(TNotes_dmCustom* ADataModule, QWidget* AOwner = nullptr);
};
