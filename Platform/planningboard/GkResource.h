#pragma once

#include "planningboard/GkTypes.h"

#include "vcl/DateTime.h"

#include <vector>

class QObject;
class TgkCustomResourceAllocationChart;
class TgkResourceAllocation;

// One row of the planning board and its bars.
class TgkResource
{
public:
    TgkResource(TgkCustomResourceAllocationChart* AChart, const QString& AName, TColor AColor,
                TgkAllocationShape AShape);
    virtual ~TgkResource();
    TgkResource(const TgkResource&) = delete;
    TgkResource& operator=(const TgkResource&) = delete;

    const QString& Name() const { return m_name; }
    void SetName(const QString& Value);
    TColor Color() const { return m_color; }
    // Recolours every bar whose colour still equals the old value.
    void SetColor(TColor Value);
    TgkAllocationShape Shape() const { return m_shape; }
    void SetShape(TgkAllocationShape Value);
    QObject* Data() const { return m_data; }
    void SetData(QObject* Value) { m_data = Value; }
    bool OwnsData() const { return m_ownsData; }
    void SetOwnsData(bool Value) { m_ownsData = Value; }
    TgkCustomResourceAllocationChart* Chart() const { return m_chart; }

    // A bar with the row's colour and shape; raises as SetTimes does, and then the row is unchanged.
    TgkResourceAllocation* AddAllocation(TDateTime StartAt, TDateTime EndAt);
    int AllocationCount() const { return int(m_allocations.size()); }
    TgkResourceAllocation* Allocations(int Index) const;
    int IndexOfAllocation(const TgkResourceAllocation* Allocation) const;
    void Clear();
    TgkResourceAllocation* AllocationAt(const TPoint& Point) const;
    TgkResourceAllocation* FirstAllocation() const;
    TgkResourceAllocation* LastAllocation() const;
    bool TimeRangeAvailable(const TgkResourceAllocation* Except, TDateTime StartAt, TDateTime EndAt) const;
    // Two ranges conflict unless they only touch (1 ms tolerance at each end).
    static bool RangesConflict(double StartAt, double EndAt, double OtherStart, double OtherEnd);
    TRect GetRowRect() const;
    // Attach and detach an existing bar; the selection is not touched.
    void InsertAllocation(TgkResourceAllocation* Allocation);
    void RemoveAllocation(TgkResourceAllocation* Allocation);

    bool Unsorted() const { return m_unsorted; }
    void MarkUnsorted() { m_unsorted = true; }
    // Orders the bars by StartAt (stable) and clears the mark.
    void SortAllocations();

    int Top() const { return m_top; }
    int Bottom() const { return m_bottom; }
    void SetRowBounds(int ATop, int ABottom)
    {
        m_top = ATop;
        m_bottom = ABottom;
    }

    virtual void Changed();
    virtual void DataChanged();
    virtual void Detach();

private:
    friend class TgkResourceAllocation;
    friend class TgkCustomResourceAllocationChart;

    void Forget(TgkResourceAllocation* Allocation);
    // Applies AEach to every allocation under one chart update, then repaints.
    template <typename Each>
    void UpdateAllocations(Each AEach);

    TgkCustomResourceAllocationChart* m_chart;
    QString m_name;
    TColor m_color;
    TgkAllocationShape m_shape;
    QObject* m_data = nullptr;
    bool m_ownsData = false;
    std::vector<TgkResourceAllocation*> m_allocations;
    bool m_unsorted = false;
    bool m_clearing = false;
    int m_top = -1;
    int m_bottom = -1;
};
