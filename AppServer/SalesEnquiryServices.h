#pragma once

class TAppServer;

// The vehicle sales enquiries, each call one transaction that takes the vehicle's lock first,
// so that two users accepting enquiries of one vehicle cannot both sell it:
// "ACCEPT_SALES_ENQUIRY_SERVICE" (enquiry): an open enquiry becomes sold, the vehicle's other
//   open enquiries closed, and the vehicle's for-sale state sold (its row made when it has
//   none), with the day of sale;
// "CLOSE_SALES_ENQUIRY_SERVICE" (enquiry): an open enquiry becomes closed.
// [0, ""] when done; [1, why] for an enquiry that is not there or no longer open.
void RegisterSalesEnquiryServices(TAppServer& AServer);
