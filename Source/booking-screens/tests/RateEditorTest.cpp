/*
 * Checks which rate the charge line editor passes on when its button is clicked. LoadRate fills
 * the frame, keystrokes may replace the value, and the click either calls the ApplyRate callback
 * with the rebuilt rate or shows a message. Both results are recorded and compared for each case.
 */
#include "Source/booking-screens/fraChargelineRateEditor.h"
#include "RecordedDialogs.h"

#include "ui/Dialogs.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

namespace {

class ChargelineRateEditorTest : public testing::Test, public TRecordedDialogs
{
protected:
    void SetUp() override
    {
        m_frame.SetApplyRate([this](const QString& ARate) { Applied << ARate; });
    }

    TframeChargelineRateEditor m_frame;
    QStringList Applied;
};

// What "Update Charge" hands to the charges window for what was loaded and typed.
TEST_F(ChargelineRateEditorTest, UpdateChargeHandsTheBuiltRateToTheWindow)
{
    struct TCase
    {
        const char* Name;
        const char* Loaded;
        // An empty string differs from nullptr: it clears the field and types nothing, which leads
        // to the "value required" message.
        const char* Typed; // nullptr: the loaded value stays
        QStringList Applied;
        QString Message;
    };
    // The prefix of the loaded rate survives a new value: F10 with 12.5 typed gives F12.5. From
    // "1-2.3.4" the minus is dropped because it is not first and the second point because one is
    // already there, leaving 12.34. Zero gives neither a rate nor a message.
    const TCase cases[] = {
        {"fixed gross", "GF25", nullptr, {QStringLiteral("GF25")}, QString()},
        {"new value typed", "F10", "12.5", {QStringLiteral("F12.5")}, QString()},
        {"zero is ignored", "25", "0", {}, QString()},
        {"empty is refused", "25", "", {}, QStringLiteral("Tariff item value required.")},
        {"a late minus and a second point are dropped", "25", "1-2.3.4", {QStringLiteral("12.34")}, QString()},
        {"leading minus kept", "25", "-3", {QStringLiteral("-3")}, QString()},
        {"a minus alone is refused", "25", "-", {}, QStringLiteral("Tariff item value must be a number.")},
        {"a point alone is refused", "25", ".", {}, QStringLiteral("Tariff item value must be a number.")},
        {"a minus and a point are refused", "25", "-.", {}, QStringLiteral("Tariff item value must be a number.")},
        {"a point with digits is a number", "25", ".5", {QStringLiteral(".5")}, QString()},
        {"parent tariff percentage", "5%T:", nullptr, {QStringLiteral("5%T:")}, QString()},
        {"percentage of no other charge",
         "10%",
         nullptr,
         {},
         QStringLiteral("There is no other charge to take the percentage of.")},
    };
    for (const TCase& c : cases) {
        // The frame is shared by all cases, so both records are emptied before each one.
        Applied.clear();
        Messages.clear();
        m_frame.LoadRate(QString::fromLatin1(c.Loaded), QString(), QStringLiteral("RENT"));
        if (c.Typed) {
            // Cleared first, or the typed characters would be added to the loaded value. They are
            // sent key by key, as a user would enter them.
            m_frame.edtTariffItemValue->clear();
            QTest::keyClicks(m_frame.edtTariffItemValue, QString::fromLatin1(c.Typed));
        }
        m_frame.btnApplyTariffItem->click();
        EXPECT_EQ(Applied, c.Applied) << c.Name;
        // value(0) gives an empty string when nothing was shown, which matches the rows without a
        // message.
        EXPECT_EQ(Messages.value(0), c.Message) << c.Name;
    }
}

} // namespace
