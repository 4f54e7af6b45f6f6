# An SMTP relay on 127.0.0.1 for the mail tests (Debian's python3-aiosmtpd): it prints its
# port, then one JSON line per message it takes: the envelope and what Python's e-mail package
# reads under its strict policy. It ends when its standard input closes.
import asyncio
import base64
import email
import email.policy
import json
import sys

from aiosmtpd.smtp import SMTP


def mailboxes(message, name):
    header = message.get(name)
    if header is None:
        return None
    return [[a.display_name, a.addr_spec] for a in header.addresses]


def read(content):
    result = {"defects": [], "long_lines": []}
    for line in content.split(b"\r\n"):
        if b"=?" in line and len(line) > 76:
            result["long_lines"].append(line.decode("ascii", "replace"))
    try:
        message = email.message_from_bytes(content, policy=email.policy.strict)
        result["from"] = mailboxes(message, "From")
        result["to"] = mailboxes(message, "To")
        result["cc"] = mailboxes(message, "Cc")
        result["bcc"] = mailboxes(message, "Bcc")
        result["subject"] = str(message.get("Subject", ""))
        result["attachments"] = [
            [part.get_filename(), base64.b64encode(part.get_payload(decode=True)).decode("ascii")]
            for part in message.iter_attachments()
        ]
        for part in message.walk():
            result["defects"] += [type(d).__name__ for d in part.defects]
    except Exception as e:  # the strict policy raises on a defect
        result["defects"].append("%s: %s" % (type(e).__name__, e))
    return result


class Handler:
    async def handle_DATA(self, server, session, envelope):
        record = read(envelope.original_content or envelope.content)
        record["mail_from"] = envelope.mail_from
        record["rcpt_tos"] = envelope.rcpt_tos
        print(json.dumps(record), flush=True)
        return "250 OK"


async def main():
    loop = asyncio.get_running_loop()
    server = await loop.create_server(lambda: SMTP(Handler(), hostname="relay.test"), "127.0.0.1", 0)
    print(server.sockets[0].getsockname()[1], flush=True)
    await loop.run_in_executor(None, sys.stdin.read)
    server.close()


asyncio.run(main())
