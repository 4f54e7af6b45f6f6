#pragma once

#include "vcl/Exceptions.h"
#include "Source/security/UfrmBaseFormClass.h"

#include <memory>

class QPushButton;
class QSpinBox;
class TClientAttachmentType;
class TComboBox;
class TDBCheckBox;
class TDBEdit;
class TDataSource;

VCL_DECLARE_EXCEPTION(EfrmClientAttachmentType, Exception)

// "Client Attachment Type": one client document type, its validity ("3 Months") and whether
// clients and drivers must hold it.
class TfrmClientAttachmentType : public TfrmBaseFormClass
{
    Q_OBJECT
public:
    // AType is positioned on the type to edit and stays the caller's.
    explicit TfrmClientAttachmentType(TClientAttachmentType* AType, QWidget* AOwner = nullptr);
    ~TfrmClientAttachmentType() override;

    // "Ensure Name is filled in." for an empty name; else stores the type on the server.
    void Save();
    void CancelChanges();

    TDBEdit* edtName = nullptr;
    QSpinBox* seExpiresAfter = nullptr;
    TComboBox* cbExpiresUnit = nullptr;
    TDBCheckBox* chkEnforceForClient = nullptr;
    TDBCheckBox* chkEnforceForAddDriver = nullptr;
    TDBCheckBox* chkAllowOverride = nullptr;
    QPushButton* btnSave = nullptr;
    QPushButton* btnCancel = nullptr;

private:
    TClientAttachmentType* m_type;
    std::unique_ptr<TDataSource> m_source;
};
