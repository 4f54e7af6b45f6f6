/*
 * Converts the parameters of each grace-day type between typed fields and the string kept in the
 * configuration record. Create picks the class for a type, ReadConfigurationString fills its
 * fields from the record, and WriteConfigurationString puts them back. Every reader resets its
 * fields before parsing, so a string without its keyword leaves defaults and not the values of an
 * earlier record.
 */
#include "Source/tariffs/uGraceDayConfigurationTypeExtension.h"

#include "Common/qmUtils.h"
#include "Source/tariffs/uGraceDayConfiguration.h"
#include "vcl/StrUtils.h"

namespace {

// The text with the first occurrence of each piece removed, in turn.
QString WithoutFirst(QString AText, const QString& APiece)
{
    const qsizetype at = AText.indexOf(APiece);
    if (at >= 0)
        AText.remove(at, APiece.size());
    return AText;
}

// The block of a keyword without "KEYWORD=[" and its first "]", or nullopt without the keyword.
std::optional<QString> Block(const QString& AText, const QString& AKeyword)
{
    if (!AText.contains(AKeyword))
        return std::nullopt;
    // PERIODIC=[2,7] first becomes "2,7]" and then "2,7". The bracket removed is the first in the
    // remaining text, and anything before the keyword stays in the result.
    return WithoutFirst(WithoutFirst(AText, AKeyword + QStringLiteral("=[")), QStringLiteral("]"));
}

} // namespace

TGraceDayConfigurationTypeExtension::~TGraceDayConfigurationTypeExtension() = default;

std::unique_ptr<TGraceDayConfigurationTypeExtension> TGraceDayConfigurationTypeExtension::Create(
    int AType, TGraceDayConfiguration* AConfiguration)
{
    switch (AType) {
    case TGraceDayConfiguration::TypeDayOfTheWeek:
        return std::make_unique<TDayOfWeekGraceDayConfigurationTypeExtension>(AConfiguration);
    case TGraceDayConfiguration::TypeSpecialDate:
        return std::make_unique<TSpecialDateGraceDayConfigurationTypeExtension>(AConfiguration);
    case TGraceDayConfiguration::TypeDateRange:
        return std::make_unique<TDateRangeGraceDayConfigurationTypeExtension>(AConfiguration);
    case TGraceDayConfiguration::TypePeriodic:
        return std::make_unique<TPeriodicGraceDayConfigurationTypeExtension>(AConfiguration);
    // An unknown type gives null, so a caller has to check before using the result.
    default: return nullptr;
    }
}

QString TGraceDayConfigurationTypeExtension::StoredString() const
{
    return m_configuration->GetGraceDayConfigurationString();
}

void TGraceDayConfigurationTypeExtension::WriteConfigurationString()
{
    // The whole string is rebuilt from the fields, so nothing of a former type survives. If the
    // record holds DOTW=[0,6] and a periodic extension with default fields writes, the result is
    // PERIODIC=[1,7].
    const QString text = ConfigurationString();
    if (text != StoredString())
        m_configuration->SetGraceDayConfigurationString(text);
}

int TDayOfWeekGraceDayConfigurationTypeExtension::ConfigurationType() const
{
    return TGraceDayConfiguration::TypeDayOfTheWeek;
}

void TDayOfWeekGraceDayConfigurationTypeExtension::ReadConfigurationString()
{
    Days = TDaySet();
    const QString s = StoredString();
    const qsizetype at = s.indexOf(QStringLiteral("DOTW"));
    if (at < 0)
        return;
    // From the first character after "DOTW=[", when a "]" follows "DOTW".
    QString text = s.indexOf(u']', at) >= 0 ? s.mid(at + 6) : QString();
    // DOTW=[] is the written form of no days.
    if (text.startsWith(u']'))
        return;
    // For DOTW=[0,6] the text starts as "0,6]", because the offset 6 skips four letters and "=[".
    // The first pass takes 0 and cuts to "6]"; the second takes 6, finds no comma and ends the
    // loop, so the closing bracket is not parsed.
    while (!text.isEmpty()) {
        const int day = StrToInt(text.left(1));
        // The digits 8 and 9 are passed over without an error.
        if (day <= 7)
            Days.Include(day);
        const qsizetype comma = text.indexOf(u',');
        text = comma >= 0 ? text.mid(comma + 1) : QString();
    }
}

QString TDayOfWeekGraceDayConfigurationTypeExtension::ConfigurationString() const
{
    QStringList days;
    // Days come out in ascending order whatever order was read, so a stored DOTW=[6,0] is written
    // back as DOTW=[0,6] and counts as a change.
    for (int d = 0; d <= 7; ++d)
        if (Days.Contains(d))
            days << QString::number(d);
    return QStringLiteral("DOTW=[") + days.join(u',') + u']';
}

int TSpecialDateGraceDayConfigurationTypeExtension::ConfigurationType() const
{
    return TGraceDayConfiguration::TypeSpecialDate;
}

void TSpecialDateGraceDayConfigurationTypeExtension::ReadConfigurationString()
{
    SpecialDateID.clear();
    const QString s = StoredString();
    const qsizetype at = s.indexOf(QStringLiteral("SPECIAL_DATE"));
    // The offset 13 is the twelve characters of the keyword plus "=". This form has no brackets,
    // so everything up to the end of the string belongs to the key.
    if (at >= 0)
        SpecialDateID = s.mid(at + 13);
}

QString TSpecialDateGraceDayConfigurationTypeExtension::ConfigurationString() const
{
    return QStringLiteral("SPECIAL_DATE=") + SpecialDateID;
}

int TDateRangeGraceDayConfigurationTypeExtension::ConfigurationType() const
{
    return TGraceDayConfiguration::TypeDateRange;
}

void TDateRangeGraceDayConfigurationTypeExtension::ReadConfigurationString()
{
    StartDate = 0;
    EndDate = 0;
    const std::optional<QString> block = Block(StoredString(), QStringLiteral("DATE_RANGE"));
    if (!block)
        return;
    // Splits at the first comma: the start date is on its left and the end date on its right.
    const qsizetype comma = block->indexOf(u',');
    if (comma < 0)
        return;
    StartDate = ISO8601ToDateTime(block->left(comma));
    EndDate = ISO8601ToDateTime(block->mid(comma + 1));
}

QString TDateRangeGraceDayConfigurationTypeExtension::ConfigurationString() const
{
    return QStringLiteral("DATE_RANGE=[") + DateTimeToISO8601(StartDate, QStringLiteral("T")) + u','
           + DateTimeToISO8601(EndDate, QStringLiteral("T")) + u']';
}

int TPeriodicGraceDayConfigurationTypeExtension::ConfigurationType() const
{
    return TGraceDayConfiguration::TypePeriodic;
}

void TPeriodicGraceDayConfigurationTypeExtension::ReadConfigurationString()
{
    GraceDayIndex = 1;
    PeriodDayCount = 7;
    const std::optional<QString> block = Block(StoredString(), QStringLiteral("PERIODIC"));
    if (!block)
        return;
    const qsizetype comma = block->indexOf(u',');
    if (comma < 0)
        return;
    // The index comes first and the period second, matching the order ConfigurationString writes.
    // Text that is not a whole number raises EConvertError.
    GraceDayIndex = StrToInt(block->left(comma));
    PeriodDayCount = StrToInt(block->mid(comma + 1));
}

QString TPeriodicGraceDayConfigurationTypeExtension::ConfigurationString() const
{
    return QStringLiteral("PERIODIC=[") + QString::number(GraceDayIndex) + u',' + QString::number(PeriodDayCount)
           + u']';
}
