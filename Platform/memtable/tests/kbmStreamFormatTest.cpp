/*
 * Sends table contents through the binary stream, its variant form, CSV and the row writer, and
 * checks that they come back with types, empty values and change state intact. RoundTrip saves and
 * loads through one format object. TkbmStreamWriter needs no table: it takes one Put call per
 * column in column order, then EndRow, and its output is the joined results of Take plus that of
 * Finish. TkbmStreamReader accepts those bytes in pieces of any length, and the target must keep
 * its old rows unless the whole stream is accepted.
 */
#include "MemTableFixture.h"

#include "vcl/Exceptions.h"

#include <QBuffer>

namespace {
// Size is the declared field size and stays 0 for types that are given none.
struct TypeCase
{
    TFieldType type;
    int size;
    QVariant value;
};

// One value of every stored type.
QList<TypeCase> EveryType()
{
    // Several values sit at a limit: 65535 is the largest 16-bit unsigned number, and 1 << 40 does
    // not fit in 32 bits. The blob passes its length of 3 because it begins with a zero byte,
    // where a plain C string would end. The variant list nests Null and unassigned values to cover
    // the recursive case.
    return {
        {ftString, 10, QString("abc")},
        {ftFixedChar, 4, QString("ab")},
        {ftWideString, 10, QString("\u00e9t\u00e9")},
        {ftSmallint, 0, QVariant::fromValue(qint16(-12))},
        {ftWord, 0, QVariant::fromValue(quint16(65535))},
        {ftInteger, 0, -123456},
        {ftAutoInc, 0, 7},
        {ftLargeint, 0, qlonglong(1) << 40},
        {ftBoolean, 0, true},
        {ftFloat, 0, 3.25},
        {ftFMTBcd, 8, 2.5},
        {ftCurrency, 0, QVariant::fromValue(Currency::FromRaw(123456789))},
        {ftBCD, 4, QVariant::fromValue(Currency::FromRaw(-5))},
        {ftDate, 0, QVariant::fromValue(TDateTime(45000))},
        {ftTime, 0, QVariant::fromValue(TDateTime(0.75))},
        {ftDateTime, 0, QVariant::fromValue(TDateTime(45000.5))},
        {ftTimeStamp, 0, QVariant::fromValue(TDateTime(1.125))},
        {ftMemo, 0, QString("line1\r\nline2")},
        {ftWideMemo, 0, QString("w")},
        {ftFmtMemo, 0, QString("f")},
        {ftGuid, 38, QString("{0f8fad5b-d9cb-469f-a165-70867728950e}")},
        {ftBlob, 0, QByteArray("\x00\x01\xff", 3)},
        {ftGraphic, 0, QByteArray("img")},
        {ftBytes, 4, QByteArray("\x01\x02", 2)},
        {ftVarBytes, 4, QByteArray("v")},
        {ftVariant, 0, QVariantList{1, QString("two"), Null(), QVariant(), QVariant::fromValue(Currency(3))}},
    };
}

// The target starts without field definitions, so its columns have to come from the stream. The
// flags replace the default set rather than add to it.
std::unique_ptr<TkbmMemTable> RoundTrip(
    TkbmMemTable& source, TkbmBinaryStreamFormat::TStreamFlags flags = TkbmBinaryStreamFormat::DefaultFlags)
{
    TkbmBinaryStreamFormat format(flags);
    QByteArray data;
    QBuffer out(&data);
    out.open(QIODevice::WriteOnly);
    source.SaveToStreamViaFormat(out, format);
    auto target = std::make_unique<TkbmMemTable>();
    QBuffer in(&data);
    in.open(QIODevice::ReadOnly);
    target->LoadFromStreamViaFormat(in, format);
    return target;
}
} // namespace

