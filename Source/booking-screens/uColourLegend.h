#pragma once

#include "vcl/Graphics.h"

#include <QHash>
#include <QString>
#include <QStringList>

class QWidget;

// Colours of booking statuses and states as the allocation chart paints them: one entry per
// name, read from a section of the colours file, with built-in colours for names the file
// does not hold.
class TColourLegend
{
public:
    explicit TColourLegend(const QString& ASection);

    void SetItems(const QStringList& ANames);
    QStringList Items() const { return m_names; }
    // From AFileName (the program folder's "Colours.ini" when empty); a missing file or
    // entry keeps the built-in colour.
    void LoadColours(const QString& AFileName = QString());
    // clNone for a name the legend does not list.
    TColor ColourOf(const QString& AName) const;
    // Background by name, text black on a light background (green part above 128), else white.
    void ApplyToEdit(QWidget* AEdit, const QString& AName) const;

    static TColor DefaultColour(const QString& AName);

private:
    QString m_section;
    QStringList m_names;
    QHash<QString, TColor> m_colours;
};
