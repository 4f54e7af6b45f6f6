/*
 * Turns a rate string into on-screen choices and back. Initialise caches the tariff's charges and
 * periods, LoadRate stores the edited line's keys and lets ParseRate set the controls, and
 * BuildRate reads them back into a string that UpdateCharge passes on through ApplyCharge. The
 * combos carry enum values or keys as item data, and parsing and building both go by that data
 * instead of row numbers. One combo serves for charges and periods alike, with m_showingPeriods
 * telling which it holds. Initialise has to run before LoadRate, or a percentage rate has no list
 * to find its target in.
 */
#include "Source/tariffs/fraRateEditor.h"

#include "Pricing/uRateInterpreter.h"
#include "Source/tariffs/uTariff.h"
#include "Source/tariffs/uTariffItem.h"
#include "Source/tariffs/uTariffPeriod.h"
#include "Source/tariffs/uTariffTemplate.h"
#include "memtable/Field.h"
#include "memtable/kbmMemTable.h"
#include "ui/Dialogs.h"
#include "vcl/Currency.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>

TframeRateEditor::TframeRateEditor(QWidget* AParent) : QGroupBox(QStringLiteral("Charge Editor"), AParent)
{
    setObjectName(QStringLiteral("frameRateEditor"));
    cboChargeTypes = new QComboBox(this);
    cboChargeTypes->setObjectName(QStringLiteral("cboChargeTypes"));
    edtTariffItemValue = new QLineEdit(QStringLiteral("0"), this);
    edtTariffItemValue->setObjectName(QStringLiteral("edtTariffItemValue"));
    // Digits, one point and a leading minus.
    edtTariffItemValue->setValidator(new QRegularExpressionValidator(
        QRegularExpression(QStringLiteral("^-?[0-9]*\\.?[0-9]*$")), edtTariffItemValue));
    lblUnits = new QLabel(QStringLiteral("Per Unit"), this);
    chkGrossValue = new QCheckBox(QStringLiteral("&Gross Value"), this);
    chkGrossValue->setObjectName(QStringLiteral("chkGrossValue"));
    chkFixedTotal = new QCheckBox(QStringLiteral("Fixed Total (Combo Tariff)"), this);
    chkFixedTotal->setObjectName(QStringLiteral("chkFixedTotal"));
    lblDependencyTypes = new QLabel(QStringLiteral("Dependent on"), this);
    cboDependencyTypes = new QComboBox(this);
    cboDependencyTypes->setObjectName(QStringLiteral("cboDependencyTypes"));
    lblDependentItem = new QLabel(QStringLiteral("Charge"), this);
    cboDependentItem = new QComboBox(this);
    cboDependentItem->setObjectName(QStringLiteral("cboDependentItem"));
    btnApplyTariffItem = new QPushButton(QStringLiteral("&Update Charge"), this);
    btnApplyTariffItem->setObjectName(QStringLiteral("btnApplyTariffItem"));

    // Row order differs from the enum (row 0 is dtParentTariff, value 1), so each entry carries
    // its enum value as data and DependencyType() reads that.
    cboDependencyTypes->addItem(QStringLiteral("Parent Tariff Charge"), int(dtParentTariff));
    cboDependencyTypes->addItem(QStringLiteral("Another Period"), int(dtAnotherPeriod));
    cboDependencyTypes->addItem(QStringLiteral("Another Charge"), int(dtAnotherCharge));
    // During construction the call to IsPercentageExcluded() resolves to this class's own version,
    // so percentages are offered at first; a subclass's answer counts from the first LoadRate.
    FillChargeTypes();

    // Connected after the lists are filled, because the first addItem moves the index from -1 to 0
    // and would already run the handler.
    connect(cboChargeTypes, qOverload<int>(&QComboBox::currentIndexChanged), this, [this](int) { UpdateVisibility(); });
    connect(cboDependencyTypes, qOverload<int>(&QComboBox::currentIndexChanged), this,
            [this](int) { DependencyChanged(); });
    // The validator accepts empty text, so this signal does fire for an emptied box, and 0 is put
    // back.
    connect(edtTariffItemValue, &QLineEdit::editingFinished, this, [this] {
        if (edtTariffItemValue->text().isEmpty())
            edtTariffItemValue->setText(QStringLiteral("0"));
    });
    connect(btnApplyTariffItem, &QPushButton::clicked, this, &TframeRateEditor::UpdateCharge);

    auto* layout = new QGridLayout(this);
    layout->addWidget(new QLabel(QStringLiteral("Charge Type"), this), 0, 0);
    layout->addWidget(cboChargeTypes, 0, 1);
    layout->addWidget(new QLabel(QStringLiteral("Charge"), this), 0, 2);
    layout->addWidget(edtTariffItemValue, 0, 3);
    layout->addWidget(lblUnits, 0, 4);
    layout->addWidget(chkGrossValue, 1, 0);
    layout->addWidget(chkFixedTotal, 1, 1);
    layout->addWidget(lblDependencyTypes, 2, 0);
    layout->addWidget(cboDependencyTypes, 2, 1);
    layout->addWidget(lblDependentItem, 2, 2);
    layout->addWidget(cboDependentItem, 2, 3);
    layout->addWidget(btnApplyTariffItem, 0, 5, 3, 1);
    UpdateVisibility();
}

