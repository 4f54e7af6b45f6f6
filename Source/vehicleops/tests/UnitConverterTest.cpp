/*
 * Checks that a unit converter applies separate factors forwards and backwards, changes nothing
 * until they are set, and does not round.
 */
#include "Source/vehicleops/uUnitConverter.h"

#include <gtest/gtest.h>

namespace {

TEST(UnitConverterTest, AConverterNobodyConfiguredGivesItsInputBackBothWays)
{
    const TUnitConverter converter;
    for (const double value : {0.0, 1.0, 100.0, -3.25, 1e9}) {
        EXPECT_DOUBLE_EQ(converter.Convert(value), value);
        EXPECT_DOUBLE_EQ(converter.ConvertBack(value), value);
    }
}

TEST(UnitConverterTest, TheTwoMileFactorsAreNotExactInversesAndNothingIsRounded)
{
    TUnitConverter converter;
    converter.SetForwardFactor(1.609344);
    converter.SetReverseFactor(0.621371192);
    EXPECT_DOUBLE_EQ(converter.Convert(100), 160.9344);
    // 99.99999996 to the ten figures a reading shows.
    EXPECT_NEAR(converter.ConvertBack(160.9344), 99.99999996, 5e-9);
    // 160.9344 times 0.621371192 falls just short of 100, so a value converted there and back must
    // not be compared for equality.
    EXPECT_NE(converter.ConvertBack(converter.Convert(100)), 100.0);
}

} // namespace
