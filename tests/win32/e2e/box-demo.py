#!/usr/bin/env python3
"""The desktop's confirmation box end to end under Wine, in a program that
shows it alone (flprotocol-box-demo.exe): what the probe reads of it, the keys
that answer it (Enter, Esc, the accelerators), and its screenshots at 96 and
144 dots per inch. It tries the harness and the probe as well.
   box-demo.py WINE PROBE.exe BOX_DEMO.exe ARTIFACT_DIR"""
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from desktop import Centred, Controls, Desktop  # noqa: E402

Wine, Probe, Demo, Artifacts = sys.argv[1:5]
Screen = Desktop(Wine, Probe, Artifacts)
Program = os.path.basename(Demo).lower()

for Dpi in (96, 144):
    Screen.SetDpi(Dpi)
    for Key, Result in (("Return", 6), ("Escape", 7), ("alt+y", 6), ("alt+n", 7)):
        Screen.Begin(f"the confirmation at {Dpi} dpi answered with {Key}")
        Running = Screen.Start(Demo)
        Box = Screen.Wait("Confirm", Class="#32770", Process=Program)
        if Screen.Check(Box is not None, "the box is shown"):
            if Key == "Return":
                Screen.Screenshot(f"box-demo-confirm-{Dpi}")
                Screen.Equal(Box["dpi"], Dpi, "the screen's dots per inch")
                Screen.Check(Centred(Box), "centred on the work area")
                for Style in ("WS_CAPTION", "WS_SYSMENU", "DS_MODALFRAME"):
                    Screen.Check(Style in Box["style"], f"{Style} set")
                for Style in ("WS_THICKFRAME", "WS_MINIMIZEBOX", "WS_MAXIMIZEBOX"):
                    Screen.Check(Style not in Box["style"], f"no {Style}")
                Buttons = Controls(Box, "Button")
                Screen.Equal([Button["text"] for Button in Buttons], ["&Yes", "&No"], "the buttons")
                Screen.Equal(["BS_DEFPUSHBUTTON" in Button["style"] for Button in Buttons],
                             [True, False], "the default button")
                Statics = Controls(Box, "Static")
                Screen.Check(any("SS_ICON" in Static["style"] for Static in Statics), "an icon")
                Screen.Check(any(Static["text"] == "Are you sure to change to use http?"
                                 for Static in Statics), "the question")
                # The box grows with the screen's resolution.
                Screen.Check(all(Button["rect"]["height"] >= 23 * Dpi // 96 for Button in Buttons),
                             "the buttons scaled")
            Screen.Press(Box, Key)
        Screen.Equal(Screen.Ended(Running), Result, "the exit code")
Screen.SetDpi(96)
Screen.Finish()
