/*
 * Converts between the stored text or double of a setting and the date or Currency that callers
 * use. Dates are written and read in the same short format, so a stored text depends on that
 * format staying the same.
 */
#include "Common/uRivalConfigGroup.h"

#include "Common/uQuorvelConfigManager.h"
#include "Common/uSetupTableSettingsGroup.h"
#include "vcl/DateTimeFormat.h"

QString TRivalConfigGroup::FarDateText()
{
    // The default is text too, so it takes the same parsing path as a stored date.
    return DateToStr(FarDate());
}

TDateTime TRivalConfigGroup::GetRivalNextMID() const
{
    TDateTime value;
    return TryStrToDate(RivalNextMIDSetting.Get(), value) ? value : FarDate();
}

void TRivalConfigGroup::SetRivalNextMID(TDateTime AValue) const
{
    RivalNextMIDSetting.Set(DateToStr(AValue));
}

TDateTime TRivalConfigGroup::GetRivalNextEndOfMonthToRun() const
{
    return StrToDate(RivalNextEndOfMonthToRunSetting.Get());
}

void TRivalConfigGroup::SetRivalNextEndOfMonthToRun(TDateTime AValue) const
{
    RivalNextEndOfMonthToRunSetting.Set(DateToStr(AValue));
}

Currency TRivalConfigGroup::GetRivalMinimumMonthlyCharge() const
{
    return Currency(RivalMinimumMonthlyChargeSetting.Get());
}

void TRivalConfigGroup::SetRivalMinimumMonthlyCharge(Currency AValue) const
{
    RivalMinimumMonthlyChargeSetting.Set(AValue.ToDouble());
}

bool TRivalConfigGroup::SetupDefault(const char* AColumn) const
{
    auto* manager = qobject_cast<TQuorvelConfigManager*>(Manager());
    // ReadBool accepts a Boolean true or -1; a 1 in the column gives false.
    return manager && manager->SetupTableSettingsGroup()->ReadBool(QString::fromLatin1(AColumn));
}
