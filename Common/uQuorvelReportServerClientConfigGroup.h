/*
 * Names the report server's host and port keys under their own section, in the ini settings and
 * not the database ones.
 */
#pragma once

#include "Common/qmConfigSetting.h"
#include "Common/uQuorvelConfigRepositoryNames.h"

// Where the report server is; registered only.
class TQuorvelReportServerClientConfigGroup : public TConfigGroup
{
    Q_OBJECT
public:
    using TConfigGroup::TConfigGroup;

    QString GetSectionName() override { return QStringLiteral("ReportServerSettings"); }

private:
    const TConfigKeys m_registeredOnly{this, QuorvelIniSettings(), {"ReportServerHost", "ReportServerPort"}};
};
