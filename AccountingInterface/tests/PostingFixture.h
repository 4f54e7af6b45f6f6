#pragma once

#include "ClientServerTest.h"
#include "NoUsersRightsModule.h"

#include "ClientCommon/uGlobalCC.h"
#include "Source/controls/UfrmExtendedInformationDlg.h"
#include "ui/Dialogs.h"
#include "vcl/Currency.h"

#include <QByteArray>
#include <QFile>
#include <QLabel>
#include <QPlainTextEdit>
#include <QString>
#include <QStringList>
#include <gtest/gtest.h>

#include <memory>

// A file's bytes, or "<missing>".
inline QByteArray ReadTestFile(const QString& AFileName)
{
    QFile f(AFileName);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

inline bool WriteTestFile(const QString& AFileName, const QByteArray& AContent)
{
    QFile f(AFileName);
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(AContent) == AContent.size();
}

inline void PrintTo(const QString& AText, std::ostream* AOut)
{
    *AOut << AText.toStdString();
}

// A logged-on in-process server with the demonstration rows, the setting groups and a lookup
// cache filled from it, hosted so that logs go to the test's company folder.
class PostingTest : public ClientServerTest
{
protected:
    void SetUp() override
    {
        ClientServerTest::SetUp();
        if (IsSkipped())
            return;
        TGlobalCC::RegisterRightsModuleClass([](TGlobalCC* AOwner) { return new TNoUsersRightsModule(AOwner); });
        m_cache = std::make_unique<TGlobalCC>(nullptr, &m_app->Client());
        m_cache->LoadLookupTables();
        m_cache->SetThisSiteID(QStringLiteral("HQ"));
    }
    void TearDown() override
    {
        m_cache.reset();
        TGlobalCC::RegisterRightsModuleClass(nullptr);
        ClientServerTest::TearDown();
    }
    bool Hosted() const override { return true; }
    bool UsesSettingGroups() const override { return true; }

    QString CompanyFolder() const { return Folder(QStringLiteral("company")); }

    std::unique_ptr<TGlobalCC> m_cache;
};

class PostingBackendTest : public PostingTest, public testing::WithParamInterface<TSqlBackend>
{
protected:
    TSqlBackend Backend() const override { return GetParam(); }
};

// An amount of a test's fixture, written as the accounts side writes it ("-150.25").
inline Currency PostingMoney(const char* AText)
{
    Currency c;
    EXPECT_TRUE(Currency::TryParse(QString::fromLatin1(AText), c)) << AText;
    return c;
}

// A comma-delimited export template of the fields given (template field elements) for its three
// sections.
inline QString DelimitedExportTemplate(const QString& AFileName, const QString& AHeader, const QString& ADetails,
                                       const QString& AFooter)
{
    return QStringLiteral(
               "<exporttemplate><exportfilename>%1</exportfilename>"
               "<CreditNotesAreExportedAsNegative>false</CreditNotesAreExportedAsNegative>"
               "<onelinedetailfields>false</onelinedetailfields><onelinedetailfieldsoptions>"
               "<onelinedetailfieldsfixedcount>0</onelinedetailfieldsfixedcount><onelinedetailfieldsquoteemptyitems>false"
               "</onelinedetailfieldsquoteemptyitems><onelinedetailfieldsrepeatIndividualfields>false"
               "</onelinedetailfieldsrepeatIndividualfields></onelinedetailfieldsoptions><exportproperties>"
               "<fixedlength>false</fixedlength><delimitedproperties><delimiterchar>,</delimiterchar></delimitedproperties>"
               "</exportproperties><exportfields><headerfields>%2</headerfields><detailfields>"
               "<exportfieldnames>false</exportfieldnames>%3</detailfields><footerfields>%4</footerfields></exportfields>"
               "</exporttemplate>")
        .arg(AFileName.toHtmlEscaped(), AHeader, ADetails, AFooter);
}

// The file's bytes; "<missing>" when it cannot be read.
inline QByteArray ReadPostingFile(const QString& AFileName)
{
    QFile f(AFileName);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

inline void WritePostingFile(const QString& AFileName, const QByteArray& ABytes)
{
    QFile f(AFileName);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(ABytes);
}

// What a run showed: message boxes, and the information dialogs with their details and log
// files; each dialog is answered with Confirm, each file dialog with ChosenFile.
class TRecordedPostingDialogs
{
public:
    TRecordedPostingDialogs()
    {
        m_presenter.OnMessage = [this](const TMessageRequest& ARequest) {
            Messages << ARequest.Text;
            return mrOk;
        };
        m_presenter.OnForm = [this](TForm& AForm) {
            if (auto* dlg = qobject_cast<TfrmExtendedInformationDlg*>(&AForm)) {
                Dialogs << dlg->lblInfoString->text();
                Details << dlg->memExtraInfo->toPlainText();
                DialogLogs << dlg->LogFilePath();
            }
            return Confirm;
        };
        m_presenter.OnFile = [this](const TFileDialogRequest& ARequest) {
            Filters << ARequest.Filter;
            return ChosenFile;
        };
    }

    QStringList Messages, Dialogs, Details, DialogLogs, Filters;
    TModalResult Confirm = mrOk;
    QString ChosenFile;

private:
    TScriptedDialogPresenter m_presenter;
    TDialogPresenterScope m_scope{m_presenter};
};
