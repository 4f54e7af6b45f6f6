#pragma once

#include <QString>
#include <QStringList>

// Arguments of the form name:value. On Linux the process receives its arguments already
// split (the shell or the launcher has dealt with quotes), so each argument is one token.
class TCommandLine
{
public:
    // The value of name:value (names ignore case), "" when absent. The process's command
    // line is read on the first call.
    static QString GetValue(const QString& AName);
    // Every argument, the program first.
    static QStringList GetArguments();

    // Back to not-yet-read (unit start-up, and tests).
    static void Reset();
    // Uses these arguments, the program first, in place of the process's own.
    static void SetArguments(const QStringList& AArguments);
};

class TQuorvelEnvironment
{
public:
    static QString GetArgument(const QString& AName);
    static QString GetExeDirectory(); // with a trailing "/"
    static bool IsHosted();           // ishosted:1 exactly
    // Hosted: the CompanyDataDirectory argument; otherwise, or when it is empty, the
    // executable's folder; always with a trailing "/".
    static QString GetCompanyDataDirectory();
};

void RegisterCommandLineUnit();
