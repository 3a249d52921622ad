#!/usr/bin/env python3
"""Another program that saves the host's file as many editors do: it reads
the file, raises [Other] Counter= by one, writes the result to a new file
beside it and renames that over the file, every PAUSE_MS, until STOP exists.
It counts its updates, the reads that found a counter below the one it wrote
last (an update of it rolled back) and the reads that found no file, and
prints them as one line: updates=N lost=N missing=N.

  replacing-writer.py FILE STOP [PAUSE_MS] [READY]

READY, when given, is made once the first update is in place."""
import os
import re
import sys
import time

File, Stop = sys.argv[1], sys.argv[2]
Pause = float(sys.argv[3]) / 1000 if len(sys.argv) > 3 else 0.002
Ready = sys.argv[4] if len(sys.argv) > 4 else None
Counter = re.compile(rb"Counter=(\d+)")
Updates = Lost = Missing = 0
Last = 0
while not os.path.exists(Stop):
    try:
        with open(File, "rb") as In:
            Bytes = In.read()
    except FileNotFoundError:
        Missing += 1
        continue
    Found = Counter.search(Bytes)
    Value = int(Found.group(1)) if Found else -1
    if Value < Last:
        Lost += 1
    Last = max(Value, Last) + 1
    Bytes = Counter.sub(b"Counter=%d" % Last, Bytes, count=1)
    with open(File + ".other", "wb") as Out:
        Out.write(Bytes)
    os.replace(File + ".other", File)
    Updates += 1
    if Ready and Updates == 1:
        open(Ready, "w").close()
    time.sleep(Pause)
print(f"updates={Updates} lost={Lost} missing={Missing}")
