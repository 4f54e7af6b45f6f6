#pragma once

#include "Common/uQVExceptions.h"
#include "vcl/Classes.h"
#include "vcl/Currency.h"
#include "vcl/DateTime.h"

#include <QString>

VCL_DECLARE_EXCEPTION(EPostingExportInfoManager, EQVException)

class TPostingExportInfoManager;

// The run's numbers and totals, named by header and footer fields of export templates. It
// lives as long as the program: the current start and end times keep their first reads and
// the writable values keep the last run's until the caller sets them.
class TPostingExportInfoItem : public TComponent
{
    Q_OBJECT
    Q_PROPERTY(int CurrentLogNumber READ GetCurrentLogNumber)
    Q_PROPERTY(int PreviousLogNumber READ GetPreviousLogNumber)
    Q_PROPERTY(TDateTime PreviousStartDateTime READ GetPreviousStartDateTime)
    Q_PROPERTY(TDateTime PreviousEndDateTime READ GetPreviousEndDateTime)
    Q_PROPERTY(TDateTime PreviousCompletionTime READ GetPreviousCompletionTime)
    Q_PROPERTY(TDateTime CurrentStartDateTime READ GetCurrentStartDateTime)
    Q_PROPERTY(TDateTime CompletionTime READ GetCompletionTime)
    Q_PROPERTY(TDateTime CurrentEndDateTime READ GetCurrentEndDateTime)
    Q_PROPERTY(int ExportType MEMBER ExportType)
    Q_PROPERTY(int NumberDetailLines MEMBER NumberDetailLines)
    Q_PROPERTY(Currency FinancialTotal MEMBER FinancialTotal)
    Q_PROPERTY(QString TotalDebitCreditIndicator MEMBER TotalDebitCreditIndicator)
public:
    explicit TPostingExportInfoItem(TPostingExportInfoManager* AManager);

    int GetCurrentLogNumber() const { return m_previousLogNumber + 1; }
    int GetPreviousLogNumber() const { return m_previousLogNumber; }
    TDateTime GetPreviousStartDateTime() const { return m_previousStart; }
    TDateTime GetPreviousEndDateTime() const { return m_previousEnd; }
    // No value is defined for the completion times: zero.
    TDateTime GetPreviousCompletionTime() const { return 0.0; }
    TDateTime GetCompletionTime() const { return 0.0; }
    TDateTime GetCurrentStartDateTime() const;
    TDateTime GetCurrentEndDateTime() const;

    TPostingExportInfoManager* Manager() const { return m_manager; }

    int ExportType = 0;
    int NumberDetailLines = 0;
    Currency FinancialTotal;
    QString TotalDebitCreditIndicator;

private:
    TPostingExportInfoManager* m_manager;
    int m_previousLogNumber = 0;
    TDateTime m_previousStart = 0.0;
    TDateTime m_previousEnd = 0.0;
    mutable TDateTime m_currentStart = 0.0;
    mutable TDateTime m_currentEnd = 0.0;
};

// Holds the one export information record. Never made as a component.
class TPostingExportInfoManager : public TComponent
{
    Q_OBJECT
public:
    // EPostingExportInfoManager "Only Posting Log Manager is an Abstract class".
    explicit TPostingExportInfoManager(TComponent* AOwner);
    ~TPostingExportInfoManager() override;

    TPostingExportInfoItem* Item() const { return m_item.get(); }

protected:
    struct TOwnConstructor
    {
    };
    explicit TPostingExportInfoManager(TOwnConstructor);

private:
    std::unique_ptr<TPostingExportInfoItem> m_item;
};

class TQuorvelPostingExportInfoManager : public TPostingExportInfoManager
{
    Q_OBJECT
public:
    TQuorvelPostingExportInfoManager() : TPostingExportInfoManager(TOwnConstructor{}) {}
};

// The one manager of the program run, made on first use.
TQuorvelPostingExportInfoManager* QuorvelPostingExportInfoManager();

// Every "<%date:picture%>" written with the date-time picture; an unterminated tag stays and
// ends the expansion.
QString ExpandDateTags(const QString& AText, TDateTime ADateTime);
// Every "<%exportno:picture%>" written with the numeric picture.
QString ExpandExportNoTags(int ANumber, const QString& AText);
// The folder with its date tags written at the current time, made with every missing level;
// EExportException "Export folder not specified." for an empty one.
QString PreparedExportFolder(const QString& AFolder);

#include "AccountingInterface/uExportManager.h"

// Runs the section queries of templates on the application server: the statement goes as the
// template writes it, its parameters are bound by position.
class TOberlaunExportManager : public TExportManager
{
    Q_OBJECT
public:
    using TExportManager::TExportManager;

    // EInvalidCast for anything but a query of the data layer.
    void SetDataSetSQL(TDataSet* ADataSet, const QString& ASQL) override;
    TDataSet* CreateDataSet() override;
    bool OpenDataSet(TDataSet* ADataSet) override;
};
