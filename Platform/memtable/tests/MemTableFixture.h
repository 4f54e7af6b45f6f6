#pragma once

#include "memtable/kbmMemTable.h"
#include "vcl/Variants.h"

#include <gtest/gtest.h>
#include <memory>

// A small table of people used across the dataset tests:
//   ID integer (required), NAME string(20), CITY string(20), BORN date, SALARY currency
inline std::unique_ptr<TkbmMemTable> MakePeople()
{
    auto t = std::make_unique<TkbmMemTable>();
    t->FieldDefs().Add("ID", ftInteger, 0, true);
    t->FieldDefs().Add("NAME", ftString, 20);
    t->FieldDefs().Add("CITY", ftString, 20);
    t->FieldDefs().Add("BORN", ftDate);
    t->FieldDefs().Add("SALARY", ftCurrency);
    t->Open();
    struct Row
    {
        int id;
        const char* name;
        const char* city;
        int y, m, d;
        double salary;
    };
    const Row rows[] = {
        {1, "smith", "Leeds", 1980, 5, 1, 100.5},
        {2, "Jones", "York", 1975, 1, 20, 200},
        {3, "O'Brien", "Leeds", 1990, 12, 31, 150.25},
        {4, "adams", "Hull", 1985, 7, 4, 99},
        {5, "Brown", "", 2000, 2, 29, 300},
    };
    for (const Row& r : rows) {
        t->Append();
        t->FieldByName("ID")->SetAsInteger(r.id);
        t->FieldByName("NAME")->SetAsString(r.name);
        if (*r.city)
            t->FieldByName("CITY")->SetAsString(r.city);
        t->FieldByName("BORN")->SetAsDateTime(EncodeDate(r.y, r.m, r.d));
        t->FieldByName("SALARY")->SetAsCurrency(Currency(r.salary));
        t->Post();
    }
    t->CheckPoint();
    t->First();
    return t;
}

// The values of one field over the visible rows, in order, as text.
inline QStringList Column(TDataSet& ds, const QString& field)
{
    QStringList out;
    ds.First();
    while (!ds.Eof()) {
        out << ds.FieldByName(field)->AsString();
        ds.Next();
    }
    return out;
}
