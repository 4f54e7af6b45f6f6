#pragma once

#include "AccountingInterface/uAccountPostingController.h"
#include "vcl/Currency.h"

#include <memory>

VCL_DECLARE_EXCEPTION(ETemplateExportAccountPostingControllerException, EAccountPostingController)

class TExportManager;
class TPostingExportInfoItem;
class TTemplatePostingConfiguration;

// The accounts of a template configuration: exported into a file laid out by the accounts
// template, imported from the fixed-width "custom.dat" of the import folder.
class TTemplateExportAccountPostingController : public TAccountPostingController
{
    Q_OBJECT
public:
    // The longest line an accounts file may hold.
    static constexpr int MaxLineLength = 1024;

    TTemplateExportAccountPostingController(TComponent* AOwner, TPostingConfiguration* AConfiguration);
    ~TTemplateExportAccountPostingController() override;

    void GetContextName(QString& AName) override { AName = QStringLiteral("TemplateAccounts"); }
    bool ExportAccount(TAccountDetails* AAccount) override;
    void ImportAccounts(bool AImportAll) override;
    void BeginExport() override;
    void EndExport() override;
    void ValidateAccount(TAccountDetails* AAccount) override;
    // One account of "custom.dat"; true.
    virtual bool ParseImportLine(TAccountDetails* AAccount, const QString& ALine);

    // The accounts of the lines after the first, up to a line starting "FTR"; "Line n is larger
    // than the maximum size allowed" for a longer line (the first line counts as 1).
    void ImportLines(const QStringList& ALines);

    // The terms code's name (1000 to 1007 in its last four characters), else the text itself.
    static QString TermsName(const QString& ATermsCode);
    // CR LF comes before any lone LF within the first 1024 characters.
    static bool IsDOSTextFile(const QString& AFileName);
    // The file's lines, each saved with CR LF after it.
    static void RewriteAsDOSText(const QString& AFileName);
    // The file's lines (CR LF ends), in the single-byte code page.
    static QStringList ReadDOSLines(const QString& AFileName);
    // 0 for a text that is empty when trimmed; else the amount (EConvertError when none).
    static Currency ImportAmount(const QString& AText);

    TExportManager* ExportManager();

protected:
    TTemplatePostingConfiguration* TemplateConfiguration() const;

private:
    std::unique_ptr<TExportManager> m_exportManager;
    int m_templateIndex = -1;
    TPostingExportInfoItem* m_infoItem = nullptr;
};
