/*
 * Declares a bar as plain state plus a raw back pointer to its row; the row is a friend because it
 * attaches and detaches the bar. The drag fields hold a proposed place beside the real one, so the
 * real range stays put until SetTimes is called.
 */
#pragma once

#include "planningboard/GkTypes.h"

#include "vcl/DateTime.h"

class QObject;
class TgkResource;

// One bar on a row: a time range with its colour, shape, selection and host object.
class TgkResourceAllocation
{
public:
    // Made by TgkResource::AddAllocation, or free-standing for InsertAllocation.
    TgkResourceAllocation(TDateTime AStartAt, TDateTime AEndAt, TColor AColor, TgkAllocationShape AShape);
    virtual ~TgkResourceAllocation();
    // Rows and the chart's selection refer to a bar by address, and a copy would delete an owned
    // Data object twice.
    TgkResourceAllocation(const TgkResourceAllocation&) = delete;
    TgkResourceAllocation& operator=(const TgkResourceAllocation&) = delete;

    TDateTime StartAt() const { return m_startAt; }
    TDateTime EndAt() const { return m_endAt; }
    // Raises EgkBadValueException when the range is reversed or empty, or taken on the row.
    void SetTimes(TDateTime AStartAt, TDateTime AEndAt);

    TColor Color() const { return m_color; }
    void SetColor(TColor Value);
    TgkAllocationShape Shape() const { return m_shape; }
    void SetShape(TgkAllocationShape Value);
    bool Selected() const { return m_selected; }
    void SetSelected(bool Value);

    QObject* Data() const { return m_data; }
    // Only swaps the pointer; the former object is not deleted here.
    void SetData(QObject* Value) { m_data = Value; }
    bool OwnsData() const { return m_ownsData; }
    void SetOwnsData(bool Value) { m_ownsData = Value; }

    TgkResource* Resource() const { return m_resource; }
    const TRect& DisplayRect() const { return m_displayRect; }
    void SetDisplayRect(const TRect& Value) { m_displayRect = Value; }

    // The state of a multi-allocation drag.
    bool Dragging() const { return m_dragging; }
    TDateTime ProposedStartAt() const { return m_proposedStartAt; }
    TDateTime ProposedEndAt() const { return m_proposedEndAt; }
    TgkResource* ProposedResource() const { return m_proposedResource; }
    void SetDragState(bool ADragging, TDateTime AStart, TDateTime AEnd, TgkResource* AResource);

    virtual void Changed();
    virtual void DataChanged();
    virtual void Detach();

private:
    friend class TgkResource;

    // SetTimes is what checks that the start lies before the end; the constructor stores its
    // arguments as given.
    TDateTime m_startAt;
    TDateTime m_endAt;
    TColor m_color;
    TgkAllocationShape m_shape;
    bool m_selected = false;
    QObject* m_data = nullptr;
    // When set, the destructor deletes m_data.
    bool m_ownsData = false;
    TgkResource* m_resource = nullptr;
    // NoRect means the bar has no place on screen, and SelectInRect then skips it.
    TRect m_displayRect = NoRect;
    bool m_dragging = false;
    TDateTime m_proposedStartAt = 0;
    TDateTime m_proposedEndAt = 0;
    TgkResource* m_proposedResource = nullptr;
};
