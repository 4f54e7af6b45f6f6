/*
 * Abstract interface through which a caller opens a named source, takes its lines until Eof and
 * closes it.
 */
#pragma once

#include "vcl/Classes.h"

// A line-by-line reader of some source.
class TqmFiler : public TComponent
{
    Q_OBJECT
public:
    explicit TqmFiler(TComponent* AOwner = nullptr) : TComponent(AOwner) {}

    virtual void Open(const QString& AFileName) = 0;
    virtual QString ReadLine() = 0;
    virtual bool Eof() = 0;
    virtual void Close() = 0;
};
