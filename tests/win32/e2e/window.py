#!/usr/bin/env python3
"""The real flprotocol.exe end to end under Wine, driven with keys as a person
would, with the probe reading what the screen shows: the start-up's boxes,
the window as designed, the switch and its boxes, the refusals and the
errors, the registry's two views, a file changed behind the window's back,
and the version resource; each at 96 and at 144 dots per inch, with
screenshots of the window and of each box.
   window.py WINE PROBE.exe FLPROTOCOL.exe LIB.sh ARTIFACT_DIR"""
import json
import os
import subprocess
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from desktop import Centred, Controls, Desktop  # noqa: E402

Wine, Probe, Program, Lib, Artifacts = sys.argv[1:6]
Screen = Desktop(Wine, Probe, Artifacts)
Process = os.path.basename(Program).lower()
Prefix = os.environ["WINEPREFIX"]
Host = os.path.join(Prefix, "drive_c", "Halvora")
File = os.path.join(Host, "Parmolet.ini")
WindowsFile = "C:\\Halvora\\Parmolet.ini"
Refused = os.environ.get("FLP_REFUSED_INI", "C:\\flp-refused\\Parmolet.ini")
RefusedFile = os.path.join(Prefix, "drive_c", *Refused.split("\\")[1:])

Title = "FL Protocol"
Caption = "Freshlane Protocol"
NotInstalled = "Halvora not installed"
TooOld = "You should have Halvora Version 5 or above to use this utility"
Success = "The protocol is sucessfully changed"
Start = "[System]\r\nCD_Version=5\r\n[Freshlane]\r\nUser=a\r\n"
# The design, in pixels at 96 dots per inch: the client area, and each
# control's class, place and size in tab order.
Client = (246, 101)
Design = [("Button", 92, 48, 125, 33), ("Edit", 20, 8, 137, 17), ("Edit", 164, 8, 45, 17)]


def HostKey(*Arguments):
    """lib.sh's host_key: ServerPath in the registry's 32-bit view, or "-"
    for no key."""
    subprocess.run(["bash", "-c", '. "$0"; host_key "$@"', Lib, *Arguments], check=True,
                   stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)


def WriteHost(Text):
    os.makedirs(Host, exist_ok=True)
    with open(File, "wb") as Out:
        Out.write(Text.encode("cp1252"))


def HostBytes(Path=File):
    with open(Path, "rb") as In:
        return In.read()


def Stored(Path=WindowsFile):
    """The two keys as the host reads them."""
    Code, Out = Screen.Run(Probe, "profile", Path, "Freshlane", "Protocol", "InitDir")
    return json.loads(Out) if Code == 0 else None


def Text(Box):
    """A box's message: the text of its static that is not an icon."""
    Texts = [Static["text"] for Static in Controls(Box, "Static")
             if "SS_ICON" not in Static["style"] and Static["text"]]
    return Texts[0] if Texts else None


def HasIcon(Box):
    return any("SS_ICON" in Static["style"] for Static in Controls(Box, "Static"))


def Scaled(Pixels, Dpi):
    return (Pixels * Dpi + 48) // 96


def Near(Got, Wanted):
    return abs(Got - Wanted) <= 1


def WaitBox(Caption_):
    return Screen.Wait(Caption_, Class="#32770", Process=Process)


def CheckBox(Box, Caption_, Message, Buttons, Icon):
    """A box as specified: caption, text, buttons, icon, centred."""
    if not Screen.Check(Box is not None, f"the box {Caption_!r} is shown"):
        return False
    Screen.Equal(Text(Box), Message, "its text")
    Screen.Equal([Button["text"] for Button in Controls(Box, "Button")], Buttons, "its buttons")
    Screen.Equal(HasIcon(Box), Icon, "an icon")
    Screen.Check(Centred(Box), "centred on the work area")
    return True


def Dismiss(Box, Key="Return"):
    Screen.Press(Box, Key)
    Screen.Check(Screen.Wait(Box["caption"], Class="#32770", Process=Process, Gone=True),
                 f"the box {Box['caption']!r} has gone")


def OpenWindow():
    """Starts the program and waits for its window."""
    Running, Window = Screen.StartShowing(Program, Caption, Process=Process)
    Screen.Check(Window is not None, "the window is shown")
    return Running, Window


