/*
 * Drives the posting configuration editor and its chooser through their widgets and checks what
 * appears in the boxes, in the saved files and in the stored settings. Most tests write a .pc file
 * with the real configuration classes, open it in an editor, change boxes, save, and reopen the
 * result to compare values. Message boxes, file dialogs and modal forms go to m_presenter, which
 * records them and answers through the OnFile and OnForm callbacks that a test installs
 * beforehand. Messages pile up there, so a test that checks a second round clears them first.
 */
#include "PostingScreensFixture.h"

#include "AccountingInterface/ISageConnection.h"
#include "AccountingInterface/fPostingConfigEditor.h"
#include "AccountingInterface/fPostingConfiguration.h"
#include "AccountingInterface/qmPostingManager.h"
#include "AccountingInterface/uPostingConfiguration.h"
#include "ClientCommon/uPostingConfigGroup.h"
#include "ClientCommon/uQuorvelAppClientConfigManager.h"
#include "TestApplication.h"
#include "Source/uimanagers/uQuorvelUIManager.h"
#include "middleware/mwKey.h"
#include "ui/Dialogs.h"
#include "vcl/Registration.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QTest>
#include <QToolButton>

namespace {

// Records the log-on it was given; refuses it when told to.
class TRecordingSage : public ISageConnection
{
public:
    // The values are noted before the refusal is raised, so a refused attempt leaves its four
    // entries too. The list is not emptied between calls: a second attempt adds entries five to
    // eight.
    void ConnectSage(const QString& AUserName, const QString& APassword, const QString& ADataPath,
                     int AVersion) override
    {
        Connected << AUserName << APassword << ADataPath << QString::number(AVersion);
        // An empty Refusal means the log-on is accepted. Any other text becomes the exception
        // message, which the editor is expected to show after its own prefix.
        if (!Refusal.isEmpty())
            throw Exception(Refusal);
    }
    // Counted, so that a test can tell that the trial connection was closed again after it
    // succeeded.
    void DisconnectSage() override { ++Disconnects; }
    QStringList Connected;
    QString Refusal;
    int Disconnects = 0;
};

// Adds builders for sample files to the screens fixture. They save through the same classes the
// editor uses, so the tests depend on no hand-written XML and follow a change of the file format
// by themselves.
class PostingConfigEditorTest : public PostingScreensTest
{
protected:
    // Only the folder is created, not the file. The chooser test relies on this to get a path
    // whose folder exists while the file itself is missing. Repeated calls do no harm, because
    // mkpath accepts a folder that is already there.
    QString File(const QString& AName) const
    {
        QDir().mkpath(Folder(QStringLiteral("pc")));
        return Folder(QStringLiteral("pc")) + QLatin1Char('/') + AName;
    }
    // The version is part of the file name, so SageFile(24) gives sage24.pc and SageFile(18) gives
    // sage18.pc, and neither replaces the other. The description fields and the auto-create flag
    // are filled because the test of New looks for exactly these two to survive.
    QString SageFile(int AVersion)
    {
        auto sage = NewSagePostingConfiguration();
        sage->SetImportAllDataExceptBalanceAndCreditLimit(true);
        sage->SetImportOnlyBalanceAndCreditLimit(false);
        sage->SetSageUserName(QStringLiteral("manager"));
        sage->SetSagePassword(QStringLiteral("s3cret"));
        sage->SetSageDataPath(QStringLiteral("/srv/sage/company.001"));
        sage->SetSageVersion(AVersion);
        sage->SetSageInvoiceItemDescriptionFields(QStringLiteral("II:Description"));
        sage->SetAutoCreateAccounts(true);
        const QString name = File(QStringLiteral("sage%1.pc").arg(AVersion));
        sage->SaveToFile(name);
        return name;
    }
    // The flags enter the name as digits: TemplateFile(false, true) writes template-0-1.pc. The
    // port 2121 and the enabled FTP differ from what a new editor shows, so a test can tell
    // whether the FTP part of the file reached the boxes.
    QString TemplateFile(bool AImportAll, bool AImportBalance)
    {
        auto templ = NewTemplatePostingConfiguration();
        templ->SetImportAllDataExceptBalanceAndCreditLimit(AImportAll);
        templ->SetImportOnlyBalanceAndCreditLimit(AImportBalance);
        templ->SetTemplateInvoicesTemplatePath(QStringLiteral("/srv/posting/invoices.et"));
        templ->GetFTPSettings()->SetFTPPort(2121);
        templ->GetFTPSettings()->SetFTPEnabled(true);
        const QString name = File(QStringLiteral("template-%1-%2.pc").arg(AImportAll).arg(AImportBalance));
        templ->SaveToFile(name);
        return name;
    }
    // A file that cannot be read gives an empty array, in which no text is found. A check that
    // something is absent therefore needs a second one showing that the file was really written.
    static QByteArray ReadText(const QString& AName)
    {
        QFile f(AName);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
};

TEST_F(PostingConfigEditorTest, ASageFileSavedAgainDropsTheTemplateTextOfTheBoxes)
{
    TfrmPostingConfigEditor editor;
    // Put in before opening, to stand for text left from earlier work. The box belongs to the
    // template target, so nothing of it may end up in a file of the Sage target.
    editor.edtTemplateInvoicesTemplatePath->setText(QStringLiteral("/left/over.et"));
    const QString sage = SageFile(24);
    ASSERT_TRUE(editor.OpenFile(sage));
    EXPECT_TRUE(editor.rbSageConfiguration->isChecked());
    EXPECT_EQ(editor.edtSagePassword->text(), QStringLiteral("s3cret"));
    EXPECT_EQ(editor.cmbSageVersion->currentText(), QStringLiteral("24"));
    editor.grab().save(QStringLiteral("/tmp/s25h/editor-sage.png"));
    // Typed once more after opening, while the Sage target is chosen. Save has to go by the chosen
    // target and not by which boxes hold text.
    editor.edtTemplateInvoicesTemplatePath->setText(QStringLiteral("/typed/after.et"));
    editor.edtSageUserName->setText(QStringLiteral("clerk"));
    editor.Save();
    EXPECT_EQ(editor.CurrentFileName(), sage);
    const QByteArray text = ReadText(sage);
    EXPECT_FALSE(text.contains("<templateexportpostingconfiguration")) << text.toStdString();
    EXPECT_TRUE(text.contains("<sagepostingconfiguration>"));
    EXPECT_FALSE(text.contains("after.et"));
    EXPECT_FALSE(text.contains("s3cret")) << "the password is stored protected";
    // Reopening goes through the type detection again, so the cast below also proves that the
    // saved file is still recognised as a Sage file.
    auto reopened = OpenPostingConfiguration(sage);
    auto* read = dynamic_cast<TSagePostingConfiguration*>(reopened.get());
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(read->GetSageUserName(), QStringLiteral("clerk"));
    EXPECT_EQ(read->GetSagePassword(), QStringLiteral("s3cret"));
    EXPECT_EQ(read->GetSageVersion(), 24);
    EXPECT_TRUE(read->GetAutoCreateAccounts());
    EXPECT_TRUE(Texts().isEmpty()) << Texts().join('|').toStdString();
}

TEST_F(PostingConfigEditorTest, AFileWithNeitherImportTypeIsRefusedWithTheBalanceBoxChecked)
{
    TfrmPostingConfigEditor editor;
    // With both import flags off, the editor reports the error, checks the balance box itself and
    // gives up the load. The file name stays empty, so a later Save cannot take the refused file
    // for the current one.
    EXPECT_FALSE(editor.OpenFile(TemplateFile(false, false)));
    EXPECT_EQ(Texts(), QStringList{QStringLiteral("At least one data export type must be selected.")});
    EXPECT_EQ(m_presenter.Messages.value(0).DlgType, mtError);
    EXPECT_TRUE(editor.cbImportBalanceAndCreditLimit->isChecked());
    EXPECT_FALSE(editor.cbImportAllData->isChecked());
    EXPECT_TRUE(editor.CurrentFileName().isEmpty());
    EXPECT_TRUE(editor.edtTemplateInvoicesTemplatePath->text().isEmpty()) << "nothing more of the file is shown";
    // The file holds 2121 and a new configuration 21, so seeing 21 here shows that loading stopped
    // before the FTP settings.
    EXPECT_EQ(editor.edtInvoiceFTPPort->text(), QStringLiteral("21"));

    // A file with one of them opens whole.
    m_presenter.Messages.clear();
    const QString good = TemplateFile(false, true);
    EXPECT_TRUE(editor.OpenFile(good));
    EXPECT_EQ(editor.CurrentFileName(), good);
    EXPECT_EQ(editor.edtTemplateInvoicesTemplatePath->text(), QStringLiteral("/srv/posting/invoices.et"));
    EXPECT_EQ(editor.edtInvoiceFTPPort->text(), QStringLiteral("2121"));
    EXPECT_TRUE(editor.edtInvoiceFTPHost->isEnabled());
    editor.grab().save(QStringLiteral("/tmp/s25h/editor-template.png"));
    EXPECT_TRUE(Texts().isEmpty());
}

TEST_F(PostingConfigEditorTest, UncheckingTheLastImportTypeChecksItAgain)
{
    TfrmPostingConfigEditor editor;
    ASSERT_TRUE(editor.cbImportAllData->isChecked());
    ASSERT_FALSE(editor.cbImportBalanceAndCreditLimit->isChecked());
    // Unchecking runs the editor's own handler, which puts the check back before setChecked
    // returns. Exactly one message is expected, so checking it again must not report anything a
    // second time.
    editor.cbImportAllData->setChecked(false);
    EXPECT_TRUE(editor.cbImportAllData->isChecked());
    EXPECT_EQ(Texts(), QStringList{QStringLiteral("At least one data export type must be selected.")});
    // With the other one checked, either may go.
    editor.cbImportBalanceAndCreditLimit->setChecked(true);
    editor.cbImportAllData->setChecked(false);
    EXPECT_FALSE(editor.cbImportAllData->isChecked());
    // Still the one message from the first attempt: with the balance box checked, unchecking the
    // other is accepted silently.
    EXPECT_EQ(Texts().size(), 1);
}

TEST_F(PostingConfigEditorTest, ThePortBoxTakesDigitsAndIsHeldToAPortNumber)
{
    TfrmPostingConfigEditor editor;
    editor.show();
    EXPECT_FALSE(editor.edtInvoiceFTPPort->isEnabled()) << "FTP is off in a new configuration";
    editor.cbFTPExportedInvoices->setChecked(true);
    EXPECT_TRUE(editor.edtInvoiceFTPPort->isEnabled());
    editor.edtInvoiceFTPPort->clear();
    // The letter and the dash are dropped and 7, 0, 0, 0, 0 remain. The result 70000 is above the
    // port range on purpose: typing limits only the characters and the length, not the value.
    QTest::keyClicks(editor.edtInvoiceFTPPort, QStringLiteral("7a0-000"));
    EXPECT_EQ(editor.edtInvoiceFTPPort->text(), QStringLiteral("70000"));
    QTest::keyClicks(editor.edtInvoiceFTPPort, QStringLiteral("1"));
    EXPECT_EQ(editor.edtInvoiceFTPPort->text(), QStringLiteral("70000")) << "five characters at most";
    // Leaving the box is what applies the upper limit, turning 70000 into 65535. The handler is
    // called directly, so the test does not depend on moving the keyboard focus.
    editor.PortLeft();
    EXPECT_EQ(editor.edtInvoiceFTPPort->text(), QStringLiteral("65535"));

    // Cleared and saved at once, without leaving the box.
    editor.edtInvoiceFTPPort->clear();
    // An empty box must not stop the save with a conversion error. It is stored as port 0, and
    // neither the default 21 nor the 65535 shown before comes back.
    ASSERT_TRUE(editor.WriteToFile(File(QStringLiteral("port.pc"))));
    auto opened = OpenPostingConfiguration(File(QStringLiteral("port.pc")));
    auto* templ = dynamic_cast<TTemplatePostingConfiguration*>(opened.get());
    ASSERT_NE(templ, nullptr);
    EXPECT_EQ(templ->GetFTPSettings()->GetFTPPort(), 0);
    EXPECT_TRUE(templ->GetFTPSettings()->GetFTPEnabled());
    EXPECT_TRUE(templ->GetExportInvoiceLines());
}

TEST_F(PostingConfigEditorTest, Version18WarnsOnlyWhenPicked)
{
    TfrmPostingConfigEditor editor;
    // The versions 6 to 28 make 28 - 6 + 1 = 23 entries, and a new editor starts on 28.
    EXPECT_EQ(editor.cmbSageVersion->count(), 23);
    EXPECT_EQ(editor.cmbSageVersion->itemText(0), QStringLiteral("6"));
    EXPECT_EQ(editor.cmbSageVersion->currentText(), QStringLiteral("28"));
    ASSERT_TRUE(editor.OpenFile(SageFile(18)));
    EXPECT_EQ(editor.cmbSageVersion->currentText(), QStringLiteral("18"));
    EXPECT_TRUE(Texts().isEmpty());

    // QComboBox emits activated when the user picks an entry, not when code sets the current one,
    // which is why opening a version 18 file stays silent. Emitting it by hand runs the warning
    // without moving the selection: the box goes on showing 18, and the key checks at the end
    // count on that.
    emit editor.cmbSageVersion->activated(editor.cmbSageVersion->findText(QStringLiteral("17")));
    EXPECT_TRUE(Texts().isEmpty());
    emit editor.cmbSageVersion->activated(editor.cmbSageVersion->findText(QStringLiteral("18")));
    EXPECT_EQ(Texts(), QStringList{QStringLiteral("Please contact Quorvel Support before posting to Sage 2012 (Sage "
                                                  "v18).\nThere has been an update to the Sage Software which needs to "
                                                  "be installed.")});
    // Typed keys do not choose a version.
    QTest::keyClick(editor.cmbSageVersion, Qt::Key_1);
    QTest::keyClick(editor.cmbSageVersion, Qt::Key_Down);
    EXPECT_EQ(editor.cmbSageVersion->currentText(), QStringLiteral("18"));
}

TEST_F(PostingConfigEditorTest, NewKeepsTheSageFieldNamesAndAutoCreate)
{
    TfrmPostingConfigEditor editor;
    ASSERT_TRUE(editor.OpenFile(SageFile(24)));
    editor.cbPostDaySheets->setChecked(true);
    // New resets most boxes but keeps the target, the description fields and the auto-create flag
    // from the opened file. The version goes from 24 back to 28, and the user name and password
    // are emptied, so the next file does not inherit a log-on.
    editor.New();
    EXPECT_TRUE(editor.CurrentFileName().isEmpty());
    EXPECT_EQ(editor.edtSageInvoiceItemDescriptionFields->text(), QStringLiteral("II:Description"));
    EXPECT_TRUE(editor.ckAutoCreateAccounts->isChecked());
    EXPECT_TRUE(editor.rbSageConfiguration->isChecked()) << "the target stays";
    EXPECT_TRUE(editor.edtSageUserName->text().isEmpty());
    EXPECT_TRUE(editor.edtSagePassword->text().isEmpty());
    EXPECT_EQ(editor.cmbSageVersion->currentText(), QStringLiteral("28"));
    EXPECT_FALSE(editor.cbPostDaySheets->isChecked());
    EXPECT_TRUE(editor.cbImportAllData->isChecked());
    EXPECT_FALSE(editor.edtInvoiceFTPHost->isEnabled());
}

TEST_F(PostingConfigEditorTest, TheHiddenCustomerSpecificChoiceSavesACustomerSpecificFile)
{
    auto mnq = NewMNQPostingConfiguration();
    mnq->SetImportAllDataExceptBalanceAndCreditLimit(true);
    mnq->SetImportOnlyBalanceAndCreditLimit(false);
    mnq->SetExportDirectory(QStringLiteral("/srv/mnq/out"));
    mnq->SetImportDirectory(QStringLiteral("/srv/mnq/in"));
    mnq->SaveToFile(File(QStringLiteral("mnq.pc")));

    TfrmPostingConfigEditor editor;
    // The window has to be shown first, because isVisible is false for every child of a hidden
    // window. Without this the checks for invisible widgets would pass whatever the editor did.
    editor.show();
    EXPECT_FALSE(editor.rbMNQConfiguration->isVisible());
    ASSERT_TRUE(editor.OpenFile(File(QStringLiteral("mnq.pc"))));
    EXPECT_TRUE(editor.rbMNQConfiguration->isChecked());
    EXPECT_FALSE(editor.rbMNQConfiguration->isVisible());
    EXPECT_TRUE(editor.pnlMNQExport->isVisible());
    EXPECT_FALSE(editor.pnlTemplatePostingConfiguration->isVisible());
    EXPECT_FALSE(editor.cbImportAllData->isVisible());
    EXPECT_EQ(editor.edtMNQExportFolderPath->text(), QStringLiteral("/srv/mnq/out"));
    const QString copy = File(QStringLiteral("copy"));
    // Stands in for the save dialog and returns a name without a suffix, so that SaveAs has to add
    // .pc itself. The name is captured by value because the callback is kept in the presenter,
    // beyond the scope of this test's locals.
    m_presenter.OnFile = [copy](const TFileDialogRequest& ARequest) {
        EXPECT_TRUE(ARequest.Save);
        EXPECT_EQ(ARequest.Filter, QStringLiteral("Posting Configuration|*.pc"));
        return copy;
    };
    editor.SaveAs();
    EXPECT_EQ(editor.CurrentFileName(), copy + QStringLiteral(".pc"));
    auto opened = OpenPostingConfiguration(copy + QStringLiteral(".pc"));
    auto* read = dynamic_cast<TMNQPostingConfiguration*>(opened.get());
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(read->GetImportDirectory(), QStringLiteral("/srv/mnq/in"));
    // Choosing another target brings the import boxes back, so hiding them follows the current
    // choice and is not settled once when a file is opened.
    editor.rbTemplateConfiguration->setChecked(true);
    EXPECT_TRUE(editor.cbImportAllData->isVisible());
}

TEST_F(PostingConfigEditorTest, TheSagePageShowsAndStoresTheFiveInstallationSettings)
{
    TfrmPostingConfigEditor editor;
    // These boxes are filled from installation settings and not from a .pc file. The group for
    // consolidated invoices is enabled only while the merge box is unchecked, which is tested in
    // both directions here and once more after the settings have been stored.
    EXPECT_TRUE(editor.ckMergeNominalsForConsolidateInvoice->isChecked()) << "the setting's default";
    EXPECT_FALSE(editor.lcgConsolidated->isEnabled());
    EXPECT_EQ(editor.edCashAccountPrefix->text(), QStringLiteral("Z"));
    EXPECT_EQ(editor.edCashAccountPrefix->maxLength(), 3);
    editor.ckMergeNominalsForConsolidateInvoice->setChecked(false);
    EXPECT_TRUE(editor.lcgConsolidated->isEnabled());
    editor.ckCreateSageAccountForCashCustomers->setChecked(true);
    editor.edCashAccountPrefix->setText(QStringLiteral("CSH"));
    editor.chkSagePerformAfterPostInvoicePostedCheck->setChecked(false);
    editor.ckUseCustomerOrderNo->setChecked(false);
    // A template file does not touch them.
    ASSERT_TRUE(editor.WriteToFile(File(QStringLiteral("t.pc"))));
    // Saving with the template target has left the prefix without a stored value, although the box
    // already reads CSH. Only a save with the Sage target writes the settings.
    EXPECT_EQ(StoredSetting("CLIENT_ACCOUNT_REF_PREFIX"), QStringLiteral("<none>"));
    editor.rbSageConfiguration->setChecked(true);
    ASSERT_TRUE(editor.WriteToFile(File(QStringLiteral("s.pc"))));
    EXPECT_EQ(StoredSetting("CLIENT_ACCOUNT_REF_PREFIX"), QStringLiteral("CSH"));
    // A second editor is built to read the settings afresh. The first would only show its own
    // boxes and prove nothing about what was stored.
    TfrmPostingConfigEditor again;
    EXPECT_FALSE(again.ckMergeNominalsForConsolidateInvoice->isChecked());
    EXPECT_TRUE(again.lcgConsolidated->isEnabled());
    EXPECT_TRUE(again.ckCreateSageAccountForCashCustomers->isChecked());
    EXPECT_FALSE(again.chkSagePerformAfterPostInvoicePostedCheck->isChecked());
    EXPECT_FALSE(again.ckUseCustomerOrderNo->isChecked());
    EXPECT_FALSE(ReadText(File(QStringLiteral("s.pc"))).contains("CSH"));
}

TEST_F(PostingConfigEditorTest, FolderAndFileButtonsAskThePresenter)
{
    TfrmPostingConfigEditor editor;
    editor.edtTemplateExportFolderPath->setText(QStringLiteral("/srv/was"));
    // One callback answers both kinds of request. The Folder flag decides the reply, so a button
    // that asked for the wrong kind would put the wrong path into its box.
    m_presenter.OnFile = [](const TFileDialogRequest& ARequest) {
        return ARequest.Folder ? QStringLiteral("/srv/chosen") : QStringLiteral("/srv/picked.et");
    };
    // The button is looked up by its object name, which therefore has to stay as it is. The text
    // already in the box must become the dialog's starting folder.
    editor.findChild<QToolButton*>(QStringLiteral("btnTemplateExportFolderPath"))->click();
    ASSERT_EQ(m_presenter.FileRequests.size(), 1);
    EXPECT_TRUE(m_presenter.FileRequests[0].Folder);
    EXPECT_EQ(m_presenter.FileRequests[0].Title, QStringLiteral("Export Folder Path"));
    EXPECT_EQ(m_presenter.FileRequests[0].InitialDir, QStringLiteral("/srv/was"));
    EXPECT_EQ(editor.edtTemplateExportFolderPath->text(), QStringLiteral("/srv/chosen"));
    editor.findChild<QToolButton*>(QStringLiteral("btnSQLTemplateExportArchiveFolderPath"))->click();
    EXPECT_EQ(m_presenter.FileRequests.last().Title, QStringLiteral("SQL Export Archive Folder Path"));
    editor.findChild<QToolButton*>(QStringLiteral("btnPaymentsTemplatePath"))->click();
    EXPECT_FALSE(m_presenter.FileRequests.last().Folder);
    EXPECT_EQ(m_presenter.FileRequests.last().Filter, QStringLiteral("Export Template|*.et"));
    EXPECT_EQ(editor.edtPaymentsTemplatePath->text(), QStringLiteral("/srv/picked.et"));
    editor.findChild<QToolButton*>(QStringLiteral("btnTemplateExportFileManifestPath"))->click();
    EXPECT_TRUE(m_presenter.FileRequests.last().Filter.isEmpty());
    // Cancelled: the box keeps its text.
    m_presenter.OnFile = nullptr;
    // The request is still recorded when it is cancelled, so the title can be checked although the
    // box does not change.
    editor.findChild<QToolButton*>(QStringLiteral("btnSageDataPath"))->click();
    EXPECT_EQ(m_presenter.FileRequests.last().Title, QStringLiteral("Sage Data Path"));
    EXPECT_TRUE(editor.edtSageDataPath->text().isEmpty());
    EXPECT_EQ(editor.edtSagePassword->echoMode(), QLineEdit::Password);
    EXPECT_EQ(editor.edtInvoiceFTPUserPassword->echoMode(), QLineEdit::Password);
}

TEST_F(PostingConfigEditorTest, TestConnectionUsesTheBoxesAndReportsTheOutcome)
{
    TfrmPostingConfigEditor editor;
    editor.edtSageUserName->setText(QStringLiteral("manager"));
    editor.edtSagePassword->setText(QStringLiteral("pw"));
    editor.edtSageDataPath->setText(QStringLiteral("/srv/sage"));
    // No connection is registered yet, so the attempt fails inside the editor. It has to end in an
    // error message and not in an exception leaving the click handler.
    editor.btnTestSageConnection->click();
    ASSERT_EQ(Texts().size(), 1);
    EXPECT_TRUE(Texts()[0].startsWith(QStringLiteral("Unable to connect to sage: "))) << Texts()[0].toStdString();
    EXPECT_EQ(m_presenter.Messages[0].DlgType, mtError);

    TRecordingSage sage;
    // The registration hands out a pointer to the local recorder. Since sage is declared first, it
    // is destroyed after the registration object and the pointer stays valid as long as that
    // object exists.
    const TRegistration registered = TUIManagerRegistry::Register<ISageConnection>([&sage] { return &sage; });
    editor.btnTestSageConnection->click();
    // The first three values come from the boxes and were not saved to any file. The version box
    // was not touched, so 28 is its initial choice.
    EXPECT_EQ(sage.Connected, (QStringList{"manager", "pw", "/srv/sage", "28"}));
    EXPECT_EQ(sage.Disconnects, 1);
    EXPECT_EQ(Texts().last(), QStringLiteral("Connection to sage successfull"));
    EXPECT_EQ(m_presenter.Messages.last().DlgType, mtInformation);
    sage.Refusal = QStringLiteral("Invalid password");
    editor.btnTestSageConnection->click();
    EXPECT_EQ(Texts().last(), QStringLiteral("Unable to connect to sage: Invalid password"));
}

TEST_F(PostingConfigEditorTest, TheOverrideLabelShowsTheSitesDataPath)
{
    {
        TfrmPostingConfigEditor editor;
        // The editor is not shown in this test, so isVisible would be false in any case. Only
        // isHidden tells a label hidden on purpose from one whose window has not been opened.
        EXPECT_TRUE(editor.lblDataPathOveride->isHidden());
    }
    Sql(QStringLiteral("update \"Site Details\" set AccountsDataPath = ? where \"Site ID\" = ?"),
        {QStringLiteral("/srv/sage/hq"), QStringLiteral("HQ")});
    // Has to come after the update and before the next editor is built, so that the editor sees
    // the new path.
    PostingManager()->ClearSiteDetails();
    TfrmPostingConfigEditor editor;
    EXPECT_FALSE(editor.lblDataPathOveride->isHidden());
    EXPECT_EQ(editor.lblDataPathOveride->text(),
              QStringLiteral("*Please note that the following sage override path has been specified in the database: "
                             "/srv/sage/hq"));
}

TEST_F(PostingConfigEditorTest, TheChooserWarnsOfAMissingFileAndStoresOnlyOnOK)
{
    const QString missing = File(QStringLiteral("missing.pc"));
    QStringList shownFiles;
    // Both forms arrive here, one inside the other: the chooser comes first, and its OpenEditor
    // brings the editor through the same callback before the chooser's answer is returned. The
    // returned value is the modal result of the form. The references to locals hold because the
    // callback runs only during the chooser calls below.
    m_presenter.OnForm = [&](TForm& AForm) {
        if (auto* editor = qobject_cast<TfrmPostingConfigEditor*>(&AForm)) {
            shownFiles << editor->CurrentFileName();
            EXPECT_TRUE(editor->rbTemplateConfiguration->isChecked());
            return mrCancel;
        }
        auto* chooser = qobject_cast<TfrmPostingConfiguration*>(&AForm);
        chooser->edtPostingConfigurationPath->setText(missing);
        chooser->OpenEditor();
        return mrOk;
    };
    EXPECT_EQ(ShowPostingConfigurationChooser(), mrOk);
    EXPECT_EQ(Texts(), QStringList{QLatin1Char('"') + missing +
                                   QStringLiteral("\" Posting configuration not found. New posting configuration will "
                                                  "be opened in editor.")});
    EXPECT_EQ(m_presenter.Messages.value(0).DlgType, mtWarning);
    // One entry with an empty name: the editor was opened once, on a new configuration and not on
    // the missing file.
    EXPECT_EQ(shownFiles, QStringList{QString()});
    // OK in the chooser stores the path although no such file exists and the editor was cancelled.
    // The editor's result has no say in it.
    EXPECT_EQ(StoredSetting("ACCOUNTS_DEFAULT_POSTING_CONFIG_FILE_NAME"), missing);

    // An existing file opens in the editor; Cancel keeps the stored name.
    const QString sage = SageFile(24);
    m_presenter.Messages.clear();
    m_presenter.OnForm = [&](TForm& AForm) {
        if (auto* editor = qobject_cast<TfrmPostingConfigEditor*>(&AForm)) {
            shownFiles << editor->CurrentFileName();
            return mrCancel;
        }
        auto* chooser = qobject_cast<TfrmPostingConfiguration*>(&AForm);
        // The chooser starts from the stored name, which is still the one from the first round.
        EXPECT_EQ(chooser->edtPostingConfigurationPath->text(), missing);
        chooser->edtPostingConfigurationPath->setText(sage);
        chooser->OpenEditor();
        EXPECT_EQ(chooser->edtPostingConfigurationPath->text(), sage) << "the editor leaves the edit";
        return mrCancel;
    };
    EXPECT_EQ(ShowPostingConfigurationChooser(), mrCancel);
    EXPECT_EQ(shownFiles.last(), sage);
    EXPECT_TRUE(Texts().isEmpty());
    EXPECT_EQ(StoredSetting("ACCOUNTS_DEFAULT_POSTING_CONFIG_FILE_NAME"), missing);
}

// Runs the application as a site for which the accounting details cannot be found, while the file
// helpers of the base fixture remain usable.
class PostingConfigEditorUnknownSiteTest : public PostingConfigEditorTest
{
protected:
    const QMetaObject* ApplicationClass() const override
    {
        // Only the site is named here. The other options keep the defaults of the test
        // application.
        return TTestApplication::Class({.SiteID = QStringLiteral("ZZ")});
    }
};

TEST_F(PostingConfigEditorUnknownSiteTest, ASiteWithoutAccountingDetailsKeepsTheEditorClosed)
{
    // The same file opens without trouble in other tests, so the refusal can come only from the
    // site. The check has to come before any form is presented.
    ShowPostingConfigEditor(SageFile(24));
    EXPECT_TRUE(m_presenter.Forms.isEmpty());
    EXPECT_EQ(Texts(), QStringList{QStringLiteral("Site not defined in list .. call Oberlaun Support.")});
    EXPECT_EQ(m_presenter.Messages.value(0).DlgType, mtError);
}

} // namespace
