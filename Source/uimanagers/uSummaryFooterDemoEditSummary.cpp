/*
 * Lets the user add and delete summaries on the grid given to SetGrid. Each show refills both
 * column combos from the grid; choosing a footer column selects the same calculated column, whose
 * field type in turn decides the kinds offered. Add writes a footer and a group summary from the
 * three combos, and Delete loads the chosen footer summary into them before removing it. The grid
 * holds the summaries, and the list is rebuilt from it after each change.
 */
#include "Source/uimanagers/uSummaryFooterDemoEditSummary.h"

#include "memtable/Field.h"
#include "ui/Dialogs.h"

#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QScreen>
#include <QSignalBlocker>
#include <QVBoxLayout>

namespace {

// None has to stay first, because KindEntry falls back to the first entry for a kind that is not
// in the table. The descriptions also go into the group summary text.
const TSummaryFooterDemoEditSummaryForm::TKindEntry kKinds[] = {
    {"None", -1, skNone}, {"Sum", 6, skSum},     {"Min", 5, skMin},
    {"Max", 4, skMax},    {"Count", 3, skCount}, {"Average", 7, skAverage},
};

constexpr int kImageIndexRole = Qt::UserRole + 1;

} // namespace

const TSummaryFooterDemoEditSummaryForm::TKindEntry& TSummaryFooterDemoEditSummaryForm::KindEntry(TSummaryKind kind)
{
    for (const TKindEntry& e : kKinds)
        if (e.Kind == kind)
            return e;
    return kKinds[0];
}

TSummaryFooterDemoEditSummaryForm::TSummaryFooterDemoEditSummaryForm(QWidget* parent) : TForm(parent)
{
    setObjectName(QStringLiteral("SummaryFooterDemoEditSummaryForm"));
    SetCaption(QStringLiteral("Insert/Delete Summaries"));
    cbCalculatedColumn = new QComboBox(this);
    cbCalculatedColumn->setObjectName(QStringLiteral("cbCalculatedColumn"));
    cbFooterSummaryColumn = new QComboBox(this);
    cbFooterSummaryColumn->setObjectName(QStringLiteral("cbFooterSummaryColumn"));
    cbSummaryKind = new QComboBox(this);
    cbSummaryKind->setObjectName(QStringLiteral("cbSummaryKind"));
    // Shown while the combo has no current entry, a state that ChosenKind reads as skNone.
    cbSummaryKind->setPlaceholderText(QStringLiteral("None"));
    btnAdd = new QPushButton(QStringLiteral("Add"), this);
    btnAdd->setObjectName(QStringLiteral("btnAdd"));
    btnDelete = new QPushButton(QStringLiteral("Delete"), this);
    btnDelete->setObjectName(QStringLiteral("btnDelete"));
    btnClose = new QPushButton(QStringLiteral("Close"), this);
    btnClose->setObjectName(QStringLiteral("btnClose"));
    gbSummaries = new QGroupBox(QStringLiteral("Summaries"), this);
    gbSummaries->setObjectName(QStringLiteral("gbSummaries"));
    lbSummaries = new QListWidget(gbSummaries);
    lbSummaries->setObjectName(QStringLiteral("lbSummaries"));

    auto* fields = new QFormLayout;
    const auto label = [this](const QString& text, QWidget* buddy) {
        auto* l = new QLabel(text, this);
        l->setBuddy(buddy);
        return l;
    };
    fields->addRow(label(QStringLiteral("&Calculated column:"), cbCalculatedColumn), cbCalculatedColumn);
    fields->addRow(label(QStringLiteral("&Footer summary column:"), cbFooterSummaryColumn), cbFooterSummaryColumn);
    fields->addRow(label(QStringLiteral("Summary &kind:"), cbSummaryKind), cbSummaryKind);
    auto* listLayout = new QVBoxLayout(gbSummaries);
    listLayout->addWidget(lbSummaries);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(btnAdd);
    buttons->addWidget(btnDelete);
    buttons->addStretch();
    buttons->addWidget(btnClose);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(fields);
    layout->addWidget(gbSummaries, 1);
    layout->addLayout(buttons);
    resize(380, 360);
    // Needs the size set just above. With 380 x 360 the window's own centre is (189, 179), so on a
    // free area centred at (959, 519) its corner goes to (770, 340).
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());

    connect(cbFooterSummaryColumn, &QComboBox::currentIndexChanged, this,
            &TSummaryFooterDemoEditSummaryForm::FooterColumnChosen);
    connect(cbCalculatedColumn, &QComboBox::currentIndexChanged, this,
            &TSummaryFooterDemoEditSummaryForm::CalculatedColumnChosen);
    connect(btnAdd, &QPushButton::clicked, this, &TSummaryFooterDemoEditSummaryForm::AddClicked);
    connect(btnDelete, &QPushButton::clicked, this, &TSummaryFooterDemoEditSummaryForm::DeleteClicked);
    SetModalResultOnClick(btnClose, mrCancel);
}

