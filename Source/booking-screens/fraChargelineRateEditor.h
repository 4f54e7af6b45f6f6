#pragma once

#include "Source/tariffs/fraRateEditor.h"

#include <functional>

// The rate editor of the booking charges window: "&Update Charge" hands the built rate of
// the current charge line to the window.
class TframeChargelineRateEditor : public TframeRateEditor
{
    Q_OBJECT
public:
    using TApplyRate = std::function<void(const QString& ARate)>;
    explicit TframeChargelineRateEditor(QWidget* AParent = nullptr, TApplyRate AApplyRate = {});

    void SetApplyRate(TApplyRate AApplyRate) { m_applyRate = std::move(AApplyRate); }

protected:
    // A percentage of another charge or period with nothing to take it of is refused.
    void ApplyCharge() override;
    bool IsPercentageExcluded() override { return false; }

private:
    TApplyRate m_applyRate;
};
