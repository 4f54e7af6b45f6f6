#pragma once

#include <QComboBox>
#include <QPointer>
#include <QTabWidget>

class TTabSheet;

// Pages with tabs. The tab strip can be hidden when another control (a side bar or a
// tab-sheet combo) chooses the page.
class TPageControl : public QTabWidget
{
    Q_OBJECT
public:
    explicit TPageControl(QWidget* parent = nullptr);

    TTabSheet* AddPage(const QString& caption, const QString& name = QString());
    int PageCount() const { return count(); }
    TTabSheet* Page(int index) const;

    int ActivePageIndex() const { return currentIndex(); }
    void SetActivePageIndex(int index) { setCurrentIndex(index); }
    TTabSheet* ActivePage() const;
    void SetActivePage(TTabSheet* page);

    bool TabsVisible() const;
    void SetTabsVisible(bool visible);

signals:
    // After the active page changed (by the user or the program).
    void Changed();
};

class TTabSheet : public QWidget
{
    Q_OBJECT
public:
    explicit TTabSheet(QWidget* parent = nullptr) : QWidget(parent) {}

    TPageControl* PageControl() const;
    int PageIndex() const;
    QString Caption() const;
    void SetCaption(const QString& caption);
};

// A combo box that lists the pages of a page control by caption and switches them; it
// follows page changes made elsewhere.
class TTabSheetComboBox : public QComboBox
{
    Q_OBJECT
public:
    explicit TTabSheetComboBox(QWidget* parent = nullptr);

    TPageControl* PageControl() const { return m_pageControl; }
    void SetPageControl(TPageControl* pageControl);
    // Rebuilds the items from the page captions (after pages were added or renamed).
    void RebuildItems();

private:
    QPointer<TPageControl> m_pageControl;
    QMetaObject::Connection m_followConnection;
    bool m_syncing = false;
};
