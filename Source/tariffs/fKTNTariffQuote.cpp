/*
 * Prices a rate card for a chosen hire period and ACRISS group and lists the resulting lines in a
 * grid. GenerateQuote checks the input, copies items, prices and specific periods out of the
 * caller's datasets into plain structures, hands them to TKTNRateCardQuoter and shows what comes
 * back. The datasets are shared with the caller, so each walk over them goes through EachRow,
 * which returns to the row it started from. The calculation itself lies in the quoter; this form
 * gathers its input and formats its output.
 */
#include "Source/tariffs/fKTNTariffQuote.h"

#include "Pricing/uKTNRateCardQuoter.h"
#include "Source/tariffs/uKTNTariff.h"
#include "memtable/FieldAccess.h"
#include "memtable/DataSet.h"
#include "memtable/Field.h"
#include "ui/Dialogs.h"
#include "vcl/Currency.h"
#include "vcl/NumberFormat.h"

#include <QComboBox>
#include <QDateEdit>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QTableWidget>
#include <QTimeEdit>
#include <QVBoxLayout>

namespace {

// Keeps a null field apart from a stored 0, so the quoter can tell "no day given" from a day
// numbered 0.
std::optional<int> OptionalInt(TField* AField)
{
    return AField->IsNull() ? std::nullopt : std::optional<int>(AField->AsInteger());
}

std::optional<TDateTime> OptionalTime(TField* AField)
{
    return AField->IsNull() ? std::nullopt : std::optional<TDateTime>(AField->AsDateTime());
}

// Walks a dataset from its first row and puts it back where it was.
template <typename F>
void EachRow(TDataSet* ADataSet, F&& AVisit)
{
    // A missing or closed dataset counts as empty: the visitor is not called and nothing fails.
    if (!ADataSet || !ADataSet->Active())
        return;
    // The cursor belongs to the caller's dataset; without the bookmark each quote would leave it
    // behind the last row.
    const TBookmark position = ADataSet->GetBookmark();
    for (ADataSet->First(); !ADataSet->Eof(); ADataSet->Next())
        AVisit(ADataSet);
    if (!position.IsNull() && ADataSet->BookmarkValid(position))
        ADataSet->GotoBookmark(position);
}

} // namespace

