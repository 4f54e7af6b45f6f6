#pragma once

#include <QWidget>

// The overlay of a booking being drawn: blue, shaded blue to a darker blue and back.
class TTransparentPanel : public QWidget
{
    Q_OBJECT
public:
    explicit TTransparentPanel(QWidget* AParent = nullptr);

protected:
    void paintEvent(QPaintEvent* AEvent) override;
};
