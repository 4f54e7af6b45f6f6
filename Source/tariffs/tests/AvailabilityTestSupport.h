#pragma once

#include "TariffsTestSupport.h"

#include "AppServer/ServerDatabase.h"
#include "vcl/DateTime.h"

#include <QVariantList>

#include <functional>

// The grace-day fixture's logged-on client, with direct statements on the server's database
// for the rows a case starts from, and a driven clock for the rules.
class AvailabilityServerTest : public GraceDayServerTest
{
protected:
    void SetUp() override;
    void TearDown() override;

    TResultSet Sql(const QString& ASql, const QVariantList& AValues = {});
    // A rule row; an empty rule id and a null value are stored as NULL.
    void StoreRule(const QString& AGroup, const QString& AStart, const QString& AEnd, const QString& AStatus,
                   const QString& ARuleId, const QVariant& AValue, const QString& APeriod = QString());
    void SetNow(TDateTime ANow) { m_now = ANow; }

    static const QString MinDuration; // the seeded rule definitions
    static const QString MinNotice;

private:
    TDateTime m_now = 0;
    std::function<TDateTime()> m_savedClock;
    int m_rules = 0;
};

class AvailabilityBackendTest : public AvailabilityServerTest, public testing::WithParamInterface<TSqlBackend>
{
protected:
    TSqlBackend Backend() const override { return GetParam(); }
};
