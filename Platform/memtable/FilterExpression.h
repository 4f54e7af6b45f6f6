#pragma once

#include "memtable/DBTypes.h"

#include <QString>
#include <QVariant>
#include <functional>
#include <memory>

struct TRecord;
class TRowLayout;

// A compiled text filter. Field names are resolved when the filter is compiled against a
// dataset; literals compared with a field are converted to the field's type then, so that
// evaluating a row does no parsing.
class TFilterExpression
{
public:
    struct Node;
    // Reads a field's value for the record under test (stored fields are read directly).
    using ValueReader = std::function<QVariant(const TRecord* rec, const TField* field)>;

    // EDatabaseError with the reason for a text that does not parse or names an unknown field.
    TFilterExpression(const QString& text, const TDataSet& dataSet, TFilterOptions options);
    ~TFilterExpression();

    bool Evaluate(const TRowLayout& layout, const TRecord* rec, const ValueReader& reader) const;
    bool UsesComputedFields() const { return m_usesComputed; }

private:
    std::unique_ptr<Node> m_root;
    TFilterOptions m_options;
    bool m_usesComputed = false;
};
