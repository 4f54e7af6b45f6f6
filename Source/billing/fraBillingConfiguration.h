#pragma once

#include <QFrame>

class QGroupBox;
class QRadioButton;
class TBillingConfiguration;
class TResolveBatch;

// Edits "Contract As" of a billing configuration, with the same own-or-fallback rule.
class TframeBillingConfiguration : public QFrame
{
    Q_OBJECT
public:
    explicit TframeBillingConfiguration(QWidget* AParent = nullptr);

    void LoadBillingConfiguration(TBillingConfiguration* AOwn, TBillingConfiguration* AFallback);
    // With ABatch the row joins that save instead of being stored now.
    bool SaveBillingConfiguration(TResolveBatch* ABatch = nullptr);
    void CancelEdit();
    bool IsModified();

    QString RelatedItemID, RelatedItemType;

    QGroupBox* lgBillingConfiguration;
    QRadioButton *rbInterimBills, *rbSumOfBills;

private:
    TBillingConfiguration* Displayed();

    TBillingConfiguration* m_own = nullptr;
    TBillingConfiguration* m_fallback = nullptr;
};
