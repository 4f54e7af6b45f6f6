/*
 * Keeps the two sides of ownership in step: the owner's list, and the component's back pointer and
 * QObject parent. Insertion, removal and destruction update them together, and names are checked
 * both on renaming and on joining an owner.
 */
#include "vcl/Classes.h"

#include "vcl/Exceptions.h"

bool IsValidIdent(const QString& Ident)
{
    if (Ident.isEmpty())
        return false;
    for (qsizetype i = 0; i < Ident.size(); ++i) {
        const char16_t c = Ident[i].unicode();
        const bool alpha = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_';
        const bool digit = c >= '0' && c <= '9';
        if (!(alpha || (i > 0 && digit)))
            return false;
    }
    return true;
}

TComponent::TComponent(TComponent* AOwner)
{
    if (AOwner)
        AOwner->InsertComponent(this);
}

TComponent::~TComponent()
{
    // Owned components must go before the base destructor runs: QObject would delete them as
    // children when this object's list no longer exists.
    DestroyComponents();
    if (m_owner)
        m_owner->RemoveComponent(this);
}

void TComponent::SetName(const QString& NewName)
{
    if (NewName == objectName())
        return;
    if (!NewName.isEmpty() && !IsValidIdent(NewName))
        throw EComponentError(QStringLiteral("'%1' is not a valid component name").arg(NewName));
    // Both checks come before the name is stored, so an exception leaves the old name in place.
    if (m_owner)
        m_owner->ValidateRename(this, NewName);
    setObjectName(NewName);
}

void TComponent::ValidateRename(TComponent* AComponent, const QString& NewName) const
{
    if (NewName.isEmpty())
        return;
    for (TComponent* c : m_components) {
        // Skipping the component itself lets it change just the case of its own name.
        if (c != AComponent && c->Name().compare(NewName, Qt::CaseInsensitive) == 0)
            throw EComponentError(QStringLiteral("A component named %1 already exists").arg(NewName));
    }
}

TComponent* TComponent::Components(int Index) const
{
    if (Index < 0 || Index >= m_components.size())
        throw EListError(QStringLiteral("List index out of bounds (%1)").arg(Index));
    return m_components[Index];
}

int TComponent::ComponentIndex() const
{
    return m_owner ? int(m_owner->m_components.indexOf(const_cast<TComponent*>(this))) : -1;
}

TComponent* TComponent::FindComponent(const QString& AName) const
{
    if (AName.isEmpty())
        return nullptr;
    for (TComponent* c : m_components) {
        if (c->Name().compare(AName, Qt::CaseInsensitive) == 0)
            return c;
    }
    return nullptr;
}

void TComponent::InsertComponent(TComponent* AComponent)
{
    if (!AComponent || AComponent->m_owner == this)
        return;
    // Checked before the old owner lets go, so a name clash leaves the component where it was.
    ValidateRename(AComponent, AComponent->Name());
    if (AComponent->m_owner)
        AComponent->m_owner->RemoveComponent(AComponent);
    m_components.append(AComponent);
    AComponent->m_owner = this;
    AComponent->setParent(this);
}

void TComponent::RemoveComponent(TComponent* AComponent)
{
    if (!AComponent || AComponent->m_owner != this)
        return;
    m_components.removeOne(AComponent);
    AComponent->m_owner = nullptr;
    AComponent->setParent(nullptr);
}

void TComponent::DestroyComponents()
{
    while (!m_components.isEmpty()) {
        // Unlinked before deletion, so its destructor does not call back into this list. The loop
        // rereads the list each time because a destructor may free siblings.
        TComponent* last = m_components.takeLast();
        last->m_owner = nullptr;
        last->setParent(nullptr);
        delete last;
    }
}
