#!/usr/bin/python3
"""WebSocket client of the local server (python3-websockets): the texts pushed on two paths, a connection kept
alive by pings for five seconds, and the refusal of a foreign origin."""
import asyncio
import sys

import websockets

PORT = sys.argv[1]
SIZES = [5, 125, 126, 65535, 70000]


def expected(n):
    return "".join(chr(ord("a") + i % 26) for i in range(n))


async def receive(path):
    async with websockets.connect(f"ws://127.0.0.1:{PORT}{path}", max_size=None) as ws:
        got = [await asyncio.wait_for(ws.recv(), 10) for _ in SIZES]
        same = all(text == expected(n) for text, n in zip(got, SIZES))
        print(path, " ".join(str(len(t)) for t in got), "same" if same else "differ", flush=True)


async def stay():
    async with websockets.connect(f"ws://127.0.0.1:{PORT}/", ping_interval=1, ping_timeout=1,
                                  max_size=None) as ws:
        for _ in SIZES:
            await asyncio.wait_for(ws.recv(), 10)
        await asyncio.sleep(5)
        print("stayed 5 s" if ws.open else "closed early", flush=True)


async def foreign():
    try:
        async with websockets.connect(f"ws://127.0.0.1:{PORT}/", origin="http://127.0.0.2:8000"):
            print("foreign origin: accepted")
    except websockets.exceptions.InvalidStatusCode as error:
        print("foreign origin:", error.status_code, flush=True)


async def main():
    await receive("/")
    await receive("/some/path?q=1")
    await stay()
    await foreign()


asyncio.run(main())
