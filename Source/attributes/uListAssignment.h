#pragma once

#include "Common/uQuorvelBusinessObject.h"

// Which value list an item (an attribute definition: RELATED_ITEM_TYPE "ATTRIBUTE") offers;
// at most one per related item and kind.
class TListAssignment : public TQuorvelBusinessObject
{
    Q_OBJECT
public:
    using TQuorvelBusinessObject::TQuorvelBusinessObject;

    QString GetKeyFieldName() override { return QStringLiteral("LIST_ASSIGMENT_ID"); }

    // EListManager "Unable to load List Assignments for RelatedItemType "%s": %s".
    void LoadByRelatedItemType(const QString& ARelatedItemType, bool AOpen);

    QString GetListID();
    void SetListID(const QString& AValue);
    void SetRelatedItemID(const QString& AValue);
    void SetRelatedItemType(const QString& AValue);

protected:
    void DoAfterAppend() override;
};
