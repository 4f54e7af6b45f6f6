#pragma once

#include <QList>
#include <QString>

#include <functional>
#include <utility>

class QAction;
class QLabel;
class QObject;
class QToolBar;
class QWidget;
class TCSBOOKING;
class TDBEdit;
class TDataGrid;
class TDataSet;
class TDataSource;
class TField;
class TQuorvelButton;

// Small builders and readers shared by the booking screens' dialogs.
namespace BookingScreenControls {

bool HasRows(TDataSet* ADataSet);

TDataSource* Source(QObject* AOwner, const char* AName, TDataSet* ADataSet);
TDBEdit* BoundEdit(QWidget* AParent, const char* AName, TDataSource* ASource, const QString& AField, bool AReadOnly);
TDataGrid* NewGrid(QWidget* AParent, const char* AName, TDataSource* ASource,
                   const QList<std::pair<const char*, const char*>>& AColumns);
// A secured button or an action named for its rights item.
TQuorvelButton* NewButton(QWidget* AParent, const char* AName, const QString& ACaption);
QAction* NewAction(QObject* AOwner, const char* AName, const QString& ACaption);

// Shows or hides an action and the tool bar's button for it (a button placed on a tool bar
// keeps showing when only its action is hidden).
void SetToolButtonVisible(QToolBar* AToolBar, QAction* AAction, bool AVisible);

// Runs AAction; a failure's message is shown in a message box. False when it failed.
bool ShowingFailure(const std::function<void()>& AAction);

// A save the server refused: "Failed To Resolve Transaction" with the reason on the next line.
bool IsRefusedSave(const QString& AMessage);
// The one error box a refused save shows in, whichever action saved.
void ShowRefusedSave(const QString& AMessage);
// An action's failure as a plain message, except a refused save, which gets its error box.
void ShowActionFailure(const QString& AMessage);

// The booking's split totals as last calculated: the client's net, VAT and gross, then the
// third party's.
void ShowSplitTotals(const TCSBOOKING& ABooking, QLabel* AClientNet, QLabel* AClientVAT, QLabel* AClientGross,
                     QLabel* AThirdPartyNet, QLabel* AThirdPartyVAT, QLabel* AThirdPartyGross);

// The desktop's calculator program, empty when none is installed.
QString CalculatorProgram();

} // namespace BookingScreenControls
