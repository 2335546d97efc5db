"""A real SMTP server on 127.0.0.1 for the mail tests (aiosmtpd).

Binds a free port and prints it on the first line of its output, then serves
until its input closes. Every session event goes as one JSON line into the log
file named by the first argument: "ehlo" with the client's name, "mail" with
the envelope, the raw message and what Python's own MIME parser reads from it.

Recipients whose local part starts with "unknown" are refused with 550; a mail
to one starting with "slow" is answered only after a long pause. With a
certificate and its key as second and third arguments the server offers
STARTTLS.
"""
import asyncio
import base64
import email
import email.policy
import email.utils
import json
import ssl
import sys

from aiosmtpd.smtp import SMTP

LOG = sys.argv[1]


def record(entry):
    with open(LOG, "a", encoding="utf-8") as log:
        log.write(json.dumps(entry) + "\n")


def parse(raw):
    message = email.message_from_bytes(raw, policy=email.policy.default)
    headers = {name: str(value) for name, value in message.items()}
    try:
        email.utils.parsedate_to_datetime(message["Date"])
        date_ok = True
    except Exception:  # noqa: BLE001 - any failure means "not RFC 5322"
        date_ok = False
    parts = []
    for part in message.walk():
        if part.is_multipart():
            continue
        payload = part.get_payload(decode=True) or b""
        parts.append({
            "type": part.get_content_type(),
            "charset": part.get_content_charset() or "",
            "encoding": str(part.get("Content-Transfer-Encoding", "")),
            "disposition": part.get_content_disposition() or "",
            "filename": part.get_filename() or "",
            "payload": base64.b64encode(payload).decode("ascii"),
        })
    return {"headers": headers, "content_type": message.get_content_type(), "date_ok": date_ok, "parts": parts}


class Handler:
    async def handle_EHLO(self, server, session, envelope, hostname, responses):
        session.host_name = hostname
        record({"event": "ehlo", "name": hostname})
        return responses

    async def handle_HELO(self, server, session, envelope, hostname):
        session.host_name = hostname
        record({"event": "ehlo", "name": hostname})
        return "250 {}".format(server.hostname)

    async def handle_RCPT(self, server, session, envelope, address, rcpt_options):
        if address.startswith("unknown"):
            return "550 5.1.1 <{}>: Recipient address rejected".format(address)
        envelope.rcpt_tos.append(address)
        return "250 OK"

    async def handle_DATA(self, server, session, envelope):
        if any(to.startswith("slow") for to in envelope.rcpt_tos):
            await asyncio.sleep(20)
        raw = envelope.original_content or envelope.content
        entry = {"event": "mail", "helo": session.host_name or "", "tls": session.ssl is not None,
                 "from": envelope.mail_from,
                 "to": envelope.rcpt_tos, "raw": base64.b64encode(raw).decode("ascii")}
        entry.update(parse(raw))
        record(entry)
        return "250 Message accepted"


async def main():
    loop = asyncio.get_running_loop()
    handler = Handler()
    tls = None
    if len(sys.argv) > 3:
        tls = ssl.create_default_context(ssl.Purpose.CLIENT_AUTH)
        tls.load_cert_chain(sys.argv[2], sys.argv[3])
    server = await loop.create_server(
        lambda: SMTP(handler, hostname="peer.test", ident="test peer", tls_context=tls), "127.0.0.1", 0)
    print(server.sockets[0].getsockname()[1], flush=True)
    await loop.run_in_executor(None, sys.stdin.read)
    server.close()


asyncio.run(main())
