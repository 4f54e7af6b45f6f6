#pragma once

#include "IClientUIManager.h"

#include "Source/uimanagers/uQuorvelUIManager.h"

VCL_DECLARE_EXCEPTION(EClientUIManager, EQuorvelUIManager)

// The one entry through which the rest of the program opens client screens. Each operation
// that makes a client data module frees it before an error reaches the caller.
class TClientUIManager : public TQuorvelUIManagerOf<TClientUIManager, EClientUIManager>, public IClientUIManager
{
    Q_OBJECT
public:
    explicit TClientUIManager(TComponent* AOwner = nullptr) : TQuorvelUIManagerOf(AOwner) {}

    // Always edits in mode 1; AClientType "P", "C" or empty.
    void EditClient(const QString& AClientNo, const QString& AClientType, bool AAllowAccountEdit);
    void EditClient(const QString& AClientNo, bool AAllowAccountEdit) override
    {
        EditClient(AClientNo, QString(), AAllowAccountEdit);
    }
    bool EditAdditionalDrivers(TClientAdditionalDrivers* AList, const QString& AClientNo) override;
    // The client list; the client chosen or created there. ATypeFilter "P", "C", "Both" or empty.
    void SelectClient(bool ASelectMode, const QString& ASearchText, QString& AClientNo, const QString& ATypeFilter);
    QString SelectClient(bool ASelectMode, const QString& ASearchText, const QString& ATypeFilter) override;
    void ShowConsolidatedInvoiceDetail(const QString& AClientNo);
    void ShowConsolidatedInvoiceSchedules();
    void NewCompanyClient(QString& AClientNo);
    void NewPrivateClient(QString& AClientNo);
    // AKind 0 private, 1 company; any other kind does nothing and leaves the number empty.
    void NewClientOfKind(int AKind, QString& AClientNo);
};