def CheckDesign(Window, Dpi):
    Screen.Equal(Window["caption"], Caption, "the caption")
    for Style in ("WS_CAPTION", "WS_SYSMENU"):
        Screen.Check(Style in Window["style"], f"{Style} set")
    for Style in ("WS_THICKFRAME", "WS_MINIMIZEBOX", "WS_MAXIMIZEBOX"):
        Screen.Check(Style not in Window["style"], f"no {Style}")
    Screen.Check("WS_EX_TOPMOST" in Window["exstyle"], "stays on top")
    Screen.Check(Centred(Window), "centred on the work area")
    Area = Window["client"]
    Screen.Check(Near(Area["width"], Scaled(Client[0], Dpi)) and
                 Near(Area["height"], Scaled(Client[1], Dpi)),
                 f"the client area {Area['width']}x{Area['height']} at {Dpi} dpi")
    Children = [Child for Child in Window["children"] if Child["class"] in ("Button", "Edit")]
    Screen.Equal([Child["class"] for Child in Children], [Row[0] for Row in Design],
                 "the controls in tab order")
    for Child, (Class, Left, Top, Width, Height) in zip(Children, Design):
        Place = Child["rect"]
        Screen.Check(all(Near(Place[Name], Scaled(Value, Dpi)) for Name, Value in
                         (("left", Left), ("top", Top), ("width", Width), ("height", Height))),
                     f"{Class} {Child['text']!r} at {Place}")
        Screen.Check("WS_TABSTOP" in Child["style"], f"{Child['text']!r} takes the focus by Tab")
    if len(Children) == 3:
        Button, Edit1, Edit2 = Children
        Screen.Check("BS_DEFPUSHBUTTON" in Button["style"], "Button1 is the default button")
        for Edit in (Edit1, Edit2):
            Screen.Check("ES_READONLY" in Edit["style"] and "WS_BORDER" not in Edit["style"]
                         and "WS_EX_CLIENTEDGE" not in Edit["exstyle"],
                         f"the edit {Edit['text']!r} is read-only and borderless")
        Screen.Equal(Edit1["text"], "The current protocol:", "Edit1")


def Shows(Window):
    """What the window shows: Edit2's text and Button1's caption."""
    Children = Window["children"]
    Edits = [Child["text"] for Child in Children if Child["class"] == "Edit"]
    Buttons = [Child["text"] for Child in Children if Child["class"] == "Button"]
    return (Edits[1] if len(Edits) > 1 else None, Buttons[0] if Buttons else None)


def StartupBox(Dpi, Name, Message):
    """A start-up box: no window, the box, exit code 0."""
    Running, Box = Screen.StartShowing(Program, Title, Class="#32770", Process=Process)
    if CheckBox(Box, Title, Message, ["OK"], False):
        Screen.Screenshot(f"{Name}-{Dpi}")
        Screen.Check(not [W for W in Screen.Windows(Process) if W["caption"] == Caption],
                     "no window")
        Dismiss(Box)
    Screen.Equal(Screen.Ended(Running), 0, "the exit code")


def Switch(Dpi, Target, Shots):
    """Enter in the window, the confirmation naming Target, Yes, the
    success box, exit code 0."""
    Running, Window = OpenWindow()
    if Window is None:
        Screen.Ended(Running)
        return
    if Shots:
        Screen.Screenshot(f"window-{'ftp' if Target == 'http' else 'http'}-{Dpi}")
    Screen.Press(Window, "Return")
    Box = WaitBox("Confirm")
    if CheckBox(Box, "Confirm", f"Are you sure to change to use {Target}?", ["&Yes", "&No"], True):
        Buttons = Controls(Box, "Button")
        Screen.Check("BS_DEFPUSHBUTTON" in Buttons[0]["style"], "Yes is the default")
        Screen.Check("WS_EX_TOPMOST" in Box["exstyle"], "above the stay-on-top window")
        if Shots:
            Screen.Screenshot(f"confirm-{Dpi}")
        Dismiss(Box)
        Done = WaitBox(Title)
        if CheckBox(Done, Title, Success, ["OK"], False):
            if Shots:
                Screen.Screenshot(f"success-{Dpi}")
            Dismiss(Done)
    Screen.Equal(Screen.Ended(Running), 0, "the exit code")


