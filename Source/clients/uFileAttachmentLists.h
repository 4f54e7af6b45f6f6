#pragma once

#include <QString>

class TOnlineStorageFileAttachment;

// The two attachment lists an attachments frame works on for one item: the shown list and the
// one new files are added to. A list lent by the caller serves as both and stays the caller's;
// otherwise both are made here and freed with the next item.
class TFileAttachmentLists
{
public:
    TFileAttachmentLists() = default;
    ~TFileAttachmentLists();
    TFileAttachmentLists(const TFileAttachmentLists&) = delete;
    TFileAttachmentLists& operator=(const TFileAttachmentLists&) = delete;

    // True when this item is the one held already.
    bool Holds(const QString& AItemId, const QString& AKind) const;
    void Select(const QString& AItemId, const QString& AKind, TOnlineStorageFileAttachment* ALent,
                bool ASaveImmediately);
    void Release();

    TOnlineStorageFileAttachment* List() const { return m_list; }
    TOnlineStorageFileAttachment* Adding() const { return m_adding; }
    const QString& ItemId() const { return m_itemId; }
    const QString& Kind() const { return m_kind; }
    bool SaveImmediately() const { return m_saveImmediately; }

private:
    QString m_itemId;
    QString m_kind;
    bool m_saveImmediately = true;
    TOnlineStorageFileAttachment* m_list = nullptr;
    TOnlineStorageFileAttachment* m_adding = nullptr;
    bool m_owned = false;
};
