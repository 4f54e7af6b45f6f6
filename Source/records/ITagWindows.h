#pragma once

#include "ui/Controls.h"

#include <QString>

class TdmTags;

// The tag windows, built with the tag screens and registered by them in the composition root.
// The answer window works on the data module's qTags rows; on continue it calls
// TdmTags::AcceptAnswers and closes with OK only when that holds.
class ITagWindows
{
public:
    virtual ~ITagWindows() = default;
    virtual TModalResult ShowTagAnswers(TdmTags* ADataModule, const QString& AEntityCaption) = 0;
    virtual TModalResult ShowTagSetup(TdmTags* ADataModule) = 0;
    virtual TModalResult ShowTagBulkUpdate(TdmTags* ADataModule) = 0;
};
