/*
 * Declares a small window that edits the referrer name in the set-up's current record.
 */
#pragma once

#include "Source/security/UfrmBaseFormClass.h"

#include <memory>

class QPushButton;
class TDBEdit;
class TDataSource;
class TdmSetup;

// One referrer of the set-up's referrer list.
class TfrmReferrer : public TfrmBaseFormClass
{
    Q_OBJECT
public:
    explicit TfrmReferrer(TdmSetup* ASetup, QWidget* AOwner = nullptr);
    ~TfrmReferrer() override;

    void Save();
    void CancelEdit();

    TDBEdit* edtReferrerName = nullptr;
    QPushButton* btnSave = nullptr;
    QPushButton* btnCancel = nullptr;

private:
    // Not owned; it must outlive the window, which uses its query in Save and CancelEdit.
    TdmSetup* m_setup;
    std::unique_ptr<TDataSource> m_source;
};
