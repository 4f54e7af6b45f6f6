#pragma once

class QString;
class THTTPRequest;

// The portal's company, risk and mobile calls act for the user logged on at this workstation:
// they carry that user's log-on token as "Authorization: Bearer <token>", and no company secret
// or API key (those stay on the server). Before log-on there is no token: raises, naming ACall,
// and nothing is sent.
void AddLoggedOnUserBearer(THTTPRequest& ARequest, const QString& ACall);
