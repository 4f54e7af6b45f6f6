#pragma once

#include "vcl/Exceptions.h"
#include "vcl/Graphics.h"
#include "ui/Controls.h"

#include <QString>

#include <functional>
#include <memory>

class THTTPServiceCallError;
class TkbmMemTable;
class TWEXRisk;

VCL_DECLARE_EXCEPTION(ERiskCheckFailed, Exception)
VCL_DECLARE_EXCEPTION(EProcessAbortedException, Exception)

// A check of one entity against the portal's risk system: the possible matches of the last
// reply in a memory table, the "Risk Check" window over them, the user's answer recorded
// with the portal and the portal's report and detail pages.
class TRiskCheck
{
public:
    using TCompletion = std::function<void(TRiskCheck*)>;
    using TErrorHandler = std::function<void(const std::shared_ptr<THTTPServiceCallError>&)>;

    // Modal results of the window.
    static constexpr TModalResult mrRiskOK = 1001;
    static constexpr TModalResult mrRiskProceed = 1002;
    static constexpr TModalResult mrRiskAbort = 1003;

    explicit TRiskCheck(const QString& AEntityKey);
    virtual ~TRiskCheck();

    // Starts the check without blocking; the reply is parsed on the main thread, then
    // AOnComplete runs. Nothing runs once this object is gone.
    virtual void CheckAsync(const TErrorHandler& AOnError, const TCompletion& AOnComplete);
    // The check with the busy cursor; whether it found entries. A failure raises.
    virtual bool Check();
    virtual void Report(const QString& AFirstKey, const QString& ASecondKey) = 0;

    TkbmMemTable* GetRiskEntries();
    bool HasEntries() const;
    // ERiskCheckFailed "Failed to query Risk System" for an empty reply.
    void ParseReply(const QString& AJson);
    // "MATCH_CONTINUE" or "MATCH_ABORT" for the current check.
    void RecordUserResponse(const QString& AAnswer);
    void ViewEntry();
    // AShown is always true; AAbort only in match mode when the window did not end with Proceed.
    TModalResult ShowRiskCheck(bool AMatchMode, bool& AShown, bool& AAbort);

    // "#RRGGBB" or "RRGGBB" as the colour value 0x00BBGGRR; 0 for any other text.
    static TColor ColourFromText(const QString& AText);
    // White on a dark colour (red, green and blue bytes summing to at most 384), else black.
    static TColor ContrastTextColour(TColor AColour);

    QString EntityKey() const { return m_entityKey; }
    QString CheckId() const { return m_checkId; }
    QString EntityId() const { return m_entityId; }
    TWEXRisk* Call() const { return m_call; }

protected:
    virtual void RunCheck(QString& AReply) = 0;
    virtual void RunCheckAsync(const std::function<void(const QString&)>& AOnReply, const TErrorHandler& AOnError) = 0;
    void DisplayPage(const QString& APage, const QString& ACaption, const QStringList& AParams);

    QString m_entityKey;
    TWEXRisk* m_call;

private:
    QString m_checkId;
    QString m_entityId;
    TkbmMemTable* m_entries = nullptr;
    TCompletion m_onComplete;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

// One client, by its client number.
class TClientRiskCheck : public TRiskCheck
{
public:
    using TRiskCheck::TRiskCheck;
    void Report(const QString& AFirstKey, const QString& ASecondKey) override;

protected:
    void RunCheck(QString& AReply) override;
    void RunCheckAsync(const std::function<void(const QString&)>& AOnReply, const TErrorHandler& AOnError) override;
};

// One booking, by its booking number.
class TBookingRiskCheck : public TRiskCheck
{
public:
    using TRiskCheck::TRiskCheck;
    void Report(const QString& AFirstKey, const QString& ASecondKey) override;

protected:
    void RunCheck(QString& AReply) override;
    void RunCheckAsync(const std::function<void(const QString&)>& AOnReply, const TErrorHandler& AOnError) override;
};
