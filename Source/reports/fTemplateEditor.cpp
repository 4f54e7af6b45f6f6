/*
 * Runs a modal window in which one stored text template is renamed, edited as rich text, saved,
 * printed or exported. EditTemplate fetches the row, or appends a new one, and copies its text
 * through the byte array m_work into the editor's document; SaveTemplate sends it back the same
 * way. Unsaved work is tracked by the document's own modified flag for the text and by
 * m_nameChanged for the name, and done() consults both before the window may close. The
 * constructor has to create the widgets before BuildActions, which wires them to menus, tool bars
 * and shortcuts.
 */
#include "Source/reports/fTemplateEditor.h"

#include "Common/uQuorvelBusinessObject.h"
#include "Source/reports/uTemplate.h"
#include "Source/reports/uTemplateUIManager.h"
#include "texttemplates/TextTemplateDocument.h"
#include "ui/Dialogs.h"

#include <QAction>
#include <QApplication>
#include <QBuffer>
#include <QComboBox>
#include <QCursor>
#include <QFile>
#include <QFontComboBox>
#include <QFontDatabase>
#include <QHBoxLayout>
#include <QImage>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QPrintDialog>
#include <QStatusBar>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextList>
#include <QTextTable>
#include <QToolBar>
#include <QUrl>
#include <QVBoxLayout>

// Pasting and dropping are offered for content that has a text form, so a bare image on the
// clipboard is refused; pictures come in through InsertPicture instead.
bool TTemplateTextEdit::canInsertFromMimeData(const QMimeData* ASource) const
{
    return ASource->hasText();
}

// Takes the plain text even when the source also carries HTML, so foreign fonts and colours stay
// out of the template. The text gets the format at the caret and replaces a selection.
void TTemplateTextEdit::insertFromMimeData(const QMimeData* ASource)
{
    if (ASource->hasText())
        textCursor().insertText(ASource->text());
}

// Builds the widgets, then the actions, then the signal handlers and the layout. BuildActions uses
// the editor, menu bar, tool bars and font boxes, so it must come after all of them. No template
// is loaded here; EditTemplate does that.
TfrmTemplateEditor::TfrmTemplateEditor(QWidget* AParent)
    : TForm(AParent)
    , m_template(TemplateManager()->NewTemplate())
{
    setObjectName(QStringLiteral("frmTemplateEditor"));
    SetCaption(QStringLiteral("Template Editor"));
    edtTemplateName = new QLineEdit(this);
    edtTemplateName->setObjectName(QStringLiteral("edtTemplateName"));
    // TEMPLATE_NAME's width.
    edtTemplateName->setMaxLength(100);
    RichViewEdit1 = new TTemplateTextEdit(this);
    RichViewEdit1->setObjectName(QStringLiteral("RichViewEdit1"));
    RichViewEdit1->setAcceptRichText(true);
    mnuMain = new QMenuBar(this);
    tbMain = new QToolBar(QStringLiteral("Main"), this);
    tbFormatting = new QToolBar(QStringLiteral("Formatting"), this);
    tbFont = new QToolBar(QStringLiteral("Font"), this);
    cmbFont = new QFontComboBox(this);
    cmbFont->setObjectName(QStringLiteral("cmbFont"));
    cmbFontSize = new QComboBox(this);
    cmbFontSize->setObjectName(QStringLiteral("cmbFontSize"));
    cmbFontSize->setEditable(true);
    // Without this the editable box would complete a typed size from its list, turning a typed 1
    // into 10, for example.
    cmbFontSize->setCompleter(nullptr);
    sbMain = new QStatusBar(this);
    BuildActions();

    // The signal also fires for changes made by the program, hence the test of the modified flag.
    // Save is only switched on here: undoing back to the loaded text leaves it enabled, and
    // LoadDocument and SaveTemplate are what switch it off.
    connect(RichViewEdit1->document(), &QTextDocument::contentsChanged, this, [this] {
        if (RichViewEdit1->document()->isModified())
            actSave->setEnabled(true);
    });
    // Renaming marks the template changed without enabling Save.
    connect(edtTemplateName, &QLineEdit::textEdited, this, [this] { m_nameChanged = true; });
    connect(RichViewEdit1, &QTextEdit::currentCharFormatChanged, this, &TfrmTemplateEditor::CurrentFormatChanged);
    // CurrentFormatChanged sets this box as the caret moves, which raises the same signal. The
    // m_updatingFont test keeps that from being taken for a choice by the user, which would put
    // one font on a mixed selection and pull the focus.
    connect(cmbFont, &QFontComboBox::currentFontChanged, this, [this](const QFont& AFont) {
        if (m_updatingFont)
            return;
        // The format holds the family alone, and merging changes just the properties that are set,
        // so bold, size and colour of the selection survive.
        QTextCharFormat format;
        format.setFontFamilies({AFont.family()});
        RichViewEdit1->mergeCurrentCharFormat(format);
        RichViewEdit1->setFocus();
    });
    connect(cmbFontSize, &QComboBox::textActivated, this, [this](const QString& AText) {
        if (m_updatingFont)
            return;
        bool ok = false;
        // Whole points only: " 14 " gives 14, while "12.5", "abc", "0" and "-3" beep and leave the
        // text as it was.
        const int size = AText.trimmed().toInt(&ok);
        if (!ok || size <= 0) {
            QApplication::beep();
            return;
        }
        QTextCharFormat format;
        format.setFontPointSize(size);
        RichViewEdit1->mergeCurrentCharFormat(format);
        RichViewEdit1->setFocus();
    });
    RichViewEdit1->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(RichViewEdit1, &QWidget::customContextMenuRequested, this, [this](const QPoint& APos) {
        // The caller owns the standard menu, so the pointer deletes it once exec returns.
        // actInsertTag belongs to the window and outlives each such menu.
        std::unique_ptr<QMenu> menu(RichViewEdit1->createStandardContextMenu(APos));
        menu->addSeparator();
        menu->addAction(actInsertTag);
        // The requested position is relative to the viewport of a scrolling widget, not to its
        // frame, so the viewport does the mapping.
        menu->exec(RichViewEdit1->viewport()->mapToGlobal(APos));
    });

    auto* top = new QHBoxLayout;
    top->addWidget(new QLabel(QStringLiteral("Template Name"), this));
    top->addWidget(edtTemplateName, 1);
    top->addWidget(tbFont);
    auto* layout = new QVBoxLayout(this);
    layout->setMenuBar(mnuMain);
    layout->addLayout(top);
    layout->addWidget(tbMain);
    layout->addWidget(tbFormatting);
    layout->addWidget(RichViewEdit1, 1);
    layout->addWidget(sbMain);
    resize(900, 620);
}

