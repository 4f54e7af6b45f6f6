#pragma once

#include <QList>
#include <QObject>
#include <QString>
#include <cstdint>
#include <functional>

// Delphi's TObject is QObject here: every component, form and data module is one.
using TObject = QObject;

// An event handler that only names its sender.
using TNotifyEvent = std::function<void(TObject* Sender)>;

// Delphi's TComponent. The owner is the QObject parent and the name is the object name.
// An owner keeps its components in creation order and frees the ones still owned when it
// is freed (last first, as Delphi does); a component freed earlier leaves its owner's list
// by itself. Names are empty or valid identifiers, unique (ignoring case) among the
// components of one owner.
class TComponent : public QObject
{
    Q_OBJECT
public:
    explicit TComponent(TComponent* AOwner = nullptr);
    ~TComponent() override;

    TComponent* Owner() const { return m_owner; }

    QString Name() const { return objectName(); }
    // EComponentError "'%s' is not a valid component name" or
    // "A component named %s already exists".
    void SetName(const QString& NewName);

    intptr_t Tag() const { return m_tag; }
    void SetTag(intptr_t Value) { m_tag = Value; }

    int ComponentCount() const { return int(m_components.size()); }
    TComponent* Components(int Index) const; // EListError "List index out of bounds (%d)"
    int ComponentIndex() const;              // position in the owner's list, -1 without owner

    // Case-insensitive, among the directly owned components; nullptr when absent or empty.
    TComponent* FindComponent(const QString& AName) const;

    // Takes AComponent from its current owner (if any) and appends it here.
    void InsertComponent(TComponent* AComponent);
    // Drops AComponent from this owner's list; it is then owned by nobody.
    void RemoveComponent(TComponent* AComponent);
    // Frees every owned component, last first.
    void DestroyComponents();

private:
    void ValidateRename(TComponent* AComponent, const QString& NewName) const;

    TComponent* m_owner = nullptr;
    QList<TComponent*> m_components;
    intptr_t m_tag = 0;
};

// Delphi's IsValidIdent: a letter or '_' followed by letters, digits or '_' (ASCII).
bool IsValidIdent(const QString& Ident);