def RefusedChange(Held, Shown, Shot):
    """A confirmed change of a file that refuses it (chattr +i; Held, when
    given, is written there first): the error box, the window staying with
    what its fresh read found, and the file as it was."""
    if not os.path.exists(RefusedFile):
        if os.environ.get("CI"):
            Screen.Fail("no file refuses a write here")
        else:
            print("skipped: no file refuses a write here")
        return
    Before = HostBytes(RefusedFile)
    if Held is not None:
        subprocess.run(["chattr", "-i", RefusedFile], check=True)
        with open(RefusedFile, "wb") as Out:
            Out.write(Held.encode())
        subprocess.run(["chattr", "+i", RefusedFile], check=True)
    Expected = HostBytes(RefusedFile)
    HostKey(Refused.rsplit("\\", 1)[0])
    Running, Window = OpenWindow()
    Other = "ftp" if Shown == "http" else "http"
    if Window is not None:
        Screen.Equal(Shows(Window), (Shown, f"Change to use {Other}"), "the protocol shown")
        Screen.Press(Window, "Return")
        Box = WaitBox("Confirm")
        if Screen.Check(Box is not None, "the confirmation"):
            Dismiss(Box)
            Error = WaitBox(Title)
            if CheckBox(Error, Title, f"Unable to write to {Refused}.", ["OK"], True):
                Screen.Screenshot(Shot)
                Dismiss(Error)
            Again = Screen.Wait(Caption, Process=Process)
            if Screen.Check(Again is not None, "the window stays"):
                Screen.Equal(Shows(Again), (Shown, f"Change to use {Other}"), "what the fresh read found")
                Screen.Press(Again, "alt+F4")
    Screen.Equal(Screen.Ended(Running), 0, "the exit code")
    Screen.Equal(HostBytes(RefusedFile), Expected, "the refused file as it was")
    if Held is not None:
        subprocess.run(["chattr", "-i", RefusedFile], check=True)
        with open(RefusedFile, "wb") as Out:
            Out.write(Before)
        subprocess.run(["chattr", "+i", RefusedFile], check=True)
    HostKey("C:\\Halvora")


