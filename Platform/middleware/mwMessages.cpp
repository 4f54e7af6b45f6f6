/*
 * Packs requests and replies into payload bytes and unpacks them again, each as one Variant list
 * that TMWVariantCodec encodes. A request is a list of six: kind, session, service, version,
 * function and args. A reply is a list of two: status and value. Decode picks elements by
 * position, so a change of order in Encode must be matched there.
 */
#include "middleware/mwMessages.h"

#include "middleware/mwExceptions.h"
#include "middleware/mwVariantCodec.h"

namespace {

QString stringAt(const QVariantList& l, int i)
{
    if (l.at(i).metaType().id() != QMetaType::QString)
        throw EMWProtocolError(QStringLiteral("Malformed request"));
    return l.at(i).toString();
}

} // namespace

QByteArray TMWRequest::Encode() const
{
    return TMWVariantCodec::Encode(
        QVariantList{QVariant::fromValue(quint8(kind)), session, service, version, function, QVariant(args)});
}

TMWRequest TMWRequest::Decode(const QByteArray& payload)
{
    const QVariant v = TMWVariantCodec::Decode(payload);
    if (v.metaType().id() != QMetaType::QVariantList)
        throw EMWProtocolError(QStringLiteral("Malformed request"));
    const QVariantList l = v.toList();
    // The count is tested first, so l[0] and l[5] exist when they are looked at. The kind must
    // arrive as a byte, because Encode wraps it as quint8.
    if (l.size() != 6 || l[0].metaType().id() != QMetaType::UChar || l[5].metaType().id() != QMetaType::QVariantList)
        throw EMWProtocolError(QStringLiteral("Malformed request"));
    TMWRequest r;
    const quint8 kind = l[0].value<quint8>();
    if (kind != LogOn && kind != Call)
        throw EMWProtocolError(QStringLiteral("Unknown request kind %1").arg(kind));
    r.kind = Kind(kind);
    r.session = stringAt(l, 1);
    r.service = stringAt(l, 2);
    r.version = stringAt(l, 3);
    r.function = stringAt(l, 4);
    r.args = l[5].toList();
    return r;
}

QByteArray TMWReply::Encode() const
{
    return TMWVariantCodec::Encode(QVariantList{QVariant::fromValue(quint8(status)), value});
}

TMWReply TMWReply::Decode(const QByteArray& payload)
{
    const QVariant v = TMWVariantCodec::Decode(payload);
    const QVariantList l = v.toList();
    // SessionRefused is the highest status known here; a status added after it is refused until
    // this bound moves.
    if (v.metaType().id() != QMetaType::QVariantList || l.size() != 2 || l[0].metaType().id() != QMetaType::UChar
        || l[0].value<quint8>() > SessionRefused)
        throw EMWProtocolError(QStringLiteral("Malformed reply"));
    TMWReply r;
    r.status = Status(l[0].value<quint8>());
    r.value = l[1];
    return r;
}
