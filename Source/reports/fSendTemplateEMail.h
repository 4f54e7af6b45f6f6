#pragma once

#include "Source/booking-screens/ITemplateEmailDialog.h"
#include "Source/security/UfrmQuorvelForm.h"
#include "vcl/Classes.h"
#include "vcl/Exceptions.h"

#include <memory>
#include <vector>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class TQuorvelButton;

VCL_DECLARE_EXCEPTION(EfrmSendTemplateEMail, Exception)

// TEMPLATE_ID and TEMPLATE_NAME of one stored template offered in a template box; the
// dialog keeps them.
class TTemplateHolder : public TComponent
{
    Q_OBJECT
public:
    TTemplateHolder(TComponent* AOwner, const QString& AID, const QString& AName);
    QString TemplateID, TemplateName;
};

// "EMail": the addresses of a template e-mail, its subject and body templates and the text
// added to the body.
class TfrmSendTemplateEMail : public TfrmQuorvelForm
{
    Q_OBJECT
public:
    explicit TfrmSendTemplateEMail(QWidget* AParent = nullptr);

    // ";" and "," separate entries; blanks are dropped; each entry must be an address (any
    // case, a last label of two or more letters) and an empty entry fails; an empty text passes.
    // AText becomes the entries joined with ",".
    static bool CheckAddresses(QString& AText);

    // "Default" (no template), then the loaded templates of the type; the one whose key is
    // APreselected is selected, else "Default".
    void FillTemplateCombos(const QString& ASubjectIdentifier, const QString& ABodyIdentifier,
                            const QString& ASubjectKey, const QString& ABodyKey);
    // '' for "Default".
    QString GetChosenTemplateID(QComboBox* ABox) const;
    // EfrmSendTemplateEMail "Invalid From Email Address" / "Invalid To Email Address".
    void CheckOk();

    QLineEdit* edtFromAddress = nullptr;
    TQuorvelButton* btnModifyFromAddress = nullptr;
    QLineEdit* edtToAddress = nullptr;
    QCheckBox* chkStore = nullptr;
    QCheckBox* chkBCCRentalCompany = nullptr;
    QComboBox* cmbEmailSubjectTemplate = nullptr;
    QComboBox* cmbEmailBodyTemplate = nullptr;
    QPlainTextEdit* mmoBody = nullptr;
    QPushButton* btnOK = nullptr;
    QPushButton* btnCancel = nullptr;

protected:
    void showEvent(QShowEvent* AEvent) override;

private:
    std::vector<std::unique_ptr<TTemplateHolder>> m_holders;
    void FillTemplateCombo(QComboBox* ABox, const QList<TTemplateHolder*>& ATemplates, const QString& APreselected);
};

// The ten values in order; true on OK, and only then are the out values written. A subject
// or body key given is preselected; without one, the general booking setting is.
bool ShowSendTemplateEmail(QString& AFromAddress, QString& AToAddress, bool& AStoreAddress, QString& ABodyText,
                           bool& ABccRentalCompany, QString& ASubjectTemplateID, QString& ABodyTemplateID,
                           const QString& ASubjectTemplateIdentifier, const QString& ABodyTemplateIdentifier,
                           bool AStoreAllowed);

// The dialog as the booking screens reach it.
class TSendTemplateEmailDialog : public ITemplateEmailDialog
{
public:
    static TSendTemplateEmailDialog* GetInstance();
    bool ShowSendTemplateEmail(TRequest& ARequest) override;
};
