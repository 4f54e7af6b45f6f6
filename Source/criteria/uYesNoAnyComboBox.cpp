/*
 * Fills the combo box from its lookup list, in the constructor when a parent is given, otherwise
 * at the first parent change that finds the box empty.
 */
#include "Source/criteria/uYesNoAnyComboBox.h"

#include <QEvent>

TYesNoAnyComboBox::TYesNoAnyComboBox(QWidget* AParent) : TComboBox(AParent)
{
    m_lookup.AddLookup(QStringLiteral("Any"), QString());
    m_lookup.AddLookup(QStringLiteral("Yes"), QStringLiteral("-1"));
    m_lookup.AddLookup(QStringLiteral("No"), QStringLiteral("0"));
    if (AParent)
        FillItems();
}

bool TYesNoAnyComboBox::event(QEvent* AEvent)
{
    // The entries become the items once the box has a parent.
    if (AEvent->type() == QEvent::ParentChange && parentWidget() && count() == 0)
        FillItems();
    return TComboBox::event(AEvent);
}

void TYesNoAnyComboBox::FillItems()
{
    // Clearing first keeps a repeated call from doubling the entries.
    clear();
    for (int i = 0; i < m_lookup.Count(); ++i)
        addItem(m_lookup.Strings(i));
}