TEST(kbmStreamFormatTest, EveryFieldTypeRoundTripsWithItsTypeAndEmptyValues)
{
    const QList<TypeCase> cases = EveryType();
    TkbmMemTable t;
    // Naming the fields F0, F1 and so on ties each field to the case with the same index, which
    // the trace below reports on failure.
    for (int i = 0; i < cases.size(); ++i)
        t.FieldDefs().Add(QString("F%1").arg(i), cases[i].type, cases[i].size);
    t.Open();
    t.Append();
    for (int i = 0; i < cases.size(); ++i)
        t.Fields()[i]->SetValue(cases[i].value);
    t.Post();
    t.Append(); // a row of empty values
    // Only the first field is cleared explicitly and the rest are never assigned, so both ways of
    // being empty are covered.
    t.Fields()[0]->Clear();
    t.Post();
    auto back = RoundTrip(t);
    ASSERT_EQ(back->FieldCount(), cases.size());
    ASSERT_EQ(back->RecordCount(), 2);
    back->First();
    for (int i = 0; i < cases.size(); ++i) {
        TField* f = back->Fields()[i];
        SCOPED_TRACE(f->FieldName().toStdString());
        EXPECT_EQ(f->DataType(), cases[i].type);
        EXPECT_EQ(f->Size(), t.Fields()[i]->Size());
        const QVariant v = f->Value();
        // The expected type is the one the source field converts the value to, since the literal
        // in the case list may have another type than the field stores.
        EXPECT_EQ(v.metaType(), t.Fields()[i]->ConvertValue(cases[i].value).metaType());
        EXPECT_TRUE(VarSameValue(v, t.Fields()[i]->ConvertValue(cases[i].value)) || v == cases[i].value);
    }
    back->Next();
    for (int i = 0; i < cases.size(); ++i)
        EXPECT_TRUE(VarIsNull(back->Fields()[i]->Value())) << i;
}

TEST(kbmStreamFormatTest, NullAndUnassignedStayApart)
{
    TkbmMemTable t;
    t.FieldDefs().Add("V", ftVariant);
    t.FieldDefs().Add("S", ftString, 5);
    t.Open();
    // The first two rows swap Null and unassigned between a variant and a text column: the variant
    // column has to keep them apart. The third row puts both inside an array, where the
    // distinction must survive as well.
    t.AppendRecord({Null(), QVariant()});
    t.AppendRecord({QVariant(), Null()});
    t.AppendRecord({VarArrayOf({Null(), QVariant()}), QString()});
    auto back = RoundTrip(t);
    back->First();
    EXPECT_TRUE(VarIsNull(back->FieldByName("V")->Value()));
    EXPECT_TRUE(VarIsNull(back->FieldByName("S")->Value())); // a typed field is Null when empty
    back->Next();
    EXPECT_TRUE(VarIsEmpty(back->FieldByName("V")->Value()));
    back->Next();
    const QVariantList list = back->FieldByName("V")->Value().toList();
    ASSERT_EQ(list.size(), 2);
    EXPECT_TRUE(VarIsNull(list[0]));
    EXPECT_TRUE(VarIsEmpty(list[1]));
    EXPECT_EQ(back->FieldByName("S")->Value().toString(), QString());
}

TEST(kbmStreamFormatTest, ChangeStateTravelsWithTheRows)
{
    auto t = MakePeople();
    t->Edit();
    t->FieldByName("NAME")->SetAsString("edited");
    t->Post();
    t->Last();
    t->Delete();
    // With one row deleted and one added the count is still 5, while the log must carry three
    // entries, including the deleted row that is no longer counted.
    t->AppendRecord({9, "new"});
    auto back = RoundTrip(*t);
    EXPECT_EQ(back->RecordCount(), 5);
    const QList<TkbmChange> changes = back->GetChanges();
    ASSERT_EQ(changes.size(), 3);
    EXPECT_EQ(changes[0].Status, usModified);
    EXPECT_EQ(changes[0].OriginalValues[1].toString(), QString("smith"));
    EXPECT_EQ(changes[1].Status, usDeleted);
    EXPECT_EQ(changes[2].Status, usInserted);
    // without deltas the receiver sees plain rows
    auto plain = RoundTrip(*t, TkbmBinaryStreamFormat::sfSaveFieldDefs);
    EXPECT_EQ(plain->RecordCount(), 5);
    EXPECT_FALSE(plain->HasChanges());
}

