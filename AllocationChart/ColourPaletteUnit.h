#pragma once

#include "ui/Forms.h"
#include "vcl/Graphics.h"

#include <functional>

class QButtonGroup;
class QLabel;
class QPushButton;
class QRadioButton;

// "Colour Palette": the banded chart's colours and grid lines in the program's ini.
class TfrmColourPalette : public TForm
{
    Q_OBJECT
public:
    using TColourChooser = std::function<bool(TColor& AColour)>;

    explicit TfrmColourPalette(QWidget* AParent = nullptr);

    static QString FileName();
    void SetColourChooser(TColourChooser AChooser) { m_chooser = std::move(AChooser); }
    // What a click on the swatch does.
    void SwatchClick(QLabel* ASwatch);
    // Writes the colours and the lines, then closes.
    void Exit();

    QLabel *shpSite, *shpMonday, *shpTuesday, *shpSunday;
    QRadioButton *rbBoth, *rbHorizontal, *rbVertical;
    QPushButton* btnExit = nullptr;

protected:
    bool eventFilter(QObject* AWatched, QEvent* AEvent) override;

private:
    TColourChooser m_chooser;
};
