#pragma once

#include "vcl/Graphics.h"

#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

class QObject;
class QWidget;

// Status names with their colours, kept in one section of the colours file, and the look of
// a control coloured by status: that colour behind a text colour that stays readable.
class TColourLegend
{
public:
    // AOwner is not kept; it stands for the window the legend belongs to.
    TColourLegend(QObject* AOwner, const QString& ASection);
    explicit TColourLegend(const QString& ASection) : TColourLegend(nullptr, ASection) {}

    QString Section() const { return m_section; }
    // As many items as names, in order, each with its positional default until loaded.
    void SetItems(const QStringList& ANames);
    QStringList Items() const;
    int Count() const { return m_items.size(); }
    QString Name(int AIndex) const { return m_items.at(AIndex).first; }
    TColor Colour(int AIndex) const { return m_items.at(AIndex).second; }
    void SetColour(int AIndex, TColor AColour) { m_items[AIndex].second = AColour; }

    // Every item's colour from the file; a missing entry takes the item's positional default,
    // which is written into the file then.
    void LoadColours();
    void SaveColours() const;

    // The colour of the first item named exactly AName (case counts); 0 when none.
    TColor ColourOf(const QString& AName) const;
    // White when the green part of AColour is 128 or less, else black.
    static TColor TextColourFor(TColor AColour);
    // Edit boxes, data-aware edit boxes and panels alike.
    void ApplyToEdit(QWidget* AEdit, const QString& AName) const;

    static TColor DefaultColour(int APosition);
    // The colours file, among the user's own files: the program's folder may not be writable.
    static QString FileName();

private:
    QString m_section;
    QList<QPair<QString, TColor>> m_items;
};
