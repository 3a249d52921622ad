"""What the Windows end-to-end runs share: programs started under Wine in the
display and prefix that with-display.sh gives (DISPLAY, WINEPREFIX), windows
read through the probe (flprotocol-probe.exe, run under the same Wine server),
keys pressed with xdotool on Wine's X windows, screenshots of the screen, the
screen's dots per inch set, and the checks counted.

Every wait is bounded by a time that only a hung program reaches (the tests'
own limit ends a run before that); no wait is a fixed time."""
import json
import os
import shutil
import subprocess
import sys
import tempfile
import time

# Long enough for a busy machine.
Bound = 60


class Desktop:
    def __init__(self, Wine, Probe, Artifacts):
        self.Wine = Wine
        self.Probe = Probe
        self.Artifacts = Artifacts
        self.Failures = 0
        self.Scenario = ""
        os.makedirs(Artifacts, exist_ok=True)
        Missing = [Tool for Tool in ("xdotool", "import", "wineserver") if not shutil.which(Tool)]
        if Missing:
            print(f"windows e2e: {', '.join(Missing)} not installed (packages xdotool, imagemagick, wine)")
            sys.exit(1 if os.environ.get("CI") else 77)
        if not os.environ.get("DISPLAY"):
            sys.exit("windows e2e: no DISPLAY; run through with-display.sh")

    # The checks.
    def Begin(self, Scenario):
        self.Scenario = Scenario
        print(f"-- {Scenario}")

    def Fail(self, What):
        print(f"FAIL: {self.Scenario}: {What}")
        self.Failures += 1

    def Check(self, Condition, What):
        if Condition:
            print(f"ok: {What}")
        else:
            self.Fail(What)
        return Condition

    def Equal(self, Got, Wanted, What):
        return self.Check(Got == Wanted, f"{What}: {Got!r}" + ("" if Got == Wanted else f", wanted {Wanted!r}"))

    def Finish(self):
        print(f"{self.Failures} failed")
        sys.exit(1 if self.Failures else 0)

    # Wine.
    # A program's output goes to a file, not a pipe: the Wine server and the
    # desktop process that a program may start keep its descriptors open, and
    # a pipe would not end with the program.
    def Run(self, *Arguments):
        """Runs a Windows program to its end; its exit code and output. A
        program that has not ended long after its own bound is ended and
        started once more: under qemu-user a Wine process has been seen to
        hang now and then in a 32-bit prefix, the program it looks at none the
        worse."""
        for Attempt in (1, 2):
            with tempfile.TemporaryFile() as Out:
                try:
                    Done = subprocess.run([self.Wine, *Arguments], stdout=Out,
                                          stderr=subprocess.DEVNULL, timeout=Bound * 5)
                except subprocess.TimeoutExpired:
                    if Attempt == 2:
                        raise
                    print(f"note: {Arguments[0]} did not end within {Bound * 5} s; "
                          "it is started once more")
                    continue
                Out.seek(0)
                return Done.returncode, Out.read().decode("utf-8", "replace")

    def Start(self, Program, *Arguments):
        """Starts a Windows program and returns it running."""
        return subprocess.Popen([self.Wine, Program, *Arguments],
                                stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)

    def StartShowing(self, Program, Caption, Class=None, Process=None):
        """Starts a Windows program and waits for its window with Caption:
        the program running, and the window (None when it does not come). A
        start whose window has not come within the bound is ended and made
        once more, as Run does: under qemu-user a Wine process has been seen
        to hang before its first window now and then, the next start none the
        worse. A program that fails to show it fails twice."""
        for Attempt in (1, 2):
            Running = self.Start(Program)
            Window = self.Wait(Caption, Class=Class, Process=Process)
            if Window is not None or Attempt == 2:
                return Running, Window
            Running.kill()
            Running.wait()
            print(f"note: {Caption!r} did not come within {Bound} s; the program is started "
                  "once more")

    def Ended(self, Running):
        """The exit code of a started program once it has ended, or None
        (the program ended by force) when it does not end in time."""
        try:
            Running.wait(timeout=Bound)
        except subprocess.TimeoutExpired:
            Running.kill()
            Running.wait()
            return None
        return Running.returncode

    def Registry(self, *Arguments):
        Code, _ = self.Run("reg", *Arguments)
        return Code == 0

    def RestartServer(self):
        """Ends the prefix's Wine server, so that the next program reads the
        registry's display settings afresh."""
        for Option in ("-k", "-w"):
            subprocess.run(["wineserver", Option], stdout=subprocess.DEVNULL,
                           stderr=subprocess.DEVNULL)

    def SetDpi(self, Dpi):
        """The screen's dots per inch, as Wine's LogPixels setting gives it to
        the programs started afterwards."""
        self.RestartServer()
        self.Registry("add", r"HKCU\Control Panel\Desktop", "/v", "LogPixels", "/t", "REG_DWORD",
                      "/d", str(Dpi), "/f")
        self.RestartServer()

    # The probe.
    def Windows(self, Process=None):
        Arguments = ["windows"] + (["--process", Process] if Process else [])
        Code, Out = self.Run(self.Probe, *Arguments)
        return json.loads(Out) if Code == 0 else []

    def Wait(self, Caption, Class=None, Process=None, Gone=False):
        """The window with this caption once it is shown (None when it does
        not come), or with Gone True whether it has gone."""
        Arguments = ["wait", Caption, "--timeout-ms", str(Bound * 1000)]
        if Class:
            Arguments += ["--class", Class]
        if Process:
            Arguments += ["--process", Process]
        if Gone:
            Arguments.append("--gone")
        Code, Out = self.Run(self.Probe, *Arguments)
        if Gone:
            return Code == 0
        return json.loads(Out) if Code == 0 else None

    def Version(self, Program):
        Code, Out = self.Run(self.Probe, "version", Program)
        return json.loads(Out) if Code == 0 else None

    # The X side.
    def XWindow(self, Window):
        """The X window that shows a window the probe read: the one of its
        caption whose place and size on the screen are the window's."""
        Frame = Window["window"]
        End = time.monotonic() + Bound
        while time.monotonic() < End:
            Found = subprocess.run(["xdotool", "search", "--onlyvisible", "--name",
                                    "^" + Window["caption"] + "$"], capture_output=True, text=True)
            for Id in Found.stdout.split():
                Shape = subprocess.run(["xdotool", "getwindowgeometry", "--shell", Id],
                                       capture_output=True, text=True).stdout
                Values = dict(Line.split("=", 1) for Line in Shape.split() if "=" in Line)
                if (Values.get("X"), Values.get("Y"), Values.get("WIDTH"), Values.get("HEIGHT")) == (
                        str(Frame["left"]), str(Frame["top"]), str(Frame["width"]), str(Frame["height"])):
                    return Id
            time.sleep(0.05)
        return None

    def Focus(self, Window):
        """Gives the window the keyboard, as a click on it would; its X
        window, or None."""
        Id = self.XWindow(Window)
        if self.Check(Id is not None, f"an X window shows {Window['caption']!r}"):
            subprocess.run(["xdotool", "windowfocus", "--sync", Id], stderr=subprocess.DEVNULL)
        return Id

    def Press(self, Window, Key):
        """Presses Key in the window, as a person would (xdotool's names:
        Return, Escape, alt+n, Tab)."""
        if self.Focus(Window) is not None:
            subprocess.run(["xdotool", "key", "--clearmodifiers", Key])

    def Screenshot(self, Name):
        """The whole screen into ARTIFACTS/NAME.png."""
        subprocess.run(["import", "-window", "root", os.path.join(self.Artifacts, Name + ".png")],
                       stderr=subprocess.DEVNULL)


def Centred(Window):
    """Whether the window's frame stands in the middle of its work area (to a
    pixel, for an odd difference)."""
    Frame, Work = Window["window"], Window["work_area"]
    return (abs(2 * Frame["left"] + Frame["width"] - 2 * Work["left"] - Work["width"]) <= 1 and
            abs(2 * Frame["top"] + Frame["height"] - 2 * Work["top"] - Work["height"]) <= 1)


def Controls(Window, Class):
    """The window's controls of a class, in tab order."""
    return [Child for Child in Window["children"] if Child["class"].lower() == Class.lower()]
