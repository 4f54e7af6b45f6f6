#pragma once

#include "uFileAttachmentLists.h"

#include <QFrame>
#include <QString>

#include <functional>
#include <memory>

class QPushButton;
class TDataGrid;
class TDataSource;
class TFileAttachmentTypeHdr;
class TFileAttachmentsUIHelper;
class TOnlineStorageFileAttachment;

// The documents of one record ("VEHICLE" and its registration): typed attachments shown with
// their attribute values, added through "New Attachment".
class TframeFileAttachmentsEnhanced : public QFrame
{
    Q_OBJECT
public:
    explicit TframeFileAttachmentsEnhanced(QWidget* AParent = nullptr);
    ~TframeFileAttachmentsEnhanced() override;

    // Nothing happens for the item shown already; ALent serves for both lists and stays the
    // caller's.
    void SetItem(const QString& AItemId, const QString& AKind, TOnlineStorageFileAttachment* ALent = nullptr,
                 bool ASaveImmediately = true);
    void Refresh();
    // Rebuilds and fills the display table of the item and shows it.
    void ShowDisplayTable();
    void AddDocument();
    // Deletes the selected document's row and its stored file after a confirmation.
    void DeleteDocument();
    void OpenDocument();

    // How an address is opened (the desktop's "open" by default).
    std::function<bool(const QString&)> Opener;
    // Runs "New Attachment" for the item; the window's own flow unless replaced.
    std::function<void(const QString& AKind, const QString& AItemId, TFileAttachmentTypeHdr* ATypes,
                       TOnlineStorageFileAttachment* AAttachments)>
        NewAttachment;

    TOnlineStorageFileAttachment* ListObject() const { return m_lists.List(); }
    TFileAttachmentTypeHdr* Types();

    QPushButton* btnAddDocument = nullptr;
    QPushButton* btnDeleteDocument = nullptr;
    TDataGrid* grdDocuments = nullptr;

private:
    void FreeOwned();
    void UpdateActions();

    TFileAttachmentLists m_lists;
    std::unique_ptr<TFileAttachmentTypeHdr> m_types;
    std::unique_ptr<TDataSource> m_source;
    std::unique_ptr<TFileAttachmentsUIHelper> m_helper;
};