TframeRateEditor::~TframeRateEditor() = default;

void TframeRateEditor::FillChargeTypes()
{
    // Clearing and refilling moves the current index several times; blocked, UpdateVisibility does
    // not run on a half-built list. Callers therefore refresh the visibility themselves.
    const QSignalBlocker block(cboChargeTypes);
    cboChargeTypes->clear();
    cboChargeTypes->addItem(QStringLiteral("Charge Per Unit"), int(ctPerUnit));
    cboChargeTypes->addItem(QStringLiteral("Fixed Charge"), int(ctFixed));
    if (!IsPercentageExcluded())
        cboChargeTypes->addItem(QStringLiteral("Percentage of Another Charge"), int(ctPercentage));
    cboChargeTypes->setCurrentIndex(0);
}

int TframeRateEditor::ChargeType() const
{
    // Without a current entry the data is invalid and toInt() gives 0, which is ctPerUnit.
    return cboChargeTypes->currentData().toInt();
}

int TframeRateEditor::DependencyType() const
{
    return cboDependencyTypes->currentData().toInt();
}

void TframeRateEditor::Initialise(TTariff* ATariff)
{
    Reset();
    m_tariff = ATariff;
    m_charges.clear();
    m_periods.clear();
    TkbmMemTable* grid = ATariff->GetItems()->GetPriceGrid();
    // The loop moves the cursor of the tariff's own price grid, so its position is kept and put
    // back if still valid. The periods below are simply left at their end.
    const TBookmark position = grid->GetBookmark();
    for (grid->First(); !grid->Eof(); grid->Next())
        m_charges.append({grid->FieldByName(QStringLiteral("Item_Ref"))->AsString(),
                          grid->FieldByName(QStringLiteral("Description"))->AsString()});
    if (grid->BookmarkValid(position))
        grid->GotoBookmark(position);
    TTariffPeriod* periods = ATariff->GetTariffTemplate()->GetPeriods();
    for (periods->First(); !periods->Eof(); periods->Next())
        m_periods.append({periods->GetPkey(), periods->GetDescription()});
}

void TframeRateEditor::Reset()
{
    edtTariffItemValue->setText(QStringLiteral("0"));
    // The charge type goes back before the dependency: DependencyChanged then sees no percentage
    // and does not refill the dependent list.
    cboChargeTypes->setCurrentIndex(0);
    cboDependencyTypes->setCurrentIndex(0);
    chkGrossValue->setChecked(false);
    chkFixedTotal->setChecked(false);
    m_showingPeriods = false;
    UpdateVisibility();
}

void TframeRateEditor::LoadRate(const QString& ARate, const QString& APeriodKey, const QString& AItemRef)
{
    // Refilled on each load because a subclass may exclude percentages for one row and not for the
    // next. It must precede ParseRate, which looks the charge type up in this list.
    FillChargeTypes();
    // Set before parsing, since ParseRate fills the dependent list and that leaves these keys out.
    m_periodKey = APeriodKey;
    m_itemRef = AItemRef;
    if (ARate.isEmpty()) {
        Reset();
    } else {
        try {
            ParseRate(ARate);
        } catch (const Exception&) {
            // An unreadable rate leaves the controls as far as they got.
        }
    }
    chkGrossValue->setVisible(true);
    // Needed even after ParseRate: the refill was blocked, and setting an index that is already
    // current emits no signal.
    UpdateVisibility();
}

