/*
 * Qt widgets bound to dataset fields. Each joins a Qt widget with TDBControl, whose field data
 * link connects the two ways: a data change runs Refresh and so LoadFromField, and an update
 * request runs WriteToField. A user's change needs the link's Edit() to succeed and is then marked
 * with Modified(); it is written when ExitControl calls UpdateRecord, on leaving the control or at
 * once for choices, ticks and pictures. The loading flag keeps a widget's own change signals from
 * being taken for user input while a field value is being shown.
 */
#include "ui/DBCtrls.h"

#include "ui/Dialogs.h"

#include "memtable/DataSet.h"
#include "memtable/DataSource.h"
#include "memtable/Field.h"
#include "vcl/Exceptions.h"
#include "vcl/Variants.h"

#include <QAction>
#include <QBuffer>
#include <QImage>
#include <QKeyEvent>
#include <QPainter>
#include <QIcon>
#include <QLineEdit>
#include <QTimer>

#include <cmath>

// --- TDBControl ---------------------------------------------------------------------

TDBControl::TDBControl(QWidget* self) : m_self(self), m_link(new TFieldDataLink(self))
{
    m_link->OnDataChange = [this] { Refresh(); };
    m_link->OnUpdateData = [this] { WriteToField(); };
    // The widget is read-only when either the link or the field says so. SetReadOnly runs this
    // same handler, so the rule stands in one place.
    m_link->OnActiveChange = [this] {
        const TField* field = m_link->Field();
        ApplyReadOnly(m_link->ReadOnly() || (field && field->ReadOnly()));
    };
}

TDBControl::~TDBControl() = default;

void TDBControl::SetReadOnly(bool readOnly)
{
    m_link->SetReadOnly(readOnly);
    // Run by hand so that the widget follows the new setting at once instead of at the next change
    // of the link's state.
    m_link->OnActiveChange();
}

void TDBControl::Loading(const std::function<void()>& load)
{
    // The earlier value is restored rather than false, so that a load nested in another one does
    // not end the outer one's protection.
    const bool was = m_loading;
    m_loading = true;
    load();
    m_loading = was;
}

void TDBControl::Refresh()
{
    Loading([this] { LoadFromField(); });
}

// Writes pending input to the field. A failure is shown to the user, the focus returns to the
// control and the result is false, so callers know that the widget's content has not been
// accepted.
bool TDBControl::ExitControl()
{
    try {
        m_link->UpdateRecord();
        return true;
    } catch (const Exception& e) {
        MessageDlg(e.Message(), mtError, {mbOK});
    } catch (const std::exception& e) {
        MessageDlg(QString::fromUtf8(e.what()), mtError, {mbOK});
    }
    // Back to the control, after the focus change in progress has finished.
    QTimer::singleShot(0, m_self, [self = m_self] { self->setFocus(); });
    return false;
}

// Decides whether a key may reach the widget. Backspace, Delete, paste, cut and printable text
// need the dataset in edit mode, so Edit() is asked first; cursor keys and shortcuts such as
// Ctrl+C pass without starting an edit. On false the caller swallows the key.
bool TDBControl::AllowEditKey(const QKeyEvent* event)
{
    const int key = event->key();
    const bool changes = key == Qt::Key_Backspace || key == Qt::Key_Delete || event->matches(QKeySequence::Paste)
                         || event->matches(QKeySequence::Cut)
                         || (!event->text().isEmpty() && event->text().at(0).isPrint()
                             && !(event->modifiers() & (Qt::ControlModifier | Qt::AltModifier)));
    if (!changes)
        return true;
    return m_link->Edit();
}

// --- TDBEdit ------------------------------------------------------------------------

TDBEdit::TDBEdit(QWidget* parent) : QLineEdit(parent), TDBControl(this)
{
    // textEdited comes from user input and not from setText, so neither loading a value nor the
    // case correction in UserEdited triggers it again.
    connect(this, &QLineEdit::textEdited, this, [this] { UserEdited(); });
}

void TDBEdit::SetCharCase(TEditCharCase charCase)
{
    m_charCase = charCase;
    // Reloading shows the current value in the new case. For ecNormal the shown text stays as it
    // is until the next load.
    if (charCase != ecNormal && !IsLoading())
        Loading([this] { LoadFromField(); });
}

