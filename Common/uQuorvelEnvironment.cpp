/*
 * Splits the process's arguments into name and value pairs and answers lookups from them. The
 * first lookup parses the list and keeps the result; Reset and SetArguments drop it, so the next
 * lookup parses again. The hosted check and the company folder are worked out from such lookups on
 * every call, so they follow a changed argument list at once.
 */
#include "Common/uQuorvelEnvironment.h"

#include "Common/qmUtils.h"
#include "vcl/StrUtils.h"
#include "vcl/StringList.h"

#include <QFile>

#include <memory>
#include <mutex>

namespace {

// Guards the three variables below. It is not recursive, so ProcessArguments and Parse, which run
// while it is held, must not lock it.
std::mutex g_lock;
// Null means not parsed yet; an empty list means parsed without finding a pair.
std::unique_ptr<TStringList> g_values;
// Lets an empty list given to SetArguments count as given, instead of falling back to the
// process's own.
bool g_haveArguments = false;
QStringList g_arguments;

QStringList ProcessArguments()
{
    QFile file(QStringLiteral("/proc/self/cmdline"));
    QStringList result;
    if (!file.open(QIODevice::ReadOnly))
        return result;
    const QList<QByteArray> parts = file.readAll().split('\0');
    for (const QByteArray& part : parts)
        result << QString::fromLocal8Bit(part);
    // The data ends with a NUL, which leaves one empty part behind.
    if (!result.isEmpty() && result.last().isEmpty())
        result.removeLast();
    return result;
}

std::unique_ptr<TStringList> Parse(const QStringList& arguments)
{
    auto values = std::make_unique<TStringList>();
    for (int i = 1; i < arguments.size(); ++i) {
        const QString& argument = arguments[i];
        // Positions count from 1 and 0 means no colon. Only the first colon splits: "Path:a:b"
        // gives the name "path" and the value "a:b".
        const int colon = Pos(QStringLiteral(":"), argument);
        if (colon == 0)
            continue;
        const QString name = LowerCase(Copy(argument, 1, colon - 1));
        // Takes at most 1000 characters; a longer value is cut there.
        const QString value = Copy(argument, colon + 1, 1000);
        // An empty value removes the name; a later value replaces an earlier one.
        values->SetValue(name, value);
    }
    return values;
}

} // namespace

QString TCommandLine::GetValue(const QString& AName)
{
    std::lock_guard<std::mutex> guard(g_lock);
    if (!g_values)
        g_values = Parse(g_haveArguments ? g_arguments : ProcessArguments());
    return g_values->Values(LowerCase(AName));
}

QStringList TCommandLine::GetArguments()
{
    std::lock_guard<std::mutex> guard(g_lock);
    return g_haveArguments ? g_arguments : ProcessArguments();
}

void TCommandLine::Reset()
{
    std::lock_guard<std::mutex> guard(g_lock);
    g_values.reset();
    g_haveArguments = false;
    g_arguments.clear();
}

void TCommandLine::SetArguments(const QStringList& AArguments)
{
    std::lock_guard<std::mutex> guard(g_lock);
    g_values.reset();
    g_haveArguments = true;
    g_arguments = AArguments;
}

void RegisterCommandLineUnit()
{
    TCommandLine::Reset();
}

QString TQuorvelEnvironment::GetArgument(const QString& AName)
{
    return TCommandLine::GetValue(AName);
}

QString TQuorvelEnvironment::GetExeDirectory()
{
    return GetApplicationPath();
}

bool TQuorvelEnvironment::IsHosted()
{
    return GetArgument(QStringLiteral("ishosted")) == QLatin1String("1");
}

QString TQuorvelEnvironment::GetCompanyDataDirectory()
{
    QString result;
    if (IsHosted())
        result = GetArgument(QStringLiteral("CompanyDataDirectory"));
    if (result.isEmpty())
        result = GetExeDirectory();
    return IncludeTrailingPathDelimiter(result);
}
