#pragma once

#include "BookingModuleFixture.h"
#include "LookupCache.h"

#include "Common/uQuorvelConfigManager.h"
#include "Common/uQuorvelConfigRepositoryNames.h"
#include "Common/uSetupTableSettingsGroup.h"
#include "Source/booking/uBooking.h"
#include "Source/uimanagers/uQuorvelUIManager.h"

#include <QMap>
#include <QStringList>

#include <algorithm>
#include <memory>

// The fixture's booking B1 worked on by the booking commands: every question is answered Yes
// (or OK) unless Answers holds a fragment of it, and every question asked is kept in Asked.
// B1 is priced on tariff "tf-std-a" for a cash customer without a deposit.
class BookingCommandTest : public BookingModuleTest
{
protected:
    TRegistrationList m_registrations;

    void SetUp() override
    {
        BookingModuleTest::SetUp();
        RegisterBookingManagerUnit(m_registrations);
        m_presenter.OnMessage = [this](const TMessageRequest& ARequest) {
            Asked << ARequest.Text;
            for (auto it = Answers.cbegin(); it != Answers.cend(); ++it)
                if (ARequest.Text.contains(it.key()))
                    return it.value();
            return ARequest.Buttons.Contains(mbYes) ? mrYes : mrOk;
        };
        Exec(
            QStringLiteral("update \"Booking\" set \"Tariff No Used\" = 'tf-std-a', \"Required Group\" = 'A', "
                           "\"Required Rate\" = 'STD', "
                           "\"Cust is an Account\" = 0, \"Required Deposit\" = 0, PendingReCalc = 0"));
    }
    void TearDown() override
    {
        m_cache.reset();
        m_registrations.Clear();
        BookingModuleTest::TearDown();
    }

    // B1 loaded afresh at ASite, its clock at ANow.
    std::unique_ptr<TCSBOOKING> Module(const QString& ASite, TDateTime ANow)
    {
        QuorvelConfigManager()->SetupTableSettingsGroup()->RefreshSetupTable();
        m_cache.reset();
        m_cache = std::make_unique<TLookupCache>(&m_app->Client(), ASite);
        auto dm = Loaded();
        dm->Clock = [ANow] { return ANow; };
        Asked.clear();
        return dm;
    }
    // Statements separated by "; ".
    void Run(const QString& ASql)
    {
        for (const QString& statement : ASql.split(QStringLiteral("; "), Qt::SkipEmptyParts))
            Exec(statement);
    }
    static void SetBool(const char* AKey, bool AValue)
    {
        QuorvelConfigManager()
            ->FindRepository(QuorvelDBSettings())
            ->WriteBool(QString::fromLatin1(AKey), nullptr, AValue);
    }
    bool WasAsked(const QString& AFragment) const
    {
        return std::any_of(Asked.cbegin(), Asked.cend(), [&](const QString& t) { return t.contains(AFragment); });
    }

    QMap<QString, TModalResult> Answers;
    QStringList Asked;
    std::unique_ptr<TLookupCache> m_cache;
};
