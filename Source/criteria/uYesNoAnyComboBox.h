#pragma once

#include "Common/qmLookupStringList.h"
#include "ui/StdCtrls.h"

// "Any", "Yes" and "No" with the database Booleans behind them: Any is empty, Yes -1, No 0.
class TYesNoAnyComboBox : public TComboBox
{
    Q_OBJECT
    Q_PROPERTY(QString Value READ Value)
public:
    explicit TYesNoAnyComboBox(QWidget* AParent = nullptr);

    const TqmLookupStringList& Lookup() const { return m_lookup; }
    // The value listed for the shown text.
    QString Value() const { return m_lookup.GetLookupValue(currentText()); }

protected:
    bool event(QEvent* AEvent) override;

private:
    void FillItems();
    TqmLookupStringList m_lookup;
};
