#!/usr/bin/env python3
"""probe.py SOCKET FIELD...: asks the running program's probe (EXAMORA_UI_PROBE) one question and prints its
answer. Exit 0 with an answer, 1 when the answer is "none" (the thing is not there yet), 2 when the program does
not answer or does not understand the question."""
import socket
import sys

if len(sys.argv) < 3:
    sys.exit("usage: probe.py SOCKET FIELD...")
try:
    with socket.socket(socket.AF_UNIX, socket.SOCK_STREAM) as s:
        s.settimeout(15)
        s.connect(sys.argv[1])
        s.sendall(("\t".join(sys.argv[2:]) + "\n").encode())
        data = b""
        while not data.endswith(b"\n"):
            chunk = s.recv(4096)
            if not chunk:
                break
            data += chunk
except OSError:
    sys.exit(2)
answer = data.decode("utf-8", "replace").strip()
print(answer)
if answer.startswith("error:") or not answer:
    sys.exit(2)
sys.exit(1 if answer == "none" else 0)
