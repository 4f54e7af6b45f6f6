/*
 * Makes the day sheet keys known to QuorvelDBSettings, though only DAY_SHEET_AUTO_CREATE gets
 * typed accessors. Members are initialised in the order they are declared, so the two key lists
 * and the setting between them must keep their places if the keys are to stay in this sequence.
 */
#pragma once

#include "Common/qmConfigSetting.h"
#include "Common/uQuorvelConfigRepositoryNames.h"

// Day sheets.
class TDaySheetConfigGroup : public TConfigGroup
{
    Q_OBJECT
public:
    using TConfigGroup::TConfigGroup;

private:
    const TConfigKeys m_registeredFirst{
        this,
        QuorvelDBSettings(),
        {"SEPARATE_ACCOUNTS_DAY_SHEET", "SEPARATE_PAYMENTS_DAY_SHEET",
         "GENERATE_ACCOUNTS_DAY_SHEET_AT_HEAD_OFFICE_ONLY", "ONLY_ONE_DAY_SHEET_PER_DAY",
         "USE_CUSTOM_DAY_SHEET_IDENTIFIER", "CUSTOM_DAY_SHEET_IDENTIFIER_FORMAT", "FIXED_LENGTH_DAY_SHEET_TOTAL",
         "FIXED_LENGTH_DAY_SHEET_TOTAL_COUNT", "DAY_SHEET_TOTAL_DECIMAL_POINT", "DAY_SHEET_TOTAL_POSITIVE_SIGN",
         "DAY_SHEET_TOTAL_NEGATIVE_SIGN", "ACCOUNTS_DAY_SHEET_NO_IDENTIFIER", "RETAIL_DAY_SHEET_NO_IDENTIFIER",
         "PAYMENTS_DAY_SHEET_NO_IDENTIFIER", "DATE_FORMAT"}};

public:
    QM_SETTING_RW(bool, DaySheetAutoCreate, "DAY_SHEET_AUTO_CREATE", QuorvelDBSettings, false)

private:
    // Stands apart from the first list so that its key follows DAY_SHEET_AUTO_CREATE.
    const TConfigKeys m_registeredLast{this, QuorvelDBSettings(), {"DAY_SHEET_AUTO_CREATE_END_OF_MONTH_DAYSHEET"}};
};
