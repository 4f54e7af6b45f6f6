/*
 * Asks the user to choose between two prepared quotes and hands the choice back as a modal result
 * code. The constructor wraps the two data sets in data sources, words the question from their
 * rent lines and builds two panels: plain buttons first, and hidden grids with their own pair of
 * buttons. More Info swaps the first panel for the second. A click on either panel's button for a
 * quote sets the same result, and Enter sets one from the configuration. Execute runs all of this
 * in one call and returns the code.
 */
#include "Source/booking-screens/fChooseQuote.h"

#include "Common/uBookingConfigGroup.h"
#include "Common/uQuorvelConfigManager.h"
#include "memtable/DataSource.h"
#include "memtable/Field.h"
#include "ui/DataGrid.h"

#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

// The data sources and widgets are children of the form and go with it. The data sets come from
// the caller and stay bound to the grids, so they must outlive the form.
TfrmChooseQuote::TfrmChooseQuote(TDataSet* ARecalculated, TDataSet* AOriginalRate, const QString& ABookingNo,
                                 QWidget* AParent)
    : TfrmBaseFormClass(AParent)
{
    setObjectName(QStringLiteral("frmChooseQuote"));
    SetCaption(QStringLiteral("Choose Quote"));
    Reference = ABookingNo;
    TopicId = ABookingNo;
    Topic = QStringLiteral("Choose Quote");
    m_original = new TDataSource();
    m_original->setParent(this);
    m_original->SetDataSet(AOriginalRate);
    m_recalculated = new TDataSource();
    m_recalculated->setParent(this);
    m_recalculated->SetDataSet(ARecalculated);

    memQuestion = new QPlainTextEdit(this);
    memQuestion->setObjectName(QStringLiteral("memQuestion"));
    memQuestion->setReadOnly(true);
    // Both descriptions go into one arg call, which fills the two places in a single pass. With
    // chained calls, a "%2" inside the first description would be taken for the second place. A
    // quote without a rent line leaves its place blank.
    m_question =
        QStringLiteral(
            "Do you wish to preserve the Original Rate per Day %1\r\n\r\nor use the Standard Recalculated Quote %2 ?")
            .arg(RentDescription(AOriginalRate), RentDescription(ARecalculated));
    // The edit gets plain line feeds, while m_question keeps the "\r\n" that QuestionText returns.
    memQuestion->setPlainText(QString(m_question).replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
    pnlButtons = new QWidget(this);
    pnlButtons->setObjectName(QStringLiteral("pnlButtons"));
    btnOriginalRate = new QPushButton(QStringLiteral("Original Rate Per Day"), pnlButtons);
    btnOriginalRate->setObjectName(QStringLiteral("btnOriginalRate"));
    btnRecalculated = new QPushButton(QStringLiteral("Recalculated Quote"), pnlButtons);
    btnRecalculated->setObjectName(QStringLiteral("btnRecalculated"));
    btnMoreInfo = new QPushButton(QStringLiteral("More Info"), pnlButtons);
    btnMoreInfo->setObjectName(QStringLiteral("btnMoreInfo"));
    auto* buttons = new QHBoxLayout(pnlButtons);
    for (QPushButton* b : {btnOriginalRate, btnRecalculated, btnMoreInfo}) {
        b->setMinimumHeight(40);
        // Auto-default is off so that a focused button does not take Enter as its own click;
        // FormKeyDown answers that key.
        b->setAutoDefault(false);
        buttons->addWidget(b);
    }

    // Must exist before the QuoteGrid calls below, since QuoteGrid makes its grids children of
    // this panel.
    pnlGrids = new QWidget(this);
    pnlGrids->setObjectName(QStringLiteral("pnlGrids"));
    auto* grids = new QHBoxLayout(pnlGrids);
    // Stacks caption, grid and button in one column. It captures local variables by reference, so
    // it may be used inside the constructor only.
    const auto side = [&](const QString& ACaption, TDataGrid* AGrid, QPushButton* AButton) {
        auto* column = new QVBoxLayout;
        column->addWidget(new QLabel(ACaption, pnlGrids));
        column->addWidget(AGrid);
        column->addWidget(AButton);
        grids->addLayout(column);
    };
    grdOriginal = QuoteGrid("grdOriginal", m_original);
    grdRecalculated = QuoteGrid("grdRecalculated", m_recalculated);
    btnGridOriginal = new QPushButton(QStringLiteral("Original Rate per Day"), pnlGrids);
    btnGridOriginal->setObjectName(QStringLiteral("btnGridOriginal"));
    btnGridRecalculated = new QPushButton(QStringLiteral("Recalculated Quote"), pnlGrids);
    btnGridRecalculated->setObjectName(QStringLiteral("btnGridRecalculated"));
    for (QPushButton* b : {btnGridOriginal, btnGridRecalculated})
        b->setAutoDefault(false);
    side(QStringLiteral("Original Daily Rate"), grdOriginal, btnGridOriginal);
    side(QStringLiteral("Recalculated Quote"), grdRecalculated, btnGridRecalculated);
    pnlGrids->setVisible(false);

    for (QPushButton* b : {btnOriginalRate, btnGridOriginal})
        connect(b, &QPushButton::clicked, this, [this] { SetModalResult(TModalResult(ResultOriginalRate)); });
    for (QPushButton* b : {btnRecalculated, btnGridRecalculated})
        connect(b, &QPushButton::clicked, this, [this] { SetModalResult(TModalResult(ResultRecalculated)); });
    connect(btnMoreInfo, &QPushButton::clicked, this, &TfrmChooseQuote::ShowMoreInfo);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(memQuestion);
    layout->addWidget(pnlButtons);
    // The stretch of 1 gives spare height to the grids once they are shown.
    layout->addWidget(pnlGrids, 1);
    resize(760, CompactHeight);
}

TfrmChooseQuote::~TfrmChooseQuote() = default;

// Both grids are built here so that their columns match and the two quotes can be compared line by
// line. The footers total Net and VAT; the rate has no total.
TDataGrid* TfrmChooseQuote::QuoteGrid(const char* AName, TDataSource* ASource)
{
    auto* grid = new TDataGrid(pnlGrids);
    grid->setObjectName(QString::fromLatin1(AName));
    grid->SetDataSource(ASource);
    grid->AddColumn(QStringLiteral("Item_Ref"), QStringLiteral("Item Ref"), 70);
    grid->AddColumn(QStringLiteral("RATE_CALC_DESCRIPTION"), QStringLiteral("Description"), 160);
    grid->AddColumn(QStringLiteral("No_Units"), QStringLiteral("No Units"), 60);
    grid->AddColumn(QStringLiteral("Rate1"), QStringLiteral("Rate"), 70);
    grid->AddColumn(QStringLiteral("Net"), QStringLiteral("Net"), 70);
    grid->AddColumn(QStringLiteral("VAT"), QStringLiteral("VAT"), 70);
    // The summary is tied to a column by its name, so it is added after that column and uses
    // ColumnNameForField to get the name.
    grid->AddFooterSummary(ColumnNameForField(QStringLiteral("Net")), QStringLiteral("Net"), skSum);
    grid->AddFooterSummary(ColumnNameForField(QStringLiteral("VAT")), QStringLiteral("VAT"), skSum);
    grid->SetFooterVisible(true);
    grid->SetEditing(false);
    return grid;
}

// Walks the lines from the top and stops at the first rent line. This moves the data set's cursor:
// it stays on the line found, or at the end when there is none.
QString TfrmChooseQuote::RentDescription(TDataSet* ALines)
{
    // A null or closed data set counts as having no rent line.
    if (!ALines || !ALines->Active())
        return QString();
    for (ALines->First(); !ALines->Eof(); ALines->Next()) {
        TField* item = ALines->FindField(QStringLiteral("Item_Ref"));
        // Spaces and case are ignored, so " rent " matches too. A missing Item_Ref field makes the
        // line a non-match instead of an error.
        if (item && item->AsString().trimmed().compare(u"RENT", Qt::CaseInsensitive) == 0) {
            TField* description = ALines->FindField(QStringLiteral("RATE_CALC_DESCRIPTION"));
            return description ? description->AsString() : QString();
        }
    }
    return QString();
}

void TfrmChooseQuote::ShowMoreInfo()
{
    // The grids panel has its own two answer buttons, so the first panel is no longer needed.
    // Nothing here switches back to the compact view.
    pnlButtons->setVisible(false);
    pnlGrids->setVisible(true);
    resize(width(), DetailedHeight);
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        const QRect area = screen->availableGeometry();
        // Centres the window after the resize, because the sum needs the new height. On a free
        // area of 1920 by 1040 starting at 0,0, a 760 by 516 window goes to 580,262.
        move(area.left() + (area.width() - width()) / 2, area.top() + (area.height() - height()) / 2);
    }
}

// The base class sees the key first and may change it through the reference; what is left is
// tested for Enter. The modifiers are not looked at, so Shift+Enter answers as well.
void TfrmChooseQuote::FormKeyDown(int& AKey, Qt::KeyboardModifiers AShift)
{
    TfrmBaseFormClass::FormKeyDown(AKey, AShift);
    if (AKey == Qt::Key_Return || AKey == Qt::Key_Enter) {
        // Cleared through the reference, so the caller finds no key left to handle.
        AKey = 0;
        TQuorvelConfigManager* config = QuorvelConfigManager();
        // Without a configuration manager the answer is the recalculated quote.
        const bool original = config && config->BookingConfigGroup()->GetBookingDefaultToOriginalRatePerDay();
        SetModalResult(TModalResult(original ? ResultOriginalRate : ResultRecalculated));
    }
}

// The form lives on the stack, so both data sets are needed just for the length of this call.
int TfrmChooseQuote::Execute(TDataSet* ARecalculated, TDataSet* AOriginalRate, const QString& ABookingNo)
{
    TfrmChooseQuote form(ARecalculated, AOriginalRate, ABookingNo);
    return int(form.ShowModal());
}
