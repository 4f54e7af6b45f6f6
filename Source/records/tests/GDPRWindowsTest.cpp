/*
 * Opens the windows behind ShowGDPRDataManagement with scripted answers, which FormAnswers holds
 * by form name, and checks what the windows showed or stored. Until the policy is marked as
 * accepted in the configuration, the call leads to the retention settings; afterwards it leads to
 * the client consent window. Both tests work on the same configuration group, and the consent
 * tables are created before each of them.
 */
#include "RecordsFixture.h"

#include "Common/uRetentionPolicyConfigGroup.h"
#include "Source/records/UfrmGDPRClientConsent.h"
#include "Source/records/UfrmGDPRRetentionPolicy.h"

#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>

namespace {

class GDPRWindowsTest : public RecordsTest
{
protected:
    void SetUp() override
    {
        RecordsTest::SetUp();
        PrepareConsentTables();
    }
};

TEST_F(GDPRWindowsTest, TheManagementWindowWaitsForAnAcceptedPolicy)
{
    QString settingsText;
    bool okEnabled = true;
    // The answer runs while the window is open, so the text and the button state are copied into
    // locals for the checks that follow the call.
    FormAnswers[QStringLiteral("frmGDPRRetentionPolicy")] = [&](TForm& AForm) {
        auto* form = static_cast<TfrmGDPRRetentionPolicy*>(&AForm);
        settingsText = form->memExplanation->toPlainText();
        okEnabled = form->btnOK->isEnabled();
        EXPECT_EQ(form->seInvoices->minimum(), 7);
        return mrCancel;
    };
    ShowGDPRDataManagement();
    EXPECT_EQ(m_presenter.Forms, QStringList{QStringLiteral("frmGDPRRetentionPolicy")})
        << "cancelled settings show nothing";
    EXPECT_FALSE(okEnabled);
    EXPECT_EQ(settingsText.split(u'\n').last(),
              QStringLiteral("To reduce the Redact in Days value to less than 7, please contact Quorvel Support"));

    QuorvelConfigManager()->RetentionPolicyConfigGroup()->SetRetentionPolicyAccepted(true);
    QString status;
    FormAnswers[QStringLiteral("frmGDPRClientConsent")] = [&](TForm& AForm) {
        status = static_cast<TfrmGDPRClientConsent*>(&AForm)->lblStatus->text();
        return mrOk;
    };
    // The name left by the first call would otherwise still be in the list, and the exact
    // comparison below would fail.
    m_presenter.Forms.clear();
    ShowGDPRDataManagement();
    EXPECT_EQ(m_presenter.Forms, QStringList{QStringLiteral("frmGDPRClientConsent")});
    EXPECT_TRUE(status.endsWith(QStringLiteral(" Clients"))) << status.toStdString();
}

TEST_F(GDPRWindowsTest, OkWritesTheRetentionValues)
{
    QuorvelConfigManager()->RetentionPolicyConfigGroup()->SetRetentionPolicyAccepted(true);
    TfrmGDPRRetentionPolicy form;
    form.seBookings->setValue(5);
    // The 3 is stored as 7, while the 5 for bookings passes through unchanged.
    form.seRedactDays->setValue(3); // below the minimum of 7
    form.btnOK->click();
    EXPECT_EQ(form.ModalResult(), mrOk);
    EXPECT_EQ(QuorvelConfigManager()->RetentionPolicyConfigGroup()->GetRetentionPolicyBookingTime(), 5);
    EXPECT_EQ(QuorvelConfigManager()->RetentionPolicyConfigGroup()->GetRedactAfterDays(), 7);
}

} // namespace
