/*
 * Refuses a percentage charge that has no item to be taken of, and otherwise passes the built rate
 * to the callback given by the constructor or the setter.
 */
#include "Source/booking-screens/fraChargelineRateEditor.h"

#include "ui/Dialogs.h"

#include <QComboBox>

TframeChargelineRateEditor::TframeChargelineRateEditor(QWidget* AParent, TApplyRate AApplyRate)
    : TframeRateEditor(AParent), m_applyRate(std::move(AApplyRate))
{
    setObjectName(QStringLiteral("frameChargelineRateEditor"));
}

void TframeChargelineRateEditor::ApplyCharge()
{
    const bool percentage = cboChargeTypes->currentData().toInt() == ctPercentage;
    // A percentage of the parent tariff needs no item picked, so it skips the check below.
    const bool dependent = percentage && cboDependencyTypes->currentData().toInt() != dtParentTariff;
    if (dependent && cboDependentItem->currentIndex() < 0) {
        MessageDlg(cboDependencyTypes->currentData().toInt() == dtAnotherPeriod
                       ? QStringLiteral("There is no other period to take the percentage of.")
                       : QStringLiteral("There is no other charge to take the percentage of."),
                   mtError, {mbOK});
        return;
    }
    // Calling an empty std::function would throw; without a callback the update does nothing.
    if (m_applyRate)
        m_applyRate(BuildRate());
}
