#pragma once

#include "Source/security/UfrmToolBarForm.h"

#include <memory>

class QAction;
class TDataGrid;
class TDataSource;
class TRiskCheck;

// "Risk Check": the possible matches of a check, each row in its match colour. In match
// mode the user proceeds or aborts; in review mode the window only shows them.
class TfrmRiskCheck : public TfrmToolBarForm
{
    Q_OBJECT
public:
    TfrmRiskCheck(TRiskCheck* ACheck, bool AMatchMode, QWidget* AOwner = nullptr);
    ~TfrmRiskCheck() override;

    void Proceed();
    void Abort();
    void View();

    TDataGrid* grdRisks = nullptr;
    QAction* actProceed = nullptr;
    QAction* actAbort = nullptr;
    QAction* actOK = nullptr;
    QAction* actView = nullptr;

private:
    TRiskCheck* m_check;
    std::unique_ptr<TDataSource> m_source;
};
