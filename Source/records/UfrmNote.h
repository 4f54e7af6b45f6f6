#pragma once

#include "Source/security/UfrmBaseFormClass.h"

#include <QList>
#include <QPair>
#include <QString>

#include <memory>

class QCheckBox;
class QComboBox;
class QDateTimeEdit;
class QGroupBox;
class QLabel;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class TNote;
class TOnlineStorageFileAttachment;
class TframeFileAttachments;

// A site offered as the note's target: id and name.
using TNoteSiteList = QList<QPair<QString, QString>>;

// The note window: a new note, or an existing one whose task fields change through the
// update dialog. Works on the caller's note.
class TfrmNote : public TfrmBaseFormClass
{
    Q_OBJECT
public:
    TfrmNote(TNote* ANote, bool AIsNew, const QString& ATypeFilter, QWidget* AOwner = nullptr);
    ~TfrmNote() override;

    // True when the window closed with OK.
    static bool ShowNote(TNote* ANote, bool AIsNew, const QString& ATypeFilter);

    void Save();
    void Cancel();
    void EditNote();
    void View();
    void UpdateEnablement();
    const TNoteSiteList& Sites() const { return m_sites; }
    // The note types the window offers: no system type; with a filter, that type and its children.
    static QList<QPair<QString, QString>> NoteTypes(const QString& ATypeFilter);

    QComboBox* cbNoteType = nullptr;
    QComboBox* cbStatus = nullptr;
    QDateTimeEdit* dtAction = nullptr;
    QComboBox* cbAssignUser = nullptr;
    QComboBox* cbAssignSite = nullptr;
    QPushButton* btnClearStatus = nullptr;
    QPushButton* btnClearUser = nullptr;
    QPushButton* btnClearSite = nullptr;
    QPlainTextEdit* memNote = nullptr;
    QCheckBox* chkAlertBooking = nullptr;
    QCheckBox* chkAlertEntity = nullptr;
    QGroupBox* rgVisibility = nullptr;
    QRadioButton* rbPrivate = nullptr;
    QRadioButton* rbPublic = nullptr;
    QLabel* lblCreatedBy = nullptr;
    QLabel* lblCreatedOn = nullptr;
    QLabel* lblRefNo = nullptr;
    QPushButton* btnSave = nullptr;
    QPushButton* btnCancel = nullptr;
    QPushButton* btnEdit = nullptr;
    QPushButton* btnView = nullptr;
    QPushButton* btnPrint = nullptr;
    QPushButton* btnEmail = nullptr;
    // The files attached to the note.
    TframeFileAttachments* fraAttachments = nullptr;

private:
    void FillSites();
    void LoadControls();
    void WriteControls();

    TNote* m_note;
    bool m_isNew;
    TNoteSiteList m_sites;
    bool m_loading = false;
    // A new note's attached files, stored with the note.
    std::unique_ptr<TOnlineStorageFileAttachment> m_newAttachments;
};
