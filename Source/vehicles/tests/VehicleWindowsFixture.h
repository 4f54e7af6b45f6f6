/*
 * Gives the vehicle window tests a common start and end, plus a recorder for job printing. SetUp
 * builds the lookup cache on the test client, then registers the fixture's window factory and
 * lookup, and last routes dialogs to the scripted presenter, so code under test reaches these
 * members through the registry. A test steers a run through MessageAnswer and the presenter's
 * OnForm, then reads the outcome from LastMessage, Rows or the counters. TearDown undoes these
 * steps before the base class ends the server.
 */
#pragma once

#include "ClientServerTest.h"
#include "NoUsersRightsModule.h"
#include "VehicleTestDoubles.h"

#include "ClientCommon/uGlobalCC.h"
#include "ClientCommon/uQuorvelAppClientConfigManager.h"
#include "ClientCommon/uQuorvelClientErrorController.h"
#include "ClientCommon/uUser.h"
#include "Common/qmClasses.h"
#include "Common/uQuorvelConfigManager.h"
#include "Common/uQuorvelDBConfigRepository.h"
#include "Common/uQuorvelEnvironment.h"
#include "Source/uimanagers/uQuorvelUIManager.h"
#include "Source/vehicles/IVehicleCatalogue.h"
#include "Source/vehicles/UdmVehicle.h"
#include "ui/Dialogs.h"
#include "vcl/DateTime.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "Common/uQuorvelConfigRepositoryNames.h"
#include "Common/uQuorvelDataLayer.h"
#include "Source/vehicles/uVehicleFleetHistory.h"
#include "Common/uReportConfigGroup.h"
#include "Source/vehicles/UdmABICodes.h"
#include "Source/vehicles/uSearchVehicle.h"
#include "Source/vehicles/UdmFixVehicleStatus.h"
#include "Source/vehicles/UfrmJobView.h"
#include "Source/vehicles/UfrmVehicleEntryDate.h"
#include "Source/vehicles/UfrmViewCategory.h"
#include "Source/vehicles/UfrmViewGroup.h"
#include "Source/vehicles/fChangeDefleetDate.h"
#include "Source/vehicles/fChangeOnfleetDate.h"
#include "Source/vehicles/fNewVehicle.h"
#include "Source/vehicles/fraMileageDB.h"
#include "Source/vehicles/fraVehicleGroups.h"
#include "Source/vehicles/uVehicleExitDetails.h"
#include "Source/vehicles/uVehicleGroup.h"
#include "Source/vehicles/uVehicleWindows.h"
#include "memtable/Field.h"
#include "memtable/kbmMemTable.h"
#include "middleware/mwClientQuery.h"
#include "ui/DBCtrls.h"
#include "ui/DBDateTimeEdit.h"
#include "ui/StdCtrls.h"
#include "vcl/DateTimeFormat.h"
#include <QDateEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QTimeEdit>
#include <memory>

class TRecordedJobReports : public IVehicleJobReports
{
public:
    void PrintJobReport(const QString& AReportType, const QString& AJobNo) override
    {
        Calls.append(AReportType + u'|' + AJobNo);
    }
    void RunJobProject(const QString& AFileName, const QList<QPair<QString, TDataSet*>>& ADatasets) override
    {
        // An empty list yields a default pair from value(0), so a first dataset under another
        // name, or none, leaves the job number after the bar blank instead of failing.
        TDataSet* job = ADatasets.value(0).first == QLatin1String("dscVehMain") ? ADatasets.value(0).second : nullptr;
        Calls.append(QFileInfo(AFileName).fileName() + u'|'
                     + (job ? job->FieldByName(QStringLiteral("Job No"))->AsString() : QString()));
        // Thrown after the entry is recorded, so a test can see both that the call was made and
        // how its caller takes the failure.
        throw Exception(QStringLiteral("no report engine"));
    }
    QStringList Calls;
};

// A logged-on in-process server on SQLite with the lookup cache, the scripted presenter and
// the vehicle screens' own windows.
class VehicleWindowsTest : public ClientServerTest
{
protected:
    bool Hosted() const override { return true; }
    bool UsesSettingGroups() const override { return true; }
    const QMetaObject* ApplicationClass() const override
    {
        return TTestApplication::Class(VehicleTestApplication);
    }
    TRegistrationList m_registrations;

    void SetUp() override
    {
        ClientServerTest::SetUp();
        // A skip in the base SetUp returns only from that method, so the rest must be left out
        // here too, before m_app is used.
        if (IsSkipped())
            return;
        TGlobalCC::RegisterRightsModuleClass([](TGlobalCC* AOwner) { return new TNoUsersRightsModule(AOwner); });
        m_cache = std::make_unique<TGlobalCC>(nullptr, &m_app->Client());
        m_cache->LoadLookupTables();
        m_registrations.Add(TUIManagerRegistry::Register<IVehicleWindowFactory>([this] { return &m_windows; }));
        m_registrations.Add(TUIManagerRegistry::Register<IVehicleLookupCore>([this] { return &m_lookup; }));
        m_scope = std::make_unique<TDialogPresenterScope>(m_presenter);
        // MessageAnswer is read when a message appears, so a test may change it between steps.
        m_presenter.OnMessage = [this](const TMessageRequest&) { return MessageAnswer; };
    }

    void TearDown() override
    {
        // Both registrations hand out pointers to members of this fixture, so they are cleared
        // here before those members go. The cache uses the client of m_app and therefore goes
        // before the base TearDown.
        m_scope.reset();
        m_registrations.Clear();
        m_cache.reset();
        TGlobalCC::RegisterRightsModuleClass(nullptr);
        ClientServerTest::TearDown();
    }

    void Exec(const QString& ASql) { m_app->Exec(ASql); }
    QString Rows(const QString& ASql) { return m_app->Rows(ASql); }
    // With no message shown this is an empty string, which lets a case expect "" for silence.
    QString LastMessage() const
    {
        return m_presenter.Messages.isEmpty() ? QString() : m_presenter.Messages.last().Text;
    }

    std::unique_ptr<TdmVehicle> NewModule()
    {
        auto dm = std::make_unique<TdmVehicle>();
        // The fixed moment makes computed dates repeatable: a retry three days ahead falls on 4
        // June 2025 at 10:00.
        dm->Clock = [] { return EncodeDateTime(2025, 6, 1, 10, 0, 0, 0); };
        return dm;
    }

    std::unique_ptr<TGlobalCC> m_cache;
    TTestVehicleWindows m_windows;
    TTestLookup m_lookup;
    TScriptedDialogPresenter m_presenter;
    std::unique_ptr<TDialogPresenterScope> m_scope;
    TModalResult MessageAnswer = mrOk;
};