TEST(kbmStreamFormatTest, VariantFormOfTheAllDataStream)
{
    auto t = MakePeople();
    TkbmMemTable closed;
    closed.FieldDefs().Add("A", ftInteger);
    EXPECT_FALSE(closed.SaveToVariant().isValid()); // Unassigned

    const QVariant v = t->SaveToVariant();
    ASSERT_EQ(v.typeId(), QMetaType::QByteArray);
    TkbmMemTable target;
    target.LoadFromVariant(v);
    EXPECT_TRUE(target.Active());
    EXPECT_EQ(target.RecordCount(), 5);

    // empty, Null and non-array values leave the table as it was
    const QVariant nothing[] = {QVariant(), Null(), QVariant(42), QVariant(QByteArray()), QVariant(QString("x"))};
    // Each of these must be ignored without an exception, unlike the damaged byte arrays further
    // down, which have to throw.
    for (const QVariant& n : nothing) {
        target.LoadFromVariant(n);
        EXPECT_EQ(target.RecordCount(), 5);
    }
    // a stream of another kind is refused and changes nothing
    EXPECT_THROW(target.LoadFromVariant(QByteArray("garbage bytes")), EDatabaseError);
    QByteArray truncated = v.toByteArray();
    truncated.chop(7);
    EXPECT_THROW(target.LoadFromVariant(truncated), EDatabaseError);
    QByteArray future = v.toByteArray();
    future[5] = char(99);
    EXPECT_THROW(target.LoadFromVariant(future), EDatabaseError);
    // After three refused loads the five rows are still there, so a load may replace the rows only
    // once the stream has proved good.
    EXPECT_EQ(target.RecordCount(), 5);
}

TEST(kbmStreamFormatTest, DesignedFieldsFilterAndOrderAreKept)
{
    auto source = MakePeople();
    TkbmMemTable target;
    // Fields created beforehand decide the target's structure: the stream's columns are matched to
    // them by name, and a column without a field, such as CITY, is dropped instead of added.
    TField* name = new TStringField;
    name->SetFieldName("NAME");
    name->SetSize(20);
    name->SetDisplayLabel("Name");
    name->SetDataSet(&target);
    TField* id = new TLargeintField; // another integer type than the stream's
    id->SetFieldName("ID");
    id->SetDataSet(&target);
    TField* calc = new TStringField;
    calc->SetFieldName("UPPER");
    // The calculated field has no column in the stream; OnCalcFields derives its value from NAME.
    calc->SetFieldKind(fkCalculated);
    calc->SetDataSet(&target);
    target.OnCalcFields = [](TDataSet* ds) {
        ds->FieldByName("UPPER")->SetAsString(ds->FieldByName("NAME")->AsString().toUpper());
    };
    // Filter and order are set before the load and must still apply after it. ID > 1 hides
    // "smith", which leaves four of the five rows.
    target.SetFilter("ID > 1");
    target.SetFiltered(true);
    target.SortOn("NAME", ixCaseInsensitive);
    target.LoadFromVariant(source->SaveToVariant());
    EXPECT_EQ(target.FieldCount(), 3);
    EXPECT_EQ(target.FieldByName("NAME"), name);
    EXPECT_EQ(target.FieldByName("NAME")->DisplayLabel(), QString("Name"));
    EXPECT_EQ(target.FindField("CITY"), nullptr);
    // One comparison covers three things: the filter removed a row, the sort order holds, and the
    // calculated values were made for the loaded rows.
    EXPECT_EQ(Column(target, "UPPER"), QStringList({"ADAMS", "BROWN", "JONES", "O'BRIEN"}));
    // loading again replaces the rows
    target.LoadFromVariant(source->SaveToVariant());
    // Four rather than eight: the second load replaces the rows instead of appending to them.
    EXPECT_EQ(target.RecordCount(), 4);
}