void TSummaryFooterDemoEditSummaryForm::SetGrid(TDataGrid* grid)
{
    m_grid = grid;
}

void TSummaryFooterDemoEditSummaryForm::showEvent(QShowEvent* event)
{
    TForm::showEvent(event);
    FormShow();
}

// Runs at each show, so columns added to or removed from the grid since the last one are picked
// up. Without a grid or columns the combos stay empty and Add is disabled.
void TSummaryFooterDemoEditSummaryForm::FormShow()
{
    {
        // The first item added to an empty combo becomes current and would signal, running the
        // handlers while the two combos are only partly filled.
        const QSignalBlocker blockFooter(cbFooterSummaryColumn);
        const QSignalBlocker blockCalculated(cbCalculatedColumn);
        cbFooterSummaryColumn->clear();
        cbCalculatedColumn->clear();
        if (m_grid)
            for (int i = 0; i < m_grid->ColumnCount(); ++i) {
                const QString caption = m_grid->Column(i)->Caption();
                cbFooterSummaryColumn->addItem(caption);
                cbCalculatedColumn->addItem(caption);
            }
    }
    const bool any = cbFooterSummaryColumn->count() > 0;
    btnAdd->setEnabled(any);
    if (any) {
        const QSignalBlocker blockFooter(cbFooterSummaryColumn);
        // Index 0 is usually current already from the filling, so no signal could be relied on;
        // the handler is called directly instead.
        cbFooterSummaryColumn->setCurrentIndex(0);
        FooterColumnChosen(0);
    } else {
        RebuildKinds(nullptr);
    }
    RefreshList(false);
}

// Both combos list the columns in the same order, so one index serves for both. The link goes one
// way: the calculated column can be changed afterwards without moving the footer column.
void TSummaryFooterDemoEditSummaryForm::FooterColumnChosen(int index)
{
    if (index < 0 || index >= cbCalculatedColumn->count())
        return;
    // Blocked so that the kinds are rebuilt once, by the call below, which also covers an index
    // that did not change.
    const QSignalBlocker block(cbCalculatedColumn);
    cbCalculatedColumn->setCurrentIndex(index);
    CalculatedColumnChosen(index);
}

void TSummaryFooterDemoEditSummaryForm::CalculatedColumnChosen(int index)
{
    RebuildKinds(m_grid && index >= 0 ? m_grid->Column(index) : nullptr);
}

// Offers only the kinds that suit the column's field type. A null column, or one without a field,
// leaves the combo empty and disabled.
void TSummaryFooterDemoEditSummaryForm::RebuildKinds(const TGridColumn* column)
{
    cbSummaryKind->clear();
    const TField* field = column ? column->Field() : nullptr;
    if (field)
        for (TSummaryKind kind : SummaryKindsForFieldType(field->DataType())) {
            const TKindEntry& e = KindEntry(kind);
            cbSummaryKind->addItem(QString::fromLatin1(e.Description), int(e.Kind));
            cbSummaryKind->setItemData(cbSummaryKind->count() - 1, e.ImageIndex, kImageIndexRole);
        }
    cbSummaryKind->setEnabled(cbSummaryKind->count() > 0);
    SelectKind(skNone);
}

void TSummaryFooterDemoEditSummaryForm::SelectKind(TSummaryKind kind)
{
    // findData gives -1 for a kind that is not offered, which clears the selection and brings back
    // the placeholder.
    cbSummaryKind->setCurrentIndex(cbSummaryKind->findData(int(kind)));
}

TSummaryKind TSummaryFooterDemoEditSummaryForm::ChosenKind() const
{
    const QVariant kind = cbSummaryKind->currentData();
    return kind.isValid() ? TSummaryKind(kind.toInt()) : skNone;
}