void TDBEdit::UserEdited()
{
    if (IsLoading())
        return;
    if (!m_link->Edit()) { // a paste or drop while the dataset cannot be edited
        m_link->Reset();
        return;
    }
    if (m_charCase != ecNormal) {
        const QString cased = m_charCase == ecUpperCase ? text().toUpper() : text().toLower();
        if (cased != text()) {
            // setText moves the cursor to the end, which would throw a user typing in the middle
            // of a word out of place.
            const int cursor = cursorPosition();
            setText(cased);
            setCursorPosition(cursor);
        }
    }
    m_link->Modified();
}

void TDBEdit::LoadFromField()
{
    const TField* field = Field();
    if (!field) {
        clear();
        return;
    }
    // The limit has to be set before the text: setText cuts to the limit in force, so moving from
    // a field of size 10 to one of size 30 would otherwise lose characters.
    if (IsStringFieldType(field->DataType()) && field->Size() > 0 && !field->IsBlob())
        setMaxLength(field->Size());
    // While the control has the focus it shows the field's editing text, otherwise the formatted
    // display text.
    QString value = hasFocus() ? field->Text() : field->DisplayText();
    if (m_charCase == ecUpperCase)
        value = value.toUpper();
    else if (m_charCase == ecLowerCase)
        value = value.toLower();
    setText(value);
}

void TDBEdit::WriteToField()
{
    TField* field = Field();
    // FieldText rather than text(), because a masked edit has to strip its blanks and perhaps its
    // literals first. An empty result clears the field instead of storing an empty string.
    const QString value = FieldText();
    if (value.isEmpty())
        field->Clear();
    else
        field->SetText(value);
}

void TDBEdit::ApplyReadOnly(bool readOnly)
{
    setReadOnly(readOnly);
}

void TDBEdit::keyPressEvent(QKeyEvent* event)
{
    // Escape first gives up pending typing. With nothing pending it goes on to QLineEdit like any
    // other key.
    if (event->key() == Qt::Key_Escape && m_link->IsModified()) {
        m_link->Reset();
        selectAll();
        event->accept();
        return;
    }
    if (!AllowEditKey(event)) {
        event->accept();
        return;
    }
    QLineEdit::keyPressEvent(event);
}

void TDBEdit::focusInEvent(QFocusEvent* event)
{
    QLineEdit::focusInEvent(event);
    // Pending input is left alone, since a reload would overwrite what the user typed.
    if (!m_link->IsModified())
        Loading([this] { LoadFromField(); }); // the edit text, not the display text
}

void TDBEdit::focusOutEvent(QFocusEvent* event)
{
    QLineEdit::focusOutEvent(event);
    // After a successful write the display text replaces the editing text. When the write failed
    // the typed text stays, so that the user can correct it.
    if (ExitControl() && !m_link->IsModified())
        Loading([this] { LoadFromField(); });
}

// --- edit masks ---------------------------------------------------------------------