TEST(kbmStreamFormatTest, CsvWithAndWithoutHeader)
{
    auto t = MakePeople();
    TField* flag = nullptr;
    {
        // a table with a boolean, a hidden field and a calculated one
        TkbmMemTable s;
        s.FieldDefs().Add("NAME", ftString, 20);
        s.FieldDefs().Add("OK", ftBoolean);
        s.FieldDefs().Add("HIDDEN", ftString, 5);
        // The fields have to exist before Open so that HIDDEN can be made invisible and CALC can
        // be added next to them.
        s.CreateFields();
        s.FieldByName("HIDDEN")->SetVisible(false);
        flag = new TStringField;
        flag->SetFieldName("CALC");
        flag->SetFieldKind(fkCalculated);
        flag->SetDataSet(&s);
        s.Open();
        s.AppendRecord({"say \"hi\", ok", true, "h"});
        s.AppendRecord({"", false, "h"});
        for (bool header : {true, false}) {
            QByteArray data;
            QBuffer out(&data);
            out.open(QIODevice::WriteOnly);
            s.SaveToCSV(out, header);
            // The text begins with the UTF-8 byte order mark, with or without a header line.
            // Quotes inside a text are doubled, lines end in CR LF, and neither the hidden nor the
            // calculated field appears.
            const QByteArray expected = QByteArray("\xEF\xBB\xBF") + QByteArray(header ? "\"NAME\",\"OK\"\r\n" : "")
                                        + "\"say \"\"hi\"\", ok\",\"True\"\r\n\"\",\"False\"\r\n";
            EXPECT_EQ(data, expected) << header;
            TkbmMemTable back;
            // The columns are declared in the opposite order to the file, so the values can land
            // correctly only if the header names are used.
            back.FieldDefs().Add("OK", ftBoolean);
            back.FieldDefs().Add("NAME", ftString, 20);
            back.Open();
            QBuffer in(&data);
            in.open(QIODevice::ReadOnly);
            if (header) {
                back.LoadFromCSV(in, true); // matched by name
                back.First();
                EXPECT_EQ(back.FieldByName("NAME")->AsString(), QString("say \"hi\", ok"));
                EXPECT_TRUE(back.FieldByName("OK")->AsBoolean());
                back.Next();
                EXPECT_FALSE(back.FieldByName("OK")->AsBoolean());
            } else {
                // Without a header only the position links a text to a field, so this table
                // declares its columns in file order.
                TkbmMemTable same;
                same.FieldDefs().Add("NAME", ftString, 20);
                same.FieldDefs().Add("OK", ftBoolean);
                same.Open();
                same.LoadFromCSV(in, false); // by position
                EXPECT_EQ(same.RecordCount(), 2);
                same.First();
                EXPECT_TRUE(same.FieldByName("OK")->AsBoolean());
            }
        }
    }
    // dates and numbers come back through the same texts
    QByteArray data;
    QBuffer out(&data);
    out.open(QIODevice::WriteOnly);
    t->SaveToCSV(out);
    TkbmMemTable back;
    // The copied definitions give every column its original type, so dates and currency are parsed
    // from text back into typed values.
    back.FieldDefs().Assign(t->FieldDefs());
    back.Open();
    QBuffer in(&data);
    in.open(QIODevice::ReadOnly);
    back.LoadFromCSV(in);
    ASSERT_EQ(back.RecordCount(), 5);
    back.Last();
    EXPECT_EQ(back.FieldByName("BORN")->AsDateTime(), EncodeDate(2000, 2, 29));
    EXPECT_EQ(back.FieldByName("SALARY")->AsCurrency(), Currency(300));
    // CSV holds just an empty text here, so either Null or an empty string is accepted.
    EXPECT_TRUE(back.FieldByName("CITY")->IsNull() || back.FieldByName("CITY")->AsString().isEmpty());
}

