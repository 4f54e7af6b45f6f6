/*
 * Keeps the ordered column definitions of a dataset and guards how they change. Add and the name,
 * type and size setters first check that the dataset is closed, then store the value and bump the
 * revision through Changed, which is how a dataset notices the difference. A refused change throws
 * before anything is stored, so the list and its revision stay as they were. The list owns its
 * definitions; the pointers it hands out last until Delete, Clear or Assign removes them.
 */
#include "memtable/FieldDefs.h"

#include "memtable/DataSet.h"
#include "vcl/Exceptions.h"

namespace {
// Types outside this list store 0 whatever size is asked for: ftString with 20 keeps 20, ftInteger
// with 20 gets 0.
int KeptSize(TFieldType type, int size)
{
    switch (type) {
    case ftString:
    case ftFixedChar:
    case ftWideString:
    case ftFixedWideChar:
    case ftGuid:
    case ftBCD:
    case ftFMTBcd:
    case ftBytes:
    case ftVarBytes: return size;
    default: return 0;
    }
}
} // namespace

TFieldDef::TFieldDef(TFieldDefs* owner, const QString& name, TFieldType dataType, int size, bool required)
    : m_owner(owner), m_name(name), m_dataType(dataType), m_size(KeptSize(dataType, size)), m_required(required)
{}

void TFieldDef::SetName(const QString& value)
{
    if (m_owner) {
        m_owner->CheckInactive();
        // Passing itself as the exception lets a definition change only the case of its name, such
        // as "id" to "ID".
        m_owner->CheckUnique(value, this);
    }
    m_name = value;
    if (m_owner)
        m_owner->Changed();
}

void TFieldDef::SetDataType(TFieldType value)
{
    if (m_owner)
        m_owner->CheckInactive();
    m_dataType = value;
    // The old size is filtered by the new type, so it can be lost for good: ftString 20 set to
    // ftInteger becomes 0, and going back to ftString leaves 0.
    m_size = KeptSize(value, m_size);
    if (m_owner)
        m_owner->Changed();
}

void TFieldDef::SetSize(int value)
{
    if (m_owner)
        m_owner->CheckInactive();
    m_size = KeptSize(m_dataType, value);
    if (m_owner)
        m_owner->Changed();
}

void TFieldDef::SetRequired(bool value)
{
    m_required = value;
    if (m_owner)
        m_owner->Changed();
}

void TFieldDef::SetInternalCalcField(bool value)
{
    if (m_owner)
        m_owner->CheckInactive();
    m_internalCalc = value;
    if (m_owner)
        m_owner->Changed();
}

int TFieldDef::Index() const
{
    if (!m_owner)
        return -1;
    for (int i = 0; i < m_owner->Count(); ++i)
        if (m_owner->Items(i) == this)
            return i;
    return -1;
}

TFieldDefs::TFieldDefs(TDataSet* dataSet) : m_dataSet(dataSet) {}
TFieldDefs::~TFieldDefs() = default;

TFieldDef* TFieldDefs::Items(int index) const
{
    if (index < 0 || index >= Count())
        throw EListError(QStringLiteral("List index out of bounds (%1)").arg(index));
    return m_items[size_t(index)].get();
}

void TFieldDefs::CheckInactive() const
{
    if (m_dataSet && m_dataSet->Active())
        throw EDatabaseError(QStringLiteral("Cannot perform this operation on an open dataset"));
}

void TFieldDefs::CheckUnique(const QString& name, const TFieldDef* except) const
{
    // Unnamed definitions may repeat, which lets AddFieldDef be called several times before names
    // are filled in.
    if (name.isEmpty())
        return;
    for (const auto& d : m_items)
        if (d.get() != except && d->Name().compare(name, Qt::CaseInsensitive) == 0)
            throw EDatabaseError(QStringLiteral("Duplicate field name '%1'").arg(name));
}

void TFieldDefs::Changed()
{
    ++m_revision;
}

TFieldDef* TFieldDefs::Add(const QString& name, TFieldType dataType, int size, bool required)
{
    CheckInactive();
    CheckUnique(name, nullptr);
    // ftUnknown is let through so that the type can be set later with SetDataType.
    if (!IsSupportedFieldType(dataType) && dataType != ftUnknown)
        throw EDatabaseError(QStringLiteral("Field '%1' is of an unsupported type").arg(name));
    m_items.push_back(std::make_unique<TFieldDef>(this, name, dataType, size, required));
    Changed();
    return m_items.back().get();
}

TFieldDef* TFieldDefs::AddFieldDef()
{
    CheckInactive();
    m_items.push_back(std::make_unique<TFieldDef>(this, QString(), ftUnknown, 0, false));
    Changed();
    return m_items.back().get();
}

void TFieldDefs::Delete(int index)
{
    CheckInactive();
    // Called only for its range check: a bad index throws EListError here, before erase is given
    // an invalid iterator.
    Items(index);
    m_items.erase(m_items.begin() + index);
    Changed();
}

void TFieldDefs::Clear()
{
    CheckInactive();
    m_items.clear();
    Changed();
}

void TFieldDefs::Assign(const TFieldDefs& source)
{
    // Without this, clearing the list below would also empty the source.
    if (&source == this)
        return;
    CheckInactive();
    m_items.clear();
    for (const auto& d : source.m_items) {
        auto copy = std::make_unique<TFieldDef>(this, d->Name(), d->DataType(), d->Size(), d->Required());
        // Set directly because the constructor does not take this flag; the setter would bump the
        // revision once per definition instead of once for the whole copy.
        copy->m_internalCalc = d->InternalCalcField();
        m_items.push_back(std::move(copy));
    }
    Changed();
}

int TFieldDefs::IndexOf(const QString& name) const
{
    for (int i = 0; i < Count(); ++i)
        if (m_items[size_t(i)]->Name().compare(name, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

TFieldDef* TFieldDefs::Find(const QString& name) const
{
    const int i = IndexOf(name);
    if (i < 0)
        throw EDatabaseError(QStringLiteral("Field '%1' not found").arg(name));
    return m_items[size_t(i)].get();
}

QStringList TFieldDefs::Names() const
{
    QStringList names;
    for (const auto& d : m_items)
        names << d->Name();
    return names;
}