TEditMaskInfo ParseEditMask(const QString& editMask)
{
    // Translates the edit mask into a QLineEdit input mask and notes for each shown position
    // whether it is a literal. "00/00;0;_" gives the input mask "99/99;_", SaveLiterals false,
    // Blank "_" and LiteralAt false, false, true, false, false.
    TEditMaskInfo info;
    QString mask = editMask;
    // "mask;save literals;blank": the two trailing fields are optional.
    const QStringList parts = editMask.split(QLatin1Char(';'));
    // The trailing fields are read from the end and the rest is joined again, so the mask part may
    // itself contain semicolons.
    if (parts.size() >= 3 && parts.last().size() == 1) {
        info.Blank = parts.last().at(0);
        info.SaveLiterals = parts.at(parts.size() - 2) != QLatin1String("0");
        mask = parts.mid(0, parts.size() - 2).join(QLatin1Char(';'));
    } else if (parts.size() == 2 && (parts[1] == QLatin1String("0") || parts[1] == QLatin1String("1"))) {
        info.SaveLiterals = parts[1] != QLatin1String("0");
        mask = parts[0];
    }
    // These characters mean something in a Qt mask, so as literals they need a backslash. The
    // backslash takes no position on screen, which is why a literal adds a single entry to
    // LiteralAt.
    static const QString qtSpecial = QStringLiteral("AaNnXx90Dd#HhBb><!\\;[]{}");
    const auto literal = [&](QChar c) {
        if (qtSpecial.contains(c))
            info.InputMask += QLatin1Char('\\');
        info.InputMask += c;
        info.LiteralAt.append(true);
    };
    for (int i = 0; i < mask.size(); ++i) {
        const QChar c = mask.at(i);
        switch (c.unicode()) {
        case '!': break; // leading blanks: no meaning here
        case '>': info.InputMask += QLatin1Char('>'); break;
        // "<>" switches case conversion off, which Qt writes as "!". Case switches take no
        // position and so add nothing to LiteralAt.
        case '<':
            if (i + 1 < mask.size() && mask.at(i + 1) == QLatin1Char('>')) {
                info.InputMask += QLatin1Char('!');
                ++i;
            } else {
                info.InputMask += QLatin1Char('<');
            }
            break;
        case '\\':
            // The character after a backslash is a literal whatever it means otherwise; the index
            // moves past it so that it is not read twice. A backslash at the very end is dropped.
            if (i + 1 < mask.size())
                literal(mask.at(++i));
            break;
        // Upper-case letters of the mask demand a character and lower-case ones allow a blank; Qt
        // makes the same distinction with its own letters.
        case 'L':
            info.InputMask += QLatin1Char('A');
            info.LiteralAt.append(false);
            break;
        case 'l':
            info.InputMask += QLatin1Char('a');
            info.LiteralAt.append(false);
            break;
        case 'A':
            info.InputMask += QLatin1Char('N');
            info.LiteralAt.append(false);
            break;
        case 'a':
            info.InputMask += QLatin1Char('n');
            info.LiteralAt.append(false);
            break;
        case 'C':
            info.InputMask += QLatin1Char('X');
            info.LiteralAt.append(false);
            break;
        case 'c':
            info.InputMask += QLatin1Char('x');
            info.LiteralAt.append(false);
            break;
        // The two digit codes trade places: 0 is the required digit here and 9 the optional one,
        // while in Qt 9 is required and 0 optional.
        case '0':
            info.InputMask += QLatin1Char('9');
            info.LiteralAt.append(false);
            break;
        case '9':
            info.InputMask += QLatin1Char('0');
            info.LiteralAt.append(false);
            break;
        case '#':
            info.InputMask += QLatin1Char('#');
            info.LiteralAt.append(false);
            break;
        default: literal(c); break;
        }
    }
    // Qt reads the blank character after the semicolon. An empty mask must stay empty, because
    // that is what turns masking off in the line edit.
    if (!info.InputMask.isEmpty())
        info.InputMask += QLatin1Char(';') + QString(info.Blank);
    return info;
}

void TDBMaskEdit::SetEditMask(const QString& editMask)
{
    m_editMask = editMask;
    m_info = ParseEditMask(editMask);
    // Setting the mask lays out the shown text anew, which must not count as an edit.
    Loading([this] { setInputMask(m_info.InputMask); });
}

// Builds the value to store from the shown text, using LiteralAt to tell literals from input. With
// the mask "00/00;0;_" the text "12/3_" gives "123"; with literals saved it gives "12/3".
QString TDBMaskEdit::FieldText() const
{
    const QString shown = displayText();
    QString result;
    bool anyInput = false;
    for (int i = 0; i < shown.size(); ++i) {
        const bool isLiteral = i < m_info.LiteralAt.size() && m_info.LiteralAt[i];
        const QChar c = shown.at(i);
        if (!isLiteral && c != m_info.Blank)
            anyInput = true;
        if (isLiteral && !m_info.SaveLiterals)
            continue;
        // An unfilled position becomes a space, so that gaps between typed characters keep their
        // width; trimming removes those at the ends.
        result += (!isLiteral && c == m_info.Blank) ? QLatin1Char(' ') : c;
    }
    // A mask that was not filled in counts as empty even when literals are saved, so the field is
    // cleared rather than given a lone "/".
    return anyInput ? result.trimmed() : QString();
}

// --- TDBButtonEdit ------------------------------------------------------------------