TfrmTemplateEditor::~TfrmTemplateEditor() = default;

// Creates the actions through small local helpers, then places them on menus and tool bars. One
// action object serves every place it appears in, so disabling actSave greys its menu entry and
// its button together. The helpers are locals and gone when this method returns, so handlers
// connected here must capture by value or through this, never by reference.
void TfrmTemplateEditor::BuildActions()
{
    // The window owns the action. The ampersand marks the menu's access key and is dropped for the
    // status bar: "E&xit" shows there as "Exit". A shortcut works once the action sits on a menu
    // or tool bar of the window.
    const auto action = [this](const QString& AText, const char* AName, const QKeySequence& AKeys = {}) {
        auto* a = new QAction(AText, this);
        a->setObjectName(QLatin1String(AName));
        a->setShortcut(AKeys);
        a->setStatusTip(QString(AText).remove(u'&'));
        return a;
    };
    QTextEdit* edit = RichViewEdit1;
    actSave = action(QStringLiteral("&Save"), "actSave", QKeySequence(Qt::CTRL | Qt::Key_S));
    actSave->setEnabled(false);
    connect(actSave, &QAction::triggered, this, &TfrmTemplateEditor::SaveTemplate);
    actInsertTag = action(QStringLiteral("Insert Tag"), "actInsertTag");
    actInsertTag->setToolTip(QStringLiteral("Insert Tag"));
    connect(actInsertTag, &QAction::triggered, this, &TfrmTemplateEditor::InsertTag);
    actExit = action(QStringLiteral("E&xit"), "actExit");
    connect(actExit, &QAction::triggered, this, [this] { SetModalResult(mrCancel); });

    QAction* exportAs = action(QStringLiteral("&Export..."), "actExport");
    connect(exportAs, &QAction::triggered, this, &TfrmTemplateEditor::ExportDocument);
    QAction* preview = action(QStringLiteral("Print Pre&view"), "actPrintPreview");
    connect(preview, &QAction::triggered, this, &TfrmTemplateEditor::PrintPreview);
    QAction* print = action(QStringLiteral("&Print"), "actPrint", QKeySequence::Print);
    connect(print, &QAction::triggered, this, &TfrmTemplateEditor::Print);
    QAction* undo = action(QStringLiteral("&Undo"), "actUndo", QKeySequence::Undo);
    connect(undo, &QAction::triggered, edit, &QTextEdit::undo);
    QAction* redo = action(QStringLiteral("&Redo"), "actRedo", QKeySequence::Redo);
    connect(redo, &QAction::triggered, edit, &QTextEdit::redo);
    QAction* cut = action(QStringLiteral("Cu&t"), "actCut", QKeySequence::Cut);
    connect(cut, &QAction::triggered, edit, &QTextEdit::cut);
    QAction* copy = action(QStringLiteral("&Copy"), "actCopy", QKeySequence::Copy);
    connect(copy, &QAction::triggered, edit, &QTextEdit::copy);
    QAction* paste = action(QStringLiteral("&Paste"), "actPaste", QKeySequence::Paste);
    connect(paste, &QAction::triggered, edit, &QTextEdit::paste);
    QAction* find = action(QStringLiteral("&Find..."), "actFind", QKeySequence::Find);
    connect(find, &QAction::triggered, this, [this] { Find(false); });
    QAction* findNext = action(QStringLiteral("Find &Next"), "actFindNext", QKeySequence::FindNext);
    // Searches on from the caret for the text last entered in Find or Replace, without wrapping
    // round; at the end it beeps. Before the first search it does nothing.
    connect(findNext, &QAction::triggered, this, [this] {
        if (!m_lastFind.isEmpty() && !RichViewEdit1->find(m_lastFind))
            QApplication::beep();
    });
    QAction* replace = action(QStringLiteral("&Replace..."), "actReplace", QKeySequence::Replace);
    connect(replace, &QAction::triggered, this, [this] { Find(true); });
    QAction* selectAll = action(QStringLiteral("Select &All"), "actSelectAll", QKeySequence::SelectAll);
    connect(selectAll, &QAction::triggered, edit, &QTextEdit::selectAll);
    QAction* picture = action(QStringLiteral("&Picture..."), "actInsertPicture");
    connect(picture, &QAction::triggered, this, &TfrmTemplateEditor::InsertPicture);
    QAction* table = action(QStringLiteral("&Table"), "actInsertTable");
    connect(table, &QAction::triggered, this, &TfrmTemplateEditor::InsertTable);
    QAction* link = action(QStringLiteral("&Hypertext Link..."), "actInsertHyperlink");
    connect(link, &QAction::triggered, this, &TfrmTemplateEditor::InsertHyperlink);
    QAction* line = action(QStringLiteral("&Horizontal Line"), "actInsertHLine");
    connect(line, &QAction::triggered, this, [this] { RichViewEdit1->textCursor().insertHtml(QStringLiteral("<hr/>")); });
    QAction* pageBreak = action(QStringLiteral("Insert Page &Break"), "actInsertPageBreak");
    // Splits the paragraph at the caret; the new one starts a page. Its block format is fresh, so
    // alignment and indent of the old paragraph are not carried over.
    connect(pageBreak, &QAction::triggered, this, [this] {
        QTextBlockFormat format;
        format.setPageBreakPolicy(QTextFormat::PageBreak_AlwaysBefore);
        RichViewEdit1->textCursor().insertBlock(format);
    });

    // Makes a checkable action whose AApply writes one property into an empty format. Merging that
    // format leaves the other properties of the selection alone, so bold can be switched without
    // touching italic.
    const auto toggle = [&](const QString& AText, const char* AName, const QKeySequence& AKeys,
                            std::function<void(QTextCharFormat&, bool)> AApply) {
        QAction* a = action(AText, AName, AKeys);
        a->setCheckable(true);
        connect(a, &QAction::triggered, this, [this, AApply](bool AOn) {
            QTextCharFormat format;
            AApply(format, AOn);
            RichViewEdit1->mergeCurrentCharFormat(format);
        });
        return a;
    };
    QAction* bold = toggle(QStringLiteral("&Bold"), "actBold", QKeySequence::Bold,
                           [](QTextCharFormat& F, bool On) { F.setFontWeight(On ? QFont::Bold : QFont::Normal); });
    QAction* italic = toggle(QStringLiteral("&Italic"), "actItalic", QKeySequence::Italic,
                             [](QTextCharFormat& F, bool On) { F.setFontItalic(On); });
    QAction* underline = toggle(QStringLiteral("&Underline"), "actUnderline", QKeySequence::Underline,
                                [](QTextCharFormat& F, bool On) { F.setFontUnderline(On); });
    QAction* strike = toggle(QStringLiteral("&Strike Out"), "actStrikeOut", {},
                             [](QTextCharFormat& F, bool On) { F.setFontStrikeOut(On); });
    QAction* overline = toggle(QStringLiteral("&Overline"), "actOverline", {},
                               [](QTextCharFormat& F, bool On) { F.setFontOverline(On); });
    // Subscript and superscript write the same property, the vertical alignment, so applying one
    // replaces the other.
    QAction* sub = toggle(QStringLiteral("Su&bscript"), "actSubscript", {}, [](QTextCharFormat& F, bool On) {
        F.setVerticalAlignment(On ? QTextCharFormat::AlignSubScript : QTextCharFormat::AlignNormal);
    });
    QAction* super = toggle(QStringLiteral("Su&perscript"), "actSuperscript", {}, [](QTextCharFormat& F, bool On) {
        F.setVerticalAlignment(On ? QTextCharFormat::AlignSuperScript : QTextCharFormat::AlignNormal);
    });
    // The order left, centre, right, justify matters: the short button texts further down pick
    // these actions by index 0 to 3.
    QList<QAction*> aligns;
    for (const auto& [text, name, align] :
         {std::tuple{"Align &Left", "actAlignLeft", Qt::AlignLeft}, std::tuple{"&Center", "actAlignCenter", Qt::AlignHCenter},
          std::tuple{"Align &Right", "actAlignRight", Qt::AlignRight}, std::tuple{"&Justify", "actJustify", Qt::AlignJustify}}) {
        QAction* a = action(QString::fromLatin1(text), name);
        // A plain copy, because a structured binding cannot be captured by a lambda before C++20.
        const Qt::Alignment alignment = align;
        connect(a, &QAction::triggered, this, [this, alignment] { RichViewEdit1->setAlignment(alignment); });
        aligns << a;
    }
    // Works as a switch: a paragraph that is already in a list is taken out, whatever the list's
    // style, and otherwise a new list is started. Pressing Numbering inside a bullet list
    // therefore removes the paragraph from the list rather than renumbering it.
    const auto list = [&](const QString& AText, const char* AName, QTextListFormat::Style AStyle) {
        QAction* a = action(AText, AName);
        connect(a, &QAction::triggered, this, [this, AStyle] {
            QTextCursor cursor = RichViewEdit1->textCursor();
            if (QTextList* current = cursor.currentList()) {
                current->remove(cursor.block());
                return;
            }
            cursor.createList(AStyle);
        });
        return a;
    };
    QAction* bullets = list(QStringLiteral("&Bullets"), "actBullets", QTextListFormat::ListDisc);
    QAction* numbering = list(QStringLiteral("&Numbering"), "actNumbering", QTextListFormat::ListDecimal);
    const auto indent = [&](const QString& AText, const char* AName, int AStep) {
        QAction* a = action(AText, AName);
        connect(a, &QAction::triggered, this, [this, AStep] {
            QTextCursor cursor = RichViewEdit1->textCursor();
            QTextBlockFormat format = cursor.blockFormat();
            // Indent never goes below zero: 0 with step -1 stays 0, and 2 with step 1 becomes 3.
            // The whole block format is read first because setBlockFormat replaces it, and a fresh
            // one would lose alignment and shading.
            format.setIndent(std::max(0, format.indent() + AStep));
            cursor.setBlockFormat(format);
        });
        return a;
    };
    QAction* decrease = indent(QStringLiteral("&Decrease Indent"), "actDecIndent", -1);
    QAction* increase = indent(QStringLiteral("&Increase Indent"), "actIncIndent", 1);
    const auto grow = [&](const QString& AText, const char* AName, int AStep) {
        QAction* a = action(AText, AName);
        connect(a, &QAction::triggered, this, [this, AStep] {
            // The point size is not positive when the font has none, and 10 stands in for it, so
            // growing gives 11. The result is kept at 1 or more: shrinking 1 gives 1 again. The
            // size is read at the caret, so a selection of mixed sizes ends up with one size.
            const qreal size = RichViewEdit1->currentCharFormat().font().pointSizeF();
            QTextCharFormat format;
            format.setFontPointSize(std::max<qreal>(1, (size > 0 ? size : 10) + AStep));
            RichViewEdit1->mergeCurrentCharFormat(format);
        });
        return a;
    };
    QAction* growFont = grow(QStringLiteral("&Grow Font"), "actFontGrow", 1);
    QAction* shrinkFont = grow(QStringLiteral("&Shrink Font"), "actFontShrink", -1);

    // The colour pickers drop down from their tool buttons: a palette of named colours.
    const auto colour = [&](const QString& AText, const char* AName, std::function<void(const QColor&)> AApply) {
        QAction* a = action(AText, AName);
        // An action does not take ownership of the menu set on it, so the window is made the
        // palette's parent.
        auto* palette = new QMenu(this);
        palette->setObjectName(QLatin1String(AName) + QStringLiteral("Palette"));
        // "Default" holds an invalid QColor, which the handlers tell from a real colour with
        // isValid().
        const std::pair<const char*, QColor> colours[] = {
            {"Default", QColor()},       {"Black", Qt::black},         {"Maroon", QColor(128, 0, 0)},
            {"Green", QColor(0, 128, 0)}, {"Olive", QColor(128, 128, 0)}, {"Navy", QColor(0, 0, 128)},
            {"Purple", QColor(128, 0, 128)}, {"Teal", QColor(0, 128, 128)}, {"Gray", QColor(128, 128, 128)},
            {"Silver", QColor(192, 192, 192)}, {"Red", Qt::red},        {"Lime", Qt::green},
            {"Yellow", Qt::yellow},       {"Blue", Qt::blue},           {"Fuchsia", Qt::magenta},
            {"Aqua", Qt::cyan},           {"White", Qt::white}};
        for (const auto& [name, value] : colours) {
            QAction* entry = palette->addAction(QString::fromLatin1(name));
            const QColor chosen = value;
            connect(entry, &QAction::triggered, this, [AApply, chosen] { AApply(chosen); });
        }
        a->setMenu(palette);
        // A menu shows the palette as a submenu by itself; on a tool bar a click triggers the
        // action, and the palette is then opened at the mouse pointer.
        connect(a, &QAction::triggered, this, [palette] { palette->popup(QCursor::pos()); });
        return a;
    };
    QAction* textColour = colour(QStringLiteral("&Text Color"), "actFontColor", [this](const QColor& AColour) {
        QTextCharFormat format;
        if (AColour.isValid())
            format.setForeground(AColour);
        else
            format.clearForeground();
        RichViewEdit1->mergeCurrentCharFormat(format);
    });
    QAction* textBack = colour(QStringLiteral("Text &Background Color"), "actFontBackColor",
                               [this](const QColor& AColour) {
                                   QTextCharFormat format;
                                   if (AColour.isValid())
                                       format.setBackground(AColour);
                                   else
                                       format.clearBackground();
                                   RichViewEdit1->mergeCurrentCharFormat(format);
                               });
    QAction* paraBack = colour(QStringLiteral("&Paragraph Background Color"), "actParaColor",
                               [this](const QColor& AColour) {
                                   // Amends a copy of the paragraph's format and writes it back
                                   // whole, so clearing the background really removes the property
                                   // while indent and alignment stay.
                                   QTextCursor cursor = RichViewEdit1->textCursor();
                                   QTextBlockFormat format = cursor.blockFormat();
                                   if (AColour.isValid())
                                       format.setBackground(AColour);
                                   else
                                       format.clearBackground();
                                   cursor.setBlockFormat(format);
                               });

    QMenu* file = mnuMain->addMenu(QStringLiteral("&File"));
    file->addActions({actSave, exportAs, preview, print});
    file->addSeparator();
    file->addAction(actExit);
    QMenu* editMenu = mnuMain->addMenu(QStringLiteral("&Edit"));
    editMenu->addActions({undo, redo});
    editMenu->addSeparator();
    editMenu->addActions({cut, copy, paste});
    editMenu->addSeparator();
    editMenu->addActions({find, findNext, replace});
    editMenu->addSeparator();
    editMenu->addActions({pageBreak, selectAll});
    QMenu* font = mnuMain->addMenu(QStringLiteral("&Font"));
    font->addActions({bold, italic, underline, strike, overline, sub, super, growFont, shrinkFont});
    font->addSeparator();
    font->addActions({textColour, textBack});
    QMenu* paragraph = mnuMain->addMenu(QStringLiteral("&Paragraph"));
    paragraph->addActions(aligns);
    paragraph->addSeparator();
    paragraph->addActions({bullets, numbering, decrease, increase, paraBack});
    QMenu* insert = mnuMain->addMenu(QStringLiteral("&Insert"));
    insert->addActions({picture, line, link, table});
    insert->addSeparator();
    insert->addAction(actInsertTag);

    tbMain->addActions({actSave, preview, print, find, replace});
    tbMain->addSeparator();
    tbMain->addActions({cut, copy, paste, undo, redo});
    tbMain->addSeparator();
    tbMain->addActions({picture, table, link, actInsertTag});
    tbFormatting->addActions({bold, italic, underline, strike, overline, sub, super, growFont, shrinkFont});
    tbFormatting->addSeparator();
    tbFormatting->addActions(aligns);
    tbFormatting->addSeparator();
    tbFormatting->addActions({bullets, numbering, decrease, increase});
    tbFormatting->addSeparator();
    tbFormatting->addActions({textColour, textBack, paraBack});
    // Short texts on the tool bars; the menus carry the full ones.
    const std::pair<QAction*, const char*> shortTexts[] = {
        {bold, "B"}, {italic, "I"}, {underline, "U"}, {strike, "S"}, {overline, "O"}, {sub, "x\u2082"},
        {super, "x\u00B2"}, {growFont, "A+"}, {shrinkFont, "A-"}, {aligns[0], "\u2190"}, {aligns[1], "\u2194"},
        {aligns[2], "\u2192"}, {aligns[3], "\u2261"}, {bullets, "\u2022"}, {numbering, "1."}, {decrease, "\u00AB"},
        {increase, "\u00BB"}, {textColour, "Colour"}, {textBack, "Highlight"}, {paraBack, "Shade"}, {preview, "Preview"}, {link, "Link"}, {replace, "Replace"}, {find, "Find"}};
    for (const auto& [a, text] : shortTexts) {
        // The symbols are non-ASCII characters held as UTF-8, so they need fromUtf8; the plain
        // Latin-1 conversion used for the names above would break up arrows and bullets. A tool
        // button shows the icon text, so "&Bold" appears as "B" with the tip "Bold".
        a->setIconText(QString::fromUtf8(text));
        a->setToolTip(QString(a->text()).remove(u'&'));
    }
    tbFont->addWidget(cmbFont);
    tbFont->addWidget(cmbFontSize);
    for (QToolBar* bar : {tbMain, tbFormatting, tbFont})
        bar->setToolButtonStyle(Qt::ToolButtonTextOnly);
}

