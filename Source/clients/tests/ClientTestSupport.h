/*
 * Gives the client window tests a complete program in one process: a server on a temporary SQLite
 * file, a signed-in test application, doubles for later windows and a clock that tests can move.
 * SetUp builds this for a test and TearDown takes it down again. Dialogs and messages go to a
 * scripted presenter, which finds its replies in FormAnswers and MessageAnswers. Tests change and
 * read the database through Exec and Rows, and read what the user was told through Messages.
 */
#pragma once

#include "InProcessAppClient.h"
#include "TestSqliteFile.h"

#include "ClientCommon/uQuorvelAppClientConfigManager.h"
#include "ClientCommon/uQuorvelClientErrorController.h"
#include "Common/qmClasses.h"
#include "TestApplication.h"
#include "Common/uQuorvelConfigManager.h"
#include "Common/uQuorvelDBConfigRepository.h"
#include "Common/uQuorvelEnvironment.h"
#include "Source/clients/IClientWindowFactory.h"
#include "Source/clients/UdmClient.h"
#include "Source/organisation/UdmPostcodes.h"
#include "Source/uimanagers/uQuorvelUIManager.h"
#include "Common/uMemTableDefinition.h"
#include "memtable/DataSet.h"
#include "memtable/Field.h"
#include "memtable/kbmMemTable.h"
#include "ui/Dialogs.h"
#include "ui/Forms.h"
#include "vcl/DateTime.h"

#include <QDir>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>

// The program's source list comes from the lookup cache; the tests give the two seeded sources.
inline void FillSources(TkbmMemTable* ASources)
{
    // Columns are defined just while the table is closed. A second call on an open table skips
    // this and appends the same two rows again.
    if (!ASources->Active()) {
        TMemTableManager tables;
        tables.AddFieldDef(ASources, QStringLiteral("SourcePKey"), 38, ftString);
        tables.AddFieldDef(ASources, QStringLiteral("Description"), 50, ftString);
        ASources->Open();
    }
    for (const char* key : {"src-1", "src-2"}) {
        ASources->Append();
        ASources->FieldByName(QStringLiteral("SourcePKey"))->SetAsString(QString::fromLatin1(key));
        ASources->FieldByName(QStringLiteral("Description"))->SetAsString(QString::fromLatin1(key).toUpper());
        ASources->Post();
    }
}

// The application setup of the tests: signed in at site "HQ", keys from a counter.
inline const TTestApplication::TSetup ClientTestApplication{
    .SiteID = QStringLiteral("HQ"), .KeyInfix = QStringLiteral("K")};

// The client windows of later screens: plain forms named by their class, answered by the presenter.
class TTestClientWindows : public IClientWindowFactory
{
public:
    TForm* CreateClientWindow(const QString& AClassName, TdmClient*, const QVariantMap& AArgs) override
    {
        LastArgs = AArgs;
        auto* form = new TForm();
        // OnForm in ClientFixture looks up its answer by this object name.
        form->setObjectName(AClassName);
        return form;
    }
    QVariantMap LastArgs;
};

// A logged-on in-process server on SQLite, the program's setting groups and doubles of the
// later client windows; the clock is driven.
class ClientFixture : public testing::Test
{
protected:
    TRegistrationList m_registrations;

    void SetUp() override
    {
        FreeSingletonManager();
        RegisterQuorvelClientErrorControllerUnit();
        QDir(m_dir.path()).mkdir(QStringLiteral("company"));
        TCommandLine::SetArguments(
            {QStringLiteral("quorvel"), QStringLiteral("ishosted:1"),
             QStringLiteral("CompanyDataDirectory:") + m_dir.filePath(QStringLiteral("company"))});
        // DatabaseUrl is virtual. Calling it from SetUp rather than a constructor lets a derived
        // fixture's override take effect.
        m_app = std::make_unique<TInProcessAppClient>(DatabaseUrl());
        TQuorvelConfigManager::RegisterConfigManagerClass(
            TQuorvelConfigManager::ClassOf<TQuorvelAppClientConfigManager>());
        RegisterQuorvelApplicationClass(TTestApplication::Class(ClientTestApplication));
        m_registrations.Add(TUIManagerRegistry::Register<IClientWindowFactory>([this] { return &m_windows; }));
        m_presenterScope = std::make_unique<TDialogPresenterScope>(m_presenter);
        // A form without an entry in FormAnswers is answered mrCancel.
        m_presenter.OnForm = [this](TForm& AForm) {
            const auto found = FormAnswers.find(AForm.objectName());
            return found == FormAnswers.end() ? mrCancel : found->second(AForm);
        };
        // Answers are used up from the front: with {mrNo}, the first message gets mrNo and the
        // second falls back to mrOk.
        m_presenter.OnMessage = [this](const TMessageRequest&) {
            if (MessageAnswers.isEmpty())
                return mrOk;
            return MessageAnswers.takeFirst();
        };
        m_now = EncodeDateTime(2025, 6, 1, 10, 0, 0, 0);
    }

    void TearDown() override
    {
        // The presenter scope and the registrations, whose factory points into this fixture, go
        // before the configuration and the application. The in-process server is dropped after
        // those.
        m_presenterScope.reset();
        FinalizePostcodeUnit();
        m_registrations.Clear();
        FreeQuorvelConfigManager();
        TQuorvelConfigManager::UnregisterConfigManagerClass();
        TQuorvelDBConfigRepositoryServiceHelper::ReleaseInstance();
        FreeQuorvelApplication();
        TCommandLine::Reset();
        m_app.reset();
        FreeSingletonManager();
    }

    // The server's database: a SQLite file of the test unless a fixture gives another.
    virtual QString DatabaseUrl() { return TestSqliteUrl(m_dir.filePath(QStringLiteral("server.db"))); }

    std::unique_ptr<TdmClient> NewModule()
    {
        auto dm = std::make_unique<TdmClient>();
        // The clock reads m_now at the time of the call, so changing m_now also moves modules
        // already made. The lambda holds the fixture, so a module must not outlive it.
        dm->Clock = [this] { return m_now; };
        return dm;
    }

    void Exec(const QString& ASql, const QVariantList& AValues = {}) { m_app->Exec(ASql, AValues); }

    QString Rows(const QString& ASql) { return m_app->Rows(ASql); }

    QString Messages()
    {
        // Texts add up until a test clears m_presenter.Messages; with none the result is empty.
        QStringList texts;
        for (const TMessageRequest& m : m_presenter.Messages)
            texts.append(m.Text);
        return texts.join(u'|');
    }

    static void Set(TDataSet* ADataSet, const char* AField, const QVariant& AValue)
    {
        // A row already being edited or inserted is left in that state. Nothing is posted, so the
        // value stays pending in the row.
        if (ADataSet->State() != dsEdit && ADataSet->State() != dsInsert)
            ADataSet->Edit();
        ADataSet->FieldByName(QString::fromLatin1(AField))->SetValue(AValue);
    }

    // Declared before m_app and so destroyed after it; QTemporaryDir then removes the folder with
    // the database.
    QTemporaryDir m_dir;
    std::unique_ptr<TInProcessAppClient> m_app;
    TScriptedDialogPresenter m_presenter;
    std::unique_ptr<TDialogPresenterScope> m_presenterScope;
    TTestClientWindows m_windows;
    std::map<QString, std::function<TModalResult(TForm&)>> FormAnswers;
    QList<TModalResult> MessageAnswers;
    TDateTime m_now;
};
