#pragma once

#include "InProcessAppClient.h"

#include "Source/booking/UCSBOOKING.h"
#include "ui/Dialogs.h"

#include <QString>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <functional>
#include <memory>

// A logged-on in-process server on SQLite with booking "B1" of client "#C1" on the seeded
// vehicle "DM24 ABC" (row "V1"), status BOOKING, from day 60000 09:00 to day 60030 17:00 (far
// ahead: nothing is overdue), and two charge lines: "L1" RENT 100 + 20 VAT and "L2" CDW 10 + 2 VAT.
class BookingModuleTest : public testing::Test
{
protected:
    void SetUp() override;
    void TearDown() override;

    // The client, booking, vehicle row and charge lines described above.
    void SeedBooking();
    std::unique_ptr<TCSBOOKING> Loaded(const QString& ANo = QStringLiteral("B1"));
    void Exec(const QString& ASql);
    // The message the operation raises; empty when it raises nothing.
    static QString RefusalOf(const std::function<void()>& AOperation);
    QString Value(const QString& ASql);

    QTemporaryDir m_dir;
    std::unique_ptr<TInProcessAppClient> m_app;
    TScriptedDialogPresenter m_presenter;
    std::unique_ptr<TDialogPresenterScope> m_presenterScope;
};
