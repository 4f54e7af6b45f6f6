/*
 * Lets the user search notes by type and reference and open the client, vehicle or booking a found
 * note belongs to. Search passes the inputs to the data module, which runs the query that the grid
 * shows. UpdateView then derives the View button's caption and state from the current row, and
 * runs again whenever the grid's focused record changes, so the button follows the selection.
 */
#include "Source/records/UNotes_frmSearchNote.h"

#include "ClientCommon/uGlobalCC.h"
#include "Source/records/INoteNeighbours.h"
#include "Source/records/UNotes_dmCustom.h"
#include "Source/uimanagers/uQuorvelUIManager.h"
#include "memtable/DataSet.h"
#include "memtable/Field.h"
#include "memtable/kbmMemTable.h"
#include "middleware/mwClientQuery.h"
#include "ui/DataGrid.h"

#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

TNotes_frmSearchNote::TNotes_frmSearchNote(TNotes_dmCustom* ADataModule, QWidget* AOwner)
    : TfrmBaseFormClass(AOwner), m_dm(ADataModule)
{
    setObjectName(QStringLiteral("Notes_frmSearchNote"));
    SetCaption(QStringLiteral("Notes Search"));
    cbNoteType = new QComboBox(this);
    cbNoteType->setObjectName(QStringLiteral("cbNoteType"));
    // The note types, "any type" and "EMAILQUOTE", by their text.
    QList<QPair<QString, QString>> types = {{QString(), QStringLiteral("NONE")},
                                            {QStringLiteral("EMAILQUOTE"), QStringLiteral("EMAILQUOTE")}};
    // Without the cache, or with its table closed, the box offers just the two fixed entries.
    if (TGlobalCC* cache = GlobalCC()) {
        TDataSet* t = cache->mtNotesType;
        if (t && t->Active())
            for (t->First(); !t->Eof(); t->Next())
                types.append({t->FieldByName(QStringLiteral("note_type"))->AsString(),
                              t->FieldByName(QStringLiteral("notes_history_type_pkey"))->AsString()});
    }
    // The empty text of "NONE" sorts to the top. The sort is stable, so types with equal text keep
    // the order they were added in.
    std::stable_sort(types.begin(), types.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    for (const auto& [text, key] : types)
        cbNoteType->addItem(text, key);
    // Chosen by key and not by position, so the default does not depend on how the texts sort.
    cbNoteType->setCurrentIndex(cbNoteType->findData(QStringLiteral("NONE")));
    edtNoteRef = new QLineEdit(this);
    edtNoteRef->setObjectName(QStringLiteral("edtNoteRef"));
    // Typed text is put in upper case, "ab1" becoming "AB1". textEdited is not emitted for
    // setText, so the change does not call this handler again. Text already in upper case is left
    // alone, because setText would move the cursor to the end.
    connect(edtNoteRef, &QLineEdit::textEdited, this, [this](const QString& AText) {
        if (AText != AText.toUpper())
            edtNoteRef->setText(AText.toUpper());
    });
    connect(edtNoteRef, &QLineEdit::returnPressed, this, &TNotes_frmSearchNote::Search);
    btnSearch = new QPushButton(QStringLiteral("Search"), this);
    btnSearch->setObjectName(QStringLiteral("btnSearch"));
    btnView = new QPushButton(QStringLiteral("View"), this);
    btnView->setObjectName(QStringLiteral("btnView"));
    btnDone = new QPushButton(QStringLiteral("Done"), this);
    btnDone->setObjectName(QStringLiteral("btnDone"));
    grdNotes = new TDataGrid(this);
    grdNotes->setObjectName(QStringLiteral("grdNotes"));
    grdNotes->SetEditing(false);
    grdNotes->AddColumn(QStringLiteral("reference_no"), QStringLiteral("Ref No"), 80);
    grdNotes->AddColumn(QStringLiteral("entity_name"), QStringLiteral("Entity Name"), 100);
    grdNotes->AddColumn(QStringLiteral("dateentered"), QStringLiteral("Date"), 110);
    grdNotes->AddColumn(QStringLiteral("note"), QStringLiteral("Note"), 360);
    grdNotes->SetDataSource(m_dm->dsSearchNotes());
    connect(btnSearch, &QPushButton::clicked, this, &TNotes_frmSearchNote::Search);
    connect(btnView, &QPushButton::clicked, this, [this] { m_dm->ViewSearchEntity(); });
    // A double-click follows the button's state, so a row whose View is disabled cannot be opened
    // this way either.
    connect(grdNotes, &TDataGrid::RecordDoubleClicked, this, [this] {
        if (btnView->isEnabled())
            m_dm->ViewSearchEntity();
    });
    connect(grdNotes, &TDataGrid::FocusedRecordChanged, this, &TNotes_frmSearchNote::UpdateView);
    connect(btnDone, &QPushButton::clicked, this, [this] { SetModalResult(mrOk); });
    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("Note Type"), cbNoteType);
    form->addRow(QStringLiteral("Note Ref"), edtNoteRef);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(btnSearch);
    buttons->addWidget(btnView);
    buttons->addStretch();
    buttons->addWidget(btnDone);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addLayout(buttons);
    layout->addWidget(grdNotes);
    resize(760, 480);
    // The query belongs to the data module and may still be open from an earlier search, so the
    // button's first state is read from it.
    UpdateView();
}

// Passes the selected type's key, not its text. The button is updated directly too, so a search
// that finds nothing disables it without relying on a grid event.
void TNotes_frmSearchNote::Search()
{
    m_dm->SearchNotes(edtNoteRef->text(), cbNoteType->currentData().toString());
    UpdateView();
}

// A row of kind "Client" gives an enabled "View Client"; a closed or empty search gives a disabled
// "View". Find is used because it can report that no booking display is registered, which
// ViewSearchEntity relies on having.
void TNotes_frmSearchNote::UpdateView()
{
    const QString entity =
        m_dm->qSearchNotes()->Active() && !m_dm->qSearchNotes()->IsEmpty() ? m_dm->GetSearchEntityName() : QString();
    // A booking opens only once the booking screens are there.
    const bool viewable = entity.compare(QLatin1String("booking"), Qt::CaseInsensitive) != 0
                          || TUIManagerRegistry::Find<IBookingDisplay>() != nullptr;
    btnView->setEnabled(!entity.isEmpty() && viewable);
    btnView->setText(entity.isEmpty() ? QStringLiteral("View") : QStringLiteral("View ") + entity);
}

void TNotes_frmSearchNote::showEvent(QShowEvent* AEvent)
{
    TfrmBaseFormClass::showEvent(AEvent);
    // Focus is set at each showing, after the base class has handled the event, so a reference can
    // be typed at once and Enter starts the search.
    edtNoteRef->setFocus();
}
