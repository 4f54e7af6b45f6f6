/*
 * Edits the colours of a legend through a grid of clickable labels. The constructor makes a fixed
 * set of disabled panels, and SetLegend names, paints and enables those that have a legend item. A
 * click reaches PanelClick through the event filter, asks the replaceable chooser for a colour and
 * puts it straight into the legend. OK then has the legend save itself.
 */
#include "Source/booking-screens/UfrmColour.h"

#include "Source/booking-screens/uColourLegend.h"
#include "ui/ControlColor.h"

#include <QColorDialog>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QVBoxLayout>

TfrmColour::TfrmColour(QWidget* AParent) : TForm(AParent)
{
    setObjectName(QStringLiteral("frmColour"));
    SetCaption(QStringLiteral("Colour"));
    auto* layout = new QVBoxLayout(this);
    auto* grid = new QGridLayout();
    // Panels fill rows of three from number 1, so panel 5 lands in row 1, column 1, counted from
    // 0. The number in the object name is what later ties a panel to its legend position.
    for (int n = 1; n <= PanelCount; ++n) {
        auto* panel = new QLabel(this);
        panel->setObjectName(QStringLiteral("Panel%1").arg(n));
        panel->setFrameShape(QFrame::Panel);
        panel->setFrameShadow(QFrame::Raised);
        panel->setAlignment(Qt::AlignCenter);
        panel->setMinimumSize(140, 28);
        panel->setAutoFillBackground(true);
        panel->setEnabled(false);
        // A label has no click signal, so the form watches its mouse events instead.
        panel->installEventFilter(this);
        grid->addWidget(panel, (n - 1) / 3, (n - 1) % 3);
    }
    layout->addLayout(grid);
    auto* buttons = new QHBoxLayout();
    buttons->addStretch();
    btnOK = new QPushButton(QStringLiteral("OK"), this);
    btnCancel = new QPushButton(QStringLiteral("Cancel"), this);
    buttons->addWidget(btnOK);
    buttons->addWidget(btnCancel);
    layout->addLayout(buttons);
    connect(btnOK, &QPushButton::clicked, this, [this] {
        if (m_legend)
            m_legend->SaveColours();
        SetModalResult(mrOk);
    });
    SetModalResultOnClick(btnCancel, mrCancel);
    m_chooser = [this](TColor& AColour) { return ChooseColour(this, AColour); };
}

bool TfrmColour::ChooseColour(QWidget* AParent, TColor& AColour)
{
    // A cancelled dialog returns an invalid colour, and AColour is then left as it was.
    const QColor chosen = QColorDialog::getColor(TColorToQColor(AColour), AParent);
    if (!chosen.isValid())
        return false;
    AColour = QColorToTColor(chosen);
    return true;
}

// Gives null for a number outside 1 to PanelCount, which SetLegend relies on to stop.
QLabel* TfrmColour::Panel(int ANumber) const
{
    return findChild<QLabel*>(QStringLiteral("Panel%1").arg(ANumber), Qt::FindDirectChildrenOnly);
}

void TfrmColour::PaintPanel(QLabel* APanel, TColor AColour)
{
    SetControlColor(APanel, AColour);
    // The palette is read after SetControlColor so that setting the white text keeps the new
    // background.
    QPalette palette = APanel->palette();
    palette.setColor(QPalette::WindowText, Qt::white);
    APanel->setPalette(palette);
}

void TfrmColour::SetLegend(TColourLegend* ALegend)
{
    m_legend = ALegend;
    // Position 0 has no panel: the panels are numbered from 1.
    for (int i = 1; m_legend && i < m_legend->Count(); ++i) {
        QLabel* panel = Panel(i);
        // A legend with more items than there are panels is shown only as far as the panels reach.
        if (!panel)
            break;
        panel->setText(m_legend->Name(i));
        PaintPanel(panel, m_legend->Colour(i));
        panel->setEnabled(true);
    }
}

void TfrmColour::PanelClick(QLabel* APanel)
{
    if (!APanel || !APanel->isEnabled() || !m_legend)
        return;
    bool numbered = false;
    // The position is read back from the name: "Panel12" without its first five characters gives
    // 12.
    const int position = APanel->objectName().mid(5).toInt(&numbered);
    // The count is checked again since the legend may have changed after the panels were filled.
    if (!numbered || position >= m_legend->Count())
        return;
    TColor colour = m_legend->Colour(position);
    if (!m_chooser(colour))
        return;
    PaintPanel(APanel, colour);
    m_legend->SetColour(position, colour);
}

bool TfrmColour::eventFilter(QObject* AWatched, QEvent* AEvent)
{
    if (AEvent->type() == QEvent::MouseButtonRelease) {
        auto* panel = qobject_cast<QLabel*>(AWatched);
        if (panel && static_cast<QMouseEvent*>(AEvent)->button() == Qt::LeftButton) {
            PanelClick(panel);
            // A left release is consumed here, while other buttons and events go on to the base
            // form.
            return true;
        }
    }
    return TForm::eventFilter(AWatched, AEvent);
}