// Loads, runs the window until it closes, and returns the key of the row worked on, however the
// window was closed. That key differs from AKey when no row was found and NewTemplateRow generated
// one. AIdentifier must be stored before loading, since a new row takes it, and InsertTag later
// picks tags by it.
QString TfrmTemplateEditor::EditTemplate(const QString& AKey, const QString& AIdentifier)
{
    m_key = AKey;
    m_identifier = AIdentifier;
    LoadTemplate();
    ShowModal();
    return m_template->GetTemplateID();
}

// Appends a row to the template object with a generated key, the current identifier and a starting
// name. The row is posted and saved by SaveTemplate, not here.
void TfrmTemplateEditor::NewTemplateRow()
{
    m_template->Append();
    QString key;
    TQuorvelBusinessObject::GeneratePkey(key);
    m_template->SetTemplateID(key);
    m_template->SetTemplateIdentifier(m_identifier);
    m_template->SetTemplateName(QStringLiteral("My New Template"));
}

// Copies the row's text into m_work and shows it. A key that finds nothing leads to a new row, so
// the steps after it always have a row to read.
void TfrmTemplateEditor::LoadTemplate()
{
    m_template->LoadTemplateByID(m_key);
    if (m_template->IsEmpty())
        NewTemplateRow();
    QBuffer stream(&m_work);
    // Cleared before the buffer opens: QBuffer does not truncate on WriteOnly, so the tail of a
    // longer earlier text would remain behind a shorter one.
    m_work.clear();
    stream.open(QIODevice::WriteOnly);
    m_template->SaveTextToStream(stream);
    ShowTemplate();
}

