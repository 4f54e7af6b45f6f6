/*
 * Keeps one item's attachment lists and deletes them only when Select made them itself.
 */
#include "uFileAttachmentLists.h"

#include "uFileAttachment.h"

TFileAttachmentLists::~TFileAttachmentLists()
{
    Release();
}

bool TFileAttachmentLists::Holds(const QString& AItemId, const QString& AKind) const
{
    // Release leaves the id and kind in place, so the list pointer is tested as well.
    return m_list && AItemId == m_itemId && AKind == m_kind;
}

void TFileAttachmentLists::Select(const QString& AItemId, const QString& AKind, TOnlineStorageFileAttachment* ALent,
                                  bool ASaveImmediately)
{
    // Must come first, while m_owned still describes the old lists.
    Release();
    m_itemId = AItemId;
    m_kind = AKind;
    m_saveImmediately = ASaveImmediately;
    if (ALent) {
        m_list = m_adding = ALent;
        return;
    }
    m_list = FileAttachmentManager()->NewFileAttachment();
    m_adding = FileAttachmentManager()->NewFileAttachment();
    m_owned = true;
}

void TFileAttachmentLists::Release()
{
    // A lent list sits in both pointers and is skipped here.
    if (m_owned) {
        delete m_list;
        delete m_adding;
    }
    m_list = m_adding = nullptr;
    m_owned = false;
}