// Rows written without a table arrive whole however the bytes are cut, and a stream cut
// short or followed by other bytes is refused with the table left as it was.
TEST(kbmStreamFormatTest, RowsWrittenInPiecesReadBackFromAnyCut)
{
    // The order of this list fixes the order of the Put calls in each row below.
    const QList<TkbmStreamWriter::TColumnDef> columns{
        {"name", ftString, 0, false},  {"n", ftInteger, 0, false}, {"big", ftLargeint, 0, false},
        {"flag", ftBoolean, 0, false}, {"x", ftFloat, 0, false},   {"price", ftCurrency, 0, false},
        {"at", ftDateTime, 0, false},  {"data", ftBlob, 0, false}, {"any", ftVariant, 0, false}};
    TkbmStreamWriter w(columns, true);
    QByteArray bytes;
    const int rows = 300;
    for (int i = 0; i < rows; ++i) {
        const QString name = QString("row %1").arg(i);
        w.PutString(name.constData(), name.size());
        // Every seventh row has Null in "n". Row 0 is one of them and is checked through First;
        // row 299 is not, because 299 = 42 * 7 + 5, so Last can check a number.
        if (i % 7 == 0)
            w.PutNull();
        else
            w.PutInteger(i);
        // The cast comes before the shift so that it is done in 64 bits; 299 << 33 would overflow
        // an int.
        w.PutInteger(qint64(i) << 33);
        w.PutBoolean(i % 2);
        w.PutFloat(i * 0.5);
        // The extra 1 in the lowest raw digit would expose a loss of precision: row 299 must
        // return exactly 2990001.
        w.PutCurrency(i * 10000 + 1);
        // A date column takes its value as a float. Row 299 gives 45000.25 + 299 = 45299.25, which
        // a double holds exactly, so the check below can use plain equality.
        w.PutFloat(45000.25 + i);
        w.PutBytes("\0\1", 2);
        w.PutValue(i % 3 ? QVariant(QString("v")) : Null());
        w.EndRow();
        if (i % 50 == 0)
            bytes += w.Take(); // takes at row boundaries, some of them empty
        if (i % 50 == 0)
            bytes += w.Take();
    }
    bytes += w.Finish();
    EXPECT_EQ(w.RowCount(), rows);
    // Finish ends the writer; a later Put has to throw instead of adding bytes after the end of
    // the stream.
    EXPECT_THROW(w.PutNull(), EDatabaseError);

    // A cut of 1 splits every multi-byte value across calls, 7 and 4096 shift the boundaries
    // through the rows, and the full size delivers everything in one call.
    for (const qsizetype cut : {qsizetype(1), qsizetype(7), qsizetype(4096), bytes.size()}) {
        SCOPED_TRACE(cut);
        TkbmMemTable t;
        TkbmStreamReader reader(t);
        // The last piece may be shorter than the cut, because mid stops at the end of the array.
        for (qsizetype at = 0; at < bytes.size(); at += cut)
            reader.Feed(bytes.mid(at, cut));
        reader.Finish();
        ASSERT_EQ(t.RecordCount(), rows);
        ASSERT_EQ(t.FieldCount(), columns.size());
        EXPECT_EQ(t.FieldByName("price")->DataType(), ftCurrency);
        t.Last();
        EXPECT_EQ(t.FieldByName("name")->AsString(), QString("row 299"));
        EXPECT_EQ(t.FieldByName("n")->AsInteger(), 299);
        EXPECT_EQ(t.FieldByName("big")->Value().toLongLong(), qint64(299) << 33);
        EXPECT_TRUE(t.FieldByName("flag")->AsBoolean());
        EXPECT_EQ(t.FieldByName("price")->AsCurrency(), Currency::FromRaw(2990001));
        EXPECT_EQ(t.FieldByName("at")->AsDateTime().Value(), 45299.25);
        EXPECT_EQ(t.FieldByName("data")->Value().toByteArray(), QByteArray("\0\1", 2));
        t.First();
        EXPECT_TRUE(t.FieldByName("n")->IsNull());
        EXPECT_TRUE(t.FieldByName("any")->Value().isNull());
    }

    TkbmMemTable keep;
    keep.FieldDefs().Add("a", ftInteger);
    keep.Open();
    keep.AppendRecord({1});
    // One byte missing and one byte too many are the smallest possible errors. The table's single
    // column differs from the stream's nine, so the field count also shows that the structure was
    // left alone.
    for (const QByteArray& bad : {bytes.left(bytes.size() - 1), bytes + QByteArray("x")}) {
        TkbmStreamReader reader(keep);
        // Both calls are inside the check because the error may surface either while feeding or
        // only at the end.
        EXPECT_THROW(
            {
                reader.Feed(bad);
                reader.Finish();
            },
            EDatabaseError);
        EXPECT_EQ(keep.RecordCount(), 1);
        EXPECT_EQ(keep.FieldCount(), 1);
    }

    // A value of another kind than its column's, or a number outside it, is refused.
    TkbmStreamWriter wrong(columns, false);
    // The first column is a text, so an integer does not fit it. The next writer has the right
    // kind of column, but 1 << 40 is beyond a 32-bit integer.
    EXPECT_THROW(wrong.PutInteger(1), EDatabaseError);
    TkbmStreamWriter range({{"n", ftInteger, 0, false}}, false);
    EXPECT_THROW(range.PutInteger(qint64(1) << 40), EDatabaseError);
}

