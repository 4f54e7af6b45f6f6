#pragma once

// The main routine after the start-up registrations: installs the crash-reporter hooks,
// creates the global modules and the main window and runs the message loop until the main
// window closes. When start-up could not connect it returns at once.
void QuorvelClientMain();
