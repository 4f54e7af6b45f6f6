#pragma once

#include <QString>

class TAppServer;
struct TServiceContext;

// The organisation records' server side.
//   "PROPOST" / "FIND_ADDRESS" (postcode text): the address of that postcode from the
//     POSTCODE_ADDRESS table as [code, error text, line 1, line 2, town, county, postcode];
//     code 0 when found, 5 for a text that is not a postcode, 6 for an unknown one. Blanks
//     and letter case of the typed text do not matter.
//   "KTN_ADD_TO_UPLOAD" (kind, data): queues the request in KTN_UPLOAD_QUEUE; true, or false
//     for an empty kind.
//   "KTN_REGISTER" (): queues a "register" request; [true, ''].
void RegisterOrganisationServices(TAppServer& AServer);

// Queues a request (kind, data) to the broker network in KTN_UPLOAD_QUEUE, by the session's user.
void QueueBrokerRequest(TServiceContext& ctx, const QString& kind, const QString& data);
