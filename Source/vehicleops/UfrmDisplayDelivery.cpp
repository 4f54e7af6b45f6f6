/*
 * Builds a modal form with four entry boxes and a driver legend at the left and a blank white
 * panel as the map. The mode picks the caption and decides whether Refresh does anything. Show
 * Drivers is a checkable action whose state drives the legend's visibility, and its runs are
 * counted in m_driversLoaded.
 */
#include "Source/vehicleops/UfrmDisplayDelivery.h"

#include "ui/Bars.h"

#include <QAction>
#include <QColorDialog>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

void ShowColour(QPushButton* AButton, const QColor& AColour)
{
    // The property keeps the colour as a value, so the picker can open on the current one; the
    // style sheet just displays it.
    AButton->setProperty("colour", AColour);
    AButton->setStyleSheet(QStringLiteral("background-color: %1").arg(AColour.name()));
}

} // namespace

TfrmDisplayDelivery::TfrmDisplayDelivery(int AMode, QWidget* AParent) : TfrmToolBarForm(AParent), m_mode(AMode)
{
    setObjectName(QStringLiteral("frmDisplayDelivery"));
    // A mode other than 0 gets the delivery caption, while Refresh below tests for exactly 1.
    SetCaption(AMode == 0 ? QStringLiteral("Where are my drivers?") : QStringLiteral("Display Delivery"));
    const auto action = [this](const char* AName, const QString& ACaption, bool ACheckable) {
        auto* a = new QAction(ACaption, this);
        a->setObjectName(QString::fromLatin1(AName));
        a->setCheckable(ACheckable);
        // The button takes the action's name without its first two letters: acClose gives
        // btnClose.
        ToolBar1->AddToolButton(a)->setObjectName(QStringLiteral("btn") + a->objectName().mid(2));
        return a;
    };
    acClose = action("acClose", QStringLiteral("Close"), false);
    acRefresh = action("acRefresh", QStringLiteral("Refresh"), false);
    acShowDrivers = action("acShowDrivers", QStringLiteral("Show Drivers"), true);
    acShowLayers = action("acShowLayers", QStringLiteral("Show Layers"), true);
    connect(acClose, &QAction::triggered, this, [this] { SetModalResult(mrCancel); });
    connect(acShowDrivers, &QAction::triggered, this, &TfrmDisplayDelivery::ShowDrivers);
    connect(acRefresh, &QAction::triggered, this, [this] {
        // trigger() also flips the checkable action, so ShowDrivers receives the new state just as
        // after a click on the button.
        if (m_mode == 1)
            acShowDrivers->trigger();
    });

    auto* side = new QWidget(this);
    side->setObjectName(QStringLiteral("pnlLeft"));
    side->setFixedWidth(220);
    auto* form = new QFormLayout(side);
    const auto edit = [side, form](const char* AName, const QString& ACaption) {
        auto* e = new QLineEdit(side);
        e->setObjectName(QString::fromLatin1(AName));
        form->addRow(ACaption, e);
        return e;
    };
    edFrom = edit("edFrom", QStringLiteral("From"));
    edTo = edit("edTo", QStringLiteral("To"));
    edRegNo = edit("edRegNo", QStringLiteral("RegNo"));
    edDriverName = edit("edDriverName", QStringLiteral("DriverName"));
    gbLegend = new QGroupBox(QStringLiteral("Legend"), side);
    gbLegend->setObjectName(QStringLiteral("gbLegend"));
    auto* legend = new QFormLayout(gbLegend);
    const QColor colours[] = {Qt::blue, Qt::red, Qt::green, Qt::cyan};
    for (int i = 0; i < 4; ++i) {
        cpDriver[i] = new QPushButton(gbLegend);
        // Names and labels count from 1 while the array counts from 0: cpDriver[0] is "cpDriver1".
        cpDriver[i]->setObjectName(QStringLiteral("cpDriver%1").arg(i + 1));
        ShowColour(cpDriver[i], colours[i]);
        legend->addRow(QStringLiteral("Driver %1").arg(i + 1), cpDriver[i]);
        // The click handler outlives the loop, so it captures its own copy of the pointer and not
        // the index.
        QPushButton* picker = cpDriver[i];
        connect(picker, &QPushButton::clicked, this, [this, picker] {
            const QColor chosen = QColorDialog::getColor(picker->property("colour").value<QColor>(), this);
            // Cancelling the dialog returns an invalid colour, and the button then keeps the one
            // it had.
            if (chosen.isValid())
                ShowColour(picker, chosen);
        });
    }
    form->addRow(gbLegend);
    // Matches the unchecked Show Drivers action at the start.
    gbLegend->setVisible(false);

    // The map: an empty area.
    wbMap = new QWidget(this);
    wbMap->setObjectName(QStringLiteral("wbMap"));
    // A plain child widget does not paint its palette background by itself; without this the white
    // set below would not appear.
    wbMap->setAutoFillBackground(true);
    QPalette palette = wbMap->palette();
    palette.setColor(QPalette::Window, Qt::white);
    wbMap->setPalette(palette);
    auto* body = new QHBoxLayout();
    body->addWidget(side);
    body->addWidget(wbMap, 1);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(9, 60, 9, 9);
    layout->addLayout(body);
    resize(900, 600);
}

// ADown is the action's new checked state. The counter goes up on hiding as well as on showing.
void TfrmDisplayDelivery::ShowDrivers(bool ADown)
{
    gbLegend->setVisible(ADown);
    // Loading the drivers puts nothing on the map.
    ++m_driversLoaded;
}

// The window lives on the stack for the length of the modal run; closing it with Close returns
// mrCancel.
int TfrmDisplayDelivery::ShowDelivery(int AMode)
{
    TfrmDisplayDelivery window(AMode);
    return window.ShowModal();
}
