#pragma once

#include "Common/uQuorvelCriteria.h"

#include <QLabel>
#include <QPointer>
#include <QWidget>

// What the client adds to an item's declaration: how it is shown.
class TQuorvelClientCriteriaItemRegistration : public TQuorvelCriteriaItemRegistration
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TQuorvelClientCriteriaItemRegistration(TComponent* AOwner = nullptr)
        : TQuorvelCriteriaItemRegistration(AOwner)
    {}

    bool Visible = true;
    QString ControlType;
    QString Caption;
};

// The client's criteria manager: its sets make controls and read their values from them.
class TQuorvelClientCriteriaManager : public TQuorvelCriteriaManager
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TQuorvelClientCriteriaManager(TComponent* AOwner = nullptr) : TQuorvelCriteriaManager(AOwner)
    {}

    TComponentClass CriteriaClass() const override;
    TComponentClass ItemRegistrationClass() const override;

    TQuorvelClientCriteriaItemRegistration* RegisterItem(
        const QString& ACriteriaName, const QString& AItemName, const QString& ASQLField, const QString& ACaption,
        const QString& AControlType, const QVariant& ADefaultValue = QVariant(), bool AMandatory = false,
        bool AExcludeFromSQL = false, const TStrings* ALookupList = nullptr, bool APartialMatch = false,
        bool AVisible = true, quint8 AValueKind = CRITERIA_VALUE_KIND_TEXT, bool ANullTest = false,
        bool ANotIn = false);

    class TQuorvelClientCriteria* CreateClientCriteria(const QString& AName, TComponent* AOwner = nullptr);
};

// The client criteria manager (the same object as QuorvelCriteriaManager).
TQuorvelClientCriteriaManager* QuorvelClientCriteriaManager();

// One column of a search panel: how far down it is filled.
class TCriteriaColumn : public TComponent
{
    Q_OBJECT
public:
    explicit TCriteriaColumn(TComponent* AOwner = nullptr) : TComponent(AOwner) {}
    int Bottom = 0;
};

class TQuorvelClientCriteriaItem : public TQuorvelCriteriaItem
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TQuorvelClientCriteriaItem(TComponent* AOwner = nullptr) : TQuorvelCriteriaItem(AOwner) {}
    ~TQuorvelClientCriteriaItem() override;

    bool Visible = true;
    QString ControlType;
    QString Caption;

    QWidget* Control() const { return m_control; }
    QLabel* CaptionLabel() const { return m_captionLabel; }
    // Frees the control and label held before.
    void SetControl(QWidget* AControl);
    void SetCaptionLabel(QLabel* ALabel);

    // Read from the control once there is one.
    QVariant GetValue() override;
    QString GetCaption() const override { return Caption; }
    // The value a new control starts with: Value when set, else DefaultValue.
    QVariant InitialValue() const { return RawValue(); }

private:
    QPointer<QWidget> m_control;
    QPointer<QLabel> m_captionLabel;
};

// The conditions of the client's control types.
class TQuorvelClientCriteriaSQLModifier : public TQuorvelCriteriaSQLModifier
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TQuorvelClientCriteriaSQLModifier(TComponent* AOwner = nullptr)
        : TQuorvelCriteriaSQLModifier(AOwner)
    {}

    bool BuildSpecialCondition(TQuorvelCriteriaItem* AItem, const QVariant& AValue, QString& ACondition) override;
};

// A criteria set with its controls laid out in columns on a parent control.
class TQuorvelClientCriteria : public TQuorvelCriteria
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TQuorvelClientCriteria(TComponent* AOwner = nullptr) : TQuorvelCriteria(AOwner) {}

    QWidget* ParentControl() const { return m_parentControl; }
    void SetParentControl(QWidget* AParent) { m_parentControl = AParent; }
    int NumberOfColumns() const { return m_numberOfColumns; }
    const QList<TCriteriaColumn*>& Columns() const { return m_columns; }
    TQuorvelClientCriteriaItem* ClientItem(const QString& AItemName) const;

    // Without AParent, ParentControl; EQuorvelCriteriaManager "AParentControl must contain a
    // valid TWinControl" without either. Column counts below 1 are ignored.
    void BuildControls(QWidget* AParent = nullptr, int ANumberOfColumns = 0);

protected:
    void InitItem(TQuorvelCriteriaItem* AItem, TQuorvelCriteriaItemRegistration* ARegistration) override;
    TComponentClass ItemClass() const override;
    TComponentClass SQLModifierClass() const override;
    void DisableItemControl(TQuorvelCriteriaItem* AItem) override;
    void SetItemValueOf(TQuorvelCriteriaItem* AItem, const QVariant& AValue) override;

private:
    QPointer<QWidget> m_parentControl;
    int m_numberOfColumns = 1;
    QList<TCriteriaColumn*> m_columns;
};
