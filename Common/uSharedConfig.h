/*
 * Ties the chart's range in weeks and the e-mail template IDs to keys in QuorvelDBSettings, each
 * with a default for when nothing is stored. Two more keys are listed by name only, without a
 * typed getter.
 */
#pragma once

#include "Common/qmConfigSetting.h"
#include "Common/uQuorvelConfigRepositoryNames.h"

// Options shared by the allocation chart and the booking e-mails.
class TSharedConfigGroup : public TConfigGroup
{
    Q_OBJECT
public:
    using TConfigGroup::TConfigGroup;

private:
    // C++ initialises members in declaration order, so moving this line changes when its key is
    // registered.
    const TConfigKeys m_registeredFirst{this, QuorvelDBSettings(), {"BookListDailyDiaryFiresEvery(secs)"}};

public:
    QM_SETTING_RW(QString, GeneralBookingEmailTemplateID, "GeneralBookingEmailTemplateID", QuorvelDBSettings, QString())
    QM_SETTING_RW(QString, GeneralBookingEmailSubjectTemplateID, "GeneralBookingEmailSubjectTemplateID",
                  QuorvelDBSettings, QString())
    QM_SETTING_R(int, AllocChartWeeksInPast, "ALLOC_CHART_WEEKS_IN_PAST", QuorvelDBSettings, 6)
    QM_SETTING_R(int, AllocChartWeeksInFuture, "ALLOC_CHART_WEEKS_IN_FUTURE", QuorvelDBSettings, 39)

private:
    const TConfigKeys m_registeredLast{this, QuorvelDBSettings(), {"OLD_USERS_REMOVED"}};
};
