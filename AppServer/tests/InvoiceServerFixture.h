#pragma once

#include "ServerFixture.h"

#include <QString>
#include <QVariant>
#include <QVariantList>

#include <functional>
#include <memory>

// A logged-on client of the test server, with a Setup row whose invoices and interim bills
// are numbered from the invoice series ("S").
class InvoiceServerTest : public ServerTest
{
protected:
    void SetUp() override;

    void Exec(const QString& sql);
    // The first cell, "<null>" for a null.
    QString Value(const QString& sql);
    // A service without a function.
    QVariant Call(const QString& service, const QVariantList& args);
    // The server's refusal of a call, empty when it was answered.
    static QString Refusal(const std::function<void()>& ACall);

    std::unique_ptr<TTestClient> m_client;
};
