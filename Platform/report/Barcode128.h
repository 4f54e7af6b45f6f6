#pragma once

#include <QList>
#include <QString>

// Code 128 (sets B and C, with its check symbol): the widths of the bars and spaces in
// modules, a bar first. EReport for a character outside printable ASCII.
QList<int> EncodeCode128(const QString& AText);
// The symbol values of the encoding, start and check symbol included, stop excluded.
QList<int> Code128Symbols(const QString& AText);