// A text handed over as UTF-8 (as a database cursor holds it) is stored exactly as the same
// text handed over as UTF-16, whatever its letters; bytes that are no UTF-8 read as
// QString::fromUtf8 reads them.
TEST(kbmStreamFormatTest, TextsGivenAsUtf8StreamAsTheirUtf16Form)
{
    // The texts cover the encoded lengths: two bytes, three bytes after an ASCII start, and four
    // bytes that become a surrogate pair in UTF-16. The last has 70000 ASCII characters before its
    // only other letter, so a shortcut for plain ASCII has to cope with a late exception and a
    // length above 65535.
    const QList<QByteArray> texts{"",
                                  "plain ASCII",
                                  "caf\xc3\xa9",
                                  "ASCII first, then \xe6\x9d\xb1\xe4\xba\xac",
                                  "\xf0\x9f\x9a\x97 a car",
                                  "bad \xff\xfe bytes",
                                  QByteArray(70000, 'x') + "\xc3\xa9"};
    const QList<TkbmStreamWriter::TColumnDef> columns{{"t", ftString, 0, false}, {"any", ftVariant, 0, false}};
    TkbmStreamWriter fromUtf8(columns, true), fromUtf16(columns, true);
    for (const QByteArray& t : texts) {
        const QString text = QString::fromUtf8(t);
        // Two passes fill the two columns of the row, first the string column and then the variant
        // one.
        for (int i = 0; i < 2; ++i) {
            fromUtf8.PutUtf8(t.constData(), t.size());
            fromUtf16.PutString(text.constData(), text.size());
        }
        fromUtf8.EndRow();
        fromUtf16.EndRow();
    }
    const QByteArray bytes = fromUtf8.Finish();
    // Comparing the bytes is stricter than comparing the values read back: a different length or
    // text form would show here even if both could be read.
    EXPECT_EQ(bytes, fromUtf16.Finish());
    TkbmMemTable t;
    TkbmStreamReader reader(t);
    reader.Feed(bytes);
    reader.Finish();
    ASSERT_EQ(t.RecordCount(), texts.size());
    // No First is called, so the loop relies on the cursor standing on the first row after the
    // load.
    for (const QByteArray& text : texts) {
        SCOPED_TRACE(text.left(40).toStdString());
        EXPECT_EQ(t.FieldByName("t")->AsString(), QString::fromUtf8(text));
        EXPECT_EQ(t.FieldByName("any")->Value().toString(), QString::fromUtf8(text));
        t.Next();
    }
    // A number column refuses UTF-8 text even when it spells a number; the writer does not parse
    // it.
    TkbmStreamWriter wrong({{"n", ftInteger, 0, false}}, false);
    EXPECT_THROW(wrong.PutUtf8("1", 1), EDatabaseError);
}

