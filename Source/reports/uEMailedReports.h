#pragma once

#include "Common/qmExceptions.h"

#include <QObject>

VCL_DECLARE_EXCEPTION(EEmailedCSVReportManager, Exception)

// The manager of e-mailed CSV reports: one per process, with no operations of its own yet.
// Nothing in the program creates it.
class TEmailedCSVReportManager : public QObject
{
    Q_OBJECT
public:
    // A second one raises "Singleton voilation for TEmailedCSVReportManager".
    TEmailedCSVReportManager();
    ~TEmailedCSVReportManager() override;

    static TEmailedCSVReportManager* Instance();
    // Frees the one that exists, if any (at shutdown).
    static void FreeInstance();
};
