// The help menu's entries and the front screen's widget.
#include "uHelpNeighbours.h"

#include "Source/shell/uRegistrations.h"

#include "Source/dashboard/UfrmQuorvelWidget.h"
#include "Source/help/UfrmAbout.h"
#include "Source/help/UfrmQuorvelManual.h"
#include "Source/help/UfrmQuorvelVideoHelp.h"
#include "Source/help/uHelpSystem.h"

// Each entry gets the main window as its argument. The manual and the widget pass it on to the
// function that shows them, and the other four ignore it.
void RegisterHelpNeighbours(TRegistrations& registrations)
{
    registrations.Entry(QStringLiteral("acHelp_QuorvelManual"),
                        [](QWidget* AMainWindow) { ShowQuorvelManual(AMainWindow); });
    registrations.Entry(QStringLiteral("acHelp_Videos"), [](QWidget*) { ShowVideoHelp(); });
    registrations.Entry(QStringLiteral("acHelp_About"), [](QWidget*) { ShowAbout(); });
    // The website and updates entries call static methods of the help system, so no help object
    // has to exist first.
    registrations.Entry(QStringLiteral("acHelp_QuorvelWebsite"), [](QWidget*) { THelpSystem::OpenWebsite(); });
    registrations.Entry(QStringLiteral("acHelp_QuorvelUpdates"), [](QWidget*) { THelpSystem::OpenUpdates(); });
    registrations.Entry(QStringLiteral("acWidget"), [](QWidget* AMainWindow) { ShowQuorvelWidget(AMainWindow); });
}
