#pragma once

#include "ui/Forms.h"

class QLabel;
class QPushButton;

// The program's and the middleware server's versions.
class TfrmAbout : public TForm
{
    Q_OBJECT
public:
    explicit TfrmAbout(QWidget* AOwner = nullptr);

    QLabel* lblVersion;
    QLabel* lblMiddlewareVersion;
    QPushButton* btnOK;
};

void ShowAbout();
