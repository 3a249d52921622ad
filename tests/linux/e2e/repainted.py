"""Tells whether a window has been drawn again where a box above it was, once
the box has left the screen, as the X server saw it:
  repainted.py WINDOW BOX
Prints "ready" once it watches (the box still shown). Then, at each line read
on standard input, it asks the server for every event up to that moment and
prints "drawn" when every pixel of the window that the box's frame covered
has been drawn by the window's program since the frame left the screen (and
since any later exposure there); otherwise it prints what is missing. Ends
at the end of its input, with exit code 0 when the last answer was "drawn".

The server's own order decides: the frame's unmapping (StructureNotify on
it), the exposures of the window (Expose) and the drawing into it (DAMAGE,
each rectangle as drawn)."""
import sys

from Xlib import X, display
from Xlib.ext import damage


class TWatch:
    def __init__(self, screen, window_id, box_id):
        self.screen = screen
        self.root = screen.screen().root
        self.window = screen.create_resource_object("window", window_id)
        frame = screen.create_resource_object("window", box_id)
        while frame.query_tree().parent.id != self.root.id:
            frame = frame.query_tree().parent
        self.frame = frame
        geometry = self.window.get_geometry()
        self.width, self.height = geometry.width, geometry.height
        origin = self.root.translate_coords(self.window, 0, 0)
        box = frame.get_geometry()
        side = 2 * box.border_width
        # The frame's rectangle in the window's coordinates.
        self.box = (box.x - origin.x, box.y - origin.y, box.width + side, box.height + side)
        # Pixels still to be drawn; none before the frame goes.
        self.undrawn = bytearray(self.width * self.height)
        self.gone = False
        screen.damage_query_version()
        # The server fills an exposed window with its background before it
        # tells of the exposure: that is no drawing by the program. Each
        # window inside it is exposed on its own, in its own coordinates.
        self.offsets = {}
        inside = [self.window]
        while inside:
            child = inside.pop()
            at = self.window.translate_coords(child, 0, 0)
            self.offsets[child.id] = (at.x, at.y)
            child.change_attributes(event_mask=X.ExposureMask)
            inside.extend(child.query_tree().children)
        frame.change_attributes(event_mask=X.StructureNotifyMask)
        self.window.damage_create(damage.DamageReportRawRectangles)
        screen.sync()

    def mark(self, x, y, width, height, value):
        left, right = max(x, 0), min(x + width, self.width)
        if left >= right:
            return
        for row in range(max(y, 0), min(y + height, self.height)):
            start = row * self.width
            self.undrawn[start + left:start + right] = value * (right - left)

    def take(self, event):
        if event.type in (X.UnmapNotify, X.DestroyNotify) and event.window.id == self.frame.id:
            if not self.gone:
                self.gone = True
                self.mark(*self.box, b"\1")
        elif event.type == X.Expose and self.gone and event.window.id in self.offsets:
            dx, dy = self.offsets[event.window.id]
            self.mark(event.x + dx, event.y + dy, event.width, event.height, b"\1")
        elif event.type == self.screen.extension_event.DamageNotify and self.gone:
            area = event.area
            self.mark(area.x, area.y, area.width, area.height, b"\0")

    def answer(self):
        self.screen.sync()
        while self.screen.pending_events():
            self.take(self.screen.next_event())
        if not self.gone:
            return "the box is still shown"
        missing = self.undrawn.count(1)
        if missing:
            return f"not drawn again where the box was: {missing} pixels"
        return "drawn"


def main():
    watch = TWatch(display.Display(), int(sys.argv[1], 0), int(sys.argv[2], 0))
    print("ready", flush=True)
    verdict = None
    for _ in sys.stdin:
        verdict = watch.answer()
        print(verdict, flush=True)
    return 0 if verdict == "drawn" else 1


sys.exit(main())