void TframeRateEditor::ParseRate(const QString& ARate)
{
    chkGrossValue->setChecked(ARate.startsWith(u'G', Qt::CaseInsensitive));
    chkFixedTotal->setChecked(false);
    // Fixed rates are tested first. A dependent rate where percentages are excluded falls through
    // to the per-unit branch, as the list then has no percentage entry to select.
    if (TRateInterpreter::IsFixedRate(ARate)) {
        cboChargeTypes->setCurrentIndex(cboChargeTypes->findData(int(ctFixed)));
        chkFixedTotal->setChecked(TRateInterpreter::IsFixedTotal(ARate));
    } else if (TRateInterpreter::IsDependentRate(ARate) && !IsPercentageExcluded()) {
        cboChargeTypes->setCurrentIndex(cboChargeTypes->findData(int(ctPercentage)));
        const qsizetype percent = ARate.indexOf(u'%');
        const qsizetype colon = ARate.indexOf(u':');
        // The letter between % and : names the dependency. In "G10%I:CDW" the % is at 3 and the
        // colon at 5, so mid(4, 1) gives "I", another charge. Without a colon the kind is empty
        // and also ends as another charge.
        const QString kind = colon > percent ? ARate.mid(percent + 1, colon - percent - 1).toUpper() : QString();
        const int dependency = kind == u"T" ? dtParentTariff : kind == u"P" ? dtAnotherPeriod : dtAnotherCharge;
        {
            // Blocked so that DependencyChanged runs exactly once, by the call below, even when
            // the index does not change.
            const QSignalBlocker block(cboDependencyTypes);
            cboDependencyTypes->setCurrentIndex(cboDependencyTypes->findData(dependency));
        }
        // Fills the dependent list, which has to be there before the target is looked up in it. A
        // target not found gives -1 and leaves nothing selected.
        DependencyChanged();
        if (dependency != dtParentTariff) {
            const QString target = TRateInterpreter::GetDependentItemRef(ARate);
            cboDependentItem->setCurrentIndex(cboDependentItem->findData(target));
        }
    } else {
        cboChargeTypes->setCurrentIndex(cboChargeTypes->findData(int(ctPerUnit)));
    }
    edtTariffItemValue->setText(TRateInterpreter::GetRateValue(ARate).ToString());
}

void TframeRateEditor::FillDependentItems(bool APeriods)
{
    if (APeriods && m_showingPeriods)
        return;
    const QSignalBlocker block(cboDependentItem);
    cboDependentItem->clear();
    // The edited line's own key is skipped: with m_itemRef "CDW", charges CDW and FUEL leave only
    // FUEL to choose.
    for (const TDisplayItem& item : APeriods ? m_periods : m_charges)
        if (item.Key != (APeriods ? m_periodKey : m_itemRef))
            cboDependentItem->addItem(item.Text, item.Key);
    cboDependentItem->setCurrentIndex(cboDependentItem->count() > 0 ? 0 : -1);
    lblDependentItem->setText(APeriods ? QStringLiteral("Period") : QStringLiteral("Charge"));
    m_showingPeriods = APeriods;
}

void TframeRateEditor::DependencyChanged()
{
    if (ChargeType() == ctPercentage && DependencyType() != dtParentTariff)
        FillDependentItems(DependencyType() == dtAnotherPeriod);
    UpdateVisibility();
}

void TframeRateEditor::UpdateVisibility()
{
    const bool percentage = ChargeType() == ctPercentage;
    chkFixedTotal->setVisible(ChargeType() == ctFixed);
    lblUnits->setText(percentage ? QStringLiteral("%") : QStringLiteral("Per Unit"));
    lblDependencyTypes->setVisible(percentage);
    cboDependencyTypes->setVisible(percentage);
    const bool dependent = percentage && DependencyType() != dtParentTariff;
    // A change of charge type arrives here without passing DependencyChanged, so a list still
    // empty is filled before it is shown.
    if (dependent && cboDependentItem->count() == 0)
        FillDependentItems(DependencyType() == dtAnotherPeriod);
    lblDependentItem->setVisible(dependent);
    cboDependentItem->setVisible(dependent);
}

// Order matters, as ParseRate expects the G first: gross fixed total 50 gives "GFT50", 10 percent
// of CDW "10%I:CDW", 10 percent of the parent charge "10%T:". The fixed total tick counts only for
// a fixed charge, so a tick left in the hidden box changes nothing.
QString TframeRateEditor::BuildRate() const
{
    QString rate;
    if (chkGrossValue->isChecked())
        rate += u'G';
    if (ChargeType() == ctFixed)
        rate += chkFixedTotal->isChecked() ? QStringLiteral("FT") : QStringLiteral("F");
    rate += edtTariffItemValue->text();
    if (ChargeType() == ctPercentage) {
        rate += u'%';
        switch (DependencyType()) {
        case dtAnotherCharge: rate += QStringLiteral("I:") + cboDependentItem->currentData().toString(); break;
        case dtParentTariff: rate += QStringLiteral("T:"); break;
        default: rate += QStringLiteral("P:") + cboDependentItem->currentData().toString(); break;
        }
    }
    return rate;
}

void TframeRateEditor::UpdateCharge()
{
    const QString value = edtTariffItemValue->text();
    // The editingFinished handler normally replaces empty text with 0; this covers a call made
    // before that signal.
    if (value.isEmpty()) {
        MessageDlg(QStringLiteral("Tariff item value required."), mtError, {mbOK});
        return;
    }
    // A sign or a point alone is no number: no rate is built from it.
    bool number = false;
    value.toDouble(&number);
    if (!number) {
        MessageDlg(QStringLiteral("Tariff item value must be a number."), mtError, {mbOK});
        return;
    }
    // The text "0" is what Reset leaves in the box, and it ends here without a message and without
    // touching a cell.
    if (value == u"0")
        return;
    ApplyCharge();
}
