#pragma once

#include <QString>

class QSqlDatabase;
class TAppServer;
class TServerHttp;

// The broker network's accident-claim service, as a local stand-in on the server's HTTP port:
//   POST /accident/claim/logclaim                   a claim document; a well-formed
//                                                   "PersonalInjuryClaimXML" with its Pkey is
//                                                   answered "Claim <Pkey> logged: success",
//                                                   anything else 400 with the reason
//   GET  /accidentclaim/content/docs/faq.html       the service's F.A.Q. page
//   GET  /accidentclaim/content/docs/selling_notes.html  its selling notes
// The stand-in keeps nothing and asks for no client certificate (plain HTTP on loopback or
// the company's network). Call in the thread of AHttp.
void RegisterPersonalInjuryClaimService(TServerHttp& AHttp);

// "PERSONAL_INJURY_CLAIM_SERVICE" "TAKE_FOR_SENDING" (contracts/PersonalInjuryClaimContract.h):
// one conditional update decides which client posts a stored claim, on both backends.
void RegisterPersonalInjuryClaimSendingService(TAppServer& AServer);

// Points PERSONAL_INJURY_CLAIM_URL_REPORT, PERSONAL_INJURY_CLAIM_URL_DOC_FAQ and
// PERSONAL_INJURY_CLAIM_URL_DOC_SELLING_NOTES at this stand-in unless another address was
// configured (an address of an earlier start of the stand-in follows this one).
void EnsurePersonalInjuryClaimSettings(TAppServer& AServer, QSqlDatabase& ADb, const QString& AHost,
                                       quint16 AHttpPort);
