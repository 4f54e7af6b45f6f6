/*
 * Declares two switches for insurance questions, both bound to the QuorvelDBSettings repository
 * and both given true in their declaration.
 */
#pragma once

#include "Common/qmConfigSetting.h"
#include "Common/uQuorvelConfigRepositoryNames.h"

// Which insurance questions are asked.
class TInsuranceSettingsConfigGroup : public TConfigGroup
{
    Q_OBJECT
public:
    using TConfigGroup::TConfigGroup;

    // The quoted text, not the C++ name, is the key; changing it would leave values stored under
    // the old key unread.
    QM_SETTING_RW(bool, AskClientInsuranceQuestions, "ASK_CLIENT_INSURANCE_QUESTIONS", QuorvelDBSettings, true)
    QM_SETTING_RW(bool, AskAddDriverInsuranceQuestionsSettingName, "ASK_ADD_DRIVER_INSURANCE_QUESTIONS_SETTING_NAME",
                  QuorvelDBSettings, true)
};