// AAcrissGroups is read here to fill the list and is not kept. The other objects are held as plain
// pointers and read again on each quote, so they must outlive the form.
TfrmKTNTariffQuote::TfrmKTNTariffQuote(TKTNTariffItem* AItems, TKTNTariffItemPrice* APrices,
                                       TKTNSpecificPeriods* AAllPeriods, TDescItem* ADescItems,
                                       TQuorvelBusinessObject* AAcrissGroups,
                                       TKTNTariffSpecificPeriods* ARateCardPeriods, QWidget* AParent)
    : TfrmBaseFormClass(AParent),
      m_items(AItems),
      m_prices(APrices),
      m_allPeriods(AAllPeriods),
      m_descItems(ADescItems),
      m_rateCardPeriods(ARateCardPeriods)
{
    setObjectName(QStringLiteral("frmKTNTariffQuote"));
    SetCaption(QStringLiteral("KTN Tariff Quote"));
    edtStartDate = new QDateEdit(QDate::currentDate(), this);
    edtStartDate->setObjectName(QStringLiteral("edtStartDate"));
    edtEndDate = new QDateEdit(QDate::currentDate().addDays(1), this);
    edtEndDate->setObjectName(QStringLiteral("edtEndDate"));
    // The preset hire runs from today 08:00 to tomorrow 17:00, which is 33 hours, so the first
    // quote passes the date check without any input.
    edtStartTime = new QTimeEdit(QTime(8, 0), this);
    edtStartTime->setObjectName(QStringLiteral("edtStartTime"));
    edtEndTime = new QTimeEdit(QTime(17, 0), this);
    edtEndTime->setObjectName(QStringLiteral("edtEndTime"));
    for (QDateEdit* d : {edtStartDate, edtEndDate}) {
        d->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
        d->setCalendarPopup(true);
    }
    for (QTimeEdit* t : {edtStartTime, edtEndTime})
        t->setDisplayFormat(QStringLiteral("HH:mm"));
    cboAcrissGroup = new QComboBox(this);
    cboAcrissGroup->setObjectName(QStringLiteral("cboAcrissGroup"));
    QStringList groups;
    if (AAcrissGroups)
        EachRow(AAcrissGroups->GetDataset(),
                [&groups](TDataSet* ds) { groups.append(FieldText(ds, "ACRISS_GROUP_PKEY")); });
    groups.sort();
    cboAcrissGroup->addItems(groups);
    // With no groups the index is -1 and the current text is empty, which GenerateQuote reports as
    // a missing group.
    cboAcrissGroup->setCurrentIndex(groups.isEmpty() ? -1 : 0);

    grdQuote = new QTableWidget(0, 6, this);
    grdQuote->setObjectName(QStringLiteral("grdQuote"));
    grdQuote->setHorizontalHeaderLabels({QStringLiteral("Item Ref"), QStringLiteral("Rate"),
                                         QStringLiteral("Unit Cost"), QStringLiteral("No Units"),
                                         QStringLiteral("Total Cost"), QStringLiteral("Description")});
    grdQuote->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grdQuote->horizontalHeader()->setStretchLastSection(true);
    btnGenerateQuote = new QPushButton(QStringLiteral("&Generate Quote"), this);
    btnGenerateQuote->setObjectName(QStringLiteral("btnGenerateQuote"));
    btnClose = new QPushButton(QStringLiteral("&Close"), this);
    btnClose->setObjectName(QStringLiteral("btnClose"));
    // GenerateQuote reports bad input by throwing. The button turns that into a message and the
    // window stays open, while a direct caller of GenerateQuote gets the exception itself.
    connect(btnGenerateQuote, &QPushButton::clicked, this, [this] {
        try {
            GenerateQuote();
        } catch (const Exception& e) {
            ShowInformation(e.Message());
        }
    });
    connect(btnClose, &QPushButton::clicked, this, [this] { SetModalResult(mrOk); });

    auto* form = new QFormLayout;
    auto pair = [this](QWidget* a, QWidget* b) {
        auto* row = new QHBoxLayout;
        row->addWidget(a);
        row->addWidget(b);
        return row;
    };
    form->addRow(QStringLiteral("Start"), pair(edtStartDate, edtStartTime));
    form->addRow(QStringLiteral("End"), pair(edtEndDate, edtEndTime));
    form->addRow(QStringLiteral("Acriss Group"), cboAcrissGroup);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(btnGenerateQuote);
    buttons->addStretch(1);
    buttons->addWidget(btnClose);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(grdQuote, 1);
    layout->addLayout(buttons);
}

void TfrmKTNTariffQuote::ShowQuote(TKTNTariffItem* AItems, TKTNTariffItemPrice* APrices,
                                   TKTNSpecificPeriods* AAllPeriods, TDescItem* ADescItems,
                                   TQuorvelBusinessObject* AAcrissGroups, TKTNTariffSpecificPeriods* ARateCardPeriods)
{
    TfrmKTNTariffQuote form(AItems, APrices, AAllPeriods, ADescItems, AAcrissGroups, ARateCardPeriods);
    DialogPresenter().ShowModalForm(form);
}

// The keys are collected on first use and then reused for the life of the form, so periods added
// to the card later are not seen. A separate flag marks the list as built, because a card without
// periods has a valid empty list that need not be collected again.
const QStringList& TfrmKTNTariffQuote::RateCardPeriodKeys()
{
    if (!m_periodKeysBuilt && m_rateCardPeriods) {
        EachRow(m_rateCardPeriods->GetDataset(),
                [this](TDataSet* ds) { m_periodKeys.append(FieldText(ds, "TARIFF_ITEM_SPECIFIC_PKEY")); });
        m_periodKeys.sort();
        m_periodKeysBuilt = true;
    }
    return m_periodKeys;
}

