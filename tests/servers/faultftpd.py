#!/usr/bin/python3
"""FTP server that misbehaves on purpose, for Quillon's tests.

Built on Debian's python3-pyftpdlib; run it with /usr/bin/python3 (another python3 on PATH may
lack pyftpdlib). scripts/test-servers starts it on 127.0.0.1:2124.

The login name picks the fault; every password is "pw". Everything before the login is normal.

  ok          behaves normally
  f421pass    PASS is answered with 421 instead of 230, then the connection is closed
  f421now     230, then at once an unsolicited 421, then the connection is closed
  f421next    230; the next command is answered with 421 and the connection is closed
  half426     RETR: the data connection closes after half the file, then 426
  half226     RETR: the data connection closes after half the file, then 226 (a lie)
  halfsilent  RETR: the data connection closes after half the file, then no reply at all
  no226       every transfer (RETR, STOR, LIST, ...) runs to its end, then no final reply
  longpasv    EPSV is refused with 500; the 227 reply to PASV is padded to about 5 kB
  longreply   every reply after login is one line of about 100 kB; its line end comes 0.3 s
              after the rest
  silent      230, then no command is ever answered
  junk        every reply after login is replaced by lines of binary junk
  junkfirst   every reply after login comes after lines of binary junk
  slow        data connections run at 64 kB/s in each direction
  stallonce   the first RETR of each file sends half of it, then nothing: the data connection
              stays open and no reply comes until the client goes; later RETRs are normal
  stallalways every RETR stalls as stallonce's first one does (after half of what is left past
              a REST offset), however often it is asked
  dropclose   the first RETR of each file sends half of it, resets the data connection, and
              0.4 s later closes the control connection without a reply; later RETRs are normal
  drop426     as dropclose, but 0.1 s after the reset 426 comes, before the control connection
              closes
"""

import argparse
import collections
import logging
import os
import socket
import struct
import sys

from pyftpdlib.authorizers import DummyAuthorizer
from pyftpdlib.handlers import FTPHandler, ThrottledDTPHandler
from pyftpdlib.ioloop import AsyncChat
from pyftpdlib.servers import FTPServer

USERS = (
    "ok", "f421pass", "f421now", "f421next", "half426", "half226", "halfsilent", "no226",
    "longpasv", "longreply", "silent", "junk", "junkfirst", "slow", "stallonce",
    "stallalways", "dropclose", "drop426",
)
PASSWORD = "pw"
LONGPASV_PADDING = 5000
LONGREPLY_LENGTH = 100_000
LONGREPLY_HOLD_SECONDS = 0.3
SLOW_BYTES_PER_SECOND = 64 * 1024

# Lines a reply parser must survive: NUL and 0xFF bytes, escape sequences, invalid UTF-8, a lone
# CR, and lines that only look like replies.
JUNK_LINES = (
    b"\x00\x01\x02\xff\xfe\xfd\r\n",
    b"\x1b[2J\x07 no reply code here\r\n",
    b"\xc3\x28\xa0\xa1 invalid UTF-8\rlone CR\r\n",
    b"99\r\n",
    b"12345 five digits\r\n",
)

HALF_FAULTS = ("half426", "half226", "halfsilent")
STALL_FAULTS = ("stallonce", "stallalways")
DROP_FAULTS = ("dropclose", "drop426")
DROP_REPLY_DELAY_SECONDS = 0.1
DROP_CLOSE_DELAY_SECONDS = 0.4


class CutShort:
    """Wraps a file producer and ends the stream after `limit` bytes; an empty chunk is how a
    producer says it is done, so the data connection then closes as if the file had ended."""

    def __init__(self, inner, limit):
        self.inner = inner
        self.left = limit

    def more(self):
        if self.left <= 0:
            return b""
        chunk = self.inner.more()[: self.left]
        self.left -= len(chunk)
        return chunk


