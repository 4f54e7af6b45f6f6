#pragma once

#include "vcl/StringList.h"

#include <QList>
#include <QObject>
#include <QVariant>

// An object list whose ownership of its items is chosen at construction.
class TQuorvelList
{
public:
    explicit TQuorvelList(bool AOwnsObjects = true);
    TQuorvelList(const TQuorvelList&) = delete;
    TQuorvelList& operator=(const TQuorvelList&) = delete;
    virtual ~TQuorvelList();

    bool OwnsObjects() const { return m_ownsObjects; }
    int Count() const { return int(m_items.size()); }
    QObject* Items(int Index) const; // EListError "List index out of bounds (%d)"
    int Add(QObject* AObject);
    int IndexOf(const QObject* AObject) const;
    void Delete(int Index); // frees the item when the list owns it
    int Remove(QObject* AObject);
    void Clear();

    // The first item whose property APropName equals AValue, -1 when none. Integers compare
    // as integers, enumerations (Booleans too) by member name, floating point as numbers,
    // strings as variants or, with ACaseInsensitive, as lower-cased texts; other kinds and
    // items without the property never match.
    int FindByProperty(const QString& APropName, const QVariant& AValue, bool ACaseInsensitive) const;

private:
    bool m_ownsObjects;
    QList<QObject*> m_items;
};

// A string list that owns the objects attached to its strings (which must be QObjects):
// Clear and the destructor free them.
class TQuorvelStringList : public TStringList
{
public:
    TQuorvelStringList() = default;
    ~TQuorvelStringList() override;

    int AddObject(const QString& S, QObject* AObject) { return TStringList::AddObject(S, AObject); }
    void Clear() override;

private:
    void FreeObjects();
};
