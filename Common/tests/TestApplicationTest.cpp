#include "TestApplication.h"

#include <QString>
#include <gtest/gtest.h>

#include <utility>

namespace {

class TestApplicationTest : public ::testing::Test
{
protected:
    void TearDown() override
    {
        FreeQuorvelApplication();
        RegisterQuorvelApplicationClass(nullptr);
    }
    // The site and a key of the application made from ASetup.
    static std::pair<QString, QString> Made(const TTestApplication::TSetup& ASetup)
    {
        FreeQuorvelApplication();
        RegisterQuorvelApplicationClass(TTestApplication::Class(ASetup));
        TQuorvelApplication* application = QuorvelApplication();
        return {application->GetCurrentSiteID(), application->GetNextID(QStringLiteral("#"))};
    }
};

// What a fixture sets holds for the application made from it; what it leaves unset is the
// program's own (no site, no key).
TEST_F(TestApplicationTest, WhatTheSetupLeavesUnsetIsTheProgramsOwn)
{
    struct TCase
    {
        const char* Name;
        TTestApplication::TSetup Setup;
        QString Site;
        QString Key; // %1: the next number of the counter
    };
    const TCase cases[] = {
        {"nothing set", {}, QString(), QString()},
        {"site only", {.SiteID = QStringLiteral("HQ")}, QStringLiteral("HQ"), QString()},
        {"keys only", {.KeyInfix = QStringLiteral("K")}, QString(), QStringLiteral("#K%1")},
        {"keys without a letter", {.KeyInfix = QString()}, QString(), QStringLiteral("#%1")},
        {"both", {.SiteID = QStringLiteral("NTH"), .KeyInfix = QStringLiteral("T")}, QStringLiteral("NTH"),
         QStringLiteral("#T%1")},
    };
    for (const TCase& c : cases) {
        const int next = TTestApplication::s_next + 1;
        const auto [site, key] = Made(c.Setup);
        EXPECT_EQ(site, c.Site) << c.Name;
        EXPECT_EQ(key, c.Key.isNull() ? QString() : c.Key.arg(next)) << c.Name;
        EXPECT_EQ(TTestApplication::s_next, c.Key.isNull() ? next - 1 : next) << c.Name;
    }
}

// An application keeps the setup it was made with when a later fixture sets another, and its
// keys follow the one counter.
TEST_F(TestApplicationTest, TheApplicationKeepsItsSetupAndDrawsFromTheCounter)
{
    RegisterQuorvelApplicationClass(
        TTestApplication::Class({.SiteID = QStringLiteral("HQ"), .KeyInfix = QStringLiteral("R")}));
    TQuorvelApplication* application = QuorvelApplication();
    TTestApplication::Class({.SiteID = QStringLiteral("DX")});
    TTestApplication::s_next = 41;
    EXPECT_EQ(application->GetCurrentSiteID(), QStringLiteral("HQ"));
    EXPECT_EQ(application->GetNextID(QStringLiteral("#")), QStringLiteral("#R42"));
    EXPECT_EQ(application->GetNextID(QString()), QStringLiteral("R43"));
}

} // namespace
