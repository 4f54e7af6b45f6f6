#pragma once

#include "Common/qmExceptions.h"
#include "Common/uQuorvelServiceHelper.h"
#include "Common/uServiceHelperSingleton.h"

VCL_DECLARE_EXCEPTION(EKTNUploadServiceHelper, EQuorvelServiceHelper)

// The broker network's upload queue on the server: joining the network, queuing updates and
// uploading a published rate card.
class TKTNUploadServiceHelper : public TQuorvelServiceHelper,
                                public TServiceHelperSingleton<TKTNUploadServiceHelper, EKTNUploadServiceHelper>
{
    Q_OBJECT
public:
    TKTNUploadServiceHelper();
    ~TKTNUploadServiceHelper() override;

    // "KTN_REGISTER": the reply is [success, error text].
    void Register(QVariant& AReply);
    // "KTN_ADD_TO_UPLOAD" with the kind ("sites_update", "register_update") and its data.
    bool AddToUpload(const QString& AKind, const QString& AData);
    // "KTN_UPLOAD_TARIFFS" with the key of a published rate card.
    bool UploadTariffs(const QString& ARateCardKey);
};
