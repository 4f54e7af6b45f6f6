#pragma once

#include "Source/uimanagers/uQuorvelUIManager.h"

#include <memory>

class TkbmMemTable;

VCL_DECLARE_EXCEPTION(ECorporateAssociationUIManager, EQuorvelUIManager)

// Opens the corporate association window for the system set-up screens.
class TCorporateAssociationUIManager
    : public TQuorvelUIManagerOf<TCorporateAssociationUIManager, ECorporateAssociationUIManager>
{
    Q_OBJECT
public:
    explicit TCorporateAssociationUIManager(TComponent* AOwner = nullptr);
    ~TCorporateAssociationUIManager() override;

    int EditAssociation(const QString& AKey);
    int NewAssociation();
    // REPORT_ID and REPORT_NAME of the report kinds, made on first use.
    TkbmMemTable* GetReportNames();

private:
    std::unique_ptr<TkbmMemTable> m_reportNames;
};
