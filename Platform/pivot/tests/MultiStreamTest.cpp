/*
 * Checks the byte layout that TMultiStream writes and how it reads such bytes back. The helper
 * joins byte arrays into one stream; the tests then look at fixed offsets, read the bytes into
 * other buffers, or damage them and expect an Exception. The offsets follow from a head of 6 bytes
 * and 9 bytes before each part's contents.
 */
#include "pivot/MultiStream.h"

#include "vcl/Exceptions.h"

#include <QBuffer>
#include <QtEndian>

#include <limits>
#include <memory>
#include <vector>
#include <gtest/gtest.h>

namespace {

QByteArray written(const QList<QByteArray>& AParts)
{
    // Held by pointer because a QBuffer cannot be copied and its address, given to the stream,
    // must not change as the vector grows. Declared before the stream, so the buffers outlive it.
    std::vector<std::unique_ptr<QBuffer>> parts;
    TMultiStream ms;
    for (const QByteArray& bytes : AParts) {
        parts.push_back(std::make_unique<QBuffer>());
        parts.back()->setData(bytes);
        parts.back()->open(QIODevice::ReadWrite);
        ms.Add(parts.back().get());
    }
    QBuffer target;
    target.open(QIODevice::WriteOnly);
    ms.WriteTo(target);
    return target.data();
}

TEST(MultiStreamTest, PartsOfThreeAndNoBytesMakeTwentyEightBytesEndingInTheTilde)
{
    // The head takes 1 + 1 + 4 bytes, the first part 1 + 8 + 3, the empty one 1 + 8 and the tilde
    // 1, together 28. The second '$' is therefore at 6 + 12 = 18.
    const QByteArray bytes = written({QByteArray("abc"), QByteArray()});
    ASSERT_EQ(bytes.size(), 28);
    EXPECT_EQ(bytes.at(0), '#');
    EXPECT_EQ(bytes.at(1), '\x01');
    EXPECT_EQ(qFromLittleEndian<qint32>(bytes.constData() + 2), 2);
    EXPECT_EQ(bytes.at(6), '$');
    EXPECT_EQ(qFromLittleEndian<qint64>(bytes.constData() + 7), 3);
    EXPECT_EQ(bytes.mid(15, 3), QByteArray("abc"));
    EXPECT_EQ(bytes.at(18), '$');
    EXPECT_EQ(qFromLittleEndian<qint64>(bytes.constData() + 19), 0);
    EXPECT_EQ(bytes.back(), '~');
}

TEST(MultiStreamTest, WhatIsWrittenReadsBackIntoItsParts)
{
    // The length is given because the zero bytes would otherwise end the text; contents with zeros
    // must come back whole.
    const QByteArray bytes = written({QByteArray("first part"), QByteArray("\0second\0", 8)});
    QBuffer a, b;
    // Longer than the part read into it, so the comparison fails if any old bytes remain behind
    // the new ones.
    a.setData("stale contents that are longer");
    a.open(QIODevice::ReadWrite);
    TMultiStream ms;
    ms.Add(&a);
    ms.Add(&b);
    QBuffer source;
    source.setData(bytes);
    source.open(QIODevice::ReadOnly);
    source.seek(5); // read from the start whatever the position
    ms.ReadFrom(source);
    EXPECT_EQ(a.data(), QByteArray("first part"));
    EXPECT_EQ(b.data(), QByteArray("\0second\0", 8));
    EXPECT_EQ(a.pos(), 0);
}

TEST(MultiStreamTest, AStreamOfTwoPartsDoesNotReadIntoOne)
{
    const QByteArray bytes = written({QByteArray("abc"), QByteArray()});
    QBuffer only;
    only.setData("kept");
    only.open(QIODevice::ReadWrite);
    TMultiStream ms;
    ms.Add(&only);
    QBuffer source;
    source.setData(bytes);
    source.open(QIODevice::ReadOnly);
    // The count of parts has to be refused before anything is written, or the buffer would lose
    // its contents.
    EXPECT_THROW(ms.ReadFrom(source), Exception);
    EXPECT_EQ(only.data(), QByteArray("kept"));
}

TEST(MultiStreamTest, ALyingOrCutLengthFailsWithoutReadingIt)
{
    const QByteArray good = written({QByteArray("abc")});
    struct TCase
    {
        const char* What;
        qint64 Length;
        int Cut; // bytes taken off the end
    } cases[] = {
        {"longer than what is left", 4, 0},
        {"the whole 64-bit range", std::numeric_limits<qint64>::max(), 0},
        {"negative", -1, 0},
        {"cut in the part", 3, 3},
        {"cut before the tilde", 3, 1},
    };
    for (const TCase& c : cases) {
        QByteArray bytes = good;
        // The length of the only part stands at offset 7, after the 6-byte head and the '$'. From
        // offset 15 there are 4 bytes left, "abc" and the tilde, so a length of 4 would swallow
        // the tilde.
        qToLittleEndian<qint64>(c.Length, bytes.data() + 7);
        bytes.chop(c.Cut);
        QBuffer part, source;
        source.setData(bytes);
        source.open(QIODevice::ReadOnly);
        TMultiStream ms;
        ms.Add(&part);
        EXPECT_THROW(ms.ReadFrom(source), Exception) << c.What;
    }
}

} // namespace
