/*
 * Builds bound edits, grids, buttons and actions for the booking dialogs and gives them one way to
 * report failures. A caller wraps an action in ShowingFailure, or catches the error itself and
 * passes the text to ShowActionFailure, which uses IsRefusedSave to pick the box. The functions
 * keep no state between calls.
 */
#include "Source/booking-screens/uBookingScreenControls.h"

#include "memtable/FieldAccess.h"
#include "memtable/DataSource.h"
#include "memtable/Field.h"
#include "ui/DBCtrls.h"
#include "ui/DataGrid.h"

#include "Source/booking/UCSBOOKING.h"
#include "Source/controls/uQuorvelButton.h"
#include "ui/Dialogs.h"
#include "vcl/Exceptions.h"
#include "vcl/NumberFormat.h"

#include <QAction>
#include <QLabel>
#include <QStandardPaths>
#include <QToolBar>
#include <QToolButton>

namespace BookingScreenControls {

bool HasRows(TDataSet* ADataSet)
{
    // The tests run left to right, so a null dataset or a closed one answers false before IsEmpty
    // is asked.
    return ADataSet && ADataSet->Active() && !ADataSet->IsEmpty();
}

TDataSource* Source(QObject* AOwner, const char* AName, TDataSet* ADataSet)
{
    // AOwner deletes the source with its other children; given a null owner, the caller has to
    // delete it.
    auto* ds = new TDataSource();
    ds->setParent(AOwner);
    ds->setObjectName(QString::fromLatin1(AName));
    ds->SetDataSet(ADataSet);
    return ds;
}

TDBEdit* BoundEdit(QWidget* AParent, const char* AName, TDataSource* ASource, const QString& AField, bool AReadOnly)
{
    auto* e = new TDBEdit(AParent);
    e->setObjectName(QString::fromLatin1(AName));
    e->SetDataSource(ASource);
    e->SetDataField(AField);
    e->SetReadOnly(AReadOnly);
    return e;
}

TDataGrid* NewGrid(QWidget* AParent, const char* AName, TDataSource* ASource,
                   const QList<std::pair<const char*, const char*>>& AColumns)
{
    auto* g = new TDataGrid(AParent);
    g->setObjectName(QString::fromLatin1(AName));
    g->SetDataSource(ASource);
    // Each pair is dataset field first, caption second, and the columns are added in list order.
    for (const auto& [field, caption] : AColumns)
        g->AddColumn(QString::fromLatin1(field), QString::fromLatin1(caption));
    return g;
}

TQuorvelButton* NewButton(QWidget* AParent, const char* AName, const QString& ACaption)
{
    auto* b = new TQuorvelButton(AParent);
    b->setObjectName(QString::fromLatin1(AName));
    b->setText(ACaption);
    return b;
}

QAction* NewAction(QObject* AOwner, const char* AName, const QString& ACaption)
{
    auto* a = new QAction(ACaption, AOwner);
    a->setObjectName(QString::fromLatin1(AName));
    return a;
}

void SetToolButtonVisible(QToolBar* AToolBar, QAction* AAction, bool AVisible)
{
    AAction->setVisible(AVisible);
    // A tool button added as a widget sits behind an action of the tool bar's own, and that action
    // governs its visibility. The loop therefore looks for buttons whose default action is AAction
    // and sets the placed action too.
    for (QAction* placed : AToolBar->actions())
        if (auto* button = qobject_cast<QToolButton*>(AToolBar->widgetForAction(placed));
            button && button->defaultAction() == AAction)
            placed->setVisible(AVisible);
}

bool ShowingFailure(const std::function<void()>& AAction)
{
    // Only Exception is turned into a box and false; an exception of an unrelated type still
    // reaches the caller.
    try {
        AAction();
        return true;
    } catch (const Exception& e) {
        // The error box; a refused save looks the same here as anywhere.
        ShowRefusedSave(e.Message());
        return false;
    }
}

bool IsRefusedSave(const QString& AMessage)
{
    // Only the text before the first line feed counts, and trimming drops the carriage return:
    // "Failed To Resolve Transaction\r\nRow changed" matches, while the same words on a second
    // line do not. Case matters.
    return AMessage.section(u'\n', 0, 0).trimmed() == u"Failed To Resolve Transaction";
}

void ShowRefusedSave(const QString& AMessage)
{
    MessageDlg(AMessage, mtError, {mbOK});
}

void ShowActionFailure(const QString& AMessage)
{
    if (IsRefusedSave(AMessage))
        ShowRefusedSave(AMessage);
    else
        ShowMessage(AMessage);
}

void ShowSplitTotals(const TCSBOOKING& ABooking, QLabel* AClientNet, QLabel* AClientVAT, QLabel* AClientGross,
                     QLabel* AThirdPartyNet, QLabel* AThirdPartyVAT, QLabel* AThirdPartyGross)
{
    // All six amounts share one format, currency with two decimals. The labels are not tested for
    // null, so each must exist.
    const auto show = [](QLabel* ALabel, Currency AValue) { ALabel->setText(CurrToStrF(AValue, ffCurrency, 2)); };
    show(AClientNet, ABooking.ClientSplitNet());
    show(AClientVAT, ABooking.ClientSplitVAT());
    show(AClientGross, ABooking.ClientSplitGross());
    show(AThirdPartyNet, ABooking.ThirdPartySplitNet());
    show(AThirdPartyVAT, ABooking.ThirdPartySplitVAT());
    show(AThirdPartyGross, ABooking.ThirdPartySplitGross());
}

QString CalculatorProgram()
{
    // The order is the preference: with only kcalc and xcalc installed, the path of kcalc is
    // returned.
    for (const char* name : {"gnome-calculator", "kcalc", "galculator", "mate-calc", "xcalc"}) {
        const QString path = QStandardPaths::findExecutable(QString::fromLatin1(name));
        if (!path.isEmpty())
            return path;
    }
    return QString();
}

} // namespace BookingScreenControls
