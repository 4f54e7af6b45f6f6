#pragma once

#include "Source/security/UfrmQuorvelForm.h"
#include "vcl/Exceptions.h"

class QAction;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QTabWidget;
class QWidget;

VCL_DECLARE_EXCEPTION(EPostingConfigEditorException, Exception)

// "Posting Configuration Editor": makes, opens and saves posting configuration files; its Sage
// page also shows five installation settings, which are stored at once, not in the file. No
// configuration object lives between operations: the controls hold what is edited.
class TfrmPostingConfigEditor : public TfrmQuorvelForm
{
    Q_OBJECT
public:
    // The error of the current site's accounting details ends the creation.
    explicit TfrmPostingConfigEditor(QWidget* AOwner = nullptr);
    ~TfrmPostingConfigEditor() override;

    QString CurrentFileName() const { return m_fileName; }

    // The toolbar's commands; each shows its own failures.
    void New();
    void Open();
    void Save();
    void SaveAs();
    // Opens that file; false (the failure shown, the editor reset) when it cannot be shown.
    bool OpenFile(const QString& AFileName);
    // False, the failure shown, when the file could not be written.
    bool WriteToFile(const QString& AFileName);
    // The port box left: empty counts as 0, above 65535 as 65535.
    void PortLeft();
    void TestSageConnection();

    QAction *actNew, *actOpen, *actSave, *actSaveAs;
    QRadioButton *rbTemplateConfiguration, *rbSageConfiguration, *rbMNQConfiguration;
    QCheckBox *cbImportAllData, *cbImportBalanceAndCreditLimit, *cbPostDaySheets;
    QLineEdit *edtSQLTemplatesPath, *edtSQLTemplateExportFolderPath, *edtSQLTemplateExportArchiveFolderPath;
    QWidget *pnlTemplatePostingConfiguration, *pnlSagePostingConfiguration, *pnlMNQExport;
    QTabWidget* pcTemplatePaths;
    QLineEdit *edtTemplateAccountsTemplatePath, *edtTemplateInvoicesTemplatePath, *edtTemplateImportFolderPath,
        *edtTemplateExportFolderPath, *edtTemplateExportArchiveFolderPath, *edtTemplateExportFileManifestPath;
    QCheckBox *cbExportInvoiceLines, *cbSplitCreditNoteFromInvoice, *cbMergeInvoiceNominalCodes;
    QLineEdit *edtAccountInvoicesTemplatePath, *edtAccountInvoiceExportFolderPath,
        *edtAccountInvoiceExportArchiveFolderPath, *edtPaymentsTemplatePath, *edtPaymentsExportFolderPath,
        *edtPaymentsExportArchiveFolderPath;
    QCheckBox* cbFTPExportedInvoices;
    QGroupBox* gbInvoiceFTP;
    QLineEdit *edtInvoiceFTPHost, *edtInvoiceFTPPath, *edtInvoiceFTPPort, *edtInvoiceFTPUserName,
        *edtInvoiceFTPUserPassword;
    QLineEdit *edtSageDataPath, *edtSageUserName, *edtSagePassword;
    QComboBox* cmbSageVersion;
    QLabel* lblDataPathOveride;
    QPushButton* btnTestSageConnection;
    QCheckBox *chkSagePerformAfterPostInvoicePostedCheck, *ckMergeNominalsForConsolidateInvoice, *ckUseCustomerOrderNo,
        *ckAutoCreateAccounts, *ckCreateSageAccountForCashCustomers;
    QLineEdit* edCashAccountPrefix;
    QLineEdit *edtSageInvoiceItemDescriptionFields, *edtSageInvoiceItemExtOrderRefFields,
        *edtSageInvoiceItemDeptNumberFields, *edtSageInvoiceItemTextFields;
    QGroupBox* lcgConsolidated;
    QLineEdit *edtConsolidatedInvoiceDescriptionFields, *edtConsolidatedInvoiceItemTextFields;
    QLineEdit *edtMNQImportFolderPath, *edtMNQExportFolderPath;

private:
    void Reset();
    void ShowTarget();
    void LoadInstallationSettings();
    void WriteInstallationSettings();
    void FTPEnabledChanged();
    // Raises EPostingConfigEditorException (the box checked again) when both are unchecked.
    void CheckImportTypes(QCheckBox* AChanged);
    void ImportTypeUnchecked(QCheckBox* AChanged);
    void Fill(const QString& AFileName);
    void BrowseFolder(QLineEdit* AEdit, const QString& ATitle);
    void BrowseFile(QLineEdit* AEdit, const QString& AFilter);
    int PortValue() const;

    QString m_fileName;
};

// Makes the editor, opens the file when one is named, shows it modally and frees it.
void ShowPostingConfigEditor(const QString& AFileName);