TDBButtonEdit::TDBButtonEdit(QWidget* parent) : TDBEdit(parent)
{
    m_button = new QAction(QStringLiteral("..."), this);
    m_button->setToolTip(QStringLiteral("..."));
    QPixmap dots(16, 16);
    dots.fill(Qt::transparent);
    {
        // The inner block ends the painter before the pixmap is handed to the icon.
        QPainter p(&dots);
        p.setRenderHint(QPainter::Antialiasing);
        p.setBrush(palette().color(QPalette::Text));
        p.setPen(Qt::NoPen);
        // Three dots, 5 pixels apart, in a 16-pixel square.
        for (int x : {3, 8, 13})
            p.drawEllipse(QPointF(x, 10), 1.4, 1.4);
    }
    m_button->setIcon(QIcon(dots));
    addAction(m_button, QLineEdit::TrailingPosition);
    connect(m_button, &QAction::triggered, this, &TDBButtonEdit::ButtonClick);
}

// --- TDBSpinEdit --------------------------------------------------------------------

TDBSpinEdit::TDBSpinEdit(QWidget* parent) : QDoubleSpinBox(parent), TDBControl(this)
{
    setDecimals(0);
    // The wide range keeps the spin box from clamping field values to its default limits. With no
    // decimals WriteToField stores whole numbers.
    setRange(-1e12, 1e12);
    // Covers typing; stepping does not emit this signal and marks the change in stepBy.
    connect(lineEdit(), &QLineEdit::textEdited, this, [this] {
        if (!IsLoading())
            m_link->Modified();
    });
}

void TDBSpinEdit::stepBy(int steps)
{
    // Asked before the step, so that a field that cannot be edited keeps its shown value.
    if (!m_link->Edit())
        return;
    QDoubleSpinBox::stepBy(steps);
    m_link->Modified();
}

void TDBSpinEdit::LoadFromField()
{
    const TField* field = Field();
    setValue(field ? field->AsFloat() : 0.0);
    // A spin box must hold some number, so a null field is shown by emptying the text after
    // setValue; a plain 0 would look like a stored zero.
    if (!field || field->IsNull())
        lineEdit()->clear();
}

void TDBSpinEdit::WriteToField()
{
    TField* field = Field();
    // The text decides, not value(), which still returns a number when the text is empty.
    if (lineEdit()->text().trimmed().isEmpty()) {
        field->Clear();
        return;
    }
    // Makes value() reflect what is typed at this moment, which the spin box may not have taken
    // over yet.
    interpretText();
    if (decimals() == 0)
        field->SetAsLargeInt(qint64(std::llround(value())));
    else
        field->SetAsFloat(value());
}

void TDBSpinEdit::ApplyReadOnly(bool readOnly)
{
    setReadOnly(readOnly);
}

void TDBSpinEdit::keyPressEvent(QKeyEvent* event)
{
    if (!AllowEditKey(event)) {
        event->accept();
        return;
    }
    QDoubleSpinBox::keyPressEvent(event);
}

void TDBSpinEdit::focusOutEvent(QFocusEvent* event)
{
    QDoubleSpinBox::focusOutEvent(event);
    ExitControl();
}

// --- TDBComboBox --------------------------------------------------------------------

TDBComboBox::TDBComboBox(QWidget* parent) : QComboBox(parent), TDBControl(this)
{
    SetStyle(csDropDown);
    // activated is emitted for a choice by the user, not when LoadFromField sets the index.
    connect(this, &QComboBox::activated, this, [this] { Chosen(); });
}

void TDBComboBox::SetStyle(TComboBoxStyle style)
{
    m_style = style;
    setEditable(style == csDropDown);
    // Making the box non-editable removes its line edit together with this connection, so it has
    // to be made again on the way back.
    if (style == csDropDown) {
        connect(lineEdit(), &QLineEdit::textEdited, this, [this] {
            if (!IsLoading())
                m_link->Modified();
        });
    }
}

void TDBComboBox::SetItems(const QStringList& items)
{
    // Filling the list changes the current entry, so it runs as a load and finishes by showing the
    // field's value again.
    Loading([&] {
        clear();
        addItems(items);
        LoadFromField();
    });
}

void TDBComboBox::Chosen()
{
    if (IsLoading())
        return;
    if (!m_link->Edit()) {
        m_link->Reset();
        return;
    }
    m_link->Modified();
    ExitControl(); // a chosen item goes into the field at once
}

