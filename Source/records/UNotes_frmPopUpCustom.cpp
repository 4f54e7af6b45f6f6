/*
 * Turns the rows of the data module's notes list into one HTML text, a panel for each note with a
 * rule between them. This happens once, in the constructor, so the list must be loaded before the
 * form is made, and later changes to it do not show.
 */
#include "Source/records/UNotes_frmPopUpCustom.h"

#include "Source/records/UNotes_dmCustom.h"
#include "memtable/DataSet.h"
#include "memtable/Field.h"
#include "middleware/mwClientQuery.h"
#include "vcl/DateTimeFormat.h"

#include <QPushButton>
#include <QTextBrowser>
#include <QVBoxLayout>

TNotes_frmPopUpCustom::TNotes_frmPopUpCustom(TNotes_dmCustom* ADataModule, QWidget* AOwner) : TfrmBaseFormClass(AOwner)
{
    setObjectName(QStringLiteral("Notes_frmPopUpCustom"));
    SetCaption(QStringLiteral("Note"));
    memNotes = new QTextBrowser(this);
    memNotes->setObjectName(QStringLiteral("memNotes"));
    btnDone = new QPushButton(QStringLiteral("Done"), this);
    btnDone->setObjectName(QStringLiteral("btnDone"));
    connect(btnDone, &QPushButton::clicked, this, [this] { SetModalResult(mrOk); });
    TDataSet* notes = ADataModule->qNotes();
    QStringList panels;
    // A column missing from the query gives empty text instead of an error. Escaping keeps a "<"
    // or "&" typed in a note from being read as markup.
    auto text = [notes](const char* AField) {
        TField* field = notes->FindField(QString::fromLatin1(AField));
        return field ? field->AsString().toHtmlEscaped() : QString();
    };
    for (notes->First(); !notes->Eof(); notes->Next()) {
        TField* date = notes->FindField(QStringLiteral("dateentered"));
        // The texts go through one arg() call, so a "%1" inside a note is not replaced in turn.
        // Line breaks become tags after the escaping, which would otherwise show them as text.
        panels.append(
            QStringLiteral("<p><b>Entity Name:</b> %1 &nbsp; <b>Taken At Site:</b> %2 &nbsp; <b>User Name:</b> %3<br>"
                           "<b>Note Type:</b> %4 &nbsp; <b>Date:</b> %5</p><p>%6</p>")
                .arg(text("entity_name"), text("sitename"), text("username"), text("note_type"),
                     date && !date->IsNull() ? DateTimeToStr(date->AsDateTime()) : QString(),
                     text("note").replace(u'\n', QStringLiteral("<br>"))));
    }
    // The loop leaves the shared query past its last row; this puts it back on a note.
    notes->First();
    memNotes->setHtml(panels.join(QStringLiteral("<hr>")));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(memNotes);
    layout->addWidget(btnDone, 0, Qt::AlignRight);
    resize(640, 420);
}