void TSummaryFooterDemoEditSummaryForm::InvalidData()
{
    MessageDlg(QStringLiteral("Invalid Data"), mtError, {mbOK});
}

// Makes two independent additions: the footer summary needs both columns, the group summary only a
// calculated column with a field name. The combos then return to the first column.
void TSummaryFooterDemoEditSummaryForm::AddClicked()
{
    if (!m_grid)
        return;
    const TGridColumn* footerColumn = m_grid->Column(cbFooterSummaryColumn->currentIndex());
    const TGridColumn* calculated = m_grid->Column(cbCalculatedColumn->currentIndex());
    const TSummaryKind kind = ChosenKind();
    // Each step adds its item only when the item is sound, so a failed step leaves none behind.
    const bool sound = footerColumn && calculated && !calculated->FieldName().isEmpty();
    if (sound)
        m_grid->AddFooterSummary(footerColumn->Name(), calculated->FieldName(), kind);
    else
        InvalidData();
    // For a column captioned Price and the kind Sum the text becomes "Price:Sum= 0 ".
    if (calculated && !calculated->FieldName().isEmpty())
        m_grid->AddGroupSummary(calculated->FieldName(), kind,
                                calculated->Caption() + QLatin1Char(':')
                                    + QString::fromLatin1(KindEntry(kind).Description) + QStringLiteral("= 0 "));
    else
        InvalidData();
    if (cbFooterSummaryColumn->count() > 0) {
        const QSignalBlocker block(cbFooterSummaryColumn);
        cbFooterSummaryColumn->setCurrentIndex(0);
        FooterColumnChosen(0);
    }
    SelectKind(skNone);
    RefreshList(true);
}

void TSummaryFooterDemoEditSummaryForm::DeleteClicked()
{
    // RefreshList adds one row per footer summary in the grid's order, so the row number is also
    // the index of the summary.
    const int index = lbSummaries->currentRow();
    if (!m_grid || index < 0 || index >= m_grid->FooterSummaries().size())
        return;
    const TGridSummaryItem item = m_grid->FooterSummaries()[index];
    {
        // Without the blocks, setting the footer column would run FooterColumnChosen and overwrite
        // the calculated one: a summary shown under column 3 but calculated from column 5 would
        // end up with 3 in both combos.
        const QSignalBlocker blockFooter(cbFooterSummaryColumn);
        const QSignalBlocker blockCalculated(cbCalculatedColumn);
        int calculated = -1;
        // Takes the first column bound to the summary's field, ignoring case; -1, when there is
        // none, clears the combo and the kinds.
        for (int i = 0; i < m_grid->ColumnCount() && calculated < 0; ++i)
            if (m_grid->Column(i)->FieldName().compare(item.FieldName, Qt::CaseInsensitive) == 0)
                calculated = i;
        cbCalculatedColumn->setCurrentIndex(calculated);
        RebuildKinds(calculated >= 0 ? m_grid->Column(calculated) : nullptr);
        const TGridColumn* footer = m_grid->ColumnByName(item.ColumnName);
        // The column's index serves as the combo position, so it has to agree with the Column(i)
        // order in which FormShow fills the combo.
        cbFooterSummaryColumn->setCurrentIndex(footer ? footer->Index() : -1);
        // Has to follow RebuildKinds, which refills the kinds and resets the choice.
        SelectKind(item.Kind);
    }
    m_grid->RemoveFooterSummary(index);
    RefreshList(false);
}

// Keeps a row even for a summary whose column is unnamed or not found, shown as "Unassigned";
// skipping it would shift the later rows away from their indexes in the grid.
void TSummaryFooterDemoEditSummaryForm::RefreshList(bool selectLast)
{
    lbSummaries->clear();
    if (m_grid)
        for (const TGridSummaryItem& item : m_grid->FooterSummaries()) {
            const TGridColumn* column = item.ColumnName.isEmpty() ? nullptr : m_grid->ColumnByName(item.ColumnName);
            lbSummaries->addItem(column ? column->Caption() : QStringLiteral("Unassigned"));
        }
    if (lbSummaries->count() > 0)
        lbSummaries->setCurrentRow(selectLast ? lbSummaries->count() - 1 : 0);
    btnDelete->setEnabled(lbSummaries->count() > 0);
}
