/*
 * Adapts Qt's edit controls to the values the program reads and writes: cased text, a date with a
 * hidden time part, bounded numbers and a list of ticks. Most methods translate between such a
 * value and the state of the Qt base class, so little is stored twice. The check combo is the most
 * involved: its model holds a summary row before the items, so an item's position is always one
 * less than its row.
 */
#include "ui/StdCtrls.h"

#include <QListView>
#include <QStandardItemModel>

TEdit::TEdit(QWidget* parent) : QLineEdit(parent)
{
    // textEdited fires for typing but not for setText, so the correction below cannot call itself.
    connect(this, &QLineEdit::textEdited, this, [this](const QString& text) {
        const QString cased = Cased(text);
        if (cased == text)
            return;
        // setText moves the cursor to the end; restoring it lets the user go on typing in the
        // middle of a word.
        const int cursor = cursorPosition();
        setText(cased);
        setCursorPosition(cursor);
    });
}

QString TEdit::Cased(const QString& text) const
{
    switch (m_charCase) {
    case ecUpperCase: return text.toUpper();
    case ecLowerCase: return text.toLower();
    default: return text;
    }
}

void TEdit::SetCharCase(TEditCharCase charCase)
{
    m_charCase = charCase;
    // Applies the new case to text already present. Going back to ecNormal does not bring the
    // earlier letters back.
    SetText(text());
}

void TEdit::SetText(const QString& text)
{
    setText(Cased(text));
}

TComboBox::TComboBox(QWidget* parent) : QComboBox(parent)
{
    setEditable(true);
}

void TComboBox::SetStyle(TComboBoxStyle style)
{
    setEditable(style == csDropDown);
}

TDateTimePicker::TDateTimePicker(QWidget* parent) : QDateEdit(parent)
{
    setCalendarPopup(true);
    setMinimumDate(QDate(1899, 12, 30));
    setDate(::Date().ToQDate());
}

// The editor shows only the date, so the time comes from the field. After SetDateValue(2.25) the
// editor shows 1 January 1900; picking the next day gives 3.25.
double TDateTimePicker::DateValue() const
{
    return TDateTime::FromQDate(date()) + m_time.TimePart();
}

void TDateTimePicker::SetDateValue(double value)
{
    setDate(TDateTime(value).ToQDate());
    m_time = TDateTime(value).TimePart();
}

void TDateTimePicker::SetLongDateFormat()
{
    setDisplayFormat(QStringLiteral("dd MMMM yyyy"));
}

TNumericEdit::TNumericEdit(QWidget* parent) : QDoubleSpinBox(parent)
{
    // QDoubleSpinBox would otherwise stop at 99.99 and refuse negative numbers.
    setRange(-1e12, 1e12);
    setDecimals(2);
    setButtonSymbols(QAbstractSpinBox::NoButtons);
}

void TNumericEdit::SetIntegersOnly(bool on)
{
    // Changing the decimals also rounds the present value, and switching back does not restore the
    // lost fraction.
    setDecimals(on ? 0 : 2);
}

TCheckComboBox::TCheckComboBox(QWidget* parent) : QComboBox(parent)
{
    setModel(new QStandardItemModel(this));
    auto* list = new QListView(this);
    setView(list);
    // The first row shows the summary of ticked texts; the check items follow it.
    addItem(QString());
    // Hidden in the list only; the closed combo still shows this row's text.
    list->setRowHidden(0, true);
    connect(this, qOverload<int>(&QComboBox::activated), this, [this](int row) {
        if (row > 0)
            SetChecked(row - 1, !IsChecked(row - 1));
        // Picking a row makes it current, so the summary has to be selected again, even if nothing
        // was toggled.
        setCurrentIndex(0);
    });
}

void TCheckComboBox::AddCheckItem(const QString& text, const QString& value)
{
    auto* item = new QStandardItem(text);
    item->setData(value, Qt::UserRole);
    item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable);
    item->setData(Qt::Unchecked, Qt::CheckStateRole);
    static_cast<QStandardItemModel*>(model())->appendRow(item);
}

int TCheckComboBox::CheckItemCount() const
{
    return count() - 1;
}

bool TCheckComboBox::IsChecked(int index) const
{
    // A position outside the list yields an empty variant, which reads as 0, that is, unchecked.
    return itemData(index + 1, Qt::CheckStateRole).toInt() == Qt::Checked;
}

void TCheckComboBox::SetChecked(int index, bool checked)
{
    if (index < 0 || index >= CheckItemCount())
        return;
    setItemData(index + 1, checked ? Qt::Checked : Qt::Unchecked, Qt::CheckStateRole);
    ShowSummary();
}

QString TCheckComboBox::EditValue() const
{
    QStringList indices;
    for (int i = 0; i < CheckItemCount(); ++i)
        if (IsChecked(i))
            indices << QString::number(i);
    return indices.isEmpty() ? QString() : u';' + indices.join(u',');
}

void TCheckComboBox::SetEditValue(const QString& value)
{
    // Without a ";" indexOf gives -1, so the whole text is split: "0,2" works like ";0,2".
    const QStringList indices = value.mid(value.indexOf(u';') + 1).split(u',', Qt::SkipEmptyParts);
    for (int i = 0; i < CheckItemCount(); ++i)
        setItemData(i + 1, Qt::Unchecked, Qt::CheckStateRole);
    for (const QString& index : indices) {
        bool ok = false;
        const int position = index.trimmed().toInt(&ok);
        // Entries that are not numbers are skipped here, and positions out of range are dropped by
        // SetChecked.
        if (ok)
            SetChecked(position, true);
    }
    // Needed when no entry was ticked, as the old summary would otherwise remain.
    ShowSummary();
}

void TCheckComboBox::ShowSummary()
{
    QStringList texts;
    for (int i = 0; i < CheckItemCount(); ++i)
        if (IsChecked(i))
            texts << itemText(i + 1);
    setItemText(0, texts.join(QStringLiteral(", ")));
    setCurrentIndex(0);
}
