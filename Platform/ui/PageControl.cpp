/*
 * Connects a tab widget, its pages and an optional combo box that mirrors them. Pages keep no
 * pointer or index of their own: they look up the enclosing page control when asked, so moving a
 * page needs no update here. The combo drives the page control and listens to its Changed signal,
 * and m_syncing stops the two from answering each other.
 */
#include "ui/PageControl.h"

#include <QSignalBlocker>
#include <QTabBar>

TPageControl::TPageControl(QWidget* parent) : QTabWidget(parent)
{
    setDocumentMode(false);
    connect(this, &QTabWidget::currentChanged, this, [this] { emit Changed(); });
}

TTabSheet* TPageControl::AddPage(const QString& caption, const QString& name)
{
    auto* page = new TTabSheet(this);
    page->setObjectName(name);
    addTab(page, caption);
    return page;
}

TTabSheet* TPageControl::Page(int index) const
{
    return qobject_cast<TTabSheet*>(widget(index));
}

TTabSheet* TPageControl::ActivePage() const
{
    return qobject_cast<TTabSheet*>(currentWidget());
}

void TPageControl::SetActivePage(TTabSheet* page)
{
    setCurrentWidget(page);
}

bool TPageControl::TabsVisible() const
{
    // Asks whether the strip would show if the page control itself did, so the answer does not
    // depend on the window being on screen.
    return tabBar()->isVisibleTo(const_cast<TPageControl*>(this));
}

void TPageControl::SetTabsVisible(bool visible)
{
    tabBar()->setVisible(visible);
}

TPageControl* TTabSheet::PageControl() const
{
    // A page sits in the tab widget's internal stack.
    for (QWidget* w = parentWidget(); w; w = w->parentWidget())
        if (auto* pc = qobject_cast<TPageControl*>(w))
            return pc;
    return nullptr;
}

// Returns -1 for a sheet that sits in no page control.
int TTabSheet::PageIndex() const
{
    const TPageControl* pc = PageControl();
    return pc ? pc->indexOf(const_cast<TTabSheet*>(this)) : -1;
}

QString TTabSheet::Caption() const
{
    const TPageControl* pc = PageControl();
    return pc ? pc->tabText(PageIndex()) : QString();
}

void TTabSheet::SetCaption(const QString& caption)
{
    if (TPageControl* pc = PageControl())
        pc->setTabText(PageIndex(), caption);
}

TTabSheetComboBox::TTabSheetComboBox(QWidget* parent) : QComboBox(parent)
{
    connect(this, &QComboBox::currentIndexChanged, this, [this](int index) {
        if (m_syncing || !m_pageControl || index < 0)
            return;
        m_pageControl->SetActivePageIndex(index);
    });
}

void TTabSheetComboBox::SetPageControl(TPageControl* pageControl)
{
    // Without this the former page control would go on moving the combo's selection.
    if (m_followConnection)
        disconnect(m_followConnection);
    m_pageControl = pageControl;
    RebuildItems();
    if (pageControl) {
        m_followConnection = connect(pageControl, &TPageControl::Changed, this, [this] {
            // The flag marks the selection change as an echo, so it is not sent back to the page
            // control.
            m_syncing = true;
            setCurrentIndex(m_pageControl->ActivePageIndex());
            m_syncing = false;
        });
    }
}

void TTabSheetComboBox::RebuildItems()
{
    // Adding the first item to an empty combo selects index 0. With page 2 active, the unflagged
    // signal would switch the control to page 0 before its active index is read below.
    m_syncing = true;
    clear();
    if (m_pageControl) {
        for (int i = 0; i < m_pageControl->PageCount(); ++i)
            addItem(m_pageControl->tabText(i));
        setCurrentIndex(m_pageControl->ActivePageIndex());
    }
    m_syncing = false;
}
