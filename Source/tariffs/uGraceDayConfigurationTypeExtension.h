#pragma once

#include "Pricing/uDayCalculator.h"
#include "vcl/DateTime.h"

#include <QString>

#include <memory>
#include <optional>

class TGraceDayConfiguration;

// The parameters of one grace-day configuration type, read from and written to the string
// form in its record: DOTW=[0,6], SPECIAL_DATE=<key>, DATE_RANGE=[<iso>,<iso>] or
// PERIODIC=[<index>,<period>]. Each type looks only for its own keyword.
class TGraceDayConfigurationTypeExtension
{
public:
    explicit TGraceDayConfigurationTypeExtension(TGraceDayConfiguration* AConfiguration)
        : m_configuration(AConfiguration)
    {}
    virtual ~TGraceDayConfigurationTypeExtension();

    // The extension of a type 0..3 (nullptr for another).
    static std::unique_ptr<TGraceDayConfigurationTypeExtension> Create(int AType,
                                                                       TGraceDayConfiguration* AConfiguration);

    TGraceDayConfiguration* Configuration() const { return m_configuration; }
    virtual int ConfigurationType() const = 0;
    // Parses the owner's string into the fields.
    virtual void ReadConfigurationString() = 0;
    // Stores the string of the fields in the owner's record when it differs from the stored one.
    void WriteConfigurationString();
    virtual QString ConfigurationString() const = 0;

protected:
    QString StoredString() const;

private:
    TGraceDayConfiguration* m_configuration;
};

class TDayOfWeekGraceDayConfigurationTypeExtension : public TGraceDayConfigurationTypeExtension
{
public:
    using TGraceDayConfigurationTypeExtension::TGraceDayConfigurationTypeExtension;
    int ConfigurationType() const override;
    // Each element is one digit; a non-digit raises EConvertError, except that DOTW=[]
    // reads as no days.
    void ReadConfigurationString() override;
    QString ConfigurationString() const override;

    TDaySet Days;
};

class TSpecialDateGraceDayConfigurationTypeExtension : public TGraceDayConfigurationTypeExtension
{
public:
    using TGraceDayConfigurationTypeExtension::TGraceDayConfigurationTypeExtension;
    int ConfigurationType() const override;
    void ReadConfigurationString() override;
    QString ConfigurationString() const override;

    QString SpecialDateID; // SPECIAL_DATES_PKEY of a special date
};

class TDateRangeGraceDayConfigurationTypeExtension : public TGraceDayConfigurationTypeExtension
{
public:
    using TGraceDayConfigurationTypeExtension::TGraceDayConfigurationTypeExtension;
    int ConfigurationType() const override;
    // Without a comma both dates stay 0.
    void ReadConfigurationString() override;
    QString ConfigurationString() const override;

    TDateTime StartDate;
    TDateTime EndDate;
};

class TPeriodicGraceDayConfigurationTypeExtension : public TGraceDayConfigurationTypeExtension
{
public:
    using TGraceDayConfigurationTypeExtension::TGraceDayConfigurationTypeExtension;
    int ConfigurationType() const override;
    // Without a comma the defaults stay: index 1 of every 7 days.
    void ReadConfigurationString() override;
    QString ConfigurationString() const override;

    int PeriodDayCount = 7;
    int GraceDayIndex = 1;
};
