#pragma once

#include "ClientServerTest.h"
#include "RecordedDialogs.h"
#include "LocalTlsServer.h"

#include "ui/Dialogs.h"

#include <QStringList>

#include <atomic>
#include <functional>
#include <memory>

// A logged-on client of an in-process server whose claim address is a loopback HTTPS double
// that demands the workstation's client certificate; the certificate files are named by the
// workstation's settings. Message boxes are answered OK and recorded.
class ClaimsTest : public ClientServerTest, public TRecordedDialogs
{
protected:
    bool UsesSettingGroups() const override { return true; }
    // The workstation's ini (the certificate files) lives in the test's own company folder,
    // so that test processes running at once keep their own.
    bool Hosted() const override { return true; }
    void SetUp() override;
    void TearDown() override;

    // What the double answers; "Claim logged: success" unless a test says otherwise.
    std::function<TLocalTlsServer::Reply(const TLocalTlsServer::Request&)> Answer;
    std::unique_ptr<TLocalTlsServer> m_service;

    void SetClaimAddress(const QString& AURL);
    // A claim row as the screens would store it, with SYSTEM_STATUS AStatus (null for none).
    void InsertClaim(const QString& AKey, const QString& ABookingNo, const QVariant& AStatus, int AClaimDate = 46000);
    int StatusOf(const QString& AKey);
    int PostsReceived() const { return m_service->Requests().size(); }
};
