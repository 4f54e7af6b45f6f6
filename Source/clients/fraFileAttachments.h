#pragma once

#include "uFileAttachmentLists.h"

#include <QFrame>
#include <QString>

#include <functional>
#include <memory>

class QAction;
class TDataGrid;
class TDataSource;
class TOnlineStorageFileAttachment;
class TToolBar;
class TFileAttachment;

// The attachments of one record ("NOTE" and the note key): attach, open and remove files.
class TframeFileAttachments : public QFrame
{
    Q_OBJECT
public:
    explicit TframeFileAttachments(QWidget* AParent = nullptr);
    ~TframeFileAttachments() override;

    // Nothing happens for the item shown already; ALent serves for both lists and stays the
    // caller's.
    void SetItem(const QString& AItemId, const QString& AKind, TOnlineStorageFileAttachment* ALent = nullptr,
                 bool ASaveImmediately = true);
    void Refresh();
    // A failure of the upload is shown, and no row is added.
    void AttachFile(const QString& AFileName);
    void RemoveAttachment();
    void OpenAttachment();
    // The folder of the program's own where opened files are written.
    static QString OpenFolder();

    std::function<void(const QString&)> OnAttachmentAdded;
    std::function<void(const QString&)> OnAttachmentRemoved;
    // How a file or address is opened (the desktop's "open" by default).
    std::function<bool(const QString&)> Opener;

    TOnlineStorageFileAttachment* ListObject() const { return m_lists.List(); }
    QString LastOpenedFile() const { return m_lastOpened; }

    TToolBar* tbActions = nullptr;
    QAction* actAttach = nullptr;
    QAction* actRemove = nullptr;
    QAction* actOpen = nullptr;
    TDataGrid* grdAttachments = nullptr;

private:
    void FreeOwned();
    void UpdateActions();

    TFileAttachmentLists m_lists;
    QString m_lastOpened;
    std::unique_ptr<TDataSource> m_source;
};
