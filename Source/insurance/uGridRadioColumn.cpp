/*
 * Turns a grid column into a row of radio buttons by painting them rather than creating widgets. A
 * draw handler paints the choices and a click handler works out which one was hit, and both use
 * the same rectangle calculation so that picture and hit area agree. The click handler does not
 * change the cell itself; it passes the record and value to AChoose.
 */
#include "uGridRadioColumn.h"

#include "ui/DataGrid.h"

#include <QCursor>
#include <QPainter>
#include <QStyleOptionButton>
#include <QTableView>

void MakeRadioColumn(TDataGrid* AGrid, TGridColumn* AColumn, const QList<std::pair<int, QString>>& AChoices,
                     std::function<void(int, int)> AChoose, TColor AUnsetColour)
{
    AColumn->SetReadOnly(true);
    // Splits the cell evenly with a 4-pixel gap before each choice. A cell 120 wide with 3 choices
    // gives 40 each, so choice 1 starts at 44 and is 36 wide. At least one part is assumed, which
    // avoids dividing by zero for an empty list.
    const auto choiceRect = [n = qMax(1, int(AChoices.size()))](const QRect& ACell, int AIndex) {
        const int width = ACell.width() / n;
        return QRect(ACell.left() + AIndex * width + 4, ACell.top(), width - 4, ACell.height());
    };
    AGrid->OnCustomDrawCell = [AGrid, AColumn, AChoices, AUnsetColour, choiceRect](
                                  QPainter* APainter, const QRect& ARect, const TGridCellInfo& ACell, bool& AHandled) {
        if (ACell.Column != AColumn || ACell.Record < 0)
            return;
        bool ok = false;
        const int value = AGrid->CellValue(ACell.Record, AColumn).toInt(&ok);
        // A value that does not convert to a whole number counts as unset, so it is not mistaken
        // for a choice of 0.
        const bool set = ok && std::any_of(AChoices.begin(), AChoices.end(), [value](const auto& AChoice) {
                             return AChoice.first == value;
                         });
        if (!set && AUnsetColour != clNone)
            APainter->fillRect(ARect, TColorToQColor(AUnsetColour));
        for (int i = 0; i < AChoices.size(); ++i) {
            QStyleOptionButton option;
            option.rect = choiceRect(ARect, i);
            option.text = AChoices[i].second;
            option.state = QStyle::State_Enabled | (set && AChoices[i].first == value ? QStyle::State_On : QStyle::State_Off);
            AGrid->style()->drawControl(QStyle::CE_RadioButton, &option, APainter, AGrid);
        }
        AHandled = true;
    };
    QObject::connect(AGrid->View(), &QTableView::clicked, AGrid,
                     [AGrid, AColumn, AChoices, AChoose, choiceRect](const QModelIndex& AIndex) {
                         if (AGrid->Column(AIndex.column()) != AColumn)
                             return;
                         const int record = AGrid->DisplayRowRecord(AIndex.row());
                         if (record < 0)
                             return;
                         const QRect cell = AGrid->View()->visualRect(AIndex);
                         // The clicked signal carries no position, so the cursor is mapped to
                         // viewport coordinates, the ones visualRect uses.
                         const QPoint at = AGrid->View()->viewport()->mapFromGlobal(QCursor::pos());
                         for (int i = 0; i < AChoices.size(); ++i)
                             if (choiceRect(cell, i).adjusted(-4, 0, 0, 0).contains(at)) {
                                 AChoose(record, AChoices[i].first);
                                 return;
                             }
                     });
}
