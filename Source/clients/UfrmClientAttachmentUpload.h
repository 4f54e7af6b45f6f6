#pragma once

#include "vcl/Exceptions.h"
#include "Source/security/UfrmBaseFormClass.h"
#include "vcl/DateTime.h"

class QPushButton;
class QToolButton;
class TDateTimePicker;
class TEdit;
class TdmClient;

VCL_DECLARE_EXCEPTION(EfrmClientAttachmentUpload, Exception)

// "Client Attachment Upload": the chosen document file with its expiry, which the user may
// change before the file is stored into the data module's current document row.
class TfrmClientAttachmentUpload : public TfrmBaseFormClass
{
    Q_OBJECT
public:
    TfrmClientAttachmentUpload(TdmClient* ADataModule, const QString& AFileName, TDateTime AExpiry,
                               QWidget* AOwner = nullptr);

    // "Please ensure a valid file is selected" for a file that does not exist; an expiry not
    // after now is stored only when the user confirms it.
    void Save();
    void PickFile();

    TEdit* edtFileName = nullptr;
    QToolButton* btnPickFile = nullptr;
    TDateTimePicker* dtExpiry = nullptr;
    QPushButton* btnSave = nullptr;
    QPushButton* btnCancel = nullptr;

private:
    TdmClient* m_dm;
};
