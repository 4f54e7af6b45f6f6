/*
 * Opens the client screens, building a data module or form for a single call and destroying it
 * when the method returns. The consolidated invoice calls are passed on to the
 * IConsolidatedInvoicingWindows object obtained from the registry. Numbers of new or chosen
 * clients come back through a reference parameter or as the return value.
 */
#include "uClientUIManager.h"

#include "IConsolidatedInvoicingWindows.h"
#include "UdmClient.h"
#include "UfrmClientAdditionalDrivers.h"
#include "fClientList.h"

#include "ui/Dialogs.h"

#include <memory>

void TClientUIManager::EditClient(const QString& AClientNo, const QString& AClientType, bool AAllowAccountEdit)
{
    auto clients = std::make_unique<TdmClient>();
    // Has to be set before EditClient, which does the editing before it returns.
    clients->AllowAccountEdit = AAllowAccountEdit;
    clients->EditClient(AClientNo, AClientType, 1);
}

bool TClientUIManager::EditAdditionalDrivers(TClientAdditionalDrivers* AList, const QString& AClientNo)
{
    TfrmClientAdditionalDrivers form(AList, AClientNo);
    return DialogPresenter().ShowModalForm(form) == mrOk;
}

void TClientUIManager::SelectClient(bool ASelectMode, const QString& ASearchText, QString& AClientNo,
                                    const QString& ATypeFilter)
{
    TfrmClientList form;
    // The caller's number is replaced by whatever the list returns, so an earlier value does not
    // survive the call.
    AClientNo = form.ShowList(ASelectMode, ASearchText, ATypeFilter);
}

QString TClientUIManager::SelectClient(bool ASelectMode, const QString& ASearchText, const QString& ATypeFilter)
{
    QString number;
    SelectClient(ASelectMode, ASearchText, number, ATypeFilter);
    return number;
}

void TClientUIManager::ShowConsolidatedInvoiceDetail(const QString& AClientNo)
{
    TUIManagerRegistry::Require<IConsolidatedInvoicingWindows>()->ShowConsolidatedInvoiceDetail(AClientNo);
}

void TClientUIManager::ShowConsolidatedInvoiceSchedules()
{
    TUIManagerRegistry::Require<IConsolidatedInvoicingWindows>()->ShowConsolidatedInvoiceSchedules();
}

void TClientUIManager::NewCompanyClient(QString& AClientNo)
{
    auto clients = std::make_unique<TdmClient>();
    clients->NewCompanyClient(AClientNo);
}

void TClientUIManager::NewPrivateClient(QString& AClientNo)
{
    auto clients = std::make_unique<TdmClient>();
    clients->NewPersonalClient(AClientNo);
}

void TClientUIManager::NewClientOfKind(int AKind, QString& AClientNo)
{
    // Cleared before the kind is tested, so that kind 2, for example, returns an empty number and
    // not the caller's old one.
    AClientNo.clear();
    if (AKind == 0)
        NewPrivateClient(AClientNo);
    else if (AKind == 1)
        NewCompanyClient(AClientNo);
}