void TDBComboBox::showPopup()
{
    // A field that cannot be modified keeps its list closed. The drop-down list style relies on
    // this, having no line edit to make read-only.
    if (m_link->CanModify())
        QComboBox::showPopup();
}

void TDBComboBox::LoadFromField()
{
    const TField* field = Field();
    const QString value = field ? field->Text() : QString();
    // A list shows just its own items: a value that is not among them gives index -1 and an empty
    // box. The editable style shows any value.
    if (m_style == csDropDownList)
        setCurrentIndex(findText(value));
    else
        setEditText(value);
}

void TDBComboBox::WriteToField()
{
    TField* field = Field();
    const QString value = currentText();
    if (value.isEmpty())
        field->Clear();
    else
        field->SetText(value);
}

void TDBComboBox::ApplyReadOnly(bool readOnly)
{
    // The drop-down list style has no line edit.
    if (lineEdit())
        lineEdit()->setReadOnly(readOnly);
}

void TDBComboBox::keyPressEvent(QKeyEvent* event)
{
    // These keys change the choice without producing text, so AllowEditKey would let them pass
    // without asking for edit mode.
    const bool choosing = event->key() == Qt::Key_Up || event->key() == Qt::Key_Down || event->key() == Qt::Key_PageUp
                          || event->key() == Qt::Key_PageDown;
    if ((choosing && !m_link->Edit()) || !AllowEditKey(event)) {
        event->accept();
        return;
    }
    QComboBox::keyPressEvent(event);
}

void TDBComboBox::focusOutEvent(QFocusEvent* event)
{
    QComboBox::focusOutEvent(event);
    ExitControl();
}

// --- TDBLookupComboBox --------------------------------------------------------------

TDBLookupComboBox::TDBLookupComboBox(QWidget* parent) : QComboBox(parent), TDBControl(this)
{
    setEditable(false);
    connect(this, &QComboBox::activated, this, [this](int index) { Chosen(index); });
}

void TDBLookupComboBox::SetListSource(TDataSource* listSource)
{
    // Without this the previous list would go on triggering rebuilds of the new one.
    for (const auto& c : m_listConnections)
        disconnect(c);
    m_listConnections.clear();
    m_listSource = listSource;
    if (listSource) {
        const auto rebuild = [this] { RebuildList(); };
        m_listConnections << connect(listSource, &TDataSource::DataSetChanged, this, rebuild);
        if (TDataSet* ds = listSource->DataSet()) {
            m_listConnections << connect(ds, &TDataSet::RowInserted, this, rebuild);
            m_listConnections << connect(ds, &TDataSet::RowRemoved, this, rebuild);
            m_listConnections << connect(ds, &TDataSet::RowChanged, this, rebuild);
        }
    }
    // Shows the new source at once, or empties the list when the source is null.
    RebuildList();
}

void TDBLookupComboBox::SetKeyField(const QString& keyField)
{
    m_keyField = keyField;
    RebuildList();
}

void TDBLookupComboBox::SetListField(const QString& listField)
{
    m_listField = listField;
    RebuildList();
}

// Fills the box with one entry per list row, the list field as text and the key field as item
// data. While the dataset is closed or either field is not found, the box stays empty, so the
// source, key field and list field can be set in any order.
void TDBLookupComboBox::RebuildList()
{
    Loading([this] {
        clear();
        TDataSet* list = m_listSource ? m_listSource->DataSet() : nullptr;
        const TField* key = list && list->Active() ? list->FindField(m_keyField) : nullptr;
        const TField* shown = list && list->Active() ? list->FindField(m_listField) : nullptr;
        if (key && shown) {
            const int rows = list->RecordCount();
            for (int row = 0; row < rows; ++row)
                addItem(list->RowDisplayText(row, shown), list->RowValue(row, key));
        }
        // clear() dropped the selection, so the entry that matches the field is looked up again.
        LoadFromField();
    });
}

QVariant TDBLookupComboBox::KeyValue() const
{
    return currentIndex() < 0 ? Null() : itemData(currentIndex());
}

