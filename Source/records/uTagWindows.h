#pragma once

#include "Source/clients/IClientTagBulkUpdate.h"
#include "Source/records/ITagWindows.h"

// The tag screens for the tag data module and for the client list's bulk update.
class TTagWindows : public ITagWindows, public IClientTagBulkUpdate
{
public:
    static TTagWindows* GetInstance();

    TModalResult ShowTagAnswers(TdmTags* ADataModule, const QString& AEntityCaption) override;
    TModalResult ShowTagSetup(TdmTags* ADataModule) override;
    TModalResult ShowTagBulkUpdate(TdmTags* ADataModule) override;
    TModalResult ShowTagBulkUpdateForClients(const QString& AClientNumbers) override;
};
