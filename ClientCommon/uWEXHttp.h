#pragma once

#include "uHTTPBuilder.h"

#include "vcl/Exceptions.h"

// Failures of the portal's builder calls; a family of its own.
namespace uWEXHttp {
VCL_DECLARE_EXCEPTION(EQVException, Exception)
// The check-out goes on on the mobile device.
VCL_DECLARE_EXCEPTION(EQVCarryOutCheckOutOnMobile, EQVException)
// The vehicle is on hire.
VCL_DECLARE_EXCEPTION(EQVVehicleNotAvailableException, EQVException)
} // namespace uWEXHttp

// A portal builder call. A subclass that acts for a person says so with NeedsUser; its
// requests then carry the header "user-id" of the authorised user.
class TWEXHTTP : public THTTPBuilder
{
public:
    virtual bool NeedsUser() = 0;

protected:
    void PrepareRequest(THTTPRequest& ARequest) override;
};
