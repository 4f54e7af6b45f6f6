#pragma once

#include "Source/security/UfrmQuorvelForm.h"

#include <QStringList>

#include <memory>

class QAction;
class QMenu;
class TDataGrid;
class TDataSource;
class TGraceDayConfiguration;
class TGraceDayConfigurationListUIHelper;
class TToolBar;

// The list of grace-day configurations, to maintain them all or to pick some of them.
class TfrmGraceDayConfigurationList : public TfrmQuorvelForm
{
    Q_OBJECT
public:
    enum TMode { lmMaintain, lmSelect };

    explicit TfrmGraceDayConfigurationList(TMode AMode, QWidget* AOwner = nullptr);
    ~TfrmGraceDayConfigurationList() override;

    // Shows the configuration's rows modally. On mrOk AIDs (when given) holds the keys of the
    // selected rows in the grid's order.
    int Execute(TGraceDayConfiguration* AConfiguration, QStringList* AIDs);

    TMode Mode() const { return m_mode; }
    TGraceDayConfiguration* Configuration() const { return m_configuration; }

    // Appends a record (with its new key) and opens it.
    void NewConfiguration();
    // Asks, then deletes and saves at once; a refused delete raises and the row stays.
    void DeleteConfiguration();
    void OpenCurrent();

    TDataGrid* grdGraceDayConfigurations = nullptr;
    TToolBar* tbActions = nullptr;
    QMenu* pmActions = nullptr;
    QAction* actNewGraceDaysConfiguration = nullptr;
    QAction* actEditGraceDayConfiguration = nullptr;
    QAction* actDeleteGraceDayConfiguration = nullptr;
    QAction* actClose = nullptr;
    QAction* actOK = nullptr;
    QAction* actCancel = nullptr;
    QAction* actViewGraceDayConfiguration = nullptr;
    QAction* sepView = nullptr;

private:
    TMode m_mode;
    TGraceDayConfiguration* m_configuration = nullptr;
    std::unique_ptr<TGraceDayConfigurationListUIHelper> m_helper;
    std::unique_ptr<TDataSource> m_dataSource;
};
