#pragma once

#include <QString>

// Whether the request and reply lines of the online services go to the application log
// (setting LOG_HTTP_TRAFFIC; off until the settings turn it on).
void SetLogHTTPTraffic(bool AValue);
bool GetLogHTTPTraffic();

// The text with the value of every JSON member, XML element or form/query field whose name
// ends in "password" (any case), and of every JSON member whose name ends in "token", replaced
// by "*****".
QString MaskPasswords(const QString& AText);

// One traffic line at INFO, passwords masked, when traffic logging is on.
void LogHTTPTraffic(const QString& ALine);