// Chooses an entry from code with the same effect as a choice by the user, including the write to
// the field. A key that is not in the list changes nothing; of duplicate keys the first is taken.
void TDBLookupComboBox::SetKeyValue(const QVariant& key)
{
    for (int i = 0; i < count(); ++i) {
        if (VarSameValue(itemData(i), key)) {
            setCurrentIndex(i);
            // setCurrentIndex does not emit activated, so the choice has to be reported here.
            Chosen(i);
            return;
        }
    }
}

void TDBLookupComboBox::Chosen(int)
{
    if (IsLoading())
        return;
    if (!m_link->Edit()) {
        m_link->Reset();
        return;
    }
    m_link->Modified();
    ExitControl();
}

void TDBLookupComboBox::LoadFromField()
{
    const TField* field = Field();
    // Stays -1, an empty box, for a null field or a key with no entry in the list; otherwise the
    // first matching entry is selected.
    int index = -1;
    if (field && !field->IsNull()) {
        const QVariant value = field->Value();
        for (int i = 0; i < count() && index < 0; ++i)
            if (VarSameValue(itemData(i), value))
                index = i;
    }
    setCurrentIndex(index);
}

void TDBLookupComboBox::WriteToField()
{
    TField* field = Field();
    if (currentIndex() < 0)
        field->Clear();
    else
        field->SetValue(itemData(currentIndex()));
}

// The widget needs no read-only state: showPopup, keyPressEvent and Chosen ask the link before a
// change is taken.
void TDBLookupComboBox::ApplyReadOnly(bool) {}

void TDBLookupComboBox::keyPressEvent(QKeyEvent* event)
{
    const int key = event->key();
    // A printable key counts as choosing, because a combo box without a line edit jumps to an
    // entry that starts with it.
    const bool choosing = key == Qt::Key_Up || key == Qt::Key_Down || key == Qt::Key_PageUp || key == Qt::Key_PageDown
                          || key == Qt::Key_Home || key == Qt::Key_End
                          || (!event->text().isEmpty() && event->text().at(0).isPrint());
    if (choosing && !m_link->Edit()) {
        event->accept();
        return;
    }
    QComboBox::keyPressEvent(event);
}

void TDBLookupComboBox::showPopup()
{
    if (m_link->CanModify())
        QComboBox::showPopup();
}

// --- TDBCheckBox --------------------------------------------------------------------

TDBCheckBox::TDBCheckBox(QWidget* parent) : QCheckBox(parent), TDBControl(this) {}

void TDBCheckBox::SetValueChecked(const QVariant& value)
{
    m_valueChecked = value;
    // The same field value may mean another state now, so the box is shown again.
    Loading([this] { LoadFromField(); });
}

void TDBCheckBox::SetValueUnchecked(const QVariant& value)
{
    m_valueUnchecked = value;
    Loading([this] { LoadFromField(); });
}

void TDBCheckBox::SetAllowGrayed(bool allow)
{
    m_allowGrayed = allow;
    setTristate(allow);
}

// Qt calls this for a click or the space bar. Returning early leaves the box as it was, so a
// refused edit needs no reset.
void TDBCheckBox::nextCheckState()
{
    if (!AllowToggle() || !m_link->Edit())
        return;
    // A greyed box goes to ticked; the user never chooses grey.
    setCheckState(checkState() == Qt::Checked ? Qt::Unchecked : Qt::Checked);
    m_link->Modified();
    ExitControl();
}

void TDBCheckBox::LoadFromField()
{
    const TField* field = Field();
    Qt::CheckState state = Qt::Unchecked;
    if (field && !field->IsNull()) {
        // Boolean fields are read directly; the checked and unchecked values apply to the other
        // types.
        if (field->DataType() == ftBoolean) {
            state = field->AsBoolean() ? Qt::Checked : Qt::Unchecked;
        } else {
            const QVariant value = field->Value();
            // The configured value is converted by the field before the comparison. A value that
            // matches neither side shows grey if that is allowed, otherwise unticked.
            if (VarSameValue(value, field->ConvertValue(m_valueChecked)))
                state = Qt::Checked;
            else if (VarSameValue(value, field->ConvertValue(m_valueUnchecked)))
                state = Qt::Unchecked;
            else if (m_allowGrayed)
                state = Qt::PartiallyChecked;
        }
    } else if (field && m_allowGrayed) {
        // Null shows as grey where grey is allowed; elsewhere it looks the same as unticked.
        state = Qt::PartiallyChecked;
    }
    setCheckState(state);
}

