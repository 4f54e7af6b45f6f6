#pragma once

#include "Source/security/UfrmBaseFormClass.h"

// "Scan or Browse": whether a new document comes from the scanner or from a file.
class TfrmScanOrBrowse : public TfrmBaseFormClass
{
    Q_OBJECT
public:
    static constexpr TModalResult mrScan = TModalResult(10000);
    static constexpr TModalResult mrBrowse = TModalResult(10001);

    explicit TfrmScanOrBrowse(QWidget* AParent = nullptr);

    // mrScan, mrBrowse or mrCancel.
    static TModalResult Execute();
};
