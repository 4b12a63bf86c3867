#!/usr/bin/env python3
"""Hostile peers of the bounded-run benchmark, on loopback only:
   peers.py dns PORT            a name server that takes every question and never answers
   peers.py http KIND PORT      an HTTP peer: silent (accepts, says nothing), trickle (one byte a
                                second), endless (a body without end), proxy407 (asks for a
                                proxy login for ever)
Runs until it is killed."""
import socket
import sys
import threading
import time


def dns(port):
    server = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
    server.bind(("127.0.0.1", port))
    while True:
        server.recvfrom(4096)


def answer(kind, connection):
    try:
        connection.settimeout(300)
        connection.recv(65536)
        if kind == "silent":
            time.sleep(300)
        elif kind == "trickle":
            connection.sendall(b"HTTP/1.0 200 OK\r\nContent-Length: 100000\r\n\r\n")
            while True:
                connection.sendall(b"x")
                time.sleep(1)
        elif kind == "endless":
            connection.sendall(b"HTTP/1.0 200 OK\r\n\r\n")
            chunk = b"x" * 65536
            while True:
                connection.sendall(chunk)
        elif kind == "proxy407":
            connection.sendall(b"HTTP/1.0 407 Proxy Authentication Required\r\n"
                               b"Proxy-Authenticate: Basic realm=\"x\"\r\nContent-Length: 0\r\n\r\n")
    except OSError:
        pass
    finally:
        connection.close()


def http(kind, port):
    server = socket.socket()
    server.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
    server.bind(("127.0.0.1", port))
    server.listen(64)
    while True:
        connection, _ = server.accept()
        threading.Thread(target=answer, args=(kind, connection), daemon=True).start()


if __name__ == "__main__":
    if sys.argv[1] == "dns":
        dns(int(sys.argv[2]))
    else:
        http(sys.argv[2], int(sys.argv[3]))