// The rows of a stream are made as they arrive, beside the table: a stream that fails part of
// the way, or is dropped unfinished, leaves the table's rows and their shared texts as they were.
TEST(kbmStreamFormatTest, AStreamThatFailsPartOfTheWayLeavesTheTableAsItWas)
{
    const QList<TkbmStreamWriter::TColumnDef> columns{
        {"code", ftString, 8, false}, {"name", ftString, 40, false}, {"n", ftInteger, 0, false}};
    // The prefix tells the old rows from the new ones. Each stream has only three different codes,
    // such as A0, A1 and A2, while every name is unique, so both shared and single texts are
    // present.
    auto stream = [&](const QString& prefix, int rows) {
        TkbmStreamWriter w(columns, true);
        QByteArray bytes;
        for (int i = 0; i < rows; ++i) {
            const QString code = QString("%1%2").arg(prefix).arg(i % 3); // shared by many rows
            const QString name = QString("%1 row %2").arg(prefix).arg(i);
            w.PutString(code.constData(), code.size());
            w.PutString(name.constData(), name.size());
            w.PutInteger(i);
            w.EndRow();
            if (i % 10 == 9)
                bytes += w.Take();
        }
        return bytes + w.Finish();
    };
    const QByteArray next = stream("B", 400);
    const QByteArray half = next.left(next.size() / 2);
    // With finish false the reader is destroyed without Finish and no exception is expected; the
    // other cases must throw.
    struct Case
    {
        const char* what;
        QByteArray bytes;
        bool finish;
    };
    const QList<Case> cases{
        {"cut short", half, true},
        {"bad bytes half way", half + QByteArray(64, '\xff'), true},
        {"bytes after its end", next + "x", true},
        {"dropped unfinished, as when the connection fails", half, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TkbmMemTable t;
        {
            TkbmStreamReader reader(t);
            reader.Feed(stream("A", 300));
            reader.Finish();
        }
        ASSERT_EQ(t.RecordCount(), 300);
        {
            TkbmStreamReader reader(t);
            auto feed = [&] {
                // Small pieces let the reader take in many rows before it reaches the bad spot, so
                // rows already made have to be discarded.
                for (qsizetype at = 0; at < c.bytes.size(); at += 97)
                    reader.Feed(c.bytes.mid(at, 97));
                if (c.finish)
                    reader.Finish();
            };
            if (c.finish)
                EXPECT_THROW(feed(), EDatabaseError);
            else
                feed();
        }
        ASSERT_EQ(t.RecordCount(), 300);
        ASSERT_EQ(t.FieldCount(), 3);
        int i = 0;
        // Every row is compared, not just the count, since a text overwritten by the failed stream
        // would leave the count at 300.
        for (t.First(); !t.Eof(); t.Next(), ++i) {
            ASSERT_EQ(t.FieldByName("code")->AsString(), QString("A%1").arg(i % 3));
            ASSERT_EQ(t.FieldByName("name")->AsString(), QString("A row %1").arg(i));
            ASSERT_EQ(t.FieldByName("n")->AsInteger(), i);
        }
        // an edit to a text the rows share still finds it
        t.First();
        t.Edit();
        t.FieldByName("code")->SetAsString("A2");
        t.Post();
        // Row 0 changed from "A0" to "A2", a text that row 2 already uses. Both rows must read
        // "A2" afterwards, which fails if the shared texts were disturbed.
        t.Locate("n", 2, {});
        EXPECT_EQ(t.FieldByName("code")->AsString(), QString("A2"));
        t.First();
        EXPECT_EQ(t.FieldByName("code")->AsString(), QString("A2"));
    }
}

TEST(kbmStreamFormatTest, CsvEscapesAreDecodedInTextOnlyAndWrittenSoThatTheyReadBack)
{
    // A doubled escape gives one, r and n give CR and LF, and an unknown letter or a final lone %
    // stays as written. In "%%r" the pair is consumed first, so the r is an ordinary letter and
    // the result is "%r".
    const struct
    {
        const char* Written;
        const char* Read;
    } cases[] = {
        {"100%%", "100%"}, {"a%rb%nc", "a\rb\nc"}, {"%x stays", "%x stays"}, {"ends with %", "ends with %"},
        {"%%r", "%r"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Written);
        EXPECT_EQ(TkbmCSVStreamFormat::UnescapeText(QString::fromLatin1(c.Written), u'%'), QString::fromLatin1(c.Read));
    }
    EXPECT_EQ(TkbmCSVStreamFormat::UnescapeText(QStringLiteral("a%0b"), u'%'), QStringLiteral("a") + QChar(0) + u'b');
    // Whatever the text, writing then reading gives it back.
    const QString nasty = QStringLiteral("50% \"x\" %r %% \r\n") + QChar(0) + QStringLiteral("%");
    // The text already contains sequences that look like escapes, so it survives only if
    // EscapeText doubles each % as well as encoding the control characters.
    EXPECT_EQ(TkbmCSVStreamFormat::UnescapeText(TkbmCSVStreamFormat::EscapeText(nasty, u'%'), u'%'), nasty);

    // Loading decodes text columns; a number column reads its text as it stands.
    QByteArray data("\"NAME\",\"N\",\r\n\"50%% off%n\",\"7\",\r\n");
    // Both lines end with a comma before the line break; the load must still yield one record with
    // two usable columns.
    QBuffer in(&data);
    in.open(QIODevice::ReadOnly);
    TkbmMemTable t;
    t.FieldDefs().Add("NAME", ftString, 20);
    t.FieldDefs().Add("N", ftInteger);
    t.Open();
    TkbmCSVStreamFormat format(true, u',', u'"');
    // The escape has to be set before loading, since decoding happens during the load: "50%%
    // off%n" becomes "50% off" and a line feed.
    format.SetEscape(u'%');
    format.LoadFromStream(t, in);
    ASSERT_EQ(t.RecordCount(), 1);
    t.First();
    EXPECT_EQ(t.FieldByName("NAME")->AsString(), QStringLiteral("50% off\n"));
    EXPECT_EQ(t.FieldByName("N")->AsInteger(), 7);
}
