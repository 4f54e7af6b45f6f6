#pragma once

class TAppServer;

// "UserDefineQueryService" (Platform/contracts/UserDefinedQueryContract.h): the stored queries'
// list, a user's query run read-only inside the client fence (its ":name" parameters asked
// through a dialog page first), and the pivot configurations kept per query. Every function
// needs the right that guards "Custom Data Export".
void RegisterUserDefinedQueryServices(TAppServer& AServer);
