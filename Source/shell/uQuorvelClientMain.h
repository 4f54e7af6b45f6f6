#pragma once

#include <QString>

#include <functional>

class QWidget;

// The main routine after the start-up registrations: installs the crash-reporter hooks,
// creates the global modules and the main window and runs the message loop until the main
// window closes; the modules are freed when it ends. When start-up could not connect it
// returns at once. An empty program folder is the executable's (the server-settings module
// reads its ini files there). The main window is the front screen unless a factory makes another.
using TMainFormFactory = std::function<QWidget*()>;
void QuorvelClientMain(const QString& AProgramFolder = QString(), const TMainFormFactory& AMainForm = {});