void TDBCheckBox::WriteToField()
{
    TField* field = Field();
    // Two states are written: a grey box stores the unchecked value.
    const bool checked = checkState() == Qt::Checked;
    if (field->DataType() == ftBoolean)
        field->SetAsBoolean(checked);
    else
        field->SetValue(checked ? m_valueChecked : m_valueUnchecked);
}

// Nothing to switch here, since nextCheckState asks the link before it toggles.
void TDBCheckBox::ApplyReadOnly(bool) {}

// --- TDBMemo ------------------------------------------------------------------------

TDBMemo::TDBMemo(QWidget* parent) : QPlainTextEdit(parent), TDBControl(this)
{
    // Unlike textEdited of a line edit, textChanged is also emitted by setPlainText; without the
    // check, showing a record would mark it as modified.
    connect(this, &QPlainTextEdit::textChanged, this, [this] {
        if (!IsLoading())
            m_link->Modified();
    });
}

void TDBMemo::LoadFromField()
{
    const TField* field = Field();
    setPlainText(field ? field->AsString() : QString());
}

void TDBMemo::WriteToField()
{
    TField* field = Field();
    const QString value = toPlainText();
    if (value.isEmpty())
        field->Clear();
    else
        field->SetAsString(value);
}

void TDBMemo::ApplyReadOnly(bool readOnly)
{
    setReadOnly(readOnly);
}

void TDBMemo::keyPressEvent(QKeyEvent* event)
{
    // Enter has no printable text, so AllowEditKey would pass it, yet in a memo it inserts a line.
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    if ((enter && !m_link->Edit()) || !AllowEditKey(event)) {
        event->accept();
        return;
    }
    QPlainTextEdit::keyPressEvent(event);
}

void TDBMemo::focusOutEvent(QFocusEvent* event)
{
    QPlainTextEdit::focusOutEvent(event);
    ExitControl();
}

// --- TDBImage -----------------------------------------------------------------------

TDBImage::TDBImage(QWidget* parent) : QLabel(parent), TDBControl(this)
{
    setAlignment(Qt::AlignCenter);
    setMinimumSize(32, 32);
    setFrameShape(QFrame::StyledPanel);
}

// Puts the image into the field as PNG. The bytes wait in m_pending, where WriteToField picks them
// up during ExitControl. False means that the field could not be edited or the write failed.
bool TDBImage::LoadPicture(const QImage& image)
{
    if (!m_link->Edit())
        return false;
    QBuffer buffer(&m_pending);
    m_pending.clear();
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    m_link->Modified();
    return ExitControl();
}

bool TDBImage::ClearPicture()
{
    if (!m_link->Edit())
        return false;
    // Empty pending bytes tell WriteToField to clear the field.
    m_pending.clear();
    m_link->Modified();
    return ExitControl();
}

void TDBImage::LoadFromField()
{
    const TField* field = Field();
    // Reset first, so that a null field or unreadable bytes do not leave the previous record's
    // picture on screen.
    m_picture = QPixmap();
    if (field && !field->IsNull())
        m_picture.loadFromData(field->AsBytes());
    ShowScaled();
}

void TDBImage::WriteToField()
{
    TField* field = Field();
    if (m_pending.isEmpty())
        field->Clear();
    else
        field->SetAsBytes(m_pending);
    // The picture comes from the bytes just handed to the field, so the display matches what was
    // stored.
    m_picture.loadFromData(m_pending);
    ShowScaled();
}

void TDBImage::ApplyReadOnly(bool) {}

void TDBImage::resizeEvent(QResizeEvent* event)
{
    QLabel::resizeEvent(event);
    // The picture is fitted to the label's size, so it has to be scaled again when that changes.
    ShowScaled();
}

void TDBImage::ShowScaled()
{
    if (m_picture.isNull()) {
        setPixmap(QPixmap());
        return;
    }
    // Scaling starts from the full-size m_picture rather than from the shown pixmap, so shrinking
    // and enlarging the control does not wear down the image.
    setPixmap(m_picture.scaled(contentsRect().size(), Qt::KeepAspectRatio, Qt::SmoothTransformation));
}