def Run(Dpi):
    Screen.SetDpi(Dpi)

    Screen.Begin(f"no host key, {Dpi} dpi")
    HostKey("-")
    StartupBox(Dpi, "not-installed", NotInstalled)

    # A 32-bit prefix, as 32-bit Windows, has one view of the registry,
    # which "/reg:64" writes too.
    if os.environ.get("FLP_WINE_ARCH") != "win32":
        Screen.Begin(f"the key only in the registry's 64-bit view, {Dpi} dpi")
        Screen.Registry("add", r"HKLM\Software\Korvane\OBRX4", "/v", "ServerPath", "/d",
                        "C:\\Halvora", "/reg:64", "/f")
        WriteHost(Start)
        StartupBox(Dpi, "not-installed-64", NotInstalled)
        Screen.Registry("delete", r"HKLM\Software\Korvane\OBRX4", "/reg:64", "/f")

    HostKey("C:\\Halvora")
    for Name, Content in (("a version below 5", "[System]\r\nCD_Version=4\r\n"),
                          ("no version", "[System]\r\nOther=5\r\n")):
        Screen.Begin(f"{Name}, {Dpi} dpi")
        WriteHost(Content)
        StartupBox(Dpi, "too-old" if "below" in Name else "no-version", TooOld)

    Screen.Begin(f"the key only in the 32-bit view: the window as designed, showing ftp, {Dpi} dpi")
    WriteHost(Start)
    Running, Window = OpenWindow()
    if Window is not None:
        CheckDesign(Window, Dpi)
        Screen.Equal(Shows(Window), ("ftp", "Change to use http"), "the protocol shown")
        # Esc and No leave everything as it was.
        for Key in ("Escape", "alt+n"):
            Screen.Press(Window, "Return")
            Box = WaitBox("Confirm")
            if Screen.Check(Box is not None, f"the confirmation, answered {Key}"):
                Dismiss(Box, Key)
            Screen.Equal(HostBytes(), Start.encode(), f"nothing written after {Key}")
            Screen.Check(Screen.Wait(Caption, Process=Process) is not None, "the window stays")
        Screen.Press(Window, "alt+F4")
    Screen.Equal(Screen.Ended(Running), 0, "the exit code after the Close box")
    Screen.Equal(HostBytes(), Start.encode(), "nothing written")

    Screen.Begin(f"the switch to http, {Dpi} dpi")
    Switch(Dpi, "http", True)
    Screen.Equal(Stored(), {"Protocol": "http", "InitDir": "korvane/oBRX"}, "the keys the host reads")

    Screen.Begin(f"the switch back to ftp, {Dpi} dpi")
    Switch(Dpi, "ftp", True)
    Screen.Equal(Stored(), {"Protocol": None, "InitDir": None}, "the keys the host reads")

    for Value in ("HTTP", "FTP", "ftP", ""):
        Screen.Begin(f"Protocol={Value}, {Dpi} dpi")
        WriteHost(Start + f"Protocol={Value}\r\nInitDir=x\r\n")
        Running, Window = OpenWindow()
        if Window is not None:
            Screen.Equal(Shows(Window), ("http", "Change to use ftp"), "the protocol shown")
            Screen.Press(Window, "alt+F4")
        Screen.Equal(Screen.Ended(Running), 0, "the exit code")
    Screen.Begin(f"Protocol=FTP switched, {Dpi} dpi")
    Switch(Dpi, "ftp", False)
    Screen.Equal(Stored(), {"Protocol": None, "InitDir": None}, "both keys deleted")

    Screen.Begin(f"the file changed by another program while the window is open, {Dpi} dpi")
    WriteHost(Start)
    Running, Window = OpenWindow()
    if Window is not None:
        Changed = Start + "Protocol=http\r\nInitDir=korvane/oBRX\r\n"
        WriteHost(Changed)
        Screen.Press(Window, "Return")
        Box = WaitBox("Confirm")
        if CheckBox(Box, "Confirm", "Are you sure to change to use http?", ["&Yes", "&No"], True):
            Dismiss(Box)
            Done = WaitBox(Title)
            if CheckBox(Done, Title, Success, ["OK"], False):
                Dismiss(Done)
        Screen.Equal(HostBytes(), Changed.encode(), "nothing written")
    Screen.Equal(Screen.Ended(Running), 0, "the exit code")

    Screen.Begin(f"a file that refuses the write, {Dpi} dpi")
    RefusedChange(None, "ftp", f"error-{Dpi}")
    # A delete that the system refuses is a refused write too, never a success.
    Screen.Begin(f"a file holding http that refuses the delete, {Dpi} dpi")
    RefusedChange(Start + "Protocol=http\r\nInitDir=korvane/oBRX\r\n", "http", f"delete-error-{Dpi}")

    Screen.Begin(f"a ServerPath of the wrong type, {Dpi} dpi")
    HostKey("5", "REG_DWORD")
    Running, Box = Screen.StartShowing(Program, "Application Error", Class="#32770",
                                       Process=Process)
    if Screen.Check(Box is not None, "the Application Error box"):
        Message = Text(Box) or ""
        Screen.Check("ERegistryException" in Message, f"it names the class: {Message!r}")
        Screen.Check("Invalid data type for 'ServerPath'" in Message, "it gives the message")
        Screen.Screenshot(f"application-error-{Dpi}")
        Dismiss(Box)
    Screen.Equal(Screen.Ended(Running), 1, "the exit code")
    HostKey("C:\\Halvora")

    # A file the profile functions cannot reach is unreadable, not too old:
    # the start-up error, as the command line's exit 7.
    Screen.Begin(f"a host's file whose path is too long for Windows, {Dpi} dpi")
    Long = "x" * 250
    os.makedirs(os.path.join(Prefix, "drive_c", Long), exist_ok=True)
    with open(os.path.join(Prefix, "drive_c", Long, "Parmolet.ini"), "wb") as Out:
        Out.write(Start.encode("cp1252"))
    HostKey("C:\\" + Long)
    Running, Box = Screen.StartShowing(Program, "Application Error", Class="#32770",
                                       Process=Process)
    if Screen.Check(Box is not None, "the Application Error box"):
        Message = Text(Box) or ""
        Screen.Check("EInOutError" in Message, f"it names the class: {Message!r}")
        Screen.Check("cannot be read: longer than a Windows path may be (259 characters)"
                     in Message, "it gives the reason")
        Dismiss(Box)
    Screen.Equal(Screen.Ended(Running), 1, "the exit code")
    HostKey("C:\\Halvora")


Screen.Begin("the version resource")
Version = Screen.Version(Program)
if Screen.Check(Version is not None, "a version resource"):
    Screen.Equal(Version.get("file_version"), "1.0.0.0", "the file version")
    Screen.Equal(Version.get("product_version"), "1.0.0.0", "the product version")
    for Table in Version["strings"].values():
        for Name in ("CompanyName", "FileDescription", "ProductName", "LegalCopyright"):
            Screen.Equal(Table[Name], "", f"{Name} empty")

for Dpi in (96, 144):
    Run(Dpi)
Screen.SetDpi(96)
Screen.Finish()
