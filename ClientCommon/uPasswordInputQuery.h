#pragma once

#include <QString>

// The standard input query with every plain edit box of the window that becomes active while
// it runs shown as "*" (the booking window's own boxes excepted): the query's answer is a
// password. The watch on window activation lasts as long as the query.
class TPasswordInputQuery
{
public:
    static bool Execute(const QString& ACaption, const QString& APrompt, QString& AValue);
};
