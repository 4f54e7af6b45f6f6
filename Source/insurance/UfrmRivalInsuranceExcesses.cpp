/*
 * Shows the excesses worked out for a booking next to the driver scores behind them, or a notice
 * in their place. The constructor builds both views once, and Present fills them and decides which
 * is visible, so it has to run before the window is shown or the excesses are read. The figures
 * are kept as Currency members apart from the edit texts, and the accessors return those members.
 */
#include "UfrmRivalInsuranceExcesses.h"
#include "uDialogButtons.h"

#include "memtable/DataSource.h"
#include "memtable/kbmMemTable.h"
#include "ui/DataGrid.h"
#include "vcl/NumberFormat.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

TfrmRivalInsuranceExcesses::TfrmRivalInsuranceExcesses(QWidget* AOwner)
    : TfrmBaseFormClass(AOwner), m_source(std::make_unique<TDataSource>())
{
    setObjectName(QStringLiteral("frmRivalInsuranceExcesses"));
    SetCaption(QStringLiteral("Rival Insurance Excesses"));
    pnlTop = new QWidget(this);
    pnlTop->setObjectName(QStringLiteral("pnlTop"));
    // The three boxes share one recipe: children of pnlTop, so hiding the panel hides them
    // together, and read-only because Present supplies their text.
    const auto readOnly = [this](const QString& AName) {
        auto* edit = new QLineEdit(pnlTop);
        edit->setObjectName(AName);
        edit->setReadOnly(true);
        return edit;
    };
    edDamage = readOnly(QStringLiteral("edDamage"));
    edTheft = readOnly(QStringLiteral("edTheft"));
    edBasedOn = readOnly(QStringLiteral("edBasedOn"));
    auto* top = new QHBoxLayout(pnlTop);
    top->addWidget(new QLabel(QStringLiteral("The recommended excesses for this booking are"), pnlTop));
    top->addWidget(new QLabel(QStringLiteral("Damage"), pnlTop));
    top->addWidget(edDamage);
    // Without a buddy widget a QLabel shows the ampersand as it is, so it needs no doubling here.
    top->addWidget(new QLabel(QStringLiteral("&"), pnlTop));
    top->addWidget(new QLabel(QStringLiteral("Theft"), pnlTop));
    top->addWidget(edTheft);
    top->addWidget(new QLabel(QStringLiteral("based on"), pnlTop));
    edBasedOn->setMinimumWidth(160);
    top->addWidget(edBasedOn, 1);
    lblCannotCalculate =
        new QLabel(QStringLiteral("Excesses cannot be automatically calculated. Please phone Rival"), this);
    lblCannotCalculate->setObjectName(QStringLiteral("lblCannotCalculate"));
    lblCannotCalculate->setAlignment(Qt::AlignCenter);
    lblCannotCalculate->setVisible(false);
    grdScores = new TDataGrid(this);
    grdScores->setObjectName(QStringLiteral("grdScores"));
    grdScores->SetDataSource(m_source.get());
    const TOkCancelRow row = OkCancelRow(this);
    QPushButton *ok = row.Ok, *cancel = row.Cancel;
    QHBoxLayout* buttons = row.Layout;
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(pnlTop);
    layout->addWidget(lblCannotCalculate);
    layout->addWidget(grdScores, 1);
    layout->addLayout(buttons);
    resize(980, 320);
    connect(ok, &QPushButton::clicked, this, [this] { SetModalResult(mrOk); });
    connect(cancel, &QPushButton::clicked, this, [this] { SetModalResult(mrCancel); });
}

// Placed here because deleting the TDataSource held by unique_ptr needs its full definition, which
// the header does not have.
TfrmRivalInsuranceExcesses::~TfrmRivalInsuranceExcesses() = default;

// Can be called again for another result: each call replaces the amounts, the visible view, the
// dataset and the grid columns.
void TfrmRivalInsuranceExcesses::Present(const QString& ABasisDriverName, bool ACannotCalculate,
                                         TkbmMemTable* ADriverScores, Currency ADamageExcess, Currency ATheftExcess)
{
    // When nothing could be calculated the passed amounts are dropped for a default Currency, so
    // DamageExcess and TheftExcess do not return figures the user was never shown.
    m_damage = ACannotCalculate ? Currency() : ADamageExcess;
    m_theft = ACannotCalculate ? Currency() : ATheftExcess;
    pnlTop->setVisible(!ACannotCalculate);
    lblCannotCalculate->setVisible(ACannotCalculate);
    edDamage->setText(CurrToStr(m_damage));
    edTheft->setText(CurrToStr(m_theft));
    edBasedOn->setText(ABasisDriverName);
    m_source->SetDataSet(ADriverScores);
    // Columns from an earlier call are cleared first, otherwise CreateAllColumns would add to
    // them. With a null or closed table the grid is left without columns and the caption loop
    // below has nothing to do.
    grdScores->ClearColumns();
    if (ADriverScores && ADriverScores->Active())
        grdScores->CreateAllColumns();
    // Captions are matched by field name and not by position, so the column order of the table
    // does not matter. A width of 0 means the column keeps the width it has; only DRIVER_NAME is
    // set, to 300.
    const struct {
        const char* Field;
        const char* Caption;
        int Width;
    } captions[] = {{"DRIVER_NAME", "Driver Name", 300},
                    {"DRIVER_SCORE", "Driver Score", 0},
                    {"DAMAGE_EXCESS", "Damage Excess", 0},
                    {"THEFT_EXCESS", "Theft Excess", 0},
                    {"COMMENTS", "Comments", 0}};
    for (int i = 0; i < grdScores->ColumnCount(); ++i)
        for (TGridColumn* column = grdScores->Column(i); const auto& c : captions)
            if (column->FieldName() == QLatin1String(c.Field)) {
                // A column whose field is not in the list never gets here and keeps the caption it
                // was created with.
                column->SetCaption(QString::fromLatin1(c.Caption));
                if (c.Width)
                    column->SetWidth(c.Width);
            }
}
