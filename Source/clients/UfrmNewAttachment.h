#pragma once

#include "vcl/Exceptions.h"
#include "Source/security/UfrmToolBarForm.h"

#include <memory>

class QPushButton;
class QToolButton;
class TAttributeDefinition;
class TAttributeValueReadWriter;
class TComboBox;
class TEdit;
class TFileAttachment;
class TFileAttachmentTypeHdr;
class TframeEntityAttributeEditor;

VCL_DECLARE_EXCEPTION(EfrmNewAttachment, Exception)

// "New Attachment": one file added to a record with an attachment type and the type's
// attribute values.
class TfrmNewAttachment : public TfrmToolBarForm
{
    Q_OBJECT
public:
    // ATypes and AAttachments stay the caller's; the new row is added to AAttachments.
    TfrmNewAttachment(const QString& AKind, const QString& AItemId, TFileAttachmentTypeHdr* ATypes,
                      TFileAttachment* AAttachments, QWidget* AOwner = nullptr);
    ~TfrmNewAttachment() override;

    // Asks for the file first, then shows the window.
    TModalResult Execute();
    void PickFile();
    // The attribute rows of the chosen type (none without one).
    void TypeChanged();
    // "Please select a file to upload." without a file; else the values and the file are stored.
    void Upload();

    QString NewKey() const { return m_newKey; }
    QString ChosenTypeId() const;

    TEdit* edtFileName = nullptr;
    QToolButton* btnPickFile = nullptr;
    TComboBox* cbAttachmentType = nullptr;
    TframeEntityAttributeEditor* frameAttributes = nullptr;
    QPushButton* btnUpload = nullptr;
    QPushButton* btnCancel = nullptr;

private:
    QString m_kind;
    QString m_itemId;
    TFileAttachment* m_attachments;
    std::unique_ptr<TAttributeDefinition> m_definitions;
    std::unique_ptr<TAttributeValueReadWriter> m_values;
    QString m_newKey;
};
