/*
 * Lets the user pick four chart colours and a line style, kept in the "AllocChart" section of an
 * ini file among the user's files. The constructor loads the stored values into the swatches and
 * radio buttons, and a click on a swatch changes that label alone. Exit writes everything back, so
 * until then the labels and buttons hold the only copy of the changes.
 */
#include "AllocationChart/ColourPaletteUnit.h"

#include "ClientCommon/uGlobalCC.h"
#include "Common/GlobConfig.h"
#include "Source/booking-screens/UfrmColour.h"
#include "ui/ControlColor.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace {

const QString Section = QStringLiteral("AllocChart");

// The key serves both as the ini entry and as the object name of the swatch label. Exit writes
// under the object name, so the two must stay equal for a colour to be found again.
struct TSwatch
{
    const char* Key;
    TColor Default;
    const char* Caption;
};
const TSwatch Swatches[] = {{"SiteColour", 15793151, "Site & Group"},
                            {"MondayColour", 0x80FFFF, "Monday, Wednesday, Friday"},
                            {"TuesdayColour", 12632256, "Tuesday, Thursday, Saturday"},
                            {"SundayColour", 8454016, "Sunday"}};

} // namespace

QString TfrmColourPalette::FileName()
{
    return TGlobalCC::GetUserFilesPath() + QStringLiteral("Quorvel.ini");
}

TfrmColourPalette::TfrmColourPalette(QWidget* AParent) : TForm(AParent)
{
    setObjectName(QStringLiteral("frmColourPalette"));
    SetCaption(QStringLiteral("Colour Palette"));
    const QString file = FileName();
    auto* layout = new QVBoxLayout(this);
    auto* grid = new QGridLayout;
    // Matched to Swatches by position, so both lists must keep the same order and length.
    QLabel** shapes[] = {&shpSite, &shpMonday, &shpTuesday, &shpSunday};
    for (int i = 0; i < 4; ++i) {
        auto* swatch = new QLabel(this);
        swatch->setObjectName(QString::fromLatin1(Swatches[i].Key));
        swatch->setMinimumSize(60, 24);
        swatch->setFrameShape(QFrame::Box);
        // A label does not fill its own background by default, and here the background is what
        // shows the colour.
        swatch->setAutoFillBackground(true);
        SetControlColor(swatch, ReadIniInteger(file, Section, QString::fromLatin1(Swatches[i].Key), Swatches[i].Default));
        swatch->installEventFilter(this);
        swatch->setCursor(Qt::PointingHandCursor);
        *shapes[i] = swatch;
        grid->addWidget(swatch, i, 0);
        grid->addWidget(new QLabel(QString::fromLatin1(Swatches[i].Caption), this), i, 1);
    }
    layout->addLayout(grid);
    auto* lines = new QGroupBox(QStringLiteral("Lines"), this);
    auto* linesLayout = new QVBoxLayout(lines);
    rbBoth = new QRadioButton(QStringLiteral("Both"), lines);
    rbHorizontal = new QRadioButton(QStringLiteral("Horizontal"), lines);
    rbVertical = new QRadioButton(QStringLiteral("Vertical"), lines);
    for (QRadioButton* button : {rbBoth, rbHorizontal, rbVertical})
        linesLayout->addWidget(button);
    // A missing entry selects "Horizontal", while a stored text other than "Horizontal" or
    // "Vertical" selects "Both".
    const QString chosen = ReadIniString(file, Section, QStringLiteral("Lines"), QStringLiteral("Horizontal"));
    (chosen == u"Horizontal" ? rbHorizontal : chosen == u"Vertical" ? rbVertical : rbBoth)->setChecked(true);
    layout->addWidget(lines);
    btnExit = new QPushButton(QStringLiteral("Exit"), this);
    btnExit->setObjectName(QStringLiteral("btnExit"));
    layout->addWidget(btnExit);
    connect(btnExit, &QPushButton::clicked, this, [this] { Exit(); });
    // The chooser changes the colour through its reference and returns whether to use it.
    m_chooser = [this](TColor& AColour) { return TfrmColour::ChooseColour(this, AColour); };
}

void TfrmColourPalette::SwatchClick(QLabel* ASwatch)
{
    TColor colour = GetControlColor(ASwatch);
    // The chooser works on a copy, so the swatch keeps its colour when the choice is not accepted.
    if (m_chooser(colour))
        SetControlColor(ASwatch, colour);
}

void TfrmColourPalette::Exit()
{
    const QString file = FileName();
    // All four colours are written, changed or not, so defaults shown at loading become stored
    // values too.
    for (QLabel* swatch : {shpSite, shpMonday, shpTuesday, shpSunday})
        WriteIniInteger(file, Section, swatch->objectName(), GetControlColor(swatch));
    WriteIniString(file, Section, QStringLiteral("Lines"),
                   rbHorizontal->isChecked() ? QStringLiteral("Horizontal")
                   : rbVertical->isChecked() ? QStringLiteral("Vertical")
                                             : QStringLiteral("Both"));
    SetModalResult(mrOk);
}

bool TfrmColourPalette::eventFilter(QObject* AWatched, QEvent* AEvent)
{
    // The constructor installs this filter on the swatches and not on their captions, so a label
    // arriving here is a swatch. The button is not checked: releasing any of them opens the
    // chooser.
    if (AEvent->type() == QEvent::MouseButtonRelease)
        if (auto* swatch = qobject_cast<QLabel*>(AWatched)) {
            SwatchClick(swatch);
            return true;
        }
    return TForm::eventFilter(AWatched, AEvent);
}
