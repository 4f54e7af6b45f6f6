#pragma once

#include "ui/DataGrid.h"

#include <QPoint>
#include <QRect>
#include <QString>

#include <functional>

class QMouseEvent;

// A data grid that decides each hint itself and tells of a mouse press before it acts on it.
// A data cell's hint is its record's display text when it does not fit the cell (or the
// column is not left-aligned); a title's hint is its caption when that is cut off.
class TMouseDBGrid : public TDataGrid
{
    Q_OBJECT
public:
    // Where and what a hint shows: the cell widened by a pixel each side, placed at the
    // cell's top-left corner on the screen.
    struct THint
    {
        QString Text;
        QRect Rect; // in the coordinates of the widget under the mouse
        QPoint ScreenPos;
    };

    explicit TMouseDBGrid(QWidget* AParent = nullptr);

    // The focused row as shown (group rows count); -1 when none.
    int Row() const { return FocusedDisplayRow(); }
    void SetRow(int ARow);
    // The link to the data: the grid's data source; hints need its dataset open.
    TDataSource* DataLink() const { return DataSource(); }

    // Called before the grid's own handling of a press on its rows.
    std::function<void(QMouseEvent* AEvent)> OnMouseDown;

    // The hint at a point of the rows' viewport or of the title row; false for none.
    bool CellHint(const QPoint& AViewportPos, THint& AHint);
    bool TitleHint(const QPoint& AHeaderPos, THint& AHint);

protected:
    bool eventFilter(QObject* AWatched, QEvent* AEvent) override;

private:
    bool LinkActive() const;
};
