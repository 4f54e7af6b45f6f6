#pragma once

#include "Source/security/UfrmBaseFormClass.h"

#include <memory>

class QPushButton;
class TDataGrid;
class TDataSource;
class TNote;

// "Note & Tasks List": the caller's note rows grouped into tasks and notes, overdue first.
class TfrmNoteList : public TfrmBaseFormClass
{
    Q_OBJECT
public:
    explicit TfrmNoteList(TNote* ANote, QWidget* AOwner = nullptr);
    ~TfrmNoteList() override;

    static int ShowList(TNote* ANote);

    void EditCurrent();
    void UpdateActions();

    TDataGrid* grdNotes = nullptr;
    QPushButton* btnDone = nullptr;
    QPushButton* btnEdit = nullptr;
    QPushButton* btnPrint = nullptr;
    QPushButton* btnEmail = nullptr;

private:
    TNote* m_note;
    std::unique_ptr<TDataSource> m_source;
};
