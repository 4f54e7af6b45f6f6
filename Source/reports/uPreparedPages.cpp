#include "Source/reports/uPreparedPages.h"

#include "vcl/Exceptions.h"

namespace {

// Until the report engine's preview is linked here.
class TEngineOutput : public IPreparedPagesOutput
{
public:
    void Preview(const QByteArray&, const QString& ATitle, bool, const QString&) override
    {
        throw Exception(QStringLiteral("The report preview is not built: \"%1\" cannot be shown").arg(ATitle));
    }
    void Print(const QByteArray&, const QString& ATitle, const QString&) override
    {
        throw Exception(QStringLiteral("Report printing is not built: \"%1\" cannot be printed").arg(ATitle));
    }
};

TEngineOutput engineOutput;
IPreparedPagesOutput* installed = nullptr;

} // namespace

IPreparedPagesOutput& PreparedPagesOutput()
{
    return installed ? *installed : engineOutput;
}

IPreparedPagesOutput* SetPreparedPagesOutput(IPreparedPagesOutput* AOutput)
{
    IPreparedPagesOutput* previous = installed;
    installed = AOutput;
    return previous;
}