class FaultDataHandler(ThrottledDTPHandler):
    # The throttled handler never uses sendfile(), which would bypass CutShort; with both limits
    # at 0 it does not throttle.

    # Files stallonce has stalled (and the drop faults dropped) already, for the life of the server.
    stalled_paths = set()
    dropped_paths = set()

    def __init__(self, sock, cmd_channel):
        self.cut = False
        self.holding = False
        if cmd_channel.fault == "slow":
            self.read_limit = self.write_limit = SLOW_BYTES_PER_SECOND
        super().__init__(sock, cmd_channel)

    def push_with_producer(self, producer):
        fault = self.cmd_channel.fault
        if fault in HALF_FAULTS and not self.receive and self.file_obj is not None:
            size = os.fstat(self.file_obj.fileno()).st_size
            producer = CutShort(producer, size // 2)
            self.cut = True
        elif fault in DROP_FAULTS and not self.receive and self.file_obj is not None and \
                self.file_obj.name not in FaultDataHandler.dropped_paths:
            FaultDataHandler.dropped_paths.add(self.file_obj.name)
            size = os.fstat(self.file_obj.fileno()).st_size
            producer = CutShort(producer, size // 2)
            self.cut = True
        elif fault in STALL_FAULTS and not self.receive and self.file_obj is not None:
            path = self.file_obj.name
            if fault == "stallalways" or path not in FaultDataHandler.stalled_paths:
                FaultDataHandler.stalled_paths.add(path)
                # Half of what is left after a REST offset: a resumed file never completes.
                left = os.fstat(self.file_obj.fileno()).st_size - self.file_obj.tell()
                producer = CutShort(producer, left // 2)
                self.cut = True
        super().push_with_producer(producer)

    def close(self):
        if not self._closed and self.cut and not self.holding and \
                self.cmd_channel.fault in STALL_FAULTS and self.cmd_channel.connected:
            # The half is sent: keep the connection open and quiet. The control connection's end
            # closes it for real.
            self.holding = True
            return
        if not self._closed and self.cut and self.cmd_channel.fault in DROP_FAULTS:
            self.drop_session()
            return
        if not self._closed:
            fault = self.cmd_channel.fault
            if self.cut and fault == "half426":
                # pyftpdlib's own 426 text would carry an errno number where the message belongs
                self._resp = ("426 Connection closed; transfer aborted.", logging.info)
            elif (self.cut and fault == "halfsilent") or fault == "no226":
                self._resp = ()
        super().close()


    def drop_session(self):
        # A reset rather than an orderly close: the client sees the data connection break.
        try:
            self.socket.setsockopt(socket.SOL_SOCKET, socket.SO_LINGER, struct.pack("ii", 1, 0))
        except OSError:
            pass
        channel = self.cmd_channel
        self._resp = ()
        super().close()
        # Later, so that the client has seen the data connection break before the reply comes and
        # before the session ends.
        if channel.fault == "drop426":
            channel.call_later(DROP_REPLY_DELAY_SECONDS, channel.respond,
                               "426 Connection reset; transfer aborted.")
        channel.call_later(DROP_CLOSE_DELAY_SECONDS, channel.close)


class FaultHandler(FTPHandler):
    dtp_handler = FaultDataHandler
    use_sendfile = False
    auth_failed_timeout = 0.1
    banner = "Quillon fault-injection FTP server ready."

    def __init__(self, *args, **kwargs):
        # Output waits here while a held-back line end is pending, so later replies never overtake
        # it; entries are (seconds to wait first, bytes).
        self._outgoing = collections.deque()
        self._holding = False
        self._close_when_sent = False
        super().__init__(*args, **kwargs)

    @property
    def fault(self):
        return self.username if self.authenticated else None

    # --- output

    def push(self, s):
        self._queue(0, s.encode("utf8"))

    def _queue(self, delay, data):
        self._outgoing.append((delay, data))
        self._drain()

    def _drain(self):
        while self._outgoing and not self._holding:
            delay, data = self._outgoing[0]
            if delay:
                self._outgoing[0] = (0, data)
                self._holding = True
                self.call_later(delay, self._release)
                return
            self._outgoing.popleft()
            AsyncChat.push(self, data)
        if not self._outgoing and self._close_when_sent:
            self._close_when_sent = False
            super().close_when_done()

    def _release(self):
        self._holding = False
        if not self._closed:
            self._drain()

    def close_when_done(self):
        if self._outgoing:
            self._close_when_sent = True
        else:
            super().close_when_done()

    def respond(self, resp, logfun=logging.debug):
        fault = self.fault
        if fault == "longpasv" and resp.startswith("227 "):
            resp = "227 " + "X" * LONGPASV_PADDING + " " + resp[4:]
        elif fault == "junk":
            self._queue(0, b"".join(JUNK_LINES))
            return
        elif fault == "junkfirst":
            self._queue(0, b"".join(JUNK_LINES))
        elif fault == "longreply":
            padding = "L" * (LONGREPLY_LENGTH - len(resp))
            half = len(padding) // 2
            self._last_response = resp
            self._queue(0, (resp[:4] + padding[:half]).encode("utf8"))
            self._queue(LONGREPLY_HOLD_SECONDS,
                        (padding[half:] + " " + resp[4:] + "\r\n").encode("utf8"))
            return
        super().respond(resp, logfun)

    # --- commands

    def ftp_PASS(self, line):
        if self.username == "f421pass" and not self.authenticated:
            self.respond("421 Service not available, closing control connection.")
            self.close_when_done()
            return
        super().ftp_PASS(line)

    def on_login(self, username):
        if username == "f421now":
            self.respond("421 Service not available, closing control connection.")
            self.close_when_done()

    def process_command(self, cmd, *args, **kwargs):
        fault = self.fault
        if fault == "silent":
            return
        if fault == "f421next":
            self.respond("421 Timeout - closing control connection.")
            self.close_when_done()
            return
        super().process_command(cmd, *args, **kwargs)

    def ftp_EPSV(self, line):
        if self.fault == "longpasv":
            self.respond("500 EPSV not understood.")
            return
        super().ftp_EPSV(line)


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--port", type=int, default=2124)
    parser.add_argument("--root", required=True, help="folder every user sees as /")
    parser.add_argument("--passive-ports", default="30300-30399", help="FIRST-LAST")
    args = parser.parse_args()

    authorizer = DummyAuthorizer()
    for user in USERS:
        authorizer.add_user(user, PASSWORD, args.root, perm="elradfmwMT")
    FaultHandler.authorizer = authorizer
    first, last = (int(p) for p in args.passive_ports.split("-"))
    FaultHandler.passive_ports = range(first, last + 1)

    logging.basicConfig(stream=sys.stderr, level=logging.INFO,
                        format="%(asctime)s %(levelname)s %(message)s")
    server = FTPServer(("127.0.0.1", args.port), FaultHandler)
    server.serve_forever()


if __name__ == "__main__":
    main()
