#pragma once

#include "Common/uQuorvelBusinessObject.h"

// The named value lists (LISTS).
class TListRecord : public TQuorvelBusinessObject
{
    Q_OBJECT
public:
    using TQuorvelBusinessObject::TQuorvelBusinessObject;

    QString GetKeyFieldName() override { return QStringLiteral("LIST_ID"); }

    // Every list. EListManager "Unable to load Lists: %s".
    void LoadLists();
    QString GetListName();
    void SetListName(const QString& AValue);

protected:
    void DoAfterAppend() override;
};
