/*
 * Sends the accept and close requests for a sales enquiry to the server and turns each reply into
 * true or false plus a message.
 */
#include "Source/vehicleops-screens/uSalesEnquiryServiceHelper.h"

#include "contracts/SalesEnquiryContract.h"

namespace {

// The numeric flag matters because a missing or unreadable code also converts to 0, which is the
// code for success. AMessage is left untouched on success.
bool succeeded(const QVariant& AReply, QString* AMessage)
{
    namespace S = SalesEnquiryContract;
    const QVariantList reply = AReply.toList();
    bool numeric = false;
    const int code = At(reply, S::Reply::Code).toInt(&numeric);
    if (numeric && code == S::Done)
        return true;
    if (AMessage)
        *AMessage = At(reply, S::Reply::Message).toString();
    return false;
}

} // namespace

TSalesEnquiryServiceHelper::TSalesEnquiryServiceHelper()
{
    Claim(this);
}

TSalesEnquiryServiceHelper::~TSalesEnquiryServiceHelper()
{
    Release(this);
}

bool TSalesEnquiryServiceHelper::AcceptSalesEnquiry(const QString& ASalesEnquiryID, QString* AMessage)
{
    return succeeded(Call(SalesEnquiryContract::Accept, SalesEnquiryContract::Args(ASalesEnquiryID)), AMessage);
}

bool TSalesEnquiryServiceHelper::CloseSalesEnquiry(const QString& ASalesEnquiryID, QString* AMessage)
{
    return succeeded(Call(SalesEnquiryContract::Close, SalesEnquiryContract::Args(ASalesEnquiryID)), AMessage);
}
