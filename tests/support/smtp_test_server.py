"""A loopback SMTP server for the mail tests.

serve: python3 smtp_test_server.py serve PORT MODE OUTDIR [CERT KEY] [USER PASSWORD]
  MODE is plain, ssl (TLS from the first byte) or starttls. Each message received is written to
  OUTDIR as N.eml with N.json holding the envelope. Prints READY once it accepts connections.
  Addresses chosen by the tests are refused as real servers refuse them (see Saver).
describe: python3 smtp_test_server.py describe FILE.eml
  Prints, as JSON, the message as Python's email package reads it.
"""
import json
import os
import ssl
import sys
import time


def serve(port, mode, outdir, cert=None, key=None, user=None, password=None):
    from aiosmtpd.controller import Controller
    from aiosmtpd.smtp import AuthResult

    class Saver:
        count = 0

        # Refusals on demand, by address: a sender starting "rechazado-" is refused with 555, a
        # recipient starting "rechazado" with 550, and a message to one starting "grande" with 552.
        async def handle_MAIL(self, server, session, envelope, address, mail_options):
            if address.startswith("rechazado-"):
                return "555 5.5.4 Parametros del remitente no admitidos"
            envelope.mail_from = address
            envelope.mail_options.extend(mail_options)
            return "250 OK"

        async def handle_RCPT(self, server, session, envelope, address, rcpt_options):
            if address.startswith("rechazado"):
                return "550 5.1.1 Buzon inexistente"
            envelope.rcpt_tos.append(address)
            return "250 OK"

        async def handle_DATA(self, server, session, envelope):
            if any(to.startswith("grande") for to in envelope.rcpt_tos):
                return "552 5.3.4 Mensaje demasiado grande"
            Saver.count += 1
            base = os.path.join(outdir, str(Saver.count))
            with open(base + ".eml", "wb") as f:
                f.write(envelope.original_content)
            with open(base + ".json", "w") as f:
                json.dump({"from": envelope.mail_from, "to": envelope.rcpt_tos}, f)
            return "250 OK"

    def authenticate(server, session, envelope, mechanism, auth_data):
        ok = user is not None and auth_data.login.decode() == user and auth_data.password.decode() == password
        return AuthResult(success=ok, handled=False)

    options = {"data_size_limit": 200 * 1024 * 1024}
    context = None
    if cert:
        context = ssl.create_default_context(ssl.Purpose.CLIENT_AUTH)
        context.load_cert_chain(cert, key)
    if mode == "ssl":
        options["ssl_context"] = context
    elif mode == "starttls":
        options["tls_context"] = context
    if user is not None:
        options["authenticator"] = authenticate
        options["auth_require_tls"] = mode != "plain"
    controller = Controller(Saver(), hostname="127.0.0.1", port=port, server_hostname="localhost", **options)
    controller.start()
    print("READY", flush=True)
    try:
        sys.stdin.read()  # the test closes our input when it is done
    finally:
        controller.stop()


def describe_part(part):
    entry = {"type": part.get_content_type(), "cid": part.get("Content-ID"),
             "disposition": part.get_content_disposition(), "filename": part.get_filename()}
    if part.is_multipart():
        entry["parts"] = [describe_part(p) for p in part.get_payload()]
    else:
        payload = part.get_payload(decode=True) or b""
        entry["size"] = len(payload)
        if part.get_content_maintype() == "text":
            entry["text"] = payload.decode(part.get_content_charset() or "utf-8")
    return entry


def describe(path):
    import email
    from email import policy
    with open(path, "rb") as f:
        message = email.message_from_binary_file(f, policy=policy.default)
    headers = {name: str(message[name]) for name in
               ("From", "To", "Cc", "Bcc", "Subject", "Date", "Message-ID", "X-Priority",
                "Disposition-Notification-To", "MIME-Version") if message[name] is not None}
    print(json.dumps({"headers": headers, "body": describe_part(message)}))


if __name__ == "__main__":
    if sys.argv[1] == "serve":
        args = sys.argv[2:]
        serve(int(args[0]), args[1], args[2], *args[3:])
    else:
        describe(sys.argv[2])
