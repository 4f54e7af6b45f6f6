/*
 * Builds a small fixed window with a caption, an information text and a bar, which the code doing
 * the work moves on through the setters. The range should be set before the position, since the
 * bar checks each value against it.
 */
#include "AccountingInterface/FormProcessing.h"

#include <QLabel>
#include <QProgressBar>

TfrmProcessing::TfrmProcessing(QWidget* AParent) : TForm(AParent)
{
    setObjectName(QStringLiteral("frmProcessing"));
    SetCaption(QStringLiteral("Processing"));
    // No border icons: the run closes it.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    setFixedSize(430, 53);
    lblProgress = new QLabel(QStringLiteral("Progress:"), this);
    lblProgress->setObjectName(QStringLiteral("Label1"));
    lblProgress->setGeometry(8, 6, 100, 16);
    lblProgressInformation = new QLabel(QStringLiteral("0"), this);
    lblProgressInformation->setObjectName(QStringLiteral("lblProgressInformation"));
    // Ends at 222 + 200 = 422, the same right edge as the bar at 8 + 414, which leaves 8 pixels of
    // the 430 wide window.
    lblProgressInformation->setGeometry(222, 6, 200, 16);
    lblProgressInformation->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    pbProcessing = new QProgressBar(this);
    pbProcessing->setObjectName(QStringLiteral("pbProcessing"));
    pbProcessing->setGeometry(8, 26, 414, 20);
    pbProcessing->setTextVisible(false);
}

void TfrmProcessing::SetMax(int AValue)
{
    pbProcessing->setMaximum(AValue);
}

void TfrmProcessing::SetMin(int AValue)
{
    pbProcessing->setMinimum(AValue);
}

// QProgressBar ignores a value outside its current range and keeps the old position.
void TfrmProcessing::SetPosition(int AValue)
{
    pbProcessing->setValue(AValue);
}

void TfrmProcessing::SetProgressInformation(const QString& AText)
{
    lblProgressInformation->setText(AText);
}
