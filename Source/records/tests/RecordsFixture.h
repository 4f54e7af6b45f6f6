#pragma once

#include "ClientServerTest.h"

#include "AppServer/AppServer.h"

#include "ClientCommon/uOnlineServiceSettings.h"
#include "Common/qmClasses.h"
#include "TestApplication.h"
#include "Common/uQuorvelConfigManager.h"
#include "Common/uQuorvelDataLayer.h"
#include "Common/uQuorvelEnvironment.h"
#include "memtable/Field.h"
#include "middleware/mwClientQuery.h"
#include "ui/Dialogs.h"
#include "ui/Forms.h"
#include "vcl/DateTime.h"

#include <QDir>
#include <QSqlQuery>
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>

inline void PrintTo(const QString& AText, std::ostream* AOut)
{
    *AOut << AText.toStdString();
}

// The application setup of the tests: signed in at site "HQ", keys from a counter.
inline const TTestApplication::TSetup RecordsTestApplication{
    .SiteID = QStringLiteral("HQ"), .KeyInfix = QStringLiteral("N")};

// A hosted client of an in-process server on SQLite (or the fixture's backend), the program's
// setting groups, this installation's company key "own-co" and a presenter that answers windows.
class RecordsTest : public ClientServerTest
{
protected:
    static constexpr const char* OwnCompany = "own-co";

    bool Hosted() const override { return true; }
    bool UsesSettingGroups() const override { return true; }
    const QMetaObject* ApplicationClass() const override
    {
        return TTestApplication::Class(RecordsTestApplication);
    }

    void SetUp() override
    {
        ClientServerTest::SetUp();
        if (IsSkipped())
            return;
        OnlineServiceSettings().CompanyDetailsPkey = [] { return QString::fromLatin1(OwnCompany); };
        m_presenterScope = std::make_unique<TDialogPresenterScope>(m_presenter);
        m_presenter.OnForm = [this](TForm& AForm) {
            const auto found = FormAnswers.find(AForm.objectName());
            return found == FormAnswers.end() ? mrCancel : found->second(AForm);
        };
        m_presenter.OnMessage = [this](const TMessageRequest&) {
            return MessageAnswers.isEmpty() ? mrOk : MessageAnswers.takeFirst();
        };
    }

    void TearDown() override
    {
        m_presenterScope.reset();
        OnlineServiceSettings().CompanyDetailsPkey = nullptr;
        ClientServerTest::TearDown();
    }

    // The booking check-in day and the invoice header the consent rows read, on either layout
    // of the booking tables: a column or table that exists already is left alone.
    void PrepareConsentTables(QSqlDatabase& ANative)
    {
        for (const char* column :
             {"\"Booking No\" VARCHAR(10)", "\"BookingNo\" VARCHAR(10)", "\"Required CI Date\" DOUBLE PRECISION"})
            QSqlQuery(ANative).exec(QStringLiteral("ALTER TABLE \"Booking\" ADD COLUMN ")
                                    + QString::fromLatin1(column));
        QSqlQuery(ANative).exec(
            QStringLiteral("CREATE TABLE IF NOT EXISTS \"Invoice Header\" (INVOICE_ID VARCHAR(38) NOT NULL PRIMARY "
                           "KEY, \"InvoiceNo\" VARCHAR(30), "
                           "\"BookingNo\" VARCHAR(10), \"ClientNo\" VARCHAR(10), \"InvoiceDate\" DOUBLE PRECISION)"));
        if (m_app->Server().Database().Backend() == TSqlBackend::PostgreSQL)
            QSqlQuery(ANative).exec(QStringLiteral("GRANT SELECT, INSERT, UPDATE, DELETE ON \"Invoice Header\" TO ")
                                    + TServerDatabase::ClientRole());
    }

    void PrepareConsentTables()
    {
        const QString name = NewConnectionName();
        {
            QSqlDatabase native = m_app->Server().Database().Open(name);
            PrepareConsentTables(native);
        }
        TServerDatabase::Close(name);
    }

    void Exec(const QString& ASql, const QVariantList& AValues = {}) { m_app->Exec(ASql, AValues); }

    // The rows of a select, cells joined by "|", rows by ";".
    QString Rows(const QString& ASql) { return m_app->Rows(ASql); }

    QString Messages()
    {
        QStringList texts;
        for (const TMessageRequest& m : m_presenter.Messages)
            texts.append(m.Text);
        return texts.join(u'|');
    }

    TScriptedDialogPresenter m_presenter;
    std::unique_ptr<TDialogPresenterScope> m_presenterScope;
    std::map<QString, std::function<TModalResult(TForm&)>> FormAnswers;
    QList<TModalResult> MessageAnswers;
};
