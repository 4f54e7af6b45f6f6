#pragma once

#include "Source/risk/uRiskCheck.h"

#include <functional>

// The risk check of booking "B1" answering as the test says, without asking the risk system:
// no matches and an empty report unless OnCheck and OnReport say otherwise.
class TRiskCheckDouble : public TRiskCheck
{
public:
    TRiskCheckDouble() : TRiskCheck(QStringLiteral("B1")) {}
    std::function<bool()> OnCheck = [] { return false; };
    std::function<void(const QString&, const QString&)> OnReport = [](const QString&, const QString&) {};
    bool Check() override { return OnCheck(); }
    void Report(const QString& AFirstKey, const QString& ASecondKey) override { OnReport(AFirstKey, ASecondKey); }

protected:
    void RunCheck(QString&) override {}
    void RunCheckAsync(const std::function<void(const QString&)>&, const TErrorHandler&) override {}
};
