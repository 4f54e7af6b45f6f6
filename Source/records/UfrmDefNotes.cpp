/*
 * Builds and shows a modal window with three captioned texts one above the other and a Done
 * button; ShowNotes does both in one call.
 */
#include "Source/records/UfrmDefNotes.h"

#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

TfrmDefNotes::TfrmDefNotes(const QString& ACaption1, const QString& AText1, const QString& ACaption2,
                           const QString& AText2, const QString& ACaption3, const QString& AText3, QWidget* AOwner)
    : TfrmBaseFormClass(AOwner)
{
    setObjectName(QStringLiteral("frmDefNotes"));
    auto* layout = new QVBoxLayout(this);
    int n = 0;
    // A box is made for each pair even when its text is empty, in the order of the arguments.
    for (const auto& [caption, text] :
         {std::pair{ACaption1, AText1}, std::pair{ACaption2, AText2}, std::pair{ACaption3, AText3}}) {
        auto* box = new QGroupBox(caption, this);
        // The counter moves here alone, so box and label share a number: gbNote1 holds lblNote1.
        box->setObjectName(QStringLiteral("gbNote%1").arg(++n));
        auto* label = new QLabel(text, box);
        label->setObjectName(QStringLiteral("lblNote%1").arg(n));
        label->setWordWrap(true);
        (new QVBoxLayout(box))->addWidget(label);
        layout->addWidget(box);
    }
    auto* done = new QPushButton(QStringLiteral("Done"), this);
    done->setObjectName(QStringLiteral("btnDone"));
    connect(done, &QPushButton::clicked, this, [this] { SetModalResult(mrOk); });
    layout->addWidget(done, 0, Qt::AlignRight);
}

void TfrmDefNotes::ShowNotes(const QString& ACaption1, const QString& AText1, const QString& ACaption2,
                             const QString& AText2, const QString& ACaption3, const QString& AText3)
{
    // The form lives on the stack and is gone once ShowModal returns, whichever way the user
    // closed it.
    TfrmDefNotes form(ACaption1, AText1, ACaption2, AText2, ACaption3, AText3);
    form.ShowModal();
}
