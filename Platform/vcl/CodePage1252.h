#pragma once

#include <QByteArray>
#include <QString>

// Windows-1252 ("WinAnsi"): Latin-1 with printable characters such as the euro sign in
// 0x80-0x9F. A character the code page lacks becomes AReplacement.
QByteArray ToCodePage1252(const QString& AText, char AReplacement = '?');
QString FromCodePage1252(const QByteArray& ABytes);
