#pragma once

#include "ui/Forms.h"
#include "vcl/Graphics.h"

#include <functional>

class QLabel;
class QPushButton;
class TColourLegend;

// Lets the user change the colours of a status legend: one panel per item from position 1,
// "OK" writes the legend to the colours file.
class TfrmColour : public TForm
{
    Q_OBJECT
public:
    static constexpr int PanelCount = 21;
    // Asks for a colour starting at the given one; false when the user cancels.
    using TColourChooser = std::function<bool(TColor& AColour)>;

    explicit TfrmColour(QWidget* AParent = nullptr);

    // Fills the panels from the legend; the legend must outlive the window.
    void SetLegend(TColourLegend* ALegend);
    QLabel* Panel(int ANumber) const;
    // The standard colour dialog unless replaced.
    void SetColourChooser(TColourChooser AChooser) { m_chooser = std::move(AChooser); }
    // The standard colour dialog over AParent, starting at AColour; false when cancelled.
    static bool ChooseColour(QWidget* AParent, TColor& AColour);
    // What a click on the panel does.
    void PanelClick(QLabel* APanel);

    QPushButton* btnOK = nullptr;
    QPushButton* btnCancel = nullptr;

protected:
    bool eventFilter(QObject* AWatched, QEvent* AEvent) override;

private:
    void PaintPanel(QLabel* APanel, TColor AColour);

    TColourLegend* m_legend = nullptr;
    TColourChooser m_chooser;
};
