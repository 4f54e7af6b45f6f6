#pragma once

#include "ClientServerTest.h"

#include "AppServer/AppServer.h"
#include "ClientCommon/uGlobalCC.h"
#include "Source/reports/uPreparedPages.h"
#include "ui/Dialogs.h"

#include <QByteArrayList>
#include <QStringList>

#include <functional>
#include <memory>

// The text of prepared pages, as poppler reads it (with ALayout, row by row as they stand on
// the page), blanks simplified.
QString PdfText(const QByteArray& APdf, bool ALayout = false);

// What was previewed and printed, in order; OnPreview runs inside each preview.
class TRecordedOutput : public IPreparedPagesOutput
{
public:
    QByteArrayList Previewed;
    QStringList Recipients;
    QByteArrayList Printed;
    QStringList Printers;
    std::function<void()> OnPreview;

    void Preview(const QByteArray& APages, const QString&, bool, const QString& AMailRecipient) override
    {
        Previewed << APages;
        Recipients << AMailRecipient;
        if (OnPreview)
            OnPreview();
    }
    void Print(const QByteArray& APages, const QString&, const QString& APrinterName) override
    {
        Printed << APages;
        Printers << APrinterName;
    }
};

// A logged-on client of an in-process server, with the program's setting groups, a scripted
// dialog presenter and a recorded report output.
class ReportsTest : public ClientServerTest
{
protected:
    bool UsesSettingGroups() const override { return true; }
    void SetUp() override;
    void TearDown() override;

    // The server's copy of a document: its prepared pages are the text given.
    void Archive(const QString& AId, const QString& AType, const QByteArray& APages);
    void SetServerSetting(const QString& AName, const QString& AValue);
    // Puts AWrap around the server's handler of the function: it gets the real one to call.
    void Wrap(
        const QString& AService, const QString& AFunction,
        std::function<QVariant(const TServiceHandler& AReal, TServiceContext& ACtx, const QVariantList& AArgs)> AWrap);

    TScriptedDialogPresenter m_dialogs;
    std::unique_ptr<TDialogPresenterScope> m_dialogScope;
    TRecordedOutput m_output;
    IPreparedPagesOutput* m_previousOutput = nullptr;
    QString m_previousLayouts;
};

// The same, with the e-mail template types, providers and renderer registered as at start-up.
class TemplatesTest : public ReportsTest
{
protected:
    void SetUp() override;
};

// The same, with the client's lookup cache loaded at the site NTH and every right the client
// checks granted (the server still checks the session's user).
class SiteReportsTest : public ReportsTest
{
protected:
    void SetUp() override;
    void TearDown() override;

    std::unique_ptr<TGlobalCC> m_cache;
};
