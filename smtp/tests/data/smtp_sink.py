#!/usr/bin/env python3
"""A real SMTP server on loopback for the mail control's tests.

Listens on 127.0.0.1 on a port the system picks and prints "PORT <n>" once
ready. Every message it accepts is written to the output folder as
message-<n>.eml (the bytes received, transparency undone) and message-<n>.json
(the envelope, and the message as a standard mail parser reads it), both
before the acceptance is sent, so a client that saw its 250 can read them.

The --mode picks how the server behaves:
  accept       accept every message
  reject-rcpt  refuse every recipient with 550
  reject-data  refuse the message after its text with 554
  drop-mail    close the connection, unanswered, when MAIL arrives
  hang-data    never answer once the message text has arrived

Ends on SIGTERM, or when its standard input closes (the test that started it
has gone).
"""
import argparse
import asyncio
import email
import email.policy
import json
import os
import signal
import sys

from aiosmtpd.smtp import SMTP


def parsed(envelope):
    """What a receiving mail program makes of the message."""
    message = email.message_from_bytes(envelope.original_content, policy=email.policy.default)
    date = message["Date"]
    body = None
    if not message.is_multipart():
        body = message.get_content().replace("\r\n", "\n")
    return {
        "mail_from": envelope.mail_from,
        "rcpt_tos": list(envelope.rcpt_tos),
        "headers": {name.lower(): str(value) for name, value in message.items()},
        "date": date.datetime.isoformat() if date is not None and date.datetime else None,
        "date_has_zone": bool(date is not None and date.datetime and date.datetime.tzinfo),
        "content_type": message.get_content_type(),
        "charset": message.get_content_charset(),
        "multipart": message.is_multipart(),
        "defects": [type(d).__name__ for d in message.defects],
        "body": body,
    }


class Handler:
    def __init__(self, mode, out_dir):
        self.mode = mode
        self.out_dir = out_dir
        self.count = 0

    async def handle_MAIL(self, server, session, envelope, address, options):
        if self.mode == "drop-mail":
            server.transport.close()
            await asyncio.Event().wait()  # cancelled when the connection is gone
        envelope.mail_from = address
        envelope.mail_options.extend(options)
        return "250 OK"

    async def handle_RCPT(self, server, session, envelope, address, options):
        if self.mode == "reject-rcpt":
            return "550 5.1.1 No such user here"
        envelope.rcpt_tos.append(address)
        return "250 OK"

    async def handle_DATA(self, server, session, envelope):
        if self.mode == "hang-data":
            await asyncio.Event().wait()
        if self.mode == "reject-data":
            return "554 5.7.1 Message refused by content filter"
        self.count += 1
        stem = os.path.join(self.out_dir, "message-%d" % self.count)
        with open(stem + ".eml", "wb") as f:
            f.write(envelope.original_content)
        with open(stem + ".json.tmp", "w", encoding="utf-8") as f:
            json.dump(parsed(envelope), f, ensure_ascii=False, indent=1)
        os.replace(stem + ".json.tmp", stem + ".json")
        return "250 2.0.0 Queued as %d" % self.count


async def serve(mode, out_dir):
    loop = asyncio.get_running_loop()
    handler = Handler(mode, out_dir)
    server = await loop.create_server(lambda: SMTP(handler, hostname="sink.test"), "127.0.0.1", 0)
    print("PORT %d" % server.sockets[0].getsockname()[1], flush=True)

    stop = asyncio.Event()
    loop.add_signal_handler(signal.SIGTERM, stop.set)
    loop.add_reader(sys.stdin.fileno(), lambda: stop.set() if not os.read(sys.stdin.fileno(), 4096) else None)
    await stop.wait()
    server.close()


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--mode", default="accept",
                        choices=["accept", "reject-rcpt", "reject-data", "drop-mail", "hang-data"])
    parser.add_argument("--out", required=True, help="folder for the messages received")
    args = parser.parse_args()
    asyncio.run(serve(args.mode, args.out))


if __name__ == "__main__":
    main()
