#pragma once

#include <QString>

class TAppServer;
class TServerHttp;

// The online portal's user service, as a local stand-in on the server's HTTP port:
//   <address>/portal/<company id>/user/<function>[/<argument>]
// with "authenticateUser", "getUsernamesByPrivilege", "getUsersForCompany", "getUser",
// "createUser", "updateUser" and "changePassword". Every request carries the header "apiKey"
// with the setting WEX_USER_API_KEY (default "HMX"). The log-on form's two calls
// (authenticateUser, getUsernamesByPrivilege) carry basic authentication with the company id
// and the portal's hash of it; a successful log-on answers a "token" bound to the user. Every
// other call is authorised by that token ("Authorization: Bearer"): listing, reading, creating
// and changing users needs an administrator's; a user's own token reads that user and changes
// its password with the old one (member "oldPassword"), or without it when the log-on's
// password had to be changed. Users are those of portal_users with their salted hashes; a
// password is never stored, logged or returned. Call in the thread of AHttp.
void RegisterPortalUserService(TServerHttp& AHttp, TAppServer& AServer);

// The company's calls under booking, settings, login, portal, risk, broker and mobile answer at
// the same address for a logged-on user: "Authorization: Bearer" with a valid token of an active
// user (no company secret or API key); login tokens open a page under
// <company id>/page/<token>/<target>, once each, within five minutes.

// The portal address a client's WEX_REST_SERVICE_URL names for this stand-in.
QString PortalUserServiceURL(const QString& AHost, quint16 AHttpPort);

// Adds a demonstration user with its profile and a generated password, which is returned
// (empty when the user exists). ADb is a connection of AServer's database.
class QSqlDatabase;
QString AddPortalDemoUser(TAppServer& AServer, QSqlDatabase& ADb, const QString& AUserName, const QString& AUserId,
                          const QString& ARoleId, const QString& ASiteId, const QString& APrivileges);