void TfrmKTNTariffQuote::GenerateQuote()
{
    // Date and time are added as day numbers: the date is the whole part and the time the
    // fraction, so 08:00 adds a third of a day and 12:00 a half.
    const TDateTime start = TDateTime::FromQDate(edtStartDate->date()) + TDateTime::FromQTime(edtStartTime->time());
    const TDateTime end = TDateTime::FromQDate(edtEndDate->date()) + TDateTime::FromQTime(edtEndTime->time());
    // Both checks run before the grid is cleared, so refused input leaves the previous quote on
    // show.
    if (cboAcrissGroup->currentText().isEmpty())
        throw EfrmKTNTariffQuote(QStringLiteral("Unable to generate quote, no Acriss Group selected."));
    // The test is strict: an end equal to the start is passed on to the quoter.
    if (end < start)
        throw EfrmKTNTariffQuote(QStringLiteral(
            "Unable to generate quote. The end date and time cannot be before the start date and time."));

    std::vector<TKTNQuoteItem> items;
    EachRow(m_items->GetDataset(), [&items](TDataSet* ds) {
        // Flags in these tables hold -1 for true; another value, 1 included, reads as false here
        // and for AMOUNT_FIXED below.
        items.push_back({FieldText(ds, "TARIFF_ITEM_PKEY"), FieldText(ds, "DESC_ITEM_PKEY"),
                         FieldText(ds, "ACRISS_GROUP_PKEY"),
                         ds->FieldByName(QStringLiteral("FIVE_DAY_WEEK"))->AsInteger() == -1});
    });
    std::vector<TKTNQuotePrice> prices;
    // A filter left on the shared prices would hide rows from the walk and from the quote. It is
    // not set again afterwards, so code that relies on one has to apply it anew.
    m_prices->ClearFilter();
    EachRow(m_prices->GetDataset(), [&prices](TDataSet* ds) {
        prices.push_back({FieldText(ds, "TARIFF_ITEM_PKEY"), FieldText(ds, "TARIFF_ITEM_SPECIFIC_PKEY"),
                          ds->FieldByName(QStringLiteral("START_PERIOD"))->AsInteger(),
                          ds->FieldByName(QStringLiteral("AMOUNT_PER_UNIT"))->AsCurrency(),
                          ds->FieldByName(QStringLiteral("AMOUNT_FIXED"))->AsInteger() == -1});
    });
    std::vector<TKTNSpecificPeriodShape> periods;
    // The shapes of all periods are passed along, and RateCardPeriodKeys tells the quoter which
    // keys belong to this card.
    EachRow(m_allPeriods->GetDataset(), [&periods](TDataSet* ds) {
        TKTNSpecificPeriodShape p;
        p.Key = FieldText(ds, "TARIFF_ITEM_SPECIFIC_PKEY");
        p.Title = FieldText(ds, "TITLE");
        // Days and times may be null and then stay unset in the structure, whereas the tolerance
        // is read as a plain number.
        p.StartDow = OptionalInt(ds->FieldByName(QStringLiteral("START_DOW")));
        p.EndDow = OptionalInt(ds->FieldByName(QStringLiteral("END_DOW")));
        p.StartTime = OptionalTime(ds->FieldByName(QStringLiteral("START_TIME")));
        p.EndTime = OptionalTime(ds->FieldByName(QStringLiteral("END_TIME")));
        p.MinsTolerance = ds->FieldByName(QStringLiteral("MINS_TOLERANCE"))->AsInteger();
        periods.push_back(p);
    });
    const TKTNRateCardQuoter::TResult quote = TKTNRateCardQuoter::Quote(items, prices, periods, RateCardPeriodKeys(),
                                                                        cboAcrissGroup->currentText(), start, end);

    // With sorting on, a table widget may move a row as soon as its sorted cell is set, and the
    // remaining cells would land in another row. The rows are therefore filled unsorted and sorted
    // once at the end.
    grdQuote->setSortingEnabled(false);
    grdQuote->setRowCount(0);
    for (const TKTNQuoteLine& line : quote.Lines) {
        const int row = grdQuote->rowCount();
        grdQuote->insertRow(row);
        const QStringList cells = {line.ItemRef,
                                   line.Rate,
                                   CurrToStrF(line.UnitCost, ffCurrency, 2),
                                   QString::number(line.Units),
                                   CurrToStrF(line.TotalCost, ffCurrency, 2),
                                   line.Description};
        for (int c = 0; c < cells.size(); ++c)
            grdQuote->setItem(row, c, new QTableWidgetItem(cells[c]));
    }
    // The cells hold text, so references sort as text: "10" comes before "9".
    grdQuote->sortItems(colItemRef);
}