void TfrmTemplateEditor::ShowTemplate()
{
    const QString name = m_template->GetTemplateName();
    // A blank stored name is replaced in the edit box alone; the row gets it on the next save.
    // setText does not raise textEdited, so filling the box does not count as a rename.
    edtTemplateName->setText(name.trimmed().isEmpty() ? QStringLiteral("My New Template") : name);
    m_nameChanged = false;
    // The default text must follow the load, because LoadDocument resets the modified flag and the
    // insertion is meant to be judged after that.
    LoadDocument();
    InsertDefaultTextIfEmpty();
}

// Filling the document raises contentsChanged and may enable Save, so the modified flag and the
// action are reset after the load, not before.
void TfrmTemplateEditor::LoadDocument()
{
    TextTemplateDocument::Load(*RichViewEdit1->document(), m_work);
    RichViewEdit1->document()->setModified(false);
    actSave->setEnabled(false);
}

// Fills a document that has no visible text with the template's default text, then puts the caret
// at the start. Inserted text marks the document modified and so enables Save, and closing asks
// whether to keep it. A document holding just a picture is not empty here, as the picture counts
// as a character in the plain text.
void TfrmTemplateEditor::InsertDefaultTextIfEmpty()
{
    if (RichViewEdit1->document()->toPlainText().trimmed().isEmpty()) {
        QTextCursor cursor(RichViewEdit1->document());
        cursor.movePosition(QTextCursor::Start);
        cursor.insertText(m_template->GetDefaultText().replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
    }
    QTextCursor cursor = RichViewEdit1->textCursor();
    cursor.movePosition(QTextCursor::Start);
    RichViewEdit1->setTextCursor(cursor);
    // Called directly because the editor signals a format change only when the format differs, and
    // the font boxes would otherwise keep their old values.
    CurrentFormatChanged(RichViewEdit1->currentCharFormat());
}

// The name is counted as well as the text. After a mere rename the Save action may still be
// disabled, and it is this test, made on closing, that offers to store the new name.
bool TfrmTemplateEditor::Modified() const
{
    return RichViewEdit1->document()->isModified() || m_nameChanged;
}

// Renders the document into m_work and lets the row read it back from there between Edit and Post.
// The modified flags and the Save action are reset last, so an exception from the row leaves the
// window still marked as changed.
void TfrmTemplateEditor::SaveTemplate()
{
    m_work = TextTemplateDocument::Save(*RichViewEdit1->document());
    QBuffer stream(&m_work);
    stream.open(QIODevice::ReadOnly);
    m_template->Edit();
    m_template->SetTemplateName(edtTemplateName->text().trimmed());
    m_template->LoadTextFromStream(stream);
    m_template->Post();
    m_template->Save();
    RichViewEdit1->document()->setModified(false);
    m_nameChanged = false;
    actSave->setEnabled(false);
}

// The chosen tag goes in as plain text at the caret, replacing a selection. An empty result
// inserts nothing.
void TfrmTemplateEditor::InsertTag()
{
    const QString tag = TemplateUIManager()->ChooseTag(m_identifier);
    if (!tag.isEmpty())
        RichViewEdit1->textCursor().insertText(tag);
}

// Tells whether the window may close. Yes saves first and allows closing if that succeeds; No
// discards the changes; Cancel, or any other answer, keeps the window open. Unmodified work closes
// without a question.
bool TfrmTemplateEditor::ConfirmClose()
{
    if (!Modified())
        return true;
    switch (MessageDlgWithDefault(QStringLiteral("Template has been modified"),
                                  QStringLiteral("Do you wish to save all changes to this Template?"), mtConfirmation,
                                  {mbYes, mbNo, mbCancel}, mrYes)) {
    case mrYes:
        try {
            SaveTemplate();
        } catch (const Exception& e) {
            // The changes stay in the window for another try.
            MessageDlg(e.Message(), mtError, {mbOK});
            return false;
        }
        return true;
    case mrNo:
        return true;
    default:
        return false;
    }
}

// Closing passes through here whatever result is asked for. When ConfirmClose refuses, the
// inherited done() is not called and the pending modal result is set back to mrNone, so the window
// goes on running.
void TfrmTemplateEditor::done(int AResult)
{
    if (!ConfirmClose()) {
        SetModalResult(mrNone);
        return;
    }
    TForm::done(AResult);
}

// Shows the font and size at the caret in the two boxes. m_updatingFont stays true throughout, so
// the boxes' handlers ignore the changes made here.
void TfrmTemplateEditor::CurrentFormatChanged(const QTextCharFormat& AFormat)
{
    m_updatingFont = true;
    const QFont font = AFormat.font();
    cmbFont->setCurrentFont(font);
    cmbFontSize->clear();
    for (int size : QFontDatabase::pointSizes(font.family()))
        cmbFontSize->addItem(QString::number(size));
    // The list offers the sizes of this family, but the box is editable, so a size outside the
    // list still shows. It is rounded for display: 10.5 points reads 11, while the text keeps
    // 10.5.
    cmbFontSize->setCurrentText(QString::number(qRound(font.pointSizeF())));
    m_updatingFont = false;
}

// Reads the file as an image, converts it to PNG whatever its format, and inserts it at the caret.
// Cancelling the file dialog changes nothing, and an unreadable file is reported.
void TfrmTemplateEditor::InsertPicture()
{
    TFileDialogRequest request;
    request.Title = QStringLiteral("Insert Picture");
    request.Filter = QStringLiteral("Pictures (*.png;*.jpg;*.jpeg;*.gif;*.bmp)|*.png;*.jpg;*.jpeg;*.gif;*.bmp");
    const QString file = PromptForFileName(request);
    if (file.isEmpty())
        return;
    QImage image(file);
    if (image.isNull()) {
        MessageDlg(QStringLiteral("Unable to read the picture %1").arg(file), mtError, {mbOK});
        return;
    }
    // Embedded in the document, so that the stored template carries it.
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    // The image's name is a data URL holding the PNG bytes, so it does not depend on the picked
    // file. The decoded image is registered under that same URL, which must match the name in the
    // format for the editor to find it.
    const QString name = QStringLiteral("data:image/png;base64,") + QString::fromLatin1(png.toBase64());
    RichViewEdit1->document()->addResource(QTextDocument::ImageResource, QUrl(name), image);
    QTextImageFormat format;
    format.setName(name);
    RichViewEdit1->textCursor().insertImage(format);
}

void TfrmTemplateEditor::InsertTable()
{
    QString size = QStringLiteral("2x2");
    if (!InputQuery(QStringLiteral("Insert Table"), QStringLiteral("Columns x Rows"), size))
        return;
    // "3X4" is lowered and split into 3 columns and 4 rows. A missing part reads as 0, so "3"
    // alone beeps, as do more than 50 columns or 500 rows.
    const QStringList parts = size.toLower().split(u'x');
    const int columns = parts.value(0).trimmed().toInt(), rows = parts.value(1).trimmed().toInt();
    if (columns <= 0 || rows <= 0 || columns > 50 || rows > 500) {
        QApplication::beep();
        return;
    }
    QTextTableFormat format;
    format.setBorder(1);
    format.setCellPadding(2);
    // insertTable takes rows before columns, the reverse of the order the user types.
    RichViewEdit1->textCursor().insertTable(rows, columns, format);
}

// Turns the selection into a link, or inserts the target itself as the link's text when nothing is
// selected. A blank target counts as cancelling. The text is inserted again with one new format,
// so formatting inside the selection is replaced.
void TfrmTemplateEditor::InsertHyperlink()
{
    QString target;
    if (!InputQuery(QStringLiteral("Hypertext Link"), QStringLiteral("Target"), target) || target.trimmed().isEmpty())
        return;
    QTextCursor cursor = RichViewEdit1->textCursor();
    const QString text = cursor.hasSelection() ? cursor.selectedText() : target.trimmed();
    QTextCharFormat format;
    format.setAnchor(true);
    format.setAnchorHref(target.trimmed());
    format.setFontUnderline(true);
    format.setForeground(Qt::blue);
    cursor.insertText(text, format);
}

// Find looks forward from the caret, ignoring case, and beeps when nothing follows. Replace asks
// for a second text and changes every match in the document, wherever the caret is; an empty
// replacement deletes the matches. The search text is remembered for Find Next even if the second
// prompt is cancelled.
void TfrmTemplateEditor::Find(bool AReplace)
{
    QString text = m_lastFind;
    if (!InputQuery(AReplace ? QStringLiteral("Replace") : QStringLiteral("Find"), QStringLiteral("Text to find"), text)
        || text.isEmpty())
        return;
    m_lastFind = text;
    if (!AReplace) {
        if (!RichViewEdit1->find(text))
            QApplication::beep();
        return;
    }
    QString with;
    if (!InputQuery(QStringLiteral("Replace"), QStringLiteral("Replace with"), with))
        return;
    QTextCursor cursor(RichViewEdit1->document());
    // Groups all the replacements into one undo step.
    cursor.beginEditBlock();
    for (QTextCursor found = RichViewEdit1->document()->find(text, cursor); !found.isNull();
         found = RichViewEdit1->document()->find(text, found))
        found.insertText(with);
    cursor.endEditBlock();
}

void TfrmTemplateEditor::PrintPreview()
{
    QPrinter printer(QPrinter::HighResolution);
    printer.setPageMargins(QMarginsF(20, 20, 20, 20), QPageLayout::Millimeter);
    QPrintPreviewDialog preview(&printer, this);
    // The preview asks for its pages again when settings such as paper or orientation change, so
    // the document is printed afresh on each request.
    connect(&preview, &QPrintPreviewDialog::paintRequested, this,
            [this](QPrinter* APrinter) { RichViewEdit1->document()->print(APrinter); });
    preview.exec();
}

void TfrmTemplateEditor::Print()
{
    QPrinter printer(QPrinter::HighResolution);
    printer.setPageMargins(QMarginsF(20, 20, 20, 20), QPageLayout::Millimeter);
    QPrintDialog dialog(&printer, this);
    if (dialog.exec() == QDialog::Accepted)
        RichViewEdit1->document()->print(&printer);
}

// Writes the document to a file the user picks and leaves the template row and the modified flags
// alone, so exporting does not count as saving. Returns false when the dialog is cancelled or the
// file cannot be opened.
bool TfrmTemplateEditor::ExportDocument()
{
    TFileDialogRequest request;
    request.Save = true;
    request.Title = QStringLiteral("Export");
    request.Filter = QStringLiteral("HTML Files (*.htm;*.html)|*.htm;*.html|Text Files (*.txt)|*.txt");
    request.DefaultExt = QStringLiteral("htm");
    const QString file = PromptForFileName(request);
    if (file.isEmpty())
        return false;
    QFile out(file);
    if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        MessageDlg(QStringLiteral("Unable to write %1: %2").arg(file, out.errorString()), mtError, {mbOK});
        return false;
    }
    // The file's ending decides, not the chosen filter: "a.TXT" is written as plain UTF-8 text,
    // and other names get the same bytes that SaveTemplate stores.
    const bool text = file.endsWith(QLatin1String(".txt"), Qt::CaseInsensitive);
    out.write(text ? TextTemplateDocument::PlainText(*RichViewEdit1->document()).toUtf8()
                   : TextTemplateDocument::Save(*RichViewEdit1->document()));
    return true;
}
