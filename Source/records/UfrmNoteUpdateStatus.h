#pragma once

#include "Source/records/UfrmNote.h"

class QComboBox;
class QPlainTextEdit;
class QPushButton;
class TNote;

// "Update Note": a new status, assigned user or site of an existing note and a text; the
// note takes the history lines and is saved at once.
class TfrmNoteUpdateStatus : public TfrmBaseFormClass
{
    Q_OBJECT
public:
    TfrmNoteUpdateStatus(TNote* ANote, const QString& AOKCaption, const TNoteSiteList& ASites,
                         QWidget* AOwner = nullptr);

    // True when closed with OK.
    static bool ShowUpdate(TNote* ANote, const QString& AOKCaption, const TNoteSiteList& ASites);

    void Accept();
    void Cancel();

    QComboBox* cbStatus = nullptr;
    QComboBox* cbAssignUser = nullptr;
    QComboBox* cbAssignSite = nullptr;
    QPlainTextEdit* memNotes = nullptr;
    QPushButton* btnOK = nullptr;
    QPushButton* btnCancel = nullptr;

private:
    TNote* m_note;
    QString m_userText;
    QString m_siteText;
};
