/*
 * Builds a booking form over an in-memory table of forty generated rows, renders it to a PNG and
 * checks one pixel of the result. The editors and the grid share one data source, so they follow
 * the table's current record. Order matters: the table is filled before anything is bound to it,
 * the grid's columns exist before bands, grouping and summaries refer to them, and the form is
 * shown and its events processed before it is grabbed.
 */
#include "ui/DBCtrls.h"
#include "ui/DBDateTimeEdit.h"
#include "ui/DataGrid.h"
#include "ui/Forms.h"
#include "ui/LayoutGroups.h"
#include "ui/PageControl.h"

#include "memtable/kbmMemTable.h"
#include "vcl/Currency.h"

#include <QCoreApplication>
#include <QDir>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>
#include <gtest/gtest.h>

// A booking list form as the program builds them: editors over the current record above a
// grouped grid with a footer. The picture is written beside the test executable.
TEST(Screenshot, BookingFormWithGridAndEditors)
{
    TkbmMemTable table;
    // The order of these definitions fixes the position of each value passed to AppendRecord
    // below, so a field added here needs a value at the same place there.
    table.FieldDefs().Add(QStringLiteral("Booking No"), ftInteger);
    table.FieldDefs().Add(QStringLiteral("Client Name"), ftString, 40);
    table.FieldDefs().Add(QStringLiteral("Status"), ftString, 12);
    table.FieldDefs().Add(QStringLiteral("PU Date"), ftDate);
    table.FieldDefs().Add(QStringLiteral("Group"), ftString, 4);
    table.FieldDefs().Add(QStringLiteral("Net Total"), ftCurrency);
    table.FieldDefs().Add(QStringLiteral("Insured"), ftInteger);
    table.Open();
    const char* clients[] = {"Acme Logistics Ltd", "Barker & Sons",  "Castle Vets",     "Dunmore Plant Hire",
                             "Evergreen Gardens",  "Fairway Motors", "Granite Builders"};
    const char* statuses[] = {"BOOKING", "ON HIRE", "RETURNED"};
    // Row 3, for example, is booking 24103 for Dunmore Plant Hire: BOOKING, day 45401, group D,
    // 96.25 (raw 850000 + 3 * 37500 = 962500) and insured -1. FromRaw is needed because Currency's
    // integer constructors would multiply 962500 by 10000 again.
    for (int i = 0; i < 40; ++i)
        table.AppendRecord({24100 + i, QString::fromLatin1(clients[i % 7]), QString::fromLatin1(statuses[i % 3]),
                            QVariant::fromValue(TDateTime(45400 + i / 3)), QString(QChar('A' + i % 4)),
                            QVariant::fromValue(Currency::FromRaw(qint64(850000 + 37500 * (i % 11)))), i % 2 ? -1 : 0});
    table.First();
    TDataSource source;
    source.SetDataSet(&table);

    // Declared after the table and the source so that it is destroyed first: the controls go while
    // the data they are bound to still exists.
    TForm form;
    form.setObjectName(QStringLiteral("frmBookingList"));
    form.SetCaption(QStringLiteral("Bookings"));
    form.resize(1000, 640);
    auto* layout = new QVBoxLayout(&form);
    layout->setContentsMargins(10, 10, 10, 10);
    layout->setSpacing(8);

    auto* top = new QHBoxLayout;
    top->setSpacing(10);
    auto* details = new TLayoutGroup(&form, QStringLiteral("Booking"));
    auto* client = new TDBEdit;
    client->SetDataSource(&source);
    client->SetDataField(QStringLiteral("Client Name"));
    client->SetColor(clYellow); // mandatory
    details->AddItem(client, QStringLiteral("Client"));
    auto* pickUp = new TDBDateTimeEdit;
    pickUp->SetDataSource(&source);
    pickUp->SetDataField(QStringLiteral("PU Date"));
    details->AddItem(pickUp, QStringLiteral("Pick-up date"));
    auto* group = new TDBComboBox;
    group->SetStyle(csDropDownList);
    // The same four letters the rows cycle through, so each record's group is in the list.
    group->SetItems({QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C"), QStringLiteral("D")});
    group->SetDataSource(&source);
    group->SetDataField(QStringLiteral("Group"));
    details->AddItem(group, QStringLiteral("Vehicle group"));
    auto* insured = new TDBCheckBox;
    insured->setText(QStringLiteral("Client insurance"));
    insured->SetDataSource(&source);
    insured->SetDataField(QStringLiteral("Insured"));
    details->AddItem(insured);
    top->addWidget(details, 1);

    auto* pages = new TPageControl(&form);
    TTabSheet* notes = pages->AddPage(QStringLiteral("Notes"), QStringLiteral("tsNotes"));
    pages->AddPage(QStringLiteral("Charges"), QStringLiteral("tsCharges"));
    auto* notesLayout = new QVBoxLayout(notes);
    auto* memo = new TDBMemo(notes);
    memo->SetDataSource(&source);
    // Bound to the same field as the client editor, so both show the current client.
    memo->SetDataField(QStringLiteral("Client Name"));
    notesLayout->addWidget(memo);
    top->addWidget(pages, 1);
    layout->addLayout(top);

    auto* grid = new TDataGrid(&form);
    grid->setObjectName(QStringLiteral("grdBookings"));
    grid->SetDataSource(&source);
    grid->AddColumn(QStringLiteral("Booking No"), QStringLiteral("Booking No"), 90);
    grid->AddColumn(QStringLiteral("Client Name"), QStringLiteral("Client Name"), 200);
    grid->AddColumn(QStringLiteral("Status"), QStringLiteral("Status"), 100);
    grid->AddColumn(QStringLiteral("PU Date"), QStringLiteral("PU Date"), 100);
    grid->AddColumn(QStringLiteral("Group"), QStringLiteral("Group"), 70);
    grid->AddColumn(QStringLiteral("Net Total"), QStringLiteral("Net Total"), 110);
    grid->AddColumn(QStringLiteral("Insured"), QStringLiteral("Insured"), 70)->SetKind(gckCheckBox);
    TGridBand* booking = grid->AddBand(QStringLiteral("Booking"));
    TGridBand* money = grid->AddBand(QStringLiteral("Charges"));
    // Columns are looked up by name, "col" plus the field name without its spaces, and the result
    // is used at once, so a changed column must be changed here too.
    for (const char* c : {"colBookingNo", "colClientName", "colStatus", "colPUDate", "colGroup"})
        grid->ColumnByName(QString::fromLatin1(c))->SetBand(booking);
    for (const char* c : {"colNetTotal", "colInsured"})
        grid->ColumnByName(QString::fromLatin1(c))->SetBand(money);
    // Grouping by status makes three groups: 14 rows of BOOKING, 13 of ON HIRE and 13 of RETURNED.
    grid->ColumnByName(QStringLiteral("colStatus"))->SetGroupIndex(0);
    grid->AddGroupSummary(QString(), skCount);
    // Over the forty rows the sum is 4097.50: 40 * 85.00 plus 186 steps of 3.75.
    grid->AddFooterSummary(QStringLiteral("colNetTotal"), QStringLiteral("Net Total"), skSum);
    grid->AddFooterSummary(QStringLiteral("colClientName"), QStringLiteral("Booking No"), skCount,
                           QStringLiteral("0 bookings"));
    grid->SetGroupByBoxVisible(true);
    grid->SetFilterRowVisible(true);
    grid->SetFooterVisible(true);
    grid->SetMultiSelect(true);
    grid->FullExpand();
    // The number of display rows depends on which groups are open, so the last index is read after
    // FullExpand.
    grid->SetGroupExpanded(grid->DisplayRowCount() - 1, false);
    layout->addWidget(grid, 1);

    auto* buttons = new TLayoutGroup(&form, QString(), Qt::Horizontal);
    buttons->SetCentred(false);
    auto* ok = new QPushButton(QStringLiteral("&OK"));
    auto* cancel = new QPushButton(QStringLiteral("&Cancel"));
    ok->setDefault(true);
    buttons->AddItem(ok);
    buttons->AddItem(cancel);
    auto* row = new QHBoxLayout;
    row->addStretch(1);
    row->addWidget(buttons);
    layout->addLayout(row);

    form.show();
    table.Locate(QStringLiteral("Booking No"), 24103);
    grid->View()->setFocus();
    // Lets pending layout and paint events run, so that the grab sees the form in its final
    // geometry.
    QCoreApplication::processEvents();
    const QImage shot = form.grab().toImage();
    ASSERT_FALSE(shot.isNull());
    const QString path = QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("ui_screenshot.png"));
    ASSERT_TRUE(shot.save(path));
    // The mandatory edit shows its yellow; the grid paints its rows.
    EXPECT_EQ(client->Color(), clYellow);
    // Samples six pixels in from the right edge at half height, clear of the short client name,
    // where the background shows. mapTo gives form coordinates, which equal image pixels at a
    // device pixel ratio of 1.
    EXPECT_EQ(shot.pixelColor(client->mapTo(&form, QPoint(client->width() - 6, client->height() / 2))),
              QColor(255, 255, 0));
}
