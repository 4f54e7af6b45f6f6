#pragma once

#include "PostingFixture.h"

#include "AccountingInterface/qmPostingManager.h"
#include "AccountingInterface/uPostingConfiguration.h"
#include "TestApplication.h"
#include "middleware/mwKey.h"
#include "ui/Dialogs.h"

#include <QStringList>

#include <memory>

// The posting windows over the in-process server: a presenter that answers them, a key for the
// passwords of configuration files, and the posting manager freed after each test.
class PostingScreensTest : public PostingTest
{
protected:
    const QMetaObject* ApplicationClass() const override
    {
        return TTestApplication::Class({.SiteID = QStringLiteral("HQ"), .KeyInfix = QStringLiteral("T")});
    }
    void SetUp() override
    {
        PostingTest::SetUp();
        if (IsSkipped())
            return;
        m_scope = std::make_unique<TDialogPresenterScope>(m_presenter);
        m_key = TMWKey::Generate();
        TPostingConfiguration::SetInstallationKeySource([this] { return m_key; });
    }
    void TearDown() override
    {
        TPostingConfiguration::SetInstallationKeySource({});
        m_scope.reset();
        TqmPostingManager::FreeInstance();
        PostingTest::TearDown();
    }
    // The texts of the message boxes shown, in order.
    QStringList Texts() const
    {
        QStringList texts;
        for (const TMessageRequest& m : m_presenter.Messages)
            texts << m.Text;
        return texts;
    }
    // The stored value of an installation setting; "<none>" without a row.
    QString StoredSetting(const char* AKey)
    {
        const QList<QVariantList> rows = SelectRows(
            QStringLiteral("select configuration_value from configuration where configuration_name = ?"),
            {QString::fromLatin1(AKey)});
        return rows.isEmpty() ? QStringLiteral("<none>") : rows[0].value(0).toString();
    }

    TScriptedDialogPresenter m_presenter;
    std::unique_ptr<TDialogPresenterScope> m_scope;
    TMWKey m_key;
};
