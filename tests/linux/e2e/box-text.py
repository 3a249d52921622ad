"""Prints the text of the message box that the program with process id PID
shows, as a screen reader finds it over AT-SPI: each non-empty label of the
box, one a line.
  box-text.py PID
Waits a while for the box to be told over AT-SPI; exits 1, saying what the
program shows instead, when it never is."""
import sys
import time

import pyatspi


def boxes(pid):
    for app in pyatspi.Registry.getDesktop(0):
        if app is not None and app.get_process_id() == pid:
            # A box just closed may still be listed a while, no longer shown.
            return [w for w in app if w.getRole() == pyatspi.ROLE_ALERT
                    and w.getState().contains(pyatspi.STATE_SHOWING)]
    return []


def main():
    pid = int(sys.argv[1])
    for _ in range(100):
        found = boxes(pid)
        if len(found) == 1:
            labels = [c.name for c in found[0] if c.getRole() == pyatspi.ROLE_LABEL]
            print("\n".join(name for name in labels if name))
            return 0
        time.sleep(0.1)
    print(f"no one box of process {pid}: {[(b.getRoleName(), b.name) for b in found]}")
    return 1


sys.exit(main())
